// Many server processes backing up datasets of one name at the same moment: each keeps its own numbered
// backup file in the one backup folder they share, and none is refused because another took a name first.
#include <jolv/jolv_item.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "delete_race.hpp"
#include "delete_service_fixture.hpp"
#include "file_tree.hpp"

using namespace jolvtest;

namespace {

constexpr int kProcesses = 16;
constexpr int kRounds = 10;
// Rounds of one test case (the rounds from its parameter on), so that no case runs near ctest's limit on a
// busy machine.
constexpr int kRoundsPerCase = 5;

// jdoe logged in; the dataset type X; the clock held, so that every process of a round backs up into the same
// folder.
class DeleteBackupRaceTest : public DeleteServiceTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        DeleteServiceTest::SetUp();
        define_file_types({"X"});
        jolv::item::set_time_source(held_delete_time);
    }
    void TearDown() override { jolv::item::set_time_source(nullptr); }

    // All call the service at once with their own dataset: true for status 0.
    std::vector<int> delete_at_once(const std::vector<tag_t>& datasets) {
        return jolvtest::delete_at_once(datasets, [this](tag_t ds) { return call("delete_deluxe", {tags_arg({ds})}).status == 0; });
    }
};

TEST_P(DeleteBackupRaceTest, SameNamedDatasetsBackedUpAtOnceEachKeepTheirOwnNumberedFile) {
    for (int round = GetParam(); round < GetParam() + kRoundsPerCase && round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir backups;
        const std::string backup = backups.path() + "/B";
        set_delete_backup_directory(backup.c_str());
        std::set<std::string> contents;
        const std::vector<tag_t> datasets = same_named_datasets(kProcesses, &contents);

        const std::vector<int> codes = delete_at_once(datasets);
        EXPECT_EQ(codes, std::vector<int>(kProcesses, 0)) << "every delete backed up (1: refused)\n" << log();

        expect_one_numbered_backup_each(backup, "jdoe", contents);
    }
}

std::string rounds_name(const ::testing::TestParamInfo<int>& info) {
    const int last = std::min(info.param + kRoundsPerCase, kRounds) - 1;
    return "Rounds" + std::to_string(info.param) + "To" + std::to_string(last);
}

INSTANTIATE_TEST_SUITE_P(Rounds, DeleteBackupRaceTest, ::testing::Range(0, kRounds, kRoundsPerCase), rounds_name);

}  // namespace
