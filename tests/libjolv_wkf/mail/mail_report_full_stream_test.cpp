// The mail report writer on a stream that takes nothing (unbuffered, so every write fails when it is made,
// as on a full disk): the report ends with 22301 at the first write that failed, and the template lines after
// it are not substituted, so the files their keywords would export are not exported.
#include <velmora/dsk.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "mail_report_fixture.hpp"

namespace {

constexpr int kMailCannotGoOut = 22301;

class WriterOnAFullStream : public jolvtest::MailReportExportTest {
protected:
    // A stream of the test's own whose every write fails at once with "No space left on device"; a plain
    // file of the test otherwise. No file or device of the machine stands behind the full one: /dev/full is
    // shared by every process, and a writer under test that stages its output over a name it is given
    // replaces that device with a regular file, which takes every write.
    std::FILE* stream(bool full, const char* name) {
        if (!full) return std::fopen(work.file(name).c_str(), "w");
        cookie_io_functions_t refusing{};
        refusing.write = [](void*, const char*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        std::FILE* f = fopencookie(nullptr, "w", refusing);
        if (f) std::setvbuf(f, nullptr, _IONBF, 0);
        return f;
    }
    static bool exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

TEST_F(WriterOnAFullStream, TheFirstFailedWriteEndsTheReport) {
    export_doc();
    const tag_t tpl = template_dataset("first line\n$TARGET(PDF){ATTACH_FILES}\n");
    struct Case {
        const char* what;
        int type;
        const char* comments;
        bool full_body, full_list;
        bool exported;  // the template's second line ran
    } cases[] = {
        {"the header", kReportReview, nullptr, true, false, false},
        {"the comments", kReportCustom, "\nplease look", true, false, false},
        {"a template line", kReportCustom, nullptr, true, false, false},
        {"the attachment list", kReportCustom, nullptr, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* body = stream(c.full_body, "body.txt");
        std::FILE* list = stream(c.full_list, "list.txt");
        ASSERT_TRUE(body && list);
        bool attached = false;
        EXPECT_EQ(JOLV_write_report(mail, body, list, c.comments, c.type, tpl, "tpl", &attached), kMailCannotGoOut);
        std::fclose(body);
        std::fclose(list);
        EXPECT_EQ(exists(folder + "Doc/a.pdf"), c.exported) << "a keyword after the failed write exported its file";
        JOLV_free_mail_caches(&mail);
    }
}

}  // namespace
