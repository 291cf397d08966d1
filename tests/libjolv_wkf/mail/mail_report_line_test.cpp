// The substitution of one mail line: the simple keywords, the object rows with their older forms,
// the caches of one mail, the from-level and the site's custom function.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mail_fixture.hpp"
#include "mail_report_fixture.hpp"

namespace {

class MailLineTest : public jolvtest::MailReportTest {
protected:
    // The base class must run first, since it creates the root task everything is attached to. The
    // targets are item revisions and print as "P1/01", the references are items and print as "D1".
    // The order of attachment is the order of the rows the tests expect.
    void SetUp() override {
        MailReportTest::SetUp();
        a = VT_build_item("Part", "P1", "A", "01");
        b = VT_build_item("Part", "P2", "B", "01");
        VT_attach(root, a.revs[0], WKF_target_attachment);
        VT_attach(root, b.revs[0], WKF_target_attachment);
        d1 = VT_build_item("Part", "D1", "X", "01").item;
        d2 = VT_build_item("Part", "D2", "Y", "01").item;
        VT_attach(root, d1, WKF_reference_attachment);
        VT_attach(root, d2, WKF_reference_attachment);
    }
    VT_item_t a{}, b{};
    tag_t d1 = 0, d2 = 0;
};

TEST_F(MailLineTest, SimpleKeywordsReplaceTheirFirstOccurrence) {
    VT_set_prop_string(job, "object_desc", "Change of A");
    VT_set_job_template(job, VT_define_process_template("Proc", ""));
    sign(level, VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER);
    // Only anna has decided, so $DATE passes over bert, who signed on first, and takes her date.
    // The month in decided_on counts from zero: {2024, 2, 1} prints as 01.03.2024.
    sign(level, VT_group_member("anna", "Eng"), SIGNOFF_GROUPMEMBER, 89);
    EXPECT_EQ(substitute("$STATUS $DATE"), "- 01.03.2024") << "no status yet; the first decided reviewer's date";
    VT_add_release_status(job, "Released", decided_on);
    VT_add_release_status(job, "Approved", decided_on);
    // $PROCESS and $PROCNAME stand for one value, as do $DATUM and $DATE, and a line gets that
    // value once. "$PROCESS $PROCNAME" therefore becomes "Proc $PROCNAME", while "$PROCNAME."
    // alone becomes "Proc.". Several release statuses are joined by ", ", unknown words stay, and
    // a null line gives a bare line end.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"$JOBNAME $JOBNAME", "ECO-1 $JOBNAME"},
        {"$PROCESS $PROCNAME", "Proc $PROCNAME"},
        {"$PROCNAME.", "Proc."},
        {"$DATUM $DATE", "01.03.2024 $DATE"},
        {"$JOBDESC\n", "Change of A\n"},
        {"Status: $STATUS", "Status: Released, Approved"},
        {"by $JOBOWNER.PERSON", "by Anna A"},
        {"plain text\n", "plain text\n"},
        {"$WORD stays", "$WORD stays"},
        {nullptr, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "null");
        EXPECT_EQ(substitute(c.line), c.expected);
    }
    // The caller releases the result with HPA_free, so even a line without keywords has to come
    // back as an allocation of its own.
    char* out = nullptr;
    const char* plain = "plain";
    JOLV_key_substitute(plain, &out, mail, attachments);
    EXPECT_NE(out, plain) << "a new copy";
    HPA_free(out);
}

TEST_F(MailLineTest, WithoutDecidedReviewersTheDateIsADash) {
    sign(level, VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER);
    EXPECT_EQ(substitute("$DATE"), "-");
}

