// The mail report writer: the header, the review summaries, the comments by report type, the
// template lines and the attachment list.
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "mail_report_fixture.hpp"

namespace {

const std::string kRule49 = "\t" + std::string(49, '=') + "\n";
const std::string kRule67 = "\t" + std::string(67, '=') + "\n";
// Constants at namespace scope are initialised in the order they stand in a file, so the two rules
// must stay above the texts built from them.
const std::string kEmptyHeader = "\tjob name:               ECO-1\n"
                                 "\ttarget:\n"
                                 "\t\tname                     type\n" +
                                 kRule49 + "\t\tno target attachments found\n" + kRule49 +
                                 "\treferences:\n"
                                 "\t\tname                     type\n" +
                                 kRule49 + "\t\tno reference objects found\n" + kRule49;
const std::string kSummaryHead = "\tReviewer               Decision     Date           Comments\n" + kRule67;

class WriterTest : public jolvtest::MailReportExportTest {
protected:
    struct Written {
        int status;
        std::string body;
        std::string list;
        bool attached;
    };
    // The report of the type, written into two files and read back.
    Written report(int type, const char* comments = nullptr, tag_t tpl = NULLTAG) {
        // Every report of a test uses the same two files. Opening them with "w" empties them, so a
        // later report does not see the text of an earlier one.
        const std::string body_path = work.file("body.txt"), list_path = work.file("list.txt");
        std::FILE* body = std::fopen(body_path.c_str(), "w");
        std::FILE* list = std::fopen(list_path.c_str(), "w");
        // attached starts as true, so a false in the result proves that the writer set it.
        Written w{0, "", "", true};
        w.status = JOLV_write_report(mail, body, list, comments, type, tpl, "tpl", &w.attached);
        // Both streams are closed before the files are read back; text still in their buffers
        // would otherwise be missing.
        std::fclose(body);
        std::fclose(list);
        w.body = jolvtest::read_file(body_path);
        w.list = jolvtest::read_file(list_path);
        return w;
    }
    Written custom(tag_t tpl) { return report(kReportCustom, nullptr, tpl); }
};

TEST_F(WriterTest, TheHeaderOfAJobWithoutAttachments) {
    Written w = report(kReportReview);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.body, kEmptyHeader);
    EXPECT_EQ(w.list, "");
    EXPECT_FALSE(w.attached);
}

TEST_F(WriterTest, TheHeaderListsNameAndTypeOfEveryAttachment) {
    VT_attach(root, VT_build_item("Part", "P1", "A name of more than 22 characters", "01").item,
              WKF_target_attachment);
    // The name is cut to 22 characters, "A name of more than 22", and three spaces follow before
    // the type.
    const std::string body = report(kReportReview).body;
    EXPECT_NE(body.find("\t\tA name of more than 22   Part\n" + kRule49 + "\treferences:"), std::string::npos) << body;
}

TEST_F(WriterTest, AReviewSummaryCutsTheColumns) {
    // The id has 30 characters and is cut to 21, ending at "u", with two spaces before the
    // decision. A reviewer without a decision gets "None", a dash for the date and empty comments.
    VT_add_user("abcdefghijklmnopqrstuvwxyz1234", nullptr, nullptr, false, "Eng");
    sign(level, VT_group_member("abcdefghijklmnopqrstuvwxyz1234", "Eng"), SIGNOFF_GROUPMEMBER);
    sign(level, VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER, 89, "fine");
    Written w = report(kReportProgress);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.body, kEmptyHeader + "\t\n\tRelease Level:        L1\n" + kSummaryHead +
                          "\tabcdefghijklmnopqrstu  None         -              \n"
                          "\tbert                   Approve      01.03.2024     fine\n");
}

TEST_F(WriterTest, APoolStandsForItselfAndAnUnknownDecisionEndsTheSummary) {
    tag_t pool = VT_create_resource_pool(VT_add_group("QA"), VT_add_role("Checker"), false);
    sign(level, pool, SIGNOFF_RESOURCEPOOL, 78, "no");
    // 7 is no known decision. Its row is still written, with the decision column blank, and then
    // the summary ends: anna's row is missing although she approved, and so is the comment text
    // passed to the report.
    sign(level, VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER, 7);
    sign(level, VT_group_member("anna", "Eng"), SIGNOFF_GROUPMEMBER, 89);
    Written w = report(kReportRejection, "never written");
    EXPECT_EQ(w.status, kUnknownSignoffDecision);
    EXPECT_EQ(w.body, kEmptyHeader + "\t\n\tRelease Level:        L1\n" + kSummaryHead +
                          "\tQA::Checker            Reject       01.03.2024     no\n"
                          "\tbert                                01.03.2024     ok\n");
}

