// Children of a test held until every one of them is started, then let go at once, so that they meet
// where they share something (a name, a folder).
//   - Release: a pipe the children wait on; go() in the parent lets every child started on it run.
//   - start_on() forks a child that waits for the release, runs the test's step and ends with its answer.
// Children never run destructors of the test (they end with _exit).
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace jolvtest {

// A pipe the children of one release wait on: closing its write end in the parent lets them all go.
class Release {
public:
    Release() {
        if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() { go(); }
    bool ready() const { return fds_[0] >= 0; }
    // In the child: waits until the parent lets go.
    void wait_in_child() {
        close(fds_[1]);
        char byte = 0;
        while (read(fds_[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    void go() {
        for (int& fd : fds_) {
            if (fd >= 0) close(fd);
            fd = -1;
        }
    }

private:
    int fds_[2] = {-1, -1};
};

// A child that runs step once the release lets go and ends with what it answers; its process id (-1 when
// none could be started).
inline pid_t start_on(Release& release, const std::function<int()>& step) {
    const pid_t pid = fork();
    if (pid == 0) {
        release.wait_in_child();
        _exit(step());
    }
    return pid;
}

}  // namespace jolvtest
