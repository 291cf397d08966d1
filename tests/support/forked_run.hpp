// Runs a step in a process of its own (fork) and answers the text it made, for the caches a process fills
// once: each run starts from the state of the process before its first call.
//
//   std::string said = jolvtest::forked_run([] { return first_then_second(40); });
//
// A child that ends abnormally (a signal, an exit other than 0) answers its text with " (ended abnormally)"; a
// step that throws answers what it threw (the child never returns into the test).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace jolvtest {

inline std::string forked_run(const std::function<std::string()>& step) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return "no process";
    }
    if (child == 0) {
        close(ends[0]);
        std::string said;
        try {
            said = step();
        } catch (const std::exception& e) {
            said = std::string("the step threw: ") + e.what();
        } catch (...) {
            said = "the step threw";
        }
        size_t written = 0;
        while (written < said.size()) {
            ssize_t put = write(ends[1], said.data() + written, said.size() - written);
            if (put <= 0) _exit(2);
            written += static_cast<size_t>(put);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string said;
    char chunk[256];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return said + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : " (ended abnormally)");
}

}  // namespace jolvtest
