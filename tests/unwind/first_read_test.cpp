// The caches the toolkit and the base tool fill on a first call, short of memory: for every N, the N-th
// allocation of the first call fails, and the call after it, an ordinary one, must answer as a clean first
// call does. The pattern filters' per-thread state is made by the first match of each thread (decision
// D-TK-562: no thread block of the C library, whose failure ended the process); an ini file is cached only
// when read whole (D-PF-167).
#include <jolv/jolv_ini.h>
#include <jolv/jolv_patterns.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "failing_allocation.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::FailingAllocation;

// Runs the first call with each of its allocations failing in turn (the clean run counts them), each time in a
// fresh state (made by `fresh`, which the first call is then given), then the second call in that state: it must
// answer what the clean first call answered. The text names the points where it did not.
std::string second_after_failed_first(const std::function<std::string(long)>& first_and_second) {
    const std::string clean = first_and_second(0);
    long total = 0;
    std::string faults;
    for (long n = 1; n == 1 || FailingAllocation::failed(); ++n, ++total) {
        const std::string second = first_and_second(n);
        if (second != clean) faults += "N=" + std::to_string(n) + ": " + second + " (clean: " + clean + ")\n";
    }
    if (total < 3) faults += "the first call made few allocations to fail\n";
    return faults;
}

// A look-ahead pattern (PCRE2, with captures) and a plain one, matched in a thread of their own.
std::string matches(const char* pattern, const char* subject) {
    bool match = false;
    int status = ApplyRegexToString(subject, pattern, false, &match);
    return std::to_string(status) + (match ? " match" : " no match");
}

TEST(FirstRead, AThreadsFirstMatchShortOfMemoryLeavesTheNextMatchRight) {
    const char* const patterns[] = {"^(?!tmp)([a-z]+)-([0-9]+)$", "^part[0-9]"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        const std::string faults = second_after_failed_first([&](long nth) {
            std::string second;
            std::thread thread([&] {
                FailingAllocation::arm(nth);
                matches(pattern, "part-42");
                FailingAllocation::disarm();
                second = matches(pattern, "part-42") + ", " + matches(pattern, "tmp-1");
            });
            thread.join();
            return second;
        });
        EXPECT_EQ(faults, "");
    }
}

TEST(FirstRead, AnIniFileReadShortOfMemoryIsReadWholeByTheNextLookup) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    long files = 0;
    const std::string faults = second_after_failed_first([&](long nth) {
        // A file of its own for every run: the process keeps each file it read whole.
        const std::string path = dir.file("site" + std::to_string(++files) + ".ini");
        std::ofstream out(path);
        out << "[first]\r\nkey=one\r\n";
        for (int i = 0; i < 40; ++i) out << "filler" << i << "=" << std::string(30, 'f') << "\n";
        out << "[second]\nkey=two\n";
        out.close();
        char value[64];
        FailingAllocation::arm(nth);
        JOLV_GetPrivateProfileString("second", "key", "none", value, sizeof value, path.c_str());
        FailingAllocation::disarm();
        std::string second;
        for (const char* section : {"first", "second"}) {
            JOLV_GetPrivateProfileString(section, "key", "none", value, sizeof value, path.c_str());
            second += std::string(section) + "=" + value + " ";
        }
        return second;
    });
    EXPECT_EQ(faults, "");
}

// The configuration directory, found at the first call of the process: each N in a process of its own (fork).
TEST(FirstRead, TheConfigurationDirectoryFoundShortOfMemoryIsFoundWholeByTheNextCall) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    setenv("JOLV_CONFIG", (dir.path() + "/a/configuration/directory/of/some/length").c_str(), 1);
    auto in_child = [](long nth) {
        int ends[2];
        if (pipe(ends) != 0) return std::string("no pipe");
        pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            FailingAllocation::arm(nth);
            JOLV_GetCfgPath();
            FailingAllocation::disarm();
            const char* second = JOLV_GetCfgPath();
            const size_t length = std::strlen(second);
            _exit(write(ends[1], second, length) == static_cast<ssize_t>(length) ? 0 : 2);
        }
        close(ends[1]);
        std::string said;
        char chunk[256];
        for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(got));
        close(ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return said + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (ended abnormally)");
    };
    const std::string clean = in_child(0);
    ASSERT_EQ(clean, dir.path() + "/a/configuration/directory/of/some/length");
    std::string faults;
    for (long n = 1; n <= 4; ++n) {
        const std::string second = in_child(n);
        if (second != clean) faults += "N=" + std::to_string(n) + ": " + second + "\n";
    }
    EXPECT_EQ(faults, "");
}

}  // namespace
