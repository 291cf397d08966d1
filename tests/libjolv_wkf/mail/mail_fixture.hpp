// Mail tests: the dataset fixture, the stand-in's mail program (vl_mail_smtp, found
// beside the test binary through VL_BIN) writing into a spool folder of the test,
// and readers of what was spooled.
#pragma once
#include <velmora/testing.h>
#include <velmora/testing_mail.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"
#include "file_tree.hpp"
#include "jolv_mail.hpp"

namespace jolvtest {

// The folder of the running test binary, where the build puts vl_mail_smtp too.
inline std::string binary_folder() {
    char path[4096] = "";
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

class MailTest : public DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        for (const char* v : {"Mail_server_name", "VL_MAIL_EXIT_STATUS", "MYBIN"}) unsetenv(v);
        setenv("VL_BIN", binary_folder().c_str(), 1);
        setenv("VL_MAIL_SPOOL", spool.path().c_str(), 1);
        set_pref("Mail_server_name", "mh");
    }
    void TearDown() override {
        DatasetTest::TearDown();
        for (const char* v : {"VL_BIN", "VL_MAIL_SPOOL", "Mail_server_name", "VL_MAIL_EXIT_STATUS", "MYBIN"})
            unsetenv(v);
    }
    static void set_pref(const char* name, const std::string& value) {
        const char* values[] = {value.c_str()};
        VT_set_preference(name, 1, values);
    }
    // Every spooled mail's text, in the order they were written.
    std::vector<std::string> mails() const {
        std::vector<std::string> texts;
        for (const auto& name : names_in(spool.path())) texts.push_back(read_file(spool.file(name)));
        return texts;
    }
    // The argument lines of a spooled mail (the lines before the first "--- " file section).
    static std::vector<std::string> arguments_of(const std::string& mail) {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < mail.size()) {
            size_t end = mail.find('\n', at);
            std::string line = mail.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.rfind("--- ", 0) == 0) break;
            lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }
    std::string body_file(const std::string& text) {
        std::string path = work.file("body.txt");
        write_file(path, text);
        return path;
    }

    TempDir spool;
};

// Both recipient lists, made and released by the test.
struct Recipients {
    Recipients() { EXPECT_EQ(JOLV_create_recipient_lists(&addresses, &tags), 0); }
    ~Recipients() { JOLV_free_recipient_lists(&addresses, &tags); }
    std::vector<std::string> texts() const {
        return std::vector<std::string>(addresses.list, addresses.list + addresses.count);
    }
    std::vector<tag_t> users() const { return std::vector<tag_t>(tags.list, tags.list + tags.count); }
    RecipientList addresses{};
    RecipientTagList tags{};
};

}  // namespace jolvtest
