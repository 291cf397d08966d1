// The keep limit of the dataset-purge program in the process: which versions stay, and the failure
// sweep of its purge (the harness is in failure_sweep.hpp).
#include <velmora/dsk.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_site.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "failure_sweep.hpp"
#include "purge_dataset.hpp"

namespace {

using namespace sweeptest;

// A dataset of five versions (seeded from a site file in the directory), oldest first.
tag_t five_versions(const std::string& dir, std::vector<tag_t>* versions = nullptr) {
    std::string site = dir + "/site.cfg";
    std::ofstream(site) << "item 001200 A\ndataset 001200 A cad NQMASTER 5\n";
    VT_site seeded;
    VT_seed_site(site.c_str(), &seeded);
    tag_t ds = seeded.objects["cad"];
    for (int position = 1; versions && position <= 5; ++position) {
        tag_t v = 0;
        DSK_ask_dataset_at(ds, position, &v);
        versions->push_back(v);
    }
    return ds;
}

std::vector<tag_t> versions_left(tag_t ds) {
    int n = 0;
    DSK_ask_dataset_num_revs(ds, &n);
    std::vector<tag_t> left;
    for (int position = 1; position <= n; ++position) {
        tag_t v = 0;
        DSK_ask_dataset_at(ds, position, &v);
        left.push_back(v);
    }
    return left;
}

class PurgeKeepLimit : public FailureSweep {};

TEST_F(PurgeKeepLimit, NewestVersionsStay) {
    struct Case {
        int keep;
        size_t first_kept;  // index of the oldest version kept
    } cases[] = {{2, 3}, {3, 2}, {4, 1}, {5, 0}, {9, 0}};
    for (const Case& c : cases) {
        VT_reset();
        VT_define_standard_model();
        std::vector<tag_t> versions;
        tag_t ds = five_versions(work.path(), &versions);
        EXPECT_EQ(jolv::purge::purge_dataset_revs_keep_limit(c.keep, ds), 0) << c.keep;
        EXPECT_EQ(versions_left(ds), std::vector<tag_t>(versions.begin() + static_cast<long>(c.first_kept), versions.end()))
            << c.keep;
    }
}

TEST_F(PurgeKeepLimit, KeepLimitOption) {
    struct Case {
        const char* text;
        int limit;
    } cases[] = {{nullptr, 1}, {"3", 3}, {"+4", 4}, {"-2", -2}, {"x", 0}, {"", 0}, {"12ab", 12},
                 {"99999999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(jolv::purge::keep_limit_of(c.text), c.limit) << (c.text ? c.text : "null");
}

TEST_F(PurgeKeepLimit, FailureSweep) {
    sweep({{"purge_dataset_revs_keep_limit", [this](World& w) { w.dataset = five_versions(work.path()); },
            [](World& w) { return jolv::purge::purge_dataset_revs_keep_limit(2, w.dataset); }, Rule::Fails}});
}

}  // namespace
