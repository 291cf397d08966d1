// The log functions behind the guard: a line whose formatting runs out of memory (a width of 160 MB in a
// process limited to 128 MB of address space) is written cut from the fixed buffer; nothing leaves the
// function, nothing more is logged, and the next line is written as ever. Under AddressSanitizer, whose
// allocator ends the process instead of throwing, the case is left to the build without it.
#include <jolv/jolv_log.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "address_limit.hpp"
#include "test_env.hpp"

namespace {

// The format is not a literal, so that the compiler's format check leaves the width alone.
const char* volatile kHugeFormat = "%d: value %*s\n";
constexpr int kHugeWidth = 160 * 1000 * 1000;
constexpr size_t kAddressLimit = size_t(128) << 20;

const struct {
    const char* name;
    std::function<void(const char* format, int number)> write;
} kLogFunctions[] = {  // one of each kind: the level functions are made by one macro
    {"JOLV_TRACE", [](const char* f, int n) { JOLV_TRACE(f, n, kHugeWidth, "x"); }},
    {"JOLV_ERROR", [](const char* f, int n) { JOLV_ERROR(f, n, kHugeWidth, "x"); }},
    {"JOLV_LOG", [](const char* f, int n) { JOLV_LOG(JOLV_LEVEL_PRINTLOG, false, f, n, kHugeWidth, "x"); }},
};

TEST(LogGuard, ALineThatCannotBeFormattedIsWrittenCutFromAFixedBuffer) {
    if (!jolvtest::address_limit_applies()) GTEST_SKIP() << "AddressSanitizer ends the process on a failed allocation";
    jolvtest::TempDir dir;
    jolvtest::clear_jolv_environment();
    setenv("TEMP", dir.path().c_str(), 1);
    const std::string failures = jolvtest::run_with_address_limit(kAddressLimit, [] {
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
        JOLV_PRINTLOG("start\n");
        std::string out;
        int number = 0;
        for (const auto& function : kLogFunctions) {
            try {
                function.write(kHugeFormat, ++number);
            } catch (...) {
                out += std::string(function.name) + " let an exception out\n";
            }
            JOLV_PRINTLOG("after %d\n", number);
            const std::string log = jolvtest::read_file(JOLV_GetLogFilePath());
            const std::string cut = std::to_string(number) + ": value " + std::string(100, ' ');
            const size_t at = log.find(cut);
            if (at == std::string::npos || log.find(cut, at + 1) != std::string::npos)
                out += std::string(function.name) + ": the cut line is not there once\n";
            else if (log.find("\n", at) - at != 1054)
                out += std::string(function.name) + ": the cut line is not the fixed buffer's, with its line end\n";
            if (log.find("after " + std::to_string(number) + "\n") == std::string::npos)
                out += std::string(function.name) + ": the next line is missing\n";
            if (log.find("ERROR: not enough memory") != std::string::npos) out += "more was logged\n";
        }
        return out;
    });
    EXPECT_EQ(failures, "");
}

}  // namespace
