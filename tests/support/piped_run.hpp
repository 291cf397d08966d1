// A program run as a child process with its standard output and errors through one pipe: a pipe is held
// to no file-size limit, so what a program run under a small one says (and its log lines that fall back
// to the console) reaches the test whole.
#pragma once
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "program_run.hpp"

namespace jolvtest {

// As run_program, the output of both streams together in out.
inline ProgramRun run_program_piped(const char* program, const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env, const std::string& work,
                                    const std::function<void()>& in_child = nullptr) {
    const ProgramLine line(program, args, env);
    ProgramRun result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        if (dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) _exit(127);
        close(out[1]);
        line.run_in_child(work, in_child);
    }
    close(out[1]);
    result.pid = pid;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) result.out.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    close(out[0]);
    result.code = exit_code_of(pid);
    return result;
}

}  // namespace jolvtest
