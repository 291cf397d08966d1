// Recipient values split into data type and value, task keywords, the responsible
// party of a task and the contents of folders, as the mail recipients read them.
#include <velmora/fld.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how recipient text is split and its keywords replaced, and how a task's responsible party
// and a folder's contents are read. SetUp makes one job with a root task and a sub-task T, which
// the keyword and party tests use. Strings returned by the calls pass through take(), which frees
// them as they are compared.
class RecipientValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        job = VT_create_job("J", &root);
        task = VT_create_sub_task(root, "T");
    }
    // Copies first and then frees, so a returned pointer may be taken once. Null becomes "<null>"
    // and so stays distinct from an empty string.
    static std::string take(char* text) {
        std::string s = text ? text : "<null>";
        HPA_free(text);
        return s;
    }
    tag_t root = NULLTAG, job = NULLTAG, task = NULLTAG;
};

TEST_F(RecipientValuesTest, AValueIsSplitAtItsFirstColon) {
    struct Case {
        const char* text;
        const char* type;
        const char* value;
    };
    // Later colons belong to the value: ResourcePool:G::R gives ResourcePool and G::R. Without a
    // colon the whole text is the value and the type is empty, not null.
    for (const Case& c : {Case{"User:jdoe", "User", "jdoe"}, Case{"ResourcePool:G::R", "ResourcePool", "G::R"},
                          Case{"a@x", "", "a@x"}, Case{":v", "", "v"}, Case{"T:", "T", ""}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.text);
        char* type = nullptr;
        char* value = nullptr;
        ASSERT_EQ(WKF__ask_data_type_and_value(c.text, &type, &value), 0);
        EXPECT_EQ(take(type), c.type);
        EXPECT_EQ(take(value), c.value);
    }
    char* type = nullptr;
    char* value = nullptr;
    EXPECT_NE(WKF__ask_data_type_and_value(nullptr, &type, &value), 0);
}

TEST_F(RecipientValuesTest, TaskKeywordsAreThoseOfTheTasksJob) {
    tag_t other_root = NULLTAG;
    tag_t other = VT_create_job("K", &other_root);
    VT_set_keyword(job, "$WHO", "jdoe");
    VT_set_keyword(other, "$WHO", "other");
    char* out = nullptr;
    // The keyword was set on the job but is found through its sub-task. $NONE has no value and
    // stays in the text as written.
    ASSERT_EQ(WKF_substitute_task_keyword(task, "User:$WHO and $NONE", &out), 0);
    EXPECT_EQ(take(out), "User:jdoe and $NONE");
    ASSERT_EQ(WKF_substitute_task_keyword(other_root, "$WHO", &out), 0);
    EXPECT_EQ(take(out), "other");
    // out still holds the address freed by take(), so the null expected next shows that the
    // failing call resets it.
    EXPECT_NE(WKF_substitute_task_keyword(task + 1000, "$WHO", &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(RecipientValuesTest, TheResponsiblePartyIsWhatWasSet) {
    // Starts at 99 so that NULLTAG must have been written by the call: a task without a party is
    // no error.
    tag_t party = 99;
    ASSERT_EQ(WKF_ask_responsible_party(task, &party), 0);
    EXPECT_EQ(party, NULLTAG);
    tag_t user = VT_add_user("jdoe", nullptr, nullptr, false, "Eng");
    VT_set_responsible_party(task, user);
    ASSERT_EQ(WKF_ask_responsible_party(task, &party), 0);
    EXPECT_EQ(party, user);
    // party still holds the user from the call before; the error has to overwrite it with NULLTAG.
    EXPECT_EQ(WKF_ask_responsible_party(user, &party), WKF_ERR_NOT_WORKFLOW_OBJECT);
    EXPECT_EQ(party, NULLTAG);
}

TEST_F(RecipientValuesTest, FolderContentsInTheirOrderOrByName) {
    tag_t folder = VT_create_workspace_object("Folder", "F");
    std::vector<tag_t> made;
    for (const char* name : {"b", "a", "c", "a"}) made.push_back(VT_create_workspace_object("Folder", name));
    VT_set_prop_tags(folder, "contents", static_cast<int>(made.size()), made.data());
    // made[2] is the folder named c; once deleted it must drop out of both listings, although it
    // was written into the contents.
    VT_delete_object(made[2]);
    struct Case {
        int criterion;
        std::vector<tag_t> wanted;
    };
    // By name, the two folders called a come before b and keep their order among themselves:
    // made[1], made[3], made[0].
    for (const Case& c : {Case{FLD_fsc_as_ordered, {made[0], made[1], made[3]}},
                          Case{FLD_fsc_by_name, {made[1], made[3], made[0]}}}) {
        int count = 0;
        tag_t* objects = nullptr;
        ASSERT_EQ(FLD_ask_references(folder, c.criterion, &count, &objects), 0);
        EXPECT_EQ(std::vector<tag_t>(objects, objects + count), c.wanted);
        HPA_free(objects);
    }
    int count = 0;
    tag_t* objects = nullptr;
    // Neither criterion used above has to match here: an unsupported criterion is refused even for
    // a valid folder.
    EXPECT_NE(FLD_ask_references(folder, 7, &count, &objects), 0);
    EXPECT_NE(FLD_ask_references(made[0] + 1000, FLD_fsc_by_name, &count, &objects), 0);
    EXPECT_EQ(count, 0);
}

}  // namespace
