// Person keywords: one reviewer as text, the job's reviewers, "$RECIPIENTS", "$SENDER"/"$USER" and
// the "$SIGNOFFS" family with its older forms.
#include <jolv/jolv_item.h>
#include <jolv/jolv_release_levels.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_report_keywords.hpp"
#include "objects_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;

// Users anna, bert and carl with persons "Anna A" ... and addresses anna@x ...; the pools Eng::Design,
// Eng::* and *::Design; a job whose review level "L1" has a select-signoff-team subtask.
class PersonTest : public jolvtest::ObjectsTest {
protected:
    // The order matters: users join "Eng" by name, so the group comes before them, and the pools
    // need the group and role tags. VT_create_job fills in root, which review_level() then takes
    // as the parent of "L1".
    void SetUp() override {
        ObjectsTest::SetUp();
        eng = VT_add_group("Eng");
        design = VT_add_role("Design");
        anna = user("anna", "Anna A");
        bert = user("bert", "Bert B");
        carl = user("carl", "Carl C");
        // Anna is the session's user, which is why $USER, and $SENDER with no sender given, come
        // out as "Anna A" in the tests.
        VT_login("anna", nullptr);
        pool = VT_create_resource_pool(eng, design, false);
        pool_without_role = VT_create_resource_pool(eng, NULLTAG, false);
        pool_without_group = VT_create_resource_pool(NULLTAG, design, false);
        job = VT_create_job("job", &root);
        level = review_level(root, "L1");
        // Counted last, so blocks still live from creating the objects above are part of the
        // number.
        live_ = VT_live_hpa_blocks();
    }
    // PA0 is the person's name and PAn is attrs[n - 1]: PA6 reads attrs[5], "six-anna", and PA9
    // reads attrs[8], "anna@x". The other attributes stay empty.
    static tag_t user(const char* id, const char* name) {
        tag_t u = VT_add_user(id, nullptr, nullptr, false, "Eng");
        const std::string mail = std::string(id) + "@x";
        const std::string six = "six-" + std::string(id);
        const char* attrs[9] = {"", "", "", "", "", six.c_str(), "", "", mail.c_str()};
        VT_set_person(id, name, 9, attrs);
        return u;
    }
    // A group member's tag is not the user's tag. Keyword code that expects a user gets no name
    // from it, which several cases below rely on.
    static tag_t member(const char* id) { return VT_group_member(id, "Eng"); }
    // The subtask's name must stay "select-signoff-team", because team() finds it by that name and
    // sign() hangs the signoffs on it.
    static tag_t review_level(tag_t root, const char* name) {
        tag_t task = VT_create_sub_task(root, name);
        VT_set_task_type(task, eWKFReviewTask);
        VT_set_task_state(task, WKF_started);
        VT_set_task_type(VT_create_sub_task(task, "select-signoff-team"), eWKFTask);
        return task;
    }
    static tag_t team(tag_t review) {
        tag_t t = NULLTAG;
        WKF_ask_sub_task(review, "select-signoff-team", &t);
        return t;
    }
    // The kind must fit the tag: a group member or a resource pool. Decision 0 leaves the signoff
    // undecided. All decided signoffs get the same date, so the tests tell the first decided one
    // by its position and not by time.
    static tag_t sign(tag_t review, tag_t who, int kind, int decision = 0) {
        tag_t s = VT_add_signoff(team(review), who, kind);
        if (decision) VT_set_signoff_decision(s, decision, "ok", date_s{2024, 2, 1, 8, 0, 0});
        return s;
    }
    // The reviewers of the level, as the line's cache holds them.
    struct Cache {
        int count = 0;
        tag_t* members = nullptr;
        int* kinds = nullptr;
        tag_t* signoffs = nullptr;
        bool whole_job = false;
        // The arrays belong to this struct once of_level() or of_job() has filled them. Don't copy
        // a Cache, as both copies would free the same arrays.
        ~Cache() {
            HPA_free(members);
            HPA_free(kinds);
            HPA_free(signoffs);
        }
        // The view borrows the arrays, so it must not outlive the Cache.
        ReviewerCache view() const { return {count, members, kinds, signoffs, whole_job}; }
    };
    // SIGNOFF_UNDEFINED asks for reviewers of every kind, so members and pools come back together.
    // A failed ASSERT here leaves only this helper and the calling test runs on.
    void of_level(Cache* c) const {
        ASSERT_EQ(JOLV_ask_task_reviewers(level, &c->count, &c->members, &c->kinds, &c->signoffs, SIGNOFF_UNDEFINED),
                  0);
    }
    // whole_job tells the substitution that these reviewers come from the whole job and not from
    // the task itself. With it set, $SIGNOFFS and $RECIPIENTS.EMAIL turn empty while $PERSON still
    // finds someone.
    void of_job(Cache* c) const {
        ASSERT_EQ(GetAllReviewersInEntireJob(job, &c->count, &c->members, &c->kinds, &c->signoffs), 0);
        c->whole_job = true;
    }
    // The substitution gets the address of a heap copy because it may put another block in its
    // place; the result is therefore read, and the block freed, through text after the call.
    // Without a status argument the code lands in rc and is dropped.
    static std::string signoffs(const std::string& line, const Cache& cache, int* status = nullptr) {
        int rc = 0;
        char* text = JOLV_CopyString(line.c_str());
        JOLV_substitute_signoff_keywords(&text, cache.view(), status ? status : &rc);
        std::string result = text;
        HPA_free(text);
        return result;
    }
    static std::string details(tag_t who, int kind, const Texts& attributes, const char* prefix = nullptr,
                               const char* suffix = nullptr, int expected_status = 0) {
        std::vector<char*> names;
        for (const std::string& a : attributes) names.push_back(const_cast<char*>(a.c_str()));
        char* text = nullptr;
        EXPECT_EQ(GetSingleReviewerDetails(who, kind, &text, static_cast<int>(names.size()), names.data(), " ",
                                           prefix, suffix, "ResourcePool: "),
                  expected_status);
        std::string result = text ? text : "<none>";
        HPA_free(text);
        return result;
    }

