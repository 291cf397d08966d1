// A program run as a child process of the test: its own environment only, in a work directory, its
// standard output and errors kept apart; a step of the test's may run in the child before the program
// starts there (its process id is then the program's).
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Runs the program with the arguments and exactly the environment given in the work directory; in_child,
// when given, runs in the child right before the program.
inline ProgramRun run_program(const char* program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, const std::string& work,
                              const std::function<void()>& in_child = nullptr) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    for (std::string& e : entries) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string out_path = work + "/.stdout", err_path = work + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(work.c_str()) != 0) _exit(127);
        if (in_child) in_child();
        execve(program, argv.data(), envp.data());
        _exit(127);
    }
    ProgramRun result;
    result.pid = pid;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return result;
}

}  // namespace jolvtest
