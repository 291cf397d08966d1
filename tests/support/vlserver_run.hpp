// vlserver as a test runs it: the build's server (JOLV_VLSERVER) with the test's configuration and temp
// directory, the suite's libraries from the build (JOLV_LIB_DIR), standard output and errors together.
#pragma once
#include <cstdio>
#include <string>

namespace jolvtest {

// The output of vlserver with the arguments (a shell word list); *exit_status as pclose gives it.
inline std::string run_vlserver(const std::string& config_dir, const std::string& arguments, int* exit_status) {
    std::string command = "env -u JOLV_LIBUXHOOKS_INI JOLV_CONFIG='" + config_dir + "' TEMP='" + config_dir +
                          "' LD_LIBRARY_PATH='" JOLV_LIB_DIR "' ASAN_OPTIONS=detect_leaks=0 '" JOLV_VLSERVER "' " +
                          arguments + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    *exit_status = pclose(pipe);
    return out;
}

}  // namespace jolvtest