TEST_F(MailLineTest, ObjectRowsWithTheirOlderForms) {
    const std::string ra = link(a.revs[0]), rb = link(b.revs[0]), ia = link(a.item), ib = link(b.item);
    // $TARGETS and $REFERENCES put their rows on one line, the other forms one row per line. Text
    // before the keyword is repeated for each object, text after it follows the last row only. One
    // object keyword is expanded per line, so in "$TARGETS_URL $TARGET" the second stays as
    // written. The filter (Item) matches none of the attached revisions and leaves the line empty.
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"L: $TARGETS\n", "L: P1/01 L: P2/01\n"},
        {"L: $TARGET{object_name}", "L: P1/01 A\nL: P2/01 B"},
        {"$URL", ra + "\n" + rb},
        {"$IR_URL{object_name}", "P1/01 A " + ra + "\nP2/01 B " + rb},
        {"$I_URL", "P1 " + ia + "\nP2 " + ib},
        {"$TARGET_IR(Item)", ""},
        {"$TARGETS_URL", "P1 Part " + ia + "\nP2 Part " + ib},
        {"$TARGETS_URL $TARGET", "P1 Part " + ia + "\nP2 Part " + ib + " $TARGET"},
        {"R: $REFERENCES", "R: D1 R: D2"},
        {"R: $REFERENCE{object_name}", "R: D1 X\nR: D2 Y"},
        {"$REFERENCES_URL", "D1 Part " + link(d1) + "\nD2 Part " + link(d2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(substitute(c.line), c.expected);
    }
    // The flag drops the object's own string only where attributes take its place: "P1/01 A"
    // becomes "A", but a plain $TARGET still prints "P1/01".
    mail.lSuppressObjString = true;
    EXPECT_EQ(substitute("L: $TARGET{object_name}"), "L: A\nL: B");
    EXPECT_EQ(substitute("L: $TARGET"), "L: P1/01\nL: P2/01") << "the default stays without given attributes";
}

TEST_F(MailLineTest, TheListsAreFetchedOncePerMail) {
    VT_reset_call_counts();
    EXPECT_EQ(substitute("$TARGET"), "P1/01\nP2/01");
    EXPECT_EQ(substitute("$TARGET{object_name}"), "P1/01 A\nP2/01 B");
    // Two lines with different attributes share one fetch, because the objects are cached and not
    // the finished text. References are a list of their own and cost the second call below.
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 1);
    EXPECT_EQ(substitute("$REFERENCE $REFERENCE"), "D1\nD2 $REFERENCE");
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 2);
}

TEST_F(MailLineTest, TheFromLevelNamesWhoseReviewersAreMeant) {
    sign(level, VT_group_member("anna", "Eng"), SIGNOFF_GROUPMEMBER);
    sign(review_level("L2"), VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER);
    EXPECT_EQ(substitute("$SIGNOFFS"), "Anna A");
    // The caches are dropped before the level changes, so that the next line reads the reviewers
    // of L2 instead of what was held for L1.
    JOLV_free_mail_caches(&mail);
    mail.szFromLevel = "L2";
    EXPECT_EQ(substitute("$SIGNOFFS"), "Bert B");
}

TEST_F(MailLineTest, WithoutReviewersOnTheTaskTheJobsReviewersAreTaken) {
    // The current task L1 has no signoffs, so the date can only come from bert on L2. The fallback
    // leaves its trace in the mail: the flag is set and the count is that of the reviewers found
    // on the job.
    sign(review_level("L2"), VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER, 89);
    EXPECT_EQ(substitute("$DATE"), "01.03.2024");
    EXPECT_TRUE(mail.lNoReviewersInCurrentLevel);
    EXPECT_EQ(mail.iReviewersCount, 1);
}

// The function's text replaces the line and then goes through the normal substitution, so its
// $JOBNAME still becomes "ECO-1". The buffer comes from HPA_alloc because the result is released
// with HPA_free.
int custom_with_keyword(const char*, char** out, tag_t, tag_t, RecipientList, RecipientTagList, tag_t) {
    *out = static_cast<char*>(HPA_alloc(16));
    std::strcpy(*out, "X $JOBNAME");
    return 0;
}
int custom_failing(const char*, char**, tag_t, tag_t, RecipientList, RecipientTagList, tag_t) { return 1; }

