// The other live dispatcher requests of a job: by an argument, by the objects of the job's root task; the
// enquiry's id and its deletion on every path.
#include <jolv/jolv_item.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "dispatcher_internal.hpp"
#include "ue_fixture.hpp"

namespace {

// Creates dispatcher requests and checks which of them GetJobRequests finds for a job, either by
// an argument value or by the objects that belong to the job's root task. The fixture builds two
// jobs with one object each and one object in no job, so a match by the wrong route shows up. The
// find helper copies the result and frees the list, and after each test the fixture checks that no
// enquiry or heap block is left. The clock is held at 15 December 2026, the month counting from 0,
// so all enquiry ids share one time stamp.
void held_time(date_s* now) { *now = date_s{2026, 11, 15, 20, 30, 5}; }

class JobRequests : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        jolv::item::set_time_source(held_time);
        job = VT_create_job("ECO-1", &root);
        target = VT_create_workspace_object("Folder", "target");
        // Ties the object to the root task of ECO-1; the search without an argument finds requests
        // through this link.
        VT_set_prop_tags(target, "process_stage_list", 1, &root);
        tag_t otherRoot = NULLTAG;
        VT_create_job("ECO-2", &otherRoot);
        otherTarget = VT_create_workspace_object("Folder", "other target");
        VT_set_prop_tags(otherTarget, "process_stage_list", 1, &otherRoot);
        // Its requests can be found by their arguments only.
        loose = VT_create_workspace_object("Folder", "in no workflow");
    }
    void TearDown() override {
        jolv::item::set_time_source(nullptr);
        EXPECT_EQ(VT_live_enquiry_count(), 0);
        EXPECT_EQ(VT_live_hpa_blocks(), 0);
    }
    static tag_t request(tag_t primary, std::vector<const char*> arguments, const char* state = nullptr) {
        tag_t secondary = NULLTAG, made = NULLTAG;
        // The object is the request's primary and the secondary stays NULLTAG, so a search through
        // the secondaries has nothing to match.
        EXPECT_EQ(RQS_create_request("prov", "svc", 2, 0, 0, 0, 1, &primary, &secondary,
                                     static_cast<int>(arguments.size()), arguments.data(), "CONVERT", 0, nullptr,
                                     nullptr, &made),
                  0);
        if (state) VT_set_prop_string(made, "currentState", state);
        return made;
    }
    // The array flag records whether a list was handed out, which an empty vector alone would not
    // tell.
    struct Found {
        int status;
        std::vector<tag_t> requests;
        bool array;
    };
    Found find(const char* name, const char* value, tag_t leaveOut = NULLTAG, bool viaPrimary = true) {
        int count = -1;
        tag_t* list = nullptr;
        Found f;
        f.status = GetJobRequests(root, viaPrimary, name, value, &count, &list, leaveOut ? 1 : 0, &leaveOut);
        f.array = list != nullptr;
        // The count is used only when there is a list; with none, the range is empty.
        f.requests.assign(list, list + (list ? count : 0));
        HPA_free(list);
        return f;
    }
    std::vector<std::string> enquiry_ids() const {
        std::vector<std::string> ids;
        // The iterator below points into this text and into the regex, so both need names that
        // outlive the loop.
        std::string text = log();
        std::regex line("szEnqId=([^ \n]*) \n");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            ids.push_back((*it)[1]);
        return ids;
    }
    tag_t job = NULLTAG, root = NULLTAG, target = NULLTAG, otherTarget = NULLTAG, loose = NULLTAG;
};

// The argument's name only has to be present; the value may then stand in any argument and in
// other case. So "job=zzz" with "task=ABC-1" is found, while "task=ABC-1" alone is not.
TEST_F(JobRequests, ByAnArgumentEveryValueCountsAndDeletedOrLeftOutRequestsNever) {
    tag_t otherCase = request(loose, {"job=abc-1"});
    tag_t underTask = request(loose, {"job=zzz", "task=ABC-1"});
    request(loose, {"job=ABC-1"}, "DELETe");
    request(loose, {"task=ABC-1"});  // no "job" argument
    tag_t itself = request(loose, {"job=ABC-1"});
    request(loose, {"job=XYZ"});
    Found f = find("job", "ABC-1", itself);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.requests, (std::vector<tag_t>{otherCase, underTask}));
    Found none = find("nokey", "ABC-1");
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.requests.empty());
    EXPECT_FALSE(none.array);
}

