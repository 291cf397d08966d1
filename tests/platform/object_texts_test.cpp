// Texts of objects handed out without a length limit: item and revision ids and names, a job's name,
// description, release statuses and a pool's name, and a tag as a stable text.
#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Checks the calls that hand out an object's text as a block of its own, and the list of a job's
// release statuses. A table pairs each text call with the status and text expected of it, for
// fitting objects as well as for ones the call refuses. The ask helper runs a row, turns the
// answer into a comparable pair and frees the block, so the rows themselves have nothing to clean
// up.
class ObjectTexts : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
    }
    // The status and the text (or "<null>") of one call.
    static std::pair<int, std::string> ask(const std::function<int(char**)>& call) {
        // Starts as null, so a refused call that hands out nothing reads as "<null>" in the pair,
        // apart from an empty text.
        char* text = nullptr;
        int status = call(&text);
        std::pair<int, std::string> result{status, text ? text : "<null>"};
        HPA_free(text);
        return result;
    }
};

TEST_F(ObjectTexts, EachCallAnswersItsTextOrRefusesAnotherObject) {
    // The 300 characters have to come back uncut, which is the point of calls that take no fixed
    // buffer.
    const std::string long_name(300, 'n');
    VT_item_t part = VT_build_item("Item", "P1", long_name.c_str(), "A");
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("ECO-1", &root);
    VT_set_prop_string(job, "object_desc", "Change");
    tag_t eng = VT_add_group("Eng");
    // The lambdas capture by reference and run in the loop below, so part, job and eng have to
    // stay alive and unchanged until then. The pool row creates its pool inside the call; with a
    // group and no role its name reads "Eng::*".
    const struct {
        const char* what;
        std::function<int(char**)> call;
        std::pair<int, std::string> expected;
    } cases[] = {
        {"item id", [&](char** t) { return ART_ask_id2(part.item, t); }, {0, "P1"}},
        {"item name", [&](char** t) { return ART_ask_name2(part.item, t); }, {0, long_name}},
        {"revision id", [&](char** t) { return ART_ask_rev_id2(part.revs[0], t); }, {0, "A"}},
        {"revision id of an item", [&](char** t) { return ART_ask_rev_id2(part.item, t); }, {33080, "<null>"}},
        {"job name", [&](char** t) { return ELM_ask_name2(job, t); }, {0, "ECO-1"}},
        {"job description", [&](char** t) { return ELM_ask_description2(job, t); }, {0, "Change"}},
        {"pool with a group only",
         [&](char** t) { return WKF_get_resource_pool_name(VT_create_resource_pool(eng, NULLTAG, false), t); },
         {0, "Eng::*"}},
        {"pool name of a job", [&](char** t) { return WKF_get_resource_pool_name(job, t); },
         {WKF_ERR_NOT_WORKFLOW_OBJECT, "<null>"}},
        {"tag text of nothing", [&](char** t) { return PRV_tag_to_string(999999, t); }, {7007, "<null>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(c.call), c.expected);
    }
    // The expected text is only known at run time, so this check stands outside the table: a tag's
    // text has to equal the uid KDB gives for the same job.
    char* uid = nullptr;
    KDB_tag_to_uid(job, &uid);
    EXPECT_EQ(ask([&](char** t) { return PRV_tag_to_string(job, t); }), std::make_pair(0, std::string(uid)));
    HPA_free(uid);
}

TEST_F(ObjectTexts, TheJobsReleaseStatusesInTheirOrder) {
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("ECO-1", &root);
    // Starts at -1 so that the 0 must be written by the call. A job without statuses is a success
    // with a null list.
    int count = -1;
    tag_t* statuses = nullptr;
    ASSERT_EQ(WKF_ask_release_statuses(job, &count, &statuses), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(statuses, nullptr);
    // Released is added before Approved, so the expected order cannot be the alphabetical one.
    tag_t released = VT_add_release_status(job, "Released", date_s{2024, 0, 1, 0, 0, 0});
    tag_t approved = VT_add_release_status(job, "Approved", date_s{2024, 0, 2, 0, 0, 0});
    ASSERT_EQ(WKF_ask_release_statuses(job, &count, &statuses), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(statuses[0], released);
    EXPECT_EQ(statuses[1], approved);
    HPA_free(statuses);
    EXPECT_EQ(WKF_ask_release_statuses(root, &count, &statuses), WKF_ERR_NOT_WORKFLOW_OBJECT) << "a task is no job";
}

}  // namespace
