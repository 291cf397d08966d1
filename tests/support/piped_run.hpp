// A program run as a child process with its standard output and errors through one pipe: a pipe is held
// to no file-size limit, so what a program run under a small one says (and its log lines that fall back
// to the console) reaches the test whole. Or with its standard output piped into a reader that closes
// early, as `program | head -1` does.
#pragma once
#include <fcntl.h>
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

// As run_program, with the standard output piped into a reader that takes its first line (out) and then
// closes the pipe, as head -1 does; the standard errors in err. Later writes of the program find no
// reader (SIGPIPE, or EPIPE where it is ignored).
inline ProgramRun run_program_into_early_reader(const char* program, const std::vector<std::string>& args,
                                                const std::map<std::string, std::string>& env,
                                                const std::string& work) {
    const ProgramLine line(program, args, env);
    const std::string err_path = work + "/.stderr";
    ProgramRun result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(out[1], 1) < 0 || dup2(err, 2) < 0) _exit(127);
        close(out[1]);
        line.run_in_child(work, nullptr);
    }
    close(out[1]);
    result.pid = pid;
    for (char c; result.out.empty() || result.out.back() != '\n';) {
        const ssize_t n = read(out[0], &c, 1);
        if (n > 0) result.out += c;
        else if (n == 0 || errno != EINTR) break;
    }
    close(out[0]);
    result.code = exit_code_of(pid);
    result.err = read_file(err_path);
    unlink(err_path.c_str());
    return result;
}

}  // namespace jolvtest
