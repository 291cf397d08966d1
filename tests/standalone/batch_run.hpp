// Batch programs as an administrator runs them: a work directory of the test's own holding the site file
// (VL_SITE), a password file and the program's files; the program runs there as a child process with
// the build's libraries, its standard output and errors kept apart, and the site file read back after it.
#pragma once
#include <gtest/gtest.h>

#include <velmora/testing_site.hpp>

#include "file_tree.hpp"
#include "piped_run.hpp"
#include "program_run.hpp"
#include "test_env.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace jolvtest {

using BatchRun = ProgramRun;

// The exit code a shell sees for a program's return value.
inline int shell_code(int value) { return value & 0xff; }

class BatchSiteTest : public ::testing::Test {
protected:
    static constexpr const char* kAdminPassword = "dba-Pass-17";

    std::string path(const std::string& name) const { return dir_.file(name); }

    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        write_file(path(name), text);
        chmod(path(name).c_str(), mode);
    }

    std::string read(const std::string& name) const { return read_file(path(name)); }

    // The site: the administrator infodba (group dba, password kAdminPassword, also in the 0600 file
    // pw.txt), the user jdoe (group engineering, password "jdoe-pw"), then the lines given.
    void write_site(const std::string& lines) const {
        write("site.cfg", "user infodba dba sa Site Administrator\n" + VT_password_line("infodba", kAdminPassword) +
                              "\nuser jdoe engineering Jane Doe\n" + VT_password_line("jdoe", "jdoe-pw") + "\n" +
                              lines);
        write("pw.txt", std::string(kAdminPassword) + "\n", 0600);
    }

    // Lines of the site file that start with the prefix, in order.
    std::vector<std::string> site_lines(const std::string& prefix) const {
        std::vector<std::string> found;
        std::istringstream in(read("site.cfg"));
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }

    // Runs the program in the work directory with VL_SITE set to site.cfg (unless env gives VL_SITE "").
    // in_child, when given, runs in the child before the program starts there (its process id is the
    // program's).
    BatchRun run(const char* program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {},
                 const std::function<void()>& in_child = nullptr) const {
        return run_program(program, args, environment(env), work_, in_child);
    }
    // As run, with the standard output and errors together through one pipe (out).
    BatchRun run_piped(const char* program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {}) const {
        return run_program_piped(program, args, environment(env), work_);
    }
    // As run, with the standard output piped into a reader that takes its first line (out) and closes.
    BatchRun run_into_early_reader(const char* program, const std::vector<std::string>& args,
                                   const std::map<std::string, std::string>& env = {}) const {
        return run_program_into_early_reader(program, args, environment(env), work_);
    }
    // A step for run's in_child: the standard output on /dev/full, where every write fails (ENOSPC).
    static std::function<void()> console_on_full_disk() {
        return [] {
            const int full = open("/dev/full", O_WRONLY);
            if (full < 0 || dup2(full, 1) < 0) _exit(127);
            close(full);
        };
    }
    // The programs' environment: the build's libraries, the work directory as TEMP and JOLV_CONFIG, VL_SITE
    // site.cfg, then env (a VL_SITE "" removes it).
    std::map<std::string, std::string> environment(const std::map<std::string, std::string>& env) const {
        std::map<std::string, std::string> vars = {{"PATH", "/usr/bin:/bin"},
                                                   {"LD_LIBRARY_PATH", JOLV_LIB_DIR},
                                                   {"TEMP", work_},
                                                   {"JOLV_CONFIG", work_},
                                                   {"VL_SITE", path("site.cfg")},
                                                   {"ASAN_OPTIONS", "detect_leaks=1"}};
        for (const auto& [name, value] : env) vars[name] = value;
        if (vars["VL_SITE"].empty()) vars.erase("VL_SITE");
        return vars;
    }

    // Every file of the work directory whose name holds the part, joined.
    std::string files_named(const std::string& part) const {
        std::string joined;
        for (const std::string& name : names_in(work_))
            if (name.find(part) != std::string::npos) joined += read(name);
        return joined;
    }

    std::string syslog() const { return files_named(".syslog"); }
    // The suite's trace log of the runs (written with JOLV_LOG_LEVEL=1).
    std::string trace_log() const { return files_named("_JOLV_"); }
    std::string every_file() const { return files_named(""); }

    TempDir dir_;
    const std::string work_ = dir_.path();
};

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace jolvtest
