// A program run as a child process of the test: its own environment only, in a work directory, its
// standard output and errors kept apart; a step of the test's may run in the child before the program
// starts there (its process id is then the program's).
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace jolvtest {

struct ProgramRun {
    int code = -1;  // the exit code as the shell sees it (0..255), 128 + N after signal N
    pid_t pid = -1;  // the program's process id
    std::string out;
    std::string err;
};

// The program, its arguments and exactly the environment given, as the child hands them to the system;
// made before the fork, so the child need not build them.
class ProgramLine {
public:
    ProgramLine(const char* program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env)
        : words_{program} {
        words_.insert(words_.end(), args.begin(), args.end());
        for (const auto& [name, value] : env) entries_.push_back(name + "=" + value);
        for (std::string& w : words_) argv_.push_back(w.data());
        for (std::string& e : entries_) envp_.push_back(e.data());
        argv_.push_back(nullptr);
        envp_.push_back(nullptr);
    }
    ProgramLine(const ProgramLine&) = delete;
    ProgramLine& operator=(const ProgramLine&) = delete;

    // In the child, its output already in place: into the work directory, in_child when given, then the
    // program; the child ends with 127 where any of these fails.
    [[noreturn]] void run_in_child(const std::string& work, const std::function<void()>& in_child) const {
        if (chdir(work.c_str()) != 0) _exit(127);
        if (in_child) in_child();
        execve(argv_[0], argv_.data(), envp_.data());
        _exit(127);
    }

private:
    std::vector<std::string> words_, entries_;
    std::vector<char*> argv_, envp_;
};

// The exit code of the child as the shell sees it (128 + N after signal N); -1 when it cannot be waited for.
inline int exit_code_of(pid_t pid) {
    if (pid < 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the program with the arguments and exactly the environment given in the work directory; in_child,
// when given, runs in the child right before the program.
inline ProgramRun run_program(const char* program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, const std::string& work,
                              const std::function<void()>& in_child = nullptr) {
    const ProgramLine line(program, args, env);
    const std::string out_path = work + "/.stdout", err_path = work + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        line.run_in_child(work, in_child);
    }
    ProgramRun result;
    result.pid = pid;
    result.code = exit_code_of(pid);
    if (result.code < 0) return result;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

}  // namespace jolvtest
