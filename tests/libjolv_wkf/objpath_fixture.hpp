// A fixture for the object-path engine: a fresh store with the standard model, the
// user "anna" logged in, an item I with revisions R1..R4 (each with its master form)
// and helpers that grant READ and run one keyword step.
#pragma once
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects_fixture.hpp"

namespace jolvtest {

class ObjectPathTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        user = VT_add_user("anna", "Anna", nullptr, false, "dba");
        VT_login("anna", nullptr);
        item = VT_build_item(nullptr, "I-100", "I", "A,B,C,D");
        for (int i = 0; i < 4; ++i) {
            revs.push_back(item.revs[i]);
            rev_masters.push_back(item.rev_masters[i]);
        }
        live_ = VT_live_hpa_blocks();
    }

    // READ for the logged-in user on every object given.
    void grant_read(std::initializer_list<tag_t> objects) {
        for (tag_t o : objects) VT_grant_privilege(o, user, "READ");
    }

    // The objects of the one keyword step "path" from the input.
    std::vector<tag_t> keyword_step(const char* path, tag_t input, int* status = nullptr, tag_t top = NULLTAG) {
        jolv::objpath::PathStep step;
        jolv::objpath::ReadPathStep(path, &step);
        const jolv::objpath::StepSettings& s = step.settings;
        bool processed = false;
        int count = 0;
        tag_t* objects = nullptr;
        int rc = jolv::objpath::FindSourceObjectsWithKeywords(
            top ? top : input, input, step.name.c_str(), step.hasObjectType ? step.objectType.c_str() : nullptr,
            s.source, s.modifier, s.maxCount, s.index, s.statusCount, s.statuses, &processed, &count, &objects);
        if (status) *status = rc;
        EXPECT_TRUE(processed) << path;
        return take(count, objects);
    }

    tag_t user = NULLTAG;
    VT_item_t item{};
    std::vector<tag_t> revs, rev_masters;
};

}  // namespace jolvtest
