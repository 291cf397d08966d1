// One project per item: the action bound to the save message of items and run through the host in
// the save message's layout (the item's tag first).
#include <jolv/jolv_ue_actions.h>

#include <velmora/hks.h>
#include <velmora/pjt.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <string>

#include "ue_fixture.hpp"

namespace {

// Binds JOLV_UE_PrjCreate behind the save of Item and checks that a saved item ends up in the
// project whose id equals its own. The fixture builds one item with id, name and description;
// tests prepare projects or inject failures, call save(), and then look at the projects, the
// item's project_list and the call counts. The action creates, activates, staffs and saves a
// project only for an item that is in none, while an existing project with the item's id merely
// gets the item assigned.
class ProjectPerItem : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        item = VT_build_item("Item", "P-1000", "Pump", "A").item;
        VT_set_prop_string(item, "object_desc", "Pump housing");
        HKS_method_t save = VT_define_method("Item", nullptr, "save");
        ASSERT_EQ(HKS_add_action(save, HKS_post_action, JOLV_UE_PrjCreate, nullptr), 0);
    }
    int save(tag_t object) { return VLH_call_method("Item", nullptr, "save", object, object, true); }
    // Finding nothing is not an error: PJT_find then returns 0 and the tag stays NULLTAG, which
    // tests use to show that no project was made.
    static tag_t project_of_id(const char* id) {
        tag_t project = NULLTAG;
        EXPECT_EQ(PJT_find(id, &project), 0);
        return project;
    }
    static std::string text(tag_t object, const char* prop) {
        const char* v = VT_get_prop_string(object, prop);
        return v ? v : "(none)";
    }
    // Uses the id as the name too and leaves the project as created, without activating it or
    // giving it a team.
    static tag_t existing_project(const char* id) {
        tag_t project = NULLTAG;
        EXPECT_EQ(PJT_create_project(id, id, "", &project), 0);
        return project;
    }
    // Copies the host's list into a vector, in order, so that tests can compare whole lists; an
    // item in no project gives an empty one.
    std::vector<tag_t> projects_of_item() const {
        const tag_t* list = nullptr;
        int n = VT_get_prop_tags(item, "project_list", &list);
        return std::vector<tag_t>(list, list + n);
    }
    tag_t item = NULLTAG;
};

TEST_F(ProjectPerItem, ANewItemGetsAProjectOfItsOwn) {
    EXPECT_EQ(save(item), 0);
    tag_t project = project_of_id("P-1000");
    ASSERT_NE(project, NULLTAG);
    EXPECT_EQ(text(project, "object_name"), "Pump");
    EXPECT_EQ(text(project, "object_desc"), "Pump housing");
    EXPECT_TRUE(VT_project_is_active(project));
    EXPECT_TRUE(VT_is_saved(project));
    EXPECT_EQ(VT_lock_holder(project), 0);
    tag_t member = NULLTAG;
    ASSERT_EQ(URG_ask_current_groupmember(&member), 0);
    tag_t team = VT_project_team(project);
    // The current group member must be the only entry in all three lists of the team. The ASSERT
    // on the count guards the access to members[0].
    for (const char* list : {"project_members", "privileged_members", "team_administrators"}) {
        const tag_t* members = nullptr;
        ASSERT_EQ(VT_get_prop_tags(team, list, &members), 1) << list;
        EXPECT_EQ(members[0], member) << list;
    }
    EXPECT_EQ(projects_of_item(), std::vector<tag_t>{project});
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(ProjectPerItem, AnExistingProjectOnlyGetsTheItem) {
    tag_t project = existing_project("P-1000");
    // Reset after the project is created, so that its own PJT_create_project call does not count.
    VT_reset_call_counts();
    EXPECT_EQ(save(item), 0);
    EXPECT_EQ(projects_of_item(), std::vector<tag_t>{project});
    for (const char* call : {"PRV_refresh", "PJT_activate_project", "PJT_assign_team", "PRV_save", "PJT_create_project"})
        EXPECT_EQ(VT_call_count(call), 0) << call;
    // The project was never activated, and joining an item to it must not change that.
    EXPECT_FALSE(VT_project_is_active(project));
}

// Being in OTHER keeps the action from creating "P-1000". Once that project exists, the next save
// adds it after OTHER, and the earlier membership stays.
TEST_F(ProjectPerItem, AnItemInAnotherProjectJoinsOnlyAnExistingProjectOfItsId) {
    tag_t other = existing_project("OTHER");
    ASSERT_EQ(PJT_assign_objects(1, &other, 1, &item), 0);
    EXPECT_EQ(save(item), 0);
    EXPECT_EQ(project_of_id("P-1000"), NULLTAG);
    EXPECT_EQ(projects_of_item(), std::vector<tag_t>{other});
    tag_t own = existing_project("P-1000");
    EXPECT_EQ(save(item), 0);
    EXPECT_EQ(projects_of_item(), (std::vector<tag_t>{other, own}));
}

TEST_F(ProjectPerItem, NoItemNoCall) {
    VT_reset_call_counts();
    EXPECT_EQ(VLH_call_method("Item", nullptr, "save", item, NULLTAG, true), 0);
    EXPECT_EQ(VT_failable_call_count(), 0);
}

TEST_F(ProjectPerItem, AFailedActivationReleasesTheProjectAndAssignsNothing) {
    VT_fail_call("PJT_activate_project", 1, 919555);
    EXPECT_EQ(save(item), 919555);
    // The project is created before it is activated and is not removed when activation fails, so
    // it can still be found here, unlocked and without the item.
    tag_t project = project_of_id("P-1000");
    ASSERT_NE(project, NULLTAG);
    EXPECT_EQ(VT_lock_holder(project), 0);
    EXPECT_TRUE(projects_of_item().empty());
}

TEST_F(ProjectPerItem, AnUnreadableDescriptionIsClearedAndLeftEmpty) {
    // The third string read of the action is the description; a read added before it would shift
    // this number. The failure costs only the text: the project is still made and the error stack
    // is left empty.
    VT_fail_call("PRV_ask_value_string", 3, 919556);
    EXPECT_EQ(save(item), 0);
    EXPECT_EQ(VT_error_count(), 0);
    tag_t project = project_of_id("P-1000");
    ASSERT_NE(project, NULLTAG);
    EXPECT_EQ(text(project, "object_desc"), "");
    EXPECT_EQ(projects_of_item(), std::vector<tag_t>{project});
}

TEST_F(ProjectPerItem, AnItemWithoutReadableIdGetsNoProject) {
    struct Case {
        const char* what;
        bool fail_read;
    } cases[] = {{"the id read fails", true}, {"the id is empty", false}};
    // The failing read has to come first, because the second case empties the item's id for the
    // rest of the test.
    for (const Case& c : cases) {
        if (!c.fail_read) VT_set_prop_string(item, "item_id", "");
        VT_reset_call_counts();
        // Set after the reset; the id is the first string the action reads.
        if (c.fail_read) VT_fail_call("PRV_ask_value_string", 1, 919557);
        EXPECT_EQ(save(item), 0) << c.what;
        EXPECT_EQ(VT_call_count("PJT_find"), 0) << c.what;
        EXPECT_EQ(VT_call_count("PJT_create_project"), 0) << c.what;
        EXPECT_EQ(VT_error_count(), 0) << c.what;
        EXPECT_TRUE(projects_of_item().empty()) << c.what;
        VT_clear_failures();
    }
    // One message for each of the two cases, so a failed read and an empty id are logged alike.
    EXPECT_EQ(count_in_log("cannot be read or is empty; no project assigned\n"), 2) << log();
}

}  // namespace