TEST_F(MailLineTest, TheCustomFunctionComesFirst) {
    mail.pCustomFunction = custom_with_keyword;
    EXPECT_EQ(substitute("ignored"), "X ECO-1");
    EXPECT_EQ(count_in_log(">>>START CUSTOM FUNCTION: We have a custom function to substitute keywords: CALLED "
                           "AS-IS without responsibility\n"),
              1);
    mail.pCustomFunction = custom_failing;
    VT_reset_call_counts();
    // The line keeps its own text after the failure, but its keywords become empty without asking
    // the platform, as the two zero counts show.
    EXPECT_EQ(substitute("[$JOBNAME][$TARGET]"), "[][]") << "a failure leaves the values empty";
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 0);
    EXPECT_EQ(VT_call_count("ELM_ask_name2"), 0);
}

// A site's function that puts another address in place of the first recipient.
int custom_replacing_first_recipient(const char*, char**, tag_t, tag_t, RecipientList recipients, RecipientTagList,
                                     tag_t) {
    // The lists arrive by value but share their array with the caller, so the new entry is seen
    // there. The old string is freed and replaced by an allocated copy, since the list owns its
    // entries.
    HPA_free(recipients.list[0]);
    recipients.list[0] = JOLV_CopyString("z@x");
    return 0;
}

// The recipients the site's function changed are taken as it left them by the next addition: its new address
// is held (any case), the one it replaced is not.
TEST_F(MailLineTest, RecipientsTheCustomFunctionChangedAreTakenAsItLeftThem) {
    jolvtest::Recipients r;
    for (const char* address : {"a@x", "b@x"}) JOLV_add_to_list(&r.addresses, &r.tags, address, NULLTAG);
    mail.recipients = r.addresses;
    mail.recipientTags = r.tags;
    mail.pCustomFunction = custom_replacing_first_recipient;
    EXPECT_EQ(substitute("line"), "line");
    // "Z@X" equals the held "z@x" apart from case, so it is not added, yet the status is 0. "A@X"
    // is new because "a@x" was replaced, and it keeps its spelling.
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "Z@X", NULLTAG), 0);
    EXPECT_EQ(JOLV_add_to_list(&r.addresses, &r.tags, "A@X", NULLTAG), 0);
    EXPECT_EQ(r.texts(), (std::vector<std::string>{"z@x", "b@x", "A@X"}));
    EXPECT_EQ(r.tags.count, 3);
}

TEST_F(MailLineTest, AFailedCallEmptiesTheLaterValuesButCachedListsStillExpand) {
    // This fills the target cache before the failure is set. In the next line $TARGET can still
    // expand from it, while $REFERENCE was not fetched before and stays empty. Status and date
    // show their dash, and the substitution itself still returns 0.
    EXPECT_EQ(substitute("$TARGET"), "P1/01\nP2/01");
    VT_fail_call("WKF_ask_root_task", 1, 515146);
    EXPECT_EQ(substitute("[$TARGET{object_name}][$PROCESS][$JOBNAME][$STATUS][$DATE][$REFERENCE]"),
              "[P1/01 A\n[P2/01 B][][][-][-][]");
}

TEST_F(MailLineTest, WithThePreferenceCacheOffTheLinkSettingsAreReadForEveryLine) {
    JOLV_SetDisableLocPrefCache(true);
    substitute("one");
    substitute("two");
    EXPECT_EQ(count_in_log("JOLV_AH_SEND_MAIL_WEBSERVER is ["), 2);
    JOLV_SetDisableLocPrefCache(false);
    substitute("three");
    substitute("four");
    // The count runs over the whole test. It is still 2 after four lines, so the last two did not
    // log the settings again.
    EXPECT_EQ(count_in_log("JOLV_AH_SEND_MAIL_WEBSERVER is ["), 2);
}

}  // namespace
