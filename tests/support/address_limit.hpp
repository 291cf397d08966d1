// A check run in a child process whose address space is limited, so a step that would take gigabytes
// fails there instead of taking the machine's memory. Under AddressSanitizer, which reserves terabytes of
// address space for its shadow memory at start, the child runs without the limit: the check itself must
// then show that nothing large was made (a refusal before anything is formatted).
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define JOLVTEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JOLVTEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace jolvtest {

constexpr size_t kOneGigabyte = size_t(1) << 30;

// Whether this build limits the child (false under AddressSanitizer).
inline bool address_limit_applies() {
#ifdef JOLVTEST_ADDRESS_SANITIZER
    return false;
#else
    return true;
#endif
}

// Runs the check in a fork()ed child limited to `bytes` of address space (see above). The check returns
// its failures as text; the result is that text, or a line telling how the child ended when it did not
// end normally ("" when all went well).
inline std::string run_with_address_limit(size_t bytes, const std::function<std::string()>& check) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe to the child";
    pid_t child = fork();
    if (child < 0) return "no child process";
    if (child == 0) {
        close(channel[0]);
        rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        if (address_limit_applies() && setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        std::string failures = check();
        for (size_t done = 0; done < failures.size();) {
            ssize_t n = write(channel[1], failures.data() + done, failures.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    std::string failures;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return failures + "child ended by signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return failures + "child exited with " + std::to_string(WEXITSTATUS(status));
    return failures;
}

}  // namespace jolvtest
