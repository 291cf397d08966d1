// The C library's case as a Turkish server process sets it (LC_CTYPE tr_TR.UTF-8): there "I" and "i" are
// not each other's case for strcasecmp, tolower and toupper. A test that holds a TurkishCase runs the
// suite's code so; the locale the process had is restored when it ends. Without the locale installed
// (locale -a) the test is skipped: JOLVTEST_TURKISH_CASE(name) at the start of a test.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

namespace jolvtest {

class TurkishCase {
public:
    TurkishCase() {
        const char* now = std::setlocale(LC_CTYPE, nullptr);
        before_ = now ? now : "C";
        active_ = std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr;
    }
    ~TurkishCase() { std::setlocale(LC_CTYPE, before_.c_str()); }
    TurkishCase(const TurkishCase&) = delete;
    TurkishCase& operator=(const TurkishCase&) = delete;
    bool active() const { return active_; }
    // Whether the C library's case now takes "i" for a letter without an upper case of one byte, as in
    // Turkish (strcasecmp then fails on "I" and "i" too, but for the address sanitizer's own, ASCII's).
    static bool c_library_case_is_turkish() { return std::toupper('i') != 'I'; }

private:
    std::string before_;
    bool active_ = false;
};

}  // namespace jolvtest

#define JOLVTEST_TURKISH_CASE(name)                                                         \
    jolvtest::TurkishCase name;                                                            \
    if (!name.active()) GTEST_SKIP() << "the locale tr_TR.UTF-8 is not installed (locale -a)"; \
    ASSERT_TRUE(jolvtest::TurkishCase::c_library_case_is_turkish())