TEST_F(JobRequests, ByTheRootTaskTheObjectsOfTheJobCountAndNoArgumentIsRead) {
    tag_t inJob = request(target, {"job=1"});
    tag_t second = request(target, {});
    request(otherTarget, {"job=1"});
    request(loose, {});
    request(target, {}, "DELETe");
    // Cleared so that the zero below proves that this route reads no request arguments.
    VT_reset_call_counts();
    Found f = find(nullptr, nullptr);
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.requests, (std::vector<tag_t>{inJob, second}));
    EXPECT_EQ(VT_call_count("PRV_ask_value_strings"), 0);
    Found viaSecondary = find(nullptr, nullptr, NULLTAG, false);
    EXPECT_TRUE(viaSecondary.requests.empty());
}

TEST_F(JobRequests, EnquiriesOfOneSecondGetIdsOfTheirOwnAndAreAlwaysDeleted) {
    request(loose, {"job=ABC-1"});
    EXPECT_EQ(find("job", "ABC-1").status, 0);
    EXPECT_EQ(find("job", "ABC-1").status, 0);
    // The failed search has already logged its id, so four ids are expected from four searches.
    VT_fail_call("PRV_ask_value_strings", 1, 4711);
    EXPECT_EQ(find("job", "ABC-1").status, 4711);
    EXPECT_EQ(VT_live_enquiry_count(), 0);
    EXPECT_EQ(find("job", "ABC-1").requests.size(), 1u);
    std::vector<std::string> ids = enquiry_ids();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);
    // The stamp 20261215203005 is the same for all four, so the two numbers after it have to keep
    // the ids apart.
    EXPECT_TRUE(std::regex_match(ids[0], std::regex("[^ ]*20261215203005_[0-9]+_[0-9]+"))) << ids[0];
}

TEST_F(JobRequests, AFailingEnquiryCallLeavesNoEnquiryAlive) {
    request(loose, {"job=ABC-1"});
    request(target, {});
    // Fails each call that builds or runs the enquiry in turn, once for either kind of search.
    for (const char* call : {"KDB_enquiry_create", "KDB_enquiry_add_select_attrs", "KDB_enquiry_set_pseudo_calias",
                             "KDB_enquiry_set_join_expr", "KDB_enquiry_set_tag_expr", "KDB_enquiry_set_string_expr",
                             "KDB_enquiry_set_expr", "KDB_enquiry_set_where_expr", "KDB_enquiry_execute"}) {
        for (bool byArgument : {true, false}) {
            VT_fail_call(call, 1, 4711);
            Found f = byArgument ? find("job", "ABC-1") : find(nullptr, nullptr);
            // A failure that was not reached stays armed and would hit the next search, so it is
            // cleared at once.
            VT_clear_failures();
            // The two searches differ in one call each: the one by argument sets no tag
            // expression, and the one by root task sets no pseudo class alias. Where the call is
            // not made, the search succeeds with 0.
            const bool reached = byArgument ? std::string(call) != "KDB_enquiry_set_tag_expr"
                                            : std::string(call) != "KDB_enquiry_set_pseudo_calias";
            EXPECT_EQ(f.status, reached ? 4711 : 0) << call << (byArgument ? " by argument" : " by root task");
            if (reached) {
                EXPECT_TRUE(f.requests.empty()) << call;
            }
            EXPECT_EQ(VT_live_enquiry_count(), 0) << call;
            EXPECT_EQ(VT_live_hpa_blocks(), 0) << call;
        }
    }
}

// A delete that fails (as one short of memory does) answers its status and the enquiry is still deleted.
TEST_F(JobRequests, AFailingDeleteAnswersItsStatusAndTheEnquiryIsDeletedAllTheSame) {
    request(loose, {"job=ABC-1"});
    for (bool byArgument : {true, false}) {
        // Only the first delete is set to fail, so a further one can still succeed, while the
        // answer keeps the first one's status.
        VT_fail_call("KDB_enquiry_delete", 1, HPA_ERR_NO_MEMORY);
        Found f = byArgument ? find("job", "ABC-1") : find(nullptr, nullptr);
        VT_clear_failures();
        EXPECT_EQ(f.status, HPA_ERR_NO_MEMORY) << (byArgument ? "by argument" : "by root task");
        EXPECT_EQ(VT_live_enquiry_count(), 0) << (byArgument ? "by argument" : "by root task");
    }
}

}  // namespace
