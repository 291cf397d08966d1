// JOLV-AH-sendMail, called as the server calls it, when its files cannot be written whole: a full disk, a
// file-size limit that cuts the body at its close or half-way, and a recipient file cut at its close.
// The mail program (the stand-in's, which spools what it is given) is never started on a cut file.
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/ux.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "failing_disk_fixture.hpp"
#include "mail_fixture.hpp"

namespace {

using jolvtest::FileSizeLimit;
using Words = std::vector<std::string>;

constexpr int kMailFileNotWritten = 22301;
const Words kOneMail = {"-report=review", "-recipient=OS:a@x"};

class MailOnAFailingDisk : public jolvtest::FailingDiskTest<> {
protected:
    void SetUp() override {
        FailingDiskTest<>::SetUp();
        setenv("VL_BIN", jolvtest::binary_folder().c_str(), 1);
        setenv("VL_MAIL_SPOOL", spool_.path().c_str(), 1);
        const char* server = "mh";
        VT_set_preference("Mail_server_name", 1, &server);
        bind_action("JOLV-AH-sendMail", "JOLV_AH_send_mail");
        // The server started, and the stand-in's folder of new file names made in the test's folder, by a
        // mail to nobody (it is written, and sent to no one).
        EXPECT_EQ(call_action("JOLV-AH-sendMail", {"-report=review"}), 0);
        DGN_clear_errors();
    }
    void TearDown() override {
        unsetenv("VL_BIN");
        unsetenv("VL_MAIL_SPOOL");
        FailingDiskTest<>::TearDown();
    }
    int send(const Words& words) { return call_action_with("JOLV-AH-sendMail", words); }
    // The mails the program was given.
    size_t mails() const { return jolvtest::names_in(spool_.path()).size(); }
    // Whether the stand-in hands out its new file names in the test's folder (it makes that folder once per
    // process: a test run after another in the same process finds it elsewhere).
    bool new_files_in_tmp() const {
        char* path = nullptr;
        if (UX_new_file_name("probe", "TEXT", "dat", 1, &path) != 0) return false;
        const bool inside = std::string(path ? path : "").rfind(tmp() + "/", 0) == 0;
        HPA_free(path);
        return inside;
    }
    // What a cut mail file must leave: 22301 (as for a file that cannot be opened), the line naming the file
    // and the reason, no mail given to the program, no file of the handler left.
    void expect_refused(int status, const char* file, const char* reason) {
        EXPECT_EQ(status, kMailFileNotWritten);
        EXPECT_TRUE(names_unwritten(file, reason));
        EXPECT_EQ(mails(), 0u) << "the mail program was started on a cut file";
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, kMailFileNotWritten);
        EXPECT_EQ(errors().back().severity, DGN_severity_error);
        EXPECT_EQ(jolvtest::private_run_dirs(tmp()), 0);
    }
    jolvtest::TempDir spool_;
};

TEST_F(MailOnAFailingDisk, AFullDiskSendsNothing) {
    if (!fill_disk()) GTEST_SKIP() << no_full_disk_reason();
    if (!new_files_in_tmp()) GTEST_SKIP() << "the stand-in's new files lie outside the test's folder (run alone)";
    expect_refused(send(kOneMail), "ah_send_mail_output", jolvtest::kNoSpace);
    EXPECT_EQ(count_in_log("Print the content of the mail file"), 1) << "only the warm-up's body is shown";
}

// The body of a review report (its header, some 300 bytes) cut at its close, or half-way by long comments;
// the list of addresses of a single mail cut at its close (the body fits).
TEST_F(MailOnAFailingDisk, AFileSizeLimitSendsNothing) {
    Words longComments = kOneMail;
    longComments.push_back("-comments=" + std::string(20000, 'c'));
    Words singleMail = {"-report=review", "-single_mail"};
    for (int i = 0; i < 100; ++i) singleMail.push_back("-recipient=OS:recipient.number." + std::to_string(i) + "@x");
    struct Case {
        const char* what;
        Words words;
        rlim_t limit;
        const char* file;
    } cases[] = {
        {"body cut at its close", kOneMail, 64, "ah_send_mail_output"},
        {"body cut half-way", longComments, 8192, "ah_send_mail_output"},
        {"recipient file cut at its close", singleMail, 1024, "cr_recipients"},
    };
    ASSERT_EQ(send(kOneMail), 0) << "the fixture sends while the disk takes the files";
    ASSERT_EQ(mails(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : jolvtest::names_in(spool_.path())) unlink(spool_.file(name).c_str());
        DGN_clear_errors();
        int status = 0;
        {
            FileSizeLimit limit(c.limit);
            status = send(c.words);
        }
        expect_refused(status, c.file, jolvtest::kTooLarge);
    }
}

}  // namespace
