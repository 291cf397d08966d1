// A test step that runs as another user: a forked child that drops to an unprivileged uid (where the test
// runs as root), so that a rule about another user's entries or processes meets a real second user.
#pragma once
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace jolvtest {

// The unprivileged user (and group) the child becomes: "nobody" on most systems.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

// Whether the test can start a step as another user (it runs as root).
inline bool can_run_as_other_user() { return ::geteuid() == 0; }

// Runs step in a forked child as kOtherUid: its answer, false also when the child could not drop its user
// or died. Call only where can_run_as_other_user().
inline bool run_as_other_user(const std::function<bool()>& step) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0) ::_exit(3);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace jolvtest
