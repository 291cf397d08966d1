/*
 * Drives job deletion, release through a temporary job, moving targets to a folder, job
 * information and the drawing report against a simulated platform. State is set up and read back
 * through VT_ calls, and the fixture supplies the job and its root task on which most of the setup
 * hangs. Besides return codes and out arguments, several tests read the log: a line " <-NAME " is
 * written on some paths of a function and not on others, so counting it shows which way the call
 * ended. Failures are planted with VT_fail_call, which names a platform function, which of its
 * coming calls fails, and the code it gives.
 */
#include <jolv/jolv_handler_utils.h>

#include <velmora/elm.h>
#include <velmora/kdb.h>
#include <velmora/stu.h>

#include <cstdio>
#include <regex>

#include "workflow_fixture.hpp"

namespace {

using Tags = std::vector<tag_t>;

class HandlerUtils : public jolvtest::WorkflowTest {};

TEST_F(HandlerUtils, DeletingAJobTwice) {
    EXPECT_EQ(JOLV_deleteJob(job), 0);
    EXPECT_FALSE(VT_object_exists(job));
    // The tag is stale by now, yet the result is 0 again: a job that is already gone counts as
    // deleted, and only the log tells the two outcomes apart.
    EXPECT_EQ(JOLV_deleteJob(job), 0);
    EXPECT_NE(log().find("Job does not exist, nothing to delete!"), std::string::npos);
    EXPECT_EQ(count_in_log(" <-JOLV_deleteJob "), 1) << "no exit line when there was nothing to delete";
}

TEST_F(HandlerUtils, ReleaseThroughATemporaryJob) {
    VT_define_process_template("Release", "Released");
    VT_item_t item = VT_build_item(nullptr, "1000", "part", "A");
    tag_t objs[] = {item.revs[0]};
    // The name goes in as a prefix and comes back with digits appended, so the buffer needs room
    // well beyond the four characters given.
    char name[64] = "TMP_";
    EXPECT_EQ(JOLV_addReleaseStatusWithTmpJob(1, objs, name, "Release"), 0);
    EXPECT_TRUE(std::regex_match(name, std::regex("TMP_[0-9]+"))) << name;
    EXPECT_EQ(VT_call_count("PRV_delete"), 1) << "the temporary job is deleted";
    const tag_t* statuses = nullptr;
    EXPECT_EQ(VT_get_prop_tags(item.revs[0], "release_status_list", &statuses), 1);

    // A second buffer is needed because the first now holds the completed name. No status type
    // "Missing" was defined, which turns the result into 1.
    char other[64] = "TMP_";
    EXPECT_EQ(JOLV_addReleaseStatusWithTmpJob(1, objs, other, "Missing"), 1);
}

TEST_F(HandlerUtils, TargetsGoIntoAnExistingFolderOnly) {
    tag_t target = VT_create_workspace_object("Folder", "t");
    VT_attach(root, target, 1);
    // A dataset bearing the wanted name shows that the name alone is not enough; the object must
    // also be a folder.
    VT_create_workspace_object("Text", "box");
    // With no folder of that name the call creates and saves one but moves nothing into it, and
    // still returns 0. The targets go in on the next call, which finds the folder.
    EXPECT_EQ(JOLV_moveTargetToFolder(job, "box", "new"), 0);
    int n = 0;
    tag_t* found = nullptr;
    ASSERT_EQ(ELM_find("box", &n, &found), 0);
    // The checks below use boxes[1] as the new folder, so they rely on the search listing the
    // older dataset first.
    Tags boxes = take(n, found);
    ASSERT_EQ(boxes.size(), 2u) << "a folder was created beside the dataset";
    EXPECT_EQ(VT_get_prop_tags(boxes[1], "contents", nullptr), 0) << "nothing inserted";
    EXPECT_TRUE(VT_is_saved(boxes[1]));

    EXPECT_EQ(JOLV_moveTargetToFolder(job, "box", "new"), 0);
    const tag_t* contents = nullptr;
    ASSERT_EQ(VT_get_prop_tags(boxes[1], "contents", &contents), 1);
    EXPECT_EQ(contents[0], target);
    EXPECT_EQ(VT_lock_holder(boxes[1]), 0);
    // An empty folder name is refused with 1.
    EXPECT_EQ(JOLV_moveTargetToFolder(job, "", "x"), 1);

    // An insert has already succeeded above, so the 1 counts from this point on: the next insert
    // fails. The caller gets 1 back, not the planted 93.
    VT_fail_call("FLD_insert_instances", 1, 93);
    EXPECT_EQ(JOLV_moveTargetToFolder(job, "box", "new"), 1);
    EXPECT_EQ(VT_lock_holder(boxes[1]), 0) << "the folder's lock is given back";
    EXPECT_EQ(count_in_log(" <-JOLV_moveTargetToFolder "), 1) << "only the successful insert ends with an exit line";
}

// Of two folders of the name the first found takes the targets, and the search ends there: the second is
// not even asked its name; an object of the name that is no folder, found before them, is passed over.
TEST_F(HandlerUtils, OfTwoFoldersOfOneNameTheFirstTakesTheTargets) {
    tag_t target = VT_create_workspace_object("Folder", "t");
    VT_attach(root, target, 1);
    VT_create_workspace_object("Text", "box");
    tag_t first = VT_create_workspace_object("Folder", "box");
    tag_t second = VT_create_workspace_object("Folder", "box");
    // Clears what the setup added to the counters, so that the counts below belong to the move
    // alone.
    VT_reset_call_counts();
    EXPECT_EQ(JOLV_moveTargetToFolder(job, "box", "new"), 0);
    const tag_t* contents = nullptr;
    ASSERT_EQ(VT_get_prop_tags(first, "contents", &contents), 1);
    EXPECT_EQ(contents[0], target);
    EXPECT_EQ(VT_get_prop_tags(second, "contents", nullptr), 0) << "the second folder is left";
    EXPECT_EQ(VT_call_count("ELM_ask_name"), 2) << "the dataset and the first folder";
    EXPECT_EQ(VT_call_count("ELM_ask_object_type"), 2) << "the dataset and the first folder";
    EXPECT_EQ(VT_call_count("FLD_create"), 0);
}

TEST_F(HandlerUtils, JobInfoOfAJobWithoutReviewTasksNamesItsCreator) {
    tag_t running = task(root, "do", eWKFTask);
    WKF_action_message_t msg{running, 0, nullptr};
    char user[33] = "x";
    date_s when{};
    // A day other than 0 is set beforehand, so the 0 expected below proves that the date is
    // overwritten.
    when.day = 3;
    tag_t user_tag = NULLTAG;
    EXPECT_EQ(JOLV_getJobInfo(msg, user, &when, &user_tag), 0);
    EXPECT_STREQ(user, "anna");
    tag_t anna = NULLTAG;
    URG_find_user("anna", &anna);
    EXPECT_EQ(user_tag, anna);
    EXPECT_EQ(when.day, 0) << "the null date";
    EXPECT_NE(log().find("Ersteller [anna]"), std::string::npos);
    EXPECT_EQ(count_in_log(" <-JOLV_getJobInfo "), 0) << "the creator's branch ends without an exit line";
}

TEST_F(HandlerUtils, JobInfoEndsWithoutExitLineWhenTheSignoffsCannotBeRead) {
    // The started review task is what leads the call to the signoffs; without one, as in the test
    // above, it falls back to the job's creator.
    task(root, "L1", eWKFReviewTask, WKF_started);
    tag_t running = task(root, "do", eWKFTask);
    VT_fail_call("WKF_ask_attachments", 1, 93);
    WKF_action_message_t msg{running, 0, nullptr};
    char user[33] = "x";
    date_s when{};
    tag_t user_tag = NULLTAG;
    EXPECT_EQ(JOLV_getJobInfo(msg, user, &when, &user_tag), 93);
    // The buffer held "x", so the outputs are cleared before the failing read and hold nothing
    // stale on error.
    EXPECT_STREQ(user, "");
    EXPECT_EQ(user_tag, NULLTAG);
    EXPECT_EQ(count_in_log(" <-JOLV_getJobInfo "), 0);
}

TEST_F(HandlerUtils, JobInfoStopsAtTheFirstApproval) {
    task(root, "L1", eWKFReviewTask, WKF_started);
    tag_t running = task(root, "do", eWKFTask);
    tag_t member = current_groupmember();
    tag_t s[3];
    // The signoffs get days 10, 11 and 12 with reject, approve, reject. The scan passes the first,
    // stops at the second and never asks the third, hence two decisions asked and day 11.
    for (int i = 0; i < 3; ++i) {
        s[i] = VT_add_signoff(running, member, SIGNOFF_GROUPMEMBER);
        date_s d{};
        d.year = 2024;
        d.day = static_cast<unsigned char>(10 + i);
        VT_set_signoff_decision(s[i], i == 1 ? STU_approve_decision : STU_reject_decision, "ok", d);
    }
    VT_reset_call_counts();
    WKF_action_message_t msg{running, 0, nullptr};
    char user[33] = "";
    date_s when{};
    tag_t user_tag = NULLTAG;
    EXPECT_EQ(JOLV_getJobInfo(msg, user, &when, &user_tag), 0);
    EXPECT_EQ(VT_call_count("STU_ask_signoff_decision"), 2);
    EXPECT_EQ(when.day, 11);
    EXPECT_STREQ(user, "anna");
    EXPECT_NE(log().find("Nr.=1 u=[anna] g=[dba] r=["), std::string::npos);
    EXPECT_EQ(count_in_log(" <-JOLV_getJobInfo "), 1);
}

TEST_F(HandlerUtils, DrawingReportHasOneLinePerDatasetOfATargetRevision) {
    VT_item_t item = VT_build_item(nullptr, "1000", "part", "A");
    for (const char* n : {"d1", "d2"}) VT_relate(item.revs[0], VT_create_workspace_object("Text", n), "ROMB_reference");
    // The item is attached beside its revision, yet adds no line to the report: the two expected
    // lines both come from the revision.
    VT_attach(root, item.item, 1);
    VT_attach(root, item.revs[0], 1);
    std::string path = dir_.file("report.txt");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(JOLV_HasTargetADrawing(job, &f), 0);
    // The function writes to the caller's stream and leaves it open. Closing it here flushes the
    // buffered lines before the file is read back.
    std::fclose(f);
    char line[80];
    // Three columns of 25, two blanks and the line end make 78 characters, which with the
    // terminator fit the 80 of the buffer. A longer value would widen its column, not be cut.
    std::snprintf(line, sizeof line, "%-25s %-25s %-25s\n", "1000/A", "Text", "d1");
    std::string expected = line;
    std::snprintf(line, sizeof line, "%-25s %-25s %-25s\n", "1000/A", "Text", "d2");
    expected += line;
    EXPECT_EQ(jolvtest::read_file(path), expected) << "the master form is no dataset";
    EXPECT_NE(log().find("answer:<false>"), std::string::npos);
}

}  // namespace
