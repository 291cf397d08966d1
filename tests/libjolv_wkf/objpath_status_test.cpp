// Status conditions on the steps of an object path that follow a relation or read a property, and on
// the project keyword: every status of an object is looked at (not only its latest), the conditions of a
// step are taken together, and they filter before the step's modifier picks.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objpath_fixture.hpp"

namespace {

using jolv::objpath::OutputObjsUsingPath;

const date_s kEarlier{2024, 2, 1, 8, 0, 0};
const date_s kLater{2024, 3, 1, 8, 0, 0};

// The folder "start" relates (ROMB_reference) and holds (contents) four folders in this order: NONE without
// a status, REL released, OLD released and later obsolete (its latest status), OBS only obsolete. All four
// are members of the project P, and so is the start folder.
class PathStatus : public jolvtest::ObjectPathTest {
protected:
    void SetUp() override {
        ObjectPathTest::SetUp();
        VT_define_status_type("Released");
        VT_define_status_type("Obsolete");
        start = VT_create_workspace_object("Folder", "start");
        project = VT_create_object("VL_Project", "VL_Project");
        for (const char* n : {"NONE", "REL", "OLD", "OBS"}) {
            tag_t o = VT_create_workspace_object("Folder", n);
            VT_relate(start, o, "ROMB_reference");
            folders.push_back(o);
        }
        VT_set_prop_tags(start, "contents", static_cast<int>(folders.size()), folders.data());
        VT_add_release_status(folders[1], "Released", kEarlier);
        VT_add_release_status(folders[2], "Released", kEarlier);
        VT_add_release_status(folders[2], "Obsolete", kLater);
        VT_add_release_status(folders[3], "Obsolete", kEarlier);
        for (tag_t o : {start, folders[0], folders[1], folders[2], folders[3]}) {
            VT_set_prop_tags(o, "project_list", 1, &project);
            grant_read({o});
        }
        grant_read({project});
    }
    std::vector<tag_t> walk(const std::string& path, tag_t from) {
        int count = 0, capacity = 0;
        tag_t* out = nullptr;
        EXPECT_EQ(OutputObjsUsingPath(start, 1, &from, nullptr, path.c_str(), &count, &capacity, &out), 0) << path;
        return take(count, out);
    }

    tag_t start = NULLTAG, project = NULLTAG;
    std::vector<tag_t> folders;
};

TEST_F(PathStatus, ConditionsOnRelationPropertyAndProjectSteps) {
    const tag_t NONE = folders[0], REL = folders[1], OLD = folders[2], OBS = folders[3];
    struct Case {
        const char* conditions;  // the keywords of the step before its name
        std::vector<tag_t> expected;
    } cases[] = {
        {"STATUSReleased", {REL, OLD}},  // OLD's earlier status counts
        {"STATUS-Released", {OBS}},                 // OLD's earlier status vetoes; a veto alone needs a status
        {"STATUSReleased:STATUSObsolete", {REL, OLD, OBS}},  // named conditions are alternatives
        {"STATUSReleased:STATUS-Obsolete", {REL}},
        {"STATUSnone", {NONE}},
        {"STATUSany", {REL, OLD, OBS}},
        {"STATUSReleased:FIRST", {REL}},  // the filter before the modifier
        {"STATUSReleased:LATEST", {OLD}},
        {"STATUSReleased:LAST1", {OLD}},
        {"STATUSObsolete:INDEX1", {OBS}},
    };
    for (const Case& c : cases) {
        const std::string relation = std::string("PRIM2SEC:") + c.conditions + ":ROMB_reference";
        const std::string property = std::string("PROP:") + c.conditions + ":contents";
        const std::string members = std::string("PROJOBJS:") + c.conditions;
        EXPECT_EQ(walk(relation, start), c.expected) << relation;
        EXPECT_EQ(walk(property, start), c.expected) << property;
        EXPECT_EQ(walk(members, project), c.expected) << members;
    }
}

// A condition on an intermediate step filters the inputs of the next one.
TEST_F(PathStatus, AConditionOnAnIntermediateStep) {
    const tag_t leaf = VT_create_workspace_object("Folder", "leaf"), other = VT_create_workspace_object("Folder", "o");
    grant_read({leaf, other});
    VT_relate(folders[1], leaf, "ROMB_specification");
    VT_relate(folders[0], other, "ROMB_specification");
    EXPECT_EQ(walk("PRIM2SEC:STATUSReleased:ROMB_reference->PRIM2SEC:ROMB_specification", start),
              std::vector<tag_t>{leaf});
    EXPECT_EQ(walk("PRIM2SEC:ROMB_reference->PRIM2SEC:ROMB_specification", start), (std::vector<tag_t>{other, leaf}));
}

}  // namespace
