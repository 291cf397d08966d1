/*
 * Covers moving between a job and its tasks, replacing keywords in text, and listing attachments
 * with their types. Keyword replacement depends on state kept between calls: WKF_setup_parser
 * selects the job of the given task, and later WKF_substitute_keyword calls use that job until
 * another set-up succeeds. Tests therefore begin with a reset, which also leaves no parser set up.
 */
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WkfTasks, RootTaskJobAndParserOfATask) {
    VT_reset();
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    tag_t sub = VT_create_sub_task(root, "sub");
    tag_t deeper = VT_create_sub_task(sub, "deeper");
    for (tag_t asked : {job, root, sub, deeper}) {
        tag_t found = NULLTAG;
        EXPECT_EQ(WKF_ask_root_task(asked, &found), 0);
        EXPECT_EQ(found, root);
    }
    tag_t found = NULLTAG;
    EXPECT_EQ(WKF_ask_job(deeper, &found), 0);
    EXPECT_EQ(found, job);
    EXPECT_EQ(WKF_setup_parser(deeper), 0);
}

TEST(WkfTasks, UnknownTagsAndMissingOutputsAreRefused) {
    VT_reset();
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    // The value 7 is a marker: it must survive both refused calls, which shows that a failure
    // leaves this output untouched.
    tag_t found = 7;
    EXPECT_EQ(WKF_ask_root_task(NULLTAG, &found), 515146);
    EXPECT_EQ(WKF_ask_job(job, &found), 515146) << "a job is no task";
    EXPECT_EQ(found, 7u);
    EXPECT_EQ(WKF_setup_parser(job), 515146);
    EXPECT_EQ(WKF_ask_root_task(root, nullptr), 33080);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 33080) << "a failing call pushes its status";
}

}  // namespace

namespace {

// Returns the text after replacement and gives the platform's block back, so callers can compare
// strings and still expect no live blocks. A null output becomes "<null>", which keeps it distinct
// from an empty result.
std::string substituted(const char* text) {
    char* out = nullptr;
    EXPECT_EQ(WKF_substitute_keyword(text, &out), 0);
    std::string s = out ? out : "<null>";
    HPA_free(out);
    return s;
}

// The parser set up for a task replaces the keywords of that task's job, longest keyword first, left
// to right; a substituted value is not searched again.
TEST(WkfKeywords, ParserReplacesTheKeywordsOfItsJob) {
    VT_reset();
    tag_t root = NULLTAG, other_root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    tag_t other = VT_create_job("other", &other_root);
    tag_t sub = VT_create_sub_task(root, "sub");
    VT_set_keyword(job, "$REL", "ROMB_specification");
    // "$REL" is also the start of "$RELATION". Were the shorter keyword tried first, "$RELATION"
    // would turn into "ROMB_specificationATION".
    VT_set_keyword(job, "$RELATION", "ROMB_reference");
    VT_set_keyword(job, "$LOOP", "$REL");
    VT_set_keyword(other, "$REL", "other_relation");
    EXPECT_EQ(substituted("$REL"), "$REL") << "before any set-up the text comes back as it is";

    ASSERT_EQ(WKF_setup_parser(sub), 0);
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"$REL", "ROMB_specification"},
        {"$RELATION", "ROMB_reference"},
        {"a $REL and $RELATION.", "a ROMB_specification and ROMB_reference."},
        {"$LOOP", "$REL"},
        {"$UNKNOWN plain", "$UNKNOWN plain"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(substituted(c.text), c.result) << c.text;

    ASSERT_EQ(WKF_setup_parser(other_root), 0);
    EXPECT_EQ(substituted("$REL"), "other_relation");
    // The keyword is removed without a new set-up, yet the next call already leaves "$REL" alone,
    // so the parser follows later changes to the job's keywords.
    VT_set_keyword(other, "$REL", nullptr);
    EXPECT_EQ(substituted("$REL"), "$REL") << "a removed keyword stays as written";
    EXPECT_EQ(WKF_setup_parser(job), 515146);
    // Had the refused set-up switched to the first job, "$REL" would have become
    // "ROMB_specification" here.
    EXPECT_EQ(substituted("$REL"), "$REL") << "a failed set-up keeps the parser as it was";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST(WkfKeywords, MissingTextOrOutputIsRefused) {
    VT_reset();
    // A non-null marker that is never dereferenced; finding null afterwards proves that the
    // refused call cleared the output.
    char* out = reinterpret_cast<char*>(1);
    EXPECT_EQ(WKF_substitute_keyword(nullptr, &out), 33080);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(WKF_substitute_keyword("x", nullptr), 33080);
    // The 1 counts from this line on: the two calls above are not included, and the next one fails
    // although its arguments are valid.
    VT_fail_call("WKF_substitute_keyword", 1, 4711);
    EXPECT_EQ(WKF_substitute_keyword("x", &out), 4711);
}

// Every attachment type is kept as given, 9 among them, in attach order.
TEST(WkfKeywords, AllAttachmentsWithTheirTypes) {
    VT_reset();
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    tag_t a = VT_create_object("WorkspaceObject", "WorkspaceObject");
    tag_t b = VT_create_object("WorkspaceObject", "WorkspaceObject");
    VT_attach(root, a, 1);
    VT_attach(root, b, 9);
    // The same object is attached again under another type, and both entries must stay, giving a,
    // b, a with types 1, 9, 3.
    VT_attach(root, a, 3);
    const tag_t* objects = nullptr;
    const int* types = nullptr;
    ASSERT_EQ(VT_all_attachments(root, &objects, &types), 3);
    EXPECT_EQ((std::vector<tag_t>(objects, objects + 3)), (std::vector<tag_t>{a, b, a}));
    EXPECT_EQ((std::vector<int>(types, types + 3)), (std::vector<int>{1, 9, 3}));
    int n = 0;
    tag_t* nines = nullptr;
    ASSERT_EQ(WKF_ask_attachments(root, 9, &n, &nines), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(nines[0], b);
    HPA_free(nines);
}

}  // namespace