TEST_F(WriterTest, TheReportTypeChoosesHeaderAndSummaries) {
    // With two review levels the table can tell a report on all levels (2 summaries) from one on
    // the current level (1). The unknown type 17 gets the header and no summary.
    review_level("L2");
    const struct {
        int type;
        int headers;
        int summaries;
    } cases[] = {{kReportProgress, 1, 2}, {kReportRejection, 1, 2}, {kReportReview, 1, 0},
                 {kReportLevel, 1, 1},    {kReportCustom, 0, 0},    {17, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string body = report(c.type).body;
        EXPECT_EQ(body.find("job name:") != std::string::npos, c.headers == 1);
        int summaries = 0;
        // Each search starts one character behind the last hit, so every occurrence is counted
        // once and the loop ends at npos.
        for (size_t at = body.find("Release Level:"); at != std::string::npos; at = body.find("Release Level:", at + 1))
            ++summaries;
        EXPECT_EQ(summaries, c.summaries);
    }
    EXPECT_NE(report(kReportLevel).body.find("Release Level:        L1\n"), std::string::npos) << "the handler's task";
    // Comments are set off by an empty line and a tab and get their own line end. Without comments
    // and template the custom report writes nothing at all.
    EXPECT_EQ(report(kReportCustom, "Please check.").body, "\n\tPlease check.\n");
    EXPECT_EQ(report(kReportCustom).body, "");
}

TEST_F(WriterTest, TemplateLinesAreSubstitutedTheLastOneWithoutLineEndToo) {
    Written w = custom(template_dataset("Job $JOBNAME\n\nEnd of $JOBNAME"));
    EXPECT_EQ(w.status, 0);
    // The empty line in the middle is kept, and no line end is added to the last line, which has
    // none in the template.
    EXPECT_EQ(w.body, "Job ECO-1\n\nEnd of ECO-1");
    EXPECT_FALSE(w.attached);
    EXPECT_EQ(w.list, "");
}

TEST_F(WriterTest, AttachedFilesGoToTheListOneLineEach) {
    export_doc();
    // The line feed in the dataset's name would break the list's rule of one file per line. The
    // folder and the list entry therefore have a space in its place, while the mail body keeps the
    // name unchanged.
    attach_pdf("Line\nfeed", "b.pdf");
    Written w = custom(template_dataset("Files: $TARGET(PDF){ATTACH_FILES}\n"));
    EXPECT_EQ(w.status, 0);
    EXPECT_TRUE(w.attached);
    EXPECT_EQ(w.list, folder + "Doc/a.pdf=B\n" + folder + "Line feed/b.pdf=B\n");
    EXPECT_EQ(jolvtest::read_file(folder + "Line feed/b.pdf"), "pdf") << "the listed file exists";
    EXPECT_EQ(w.body, "Files: Doc a.pdf\nFiles: Line\nfeed b.pdf\n");
}

TEST_F(WriterTest, TemplatesThatCannotBeReadWriteNoTemplateLines) {
    bool attached = true;
    // The function is called directly with no dataset. That counts as nothing to do: the status is
    // 0, a log line tells of it, and attached is set to false. A dataset without a text file,
    // below, is an error instead.
    EXPECT_EQ(JOLV_write_dataset_to_file(NULLTAG, "none", stdout, stdout, mail, &attached), 0);
    EXPECT_FALSE(attached);
    EXPECT_EQ(count_in_log("Invalid Text Dataset, cannot read\n"), 1);

    Written w = custom(dataset("Text", "empty"));
    EXPECT_EQ(w.status, DSK_named_ref_not_found);
    EXPECT_EQ(w.body, "");
}

TEST_F(WriterTest, AReadErrorEndsTheTemplateAndKeepsTheListEmpty) {
    export_doc();
    const tag_t tpl = template_dataset("one $TARGET(PDF){ATTACH_FILES}\ntwo\nthree\n");
    // The first line is read, substituted and written before the second read fails. Its file
    // reaches the body text, but the list stays empty and attached is false, so a template that
    // breaks off announces no attachments.
    VT_fail_call("FXR_read_file_line", 2, FXR_file_not_readable);
    Written w = custom(tpl);
    EXPECT_EQ(w.status, FXR_file_not_readable);
    EXPECT_EQ(w.body, "one Doc a.pdf\n");
    EXPECT_EQ(w.list, "");
    EXPECT_FALSE(w.attached);
}

TEST_F(WriterTest, TheProtectMarkAndTheFileAreReleasedOnEveryPath) {
    const struct {
        const char* call;  // null: none fails
        int expected;
    } cases[] = {{nullptr, 0},
                 {"FXR_open_file", FXR_file_not_readable},
                 {"FXR_read_file_line", FXR_file_not_readable},
                 {"DGN_set_protect_mark", 33080}};
    const tag_t tpl = template_dataset("a\nb\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call ? c.call : "none");
        // The counts are compared within one case, so they must start from zero each time.
        VT_reset_call_counts();
        if (c.call) VT_fail_call(c.call, 1, c.expected);
        EXPECT_EQ(custom(tpl).status, c.expected);
        // Each mark that was set must be cleared once, whether the template is read to its end or
        // opening or reading fails. If setting the mark itself fails there is nothing to clear,
        // and the expected count is 0.
        EXPECT_EQ(VT_call_count("DGN_clear_protect_mark"), c.expected == 33080 ? 0 : VT_call_count("DGN_set_protect_mark"));
        EXPECT_EQ(VT_file_descriptor_count(), 0);
        // A failure left in place could reach into the next case.
        VT_clear_failures();
    }
}

}  // namespace
