// Shared set-up of the entry library's tests: a private configuration
// directory with the two registration files, the log at every level, and a clean stand-in.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "test_env.hpp"

namespace jolvtest {

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_own_directories(dir);
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
        VT_reset();
    }
    void user_exits(const std::string& content) { write_file(dir.file("libuxhooks.ini"), content); }
    void server_exits(const std::string& content) { write_file(dir.file("libsvhooks.ini"), content); }
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    // The log line after the first line that ends in line (its newline included), without the indentation
    // of the trace depth; "" when there is none.
    std::string line_after(const std::string& line) const {
        std::string l = log();
        size_t at = l.find(line);
        if (at == std::string::npos) return "";
        size_t start = l.find_first_not_of(' ', at + line.size());
        if (start == std::string::npos) return "";
        size_t end = l.find('\n', start);
        return end == std::string::npos ? l.substr(start) : l.substr(start, end + 1 - start);
    }
    size_t log_count(const std::string& text) const {
        std::string l = log();
        size_t n = 0;
        for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
        return n;
    }
    TempDir dir;
};

// Runs the body in a child process and hands back what it returned: process-wide
// state fixed at its first use (the ini paths) can so be tried once per case.
inline std::string in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = body();
        ssize_t written = write(fds[1], out.data(), out.size());
        _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

}  // namespace jolvtest