    tag_t eng = 0, design = 0, anna = 0, bert = 0, carl = 0, pool = 0, pool_without_role = 0, pool_without_group = 0;
    tag_t job = 0, root = 0, level = 0;
};

// Attribute names match in either case and their values are joined by a blank. A pool ignores the
// attributes and the suffix but keeps the prefix, and shows a missing group or role as "*". There
// is no text, yet status 0, for a null tag, a member passed as a user, the unknown kind 7 and a
// user without attributes.
TEST_F(PersonTest, OneReviewerAsText) {
    struct Case {
        tag_t who;
        int kind;
        Texts attributes;
        const char* prefix;
        const char* suffix;
        std::string expected;
    } cases[] = {
        {anna, SIGNOFF_UNDEFINED, {"PA0", "PA9"}, "<", ">", "<Anna A anna@x>"},
        {anna, SIGNOFF_UNDEFINED, {"pa0", "PA6"}, nullptr, nullptr, "Anna A six-anna"},
        {member("bert"), SIGNOFF_GROUPMEMBER, {"PA9"}, "- ", nullptr, "- bert@x"},
        {pool, SIGNOFF_RESOURCEPOOL, {"PA9"}, nullptr, "ignored", "ResourcePool: Eng::Design"},
        {pool_without_role, SIGNOFF_RESOURCEPOOL, {}, "- ", nullptr, "- ResourcePool: Eng::*"},
        {pool_without_group, SIGNOFF_RESOURCEPOOL, {}, nullptr, nullptr, "ResourcePool: *::Design"},
        {NULLTAG, SIGNOFF_UNDEFINED, {"PA0"}, nullptr, nullptr, "<none>"},
        {member("bert"), SIGNOFF_UNDEFINED, {"PA0"}, nullptr, nullptr, "<none>"},
        {anna, 7, {"PA0"}, nullptr, nullptr, "<none>"},
        {anna, SIGNOFF_UNDEFINED, {}, nullptr, nullptr, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(details(c.who, c.kind, c.attributes, c.prefix, c.suffix), c.expected);
    }
    EXPECT_EQ(count_in_log("Getting PA9 attribute for group member\n"), 2);
}

// The text before the keyword is repeated for each user, while the text after it follows only the
// last: "To: $RECIPIENTS{PA9} end" gives "To: anna@x", then "To: bert@x end". A null tag adds no
// line, but a tag that is not a user keeps its line with an empty value. The .EMAIL form is left
// alone, since the signoff substitution handles it.
TEST_F(PersonTest, RecipientsOneLinePerUser) {
    struct Case {
        const char* line;
        std::vector<tag_t> tags;
        std::string expected;
    } cases[] = {
        {"To: $RECIPIENTS", {NULLTAG, anna, bert, carl}, "To: Anna A\nTo: Bert B\nTo: Carl C"},
        {"To: $RECIPIENTS{PA9} end", {anna, bert}, "To: anna@x\nTo: bert@x end"},
        {"To: $RECIPIENTS!", {NULLTAG, anna}, "To: Anna A!"},
        {"[$RECIPIENTS]", {member("bert"), anna}, "[\n[Anna A]"},
        {"[$RECIPIENTS]", {}, "[]"},
        {"$RECIPIENTS.EMAIL stays", {anna}, "$RECIPIENTS.EMAIL stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int status = 0;
        char* line = JOLV_CopyString(c.line);
        RecipientTagList list{static_cast<int>(c.tags.size()), const_cast<tag_t*>(c.tags.data())};
        JOLV_substitute_recipients_keyword(&line, list, &status);
        EXPECT_EQ(std::string(line), c.expected);
        EXPECT_EQ(status, 0);
        HPA_free(line);
    }
}

// A line with $USER is filled from the logged-in user whatever the sender, and its $SENDER stays
// as text. The {PA9} behind that $SENDER still picks the attribute, so $USER becomes anna@x.
TEST_F(PersonTest, SenderOrTheLoggedInUser) {
    struct Case {
        const char* line;
        tag_t sender;
        std::string expected;
    } cases[] = {
        {"From: $SENDER", bert, "From: Bert B"},
        {"From: $SENDER{PA9}", bert, "From: bert@x"},
        {"From: $SENDER", NULLTAG, "From: Anna A"},
        {"By: $USER", bert, "By: Anna A"},
        {"By: $USER, $SENDER{PA9}", bert, "By: anna@x, $SENDER{PA9}"},
        {"From: $SENDER", member("bert"), "From: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int status = 0;
        char* line = JOLV_CopyString(c.line);
        JOLV_substitute_sender_keyword(&line, c.sender, &status);
        EXPECT_EQ(std::string(line), c.expected);
        HPA_free(line);
    }
}

// Values follow the order in which the signoffs were added. $SIGNOFFS(...) repeats the start of
// the line for each reviewer, whereas .PERSON adds bare line breaks and skips the pool. $PERSON
// and FirstDecidedGroupMember pass over undecided anna and take bert, the first with a decision. A
// filter that matches nobody leaves an empty value and keeps the rest of the line.
TEST_F(PersonTest, SignoffKeywordsOfTheLevel) {
    sign(level, member("anna"), SIGNOFF_GROUPMEMBER);
    sign(level, pool_without_role, SIGNOFF_RESOURCEPOOL);
    sign(level, member("bert"), SIGNOFF_GROUPMEMBER, 1);
    sign(level, member("carl"), SIGNOFF_GROUPMEMBER, 2);
    Cache cache;
    of_level(&cache);
    ASSERT_EQ(cache.count, 4);
    struct Case {
        const char* line;
        std::string expected;
    } cases[] = {
        {"$RECIPIENTS.INFORMATION", "- Anna A (anna@x)\n- ResourcePool: Eng::*\n- Bert B (bert@x)\n- Carl C (carl@x)"},
        {"$RECIPIENTS.EMAIL", "anna@x\nResourcePool: Eng::*\nbert@x\ncarl@x"},
        {"N: $SIGNOFFS.PERSON", "N: Anna A\nBert B\nCarl C"},
        {"R: $SIGNOFFS(ResourcePool)", "R: ResourcePool: Eng::*"},
        {"G: $SIGNOFFS(GroupMember){PA9}", "G: anna@x\nG: bert@x\nG: carl@x"},
        {"A: $SIGNOFFS(*)", "A: Anna A\nA: ResourcePool: Eng::*\nA: Bert B\nA: Carl C"},
        {"X: $SIGNOFFS(Nobody){PA9} end", "X:  end"},
        {"P: $PERSON.PA0 / $PERSON.PA6", "P: Bert B / six-bert"},
        {"F: $SIGNOFFS(FirstDecidedGroupMember)", "F: Bert B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(signoffs(c.line, cache), c.expected);
    }
}

// Both anna and bert have decided. The job's reviewers run backwards, carl, bert, pool, anna, so
// the search passes carl and stops at bert before it reaches anna.
TEST_F(PersonTest, WithoutReviewersOfTheTaskOnlyThePersonFormsSearchTheJob) {
    tag_t second = review_level(root, "L2");
    tag_t s_anna = sign(level, member("anna"), SIGNOFF_GROUPMEMBER, 1);
    tag_t s_pool = sign(level, pool, SIGNOFF_RESOURCEPOOL);
    tag_t s_bert = sign(second, member("bert"), SIGNOFF_GROUPMEMBER, 1);
    tag_t s_carl = sign(second, member("carl"), SIGNOFF_GROUPMEMBER);
    Cache cache;
    of_job(&cache);
    EXPECT_EQ(std::vector<tag_t>(cache.signoffs, cache.signoffs + cache.count),
              (std::vector<tag_t>{s_carl, s_bert, s_pool, s_anna}))
        << "the last reviewer of the last review task first";
    EXPECT_EQ(count_in_log("2 Review Tasks in ENTIRE job\n"), 1);
    EXPECT_EQ(count_in_log("task[1]: reviewers count = 2\n"), 1);
    EXPECT_EQ(count_in_log("task[0]: reviewers count = 2\n"), 1);
    EXPECT_EQ(signoffs("S: $SIGNOFFS|$RECIPIENTS.EMAIL|", cache), "S: ||");
    EXPECT_EQ(signoffs("P: $PERSON.PA0", cache), "P: Bert B") << "carl has not decided";
}

// With a single reviewer each keyword becomes one name without a line break, so the result shows
// exactly where replacing stops: 100 names, then the last 50 keywords as written.
TEST_F(PersonTest, AtMostAHundredSignoffKeywordsPerLine) {
    sign(level, member("anna"), SIGNOFF_GROUPMEMBER);
    Cache cache;
    of_level(&cache);
    std::string line;
    for (int i = 0; i < 150; ++i) line += "$SIGNOFFS;";
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += "Anna A;";
    for (int i = 0; i < 50; ++i) expected += "$SIGNOFFS;";
    EXPECT_EQ(signoffs(line, cache), expected);
}

TEST_F(PersonTest, AFailingPersonQueryEmptiesTheLaterValues) {
    sign(level, member("anna"), SIGNOFF_GROUPMEMBER);
    sign(level, member("bert"), SIGNOFF_GROUPMEMBER);
    sign(level, member("carl"), SIGNOFF_GROUPMEMBER);
    Cache cache;
    of_level(&cache);
    // Set after the cache is filled, so the failure falls into the substitution: anna's query
    // succeeds and bert's, the second, fails.
    VT_fail_call("URG_ask_person_attr2", 2, 515146);
    int status = 0;
    // Bert's line still gets its "M: " but no address. From then on names and line starts stay
    // empty, in the second keyword too, while the line breaks between three reviewers remain: two
    // per keyword, four in all.
    EXPECT_EQ(signoffs("M: $SIGNOFFS{PA9} $SIGNOFFS", cache, &status), "M: anna@x\nM: \n \n\n");
    EXPECT_EQ(status, 515146);
}

}  // namespace
