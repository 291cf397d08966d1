// The log functions behind the guard: a line whose formatting throws (here a conversion of the C library's
// own that throws std::bad_alloc, as the formatting does when memory runs out) is written cut from a fixed
// buffer when it can be made there, else dropped; nothing leaves the function and nothing more is logged.
#include <jolv/jolv_log.h>

#include <gtest/gtest.h>
#include <printf.h>

#include <functional>
#include <new>
#include <string>

#include "test_env.hpp"

namespace {

// How many more times the conversion %Y throws before it writes "row".
int g_throws_left = 0;

int throwing_conversion(FILE* stream, const printf_info*, const void* const*) {
    if (g_throws_left > 0) {
        --g_throws_left;
        throw std::bad_alloc();
    }
    return std::fputs("row", stream) < 0 ? -1 : 3;
}

int no_argument(const printf_info*, size_t, int*, int*) { return 0; }

// The format is not a literal, so that the compiler's format check leaves the conversion alone.
const char* volatile kFormat = "%d: value %Y\n";

class LogGuard : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::clear_jolv_environment();
        setenv("TEMP", dir.path().c_str(), 1);
        static const bool registered = register_printf_specifier('Y', throwing_conversion, no_argument) == 0;
        ASSERT_TRUE(registered);
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
        JOLV_PRINTLOG("start\n");
    }
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? jolvtest::read_file(path) : "";
    }
    jolvtest::TempDir dir;
};

const struct {
    const char* name;
    std::function<void(const char* format, int number)> write;
} kLogFunctions[] = {
    {"JOLV_TRACE", [](const char* f, int n) { JOLV_TRACE(f, n); }},
    {"JOLV_DEBUG", [](const char* f, int n) { JOLV_DEBUG(f, n); }},
    {"JOLV_WARNING", [](const char* f, int n) { JOLV_WARNING(f, n); }},
    {"JOLV_ERROR", [](const char* f, int n) { JOLV_ERROR(f, n); }},
    {"JOLV_CRERROR", [](const char* f, int n) { JOLV_CRERROR(f, n); }},
    {"JOLV_PRINTLOG", [](const char* f, int n) { JOLV_PRINTLOG(f, n); }},
    {"JOLV_PRINT_VERINFO", [](const char* f, int n) { JOLV_PRINT_VERINFO(f, n); }},
    {"JOLV_LOG", [](const char* f, int n) { JOLV_LOG(JOLV_LEVEL_PRINTLOG, false, f, n); }},
};

TEST_F(LogGuard, ALineThatCannotBeFormattedIsWrittenCutFromAFixedBuffer) {
    int number = 0;
    for (const auto& function : kLogFunctions) {
        SCOPED_TRACE(function.name);
        g_throws_left = 1;  // the first formatting throws, the fixed buffer's does not
        EXPECT_NO_THROW(function.write(kFormat, ++number));
        const std::string line = std::to_string(number) + ": value row\n";
        EXPECT_NE(log().find(line), std::string::npos) << log();
        EXPECT_EQ(log().find(line), log().rfind(line)) << "written once\n" << log();
    }
    EXPECT_EQ(log().find("ERROR: not enough memory available"), std::string::npos) << "nothing more logged";
}

TEST_F(LogGuard, ALineThatCannotBeMadeAtAllIsDroppedAndTheNextOneWritten) {
    int number = 100;
    for (const auto& function : kLogFunctions) {
        SCOPED_TRACE(function.name);
        g_throws_left = 2;  // both the formatting and the fixed buffer's throw
        EXPECT_NO_THROW(function.write(kFormat, ++number));
        EXPECT_EQ(log().find(std::to_string(number) + ": value"), std::string::npos) << log();
        JOLV_PRINTLOG("after %d\n", number);
        EXPECT_NE(log().find("after " + std::to_string(number) + "\n"), std::string::npos) << log();
    }
    EXPECT_EQ(log().find("ERROR:"), std::string::npos) << "nothing more logged\n" << log();
}

}  // namespace
