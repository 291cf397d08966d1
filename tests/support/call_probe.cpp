// The test binaries' own fsync, fdatasync, sync_file_range, rename, renameat2, mkdir and link (see call_probe.hpp). The suite's
// code linked into a test binary, and the libraries it loads, call these instead of the C library's; each
// passes the call on unchanged unless a probe is on, or fails it without making it where a FailingCall
// says so.
#include "call_probe.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Fault {
    std::string call;
    int error = 0;
    std::string prefix;
    int nth = 0;     // 0: every matching call
    int seen = 0;    // matching calls so far
    bool onto_existing = false;  // only when the second path exists
    int failed = 0;  // calls failed so far
    std::string failed_path;
};

struct ProbeState {
    std::mutex lock;
    bool recording = false;
    std::string folder;
    std::vector<std::string> steps;
    std::string kill_folder;
    std::string kill_call;
    int kill_left = 0;
    std::map<int, Fault> faults;
    int next_fault = 0;
};

ProbeState& state() {
    static ProbeState* s = new ProbeState;  // never destroyed: calls may come during exit
    return *s;
}

bool under(const std::string& folder, const char* path) {
    return path && !folder.empty() && std::strncmp(path, folder.c_str(), folder.size()) == 0;
}

std::string fd_path(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return std::string();
    target[n] = '\0';
    return target;
}

// The errno a FailingCall answers for this call, or 0 when the call is to be made.
int planted_failure(ProbeState& s, const char* call, const char* path, const char* second) {
    int error = 0;
    for (auto& entry : s.faults) {
        Fault& f = entry.second;
        struct stat st;
        if (f.call != call || !(under(f.prefix, path) || under(f.prefix, second))) continue;
        if (f.onto_existing && (!second || ::lstat(second, &st) != 0)) continue;
        ++f.seen;
        if (error == 0 && (f.nth == 0 || f.seen == f.nth)) {
            error = f.error;
            ++f.failed;
            f.failed_path = path ? path : "";
        }
    }
    return error;
}

// Records the step and kills the process when it is the one asked for; the errno the call is to fail
// with (0: make it).
int observe(const char* call, const char* path, const char* second = nullptr) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.kill_left > 0 && s.kill_call == call && under(s.kill_folder, path) && --s.kill_left == 0) ::kill(::getpid(), SIGKILL);
    const int error = planted_failure(s, call, path, second);
    if (!s.recording || !(under(s.folder, path) || under(s.folder, second))) return error;
    std::string step = std::string(call) + " " + (path ? path : "");
    if (second) step += std::string(" ") + second;
    s.steps.push_back(step);
    return error;
}

// -1 with errno error.
int fail_with(int error) {
    errno = error;
    return -1;
}

template <class Fn>
Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace jolvtest {

CallProbe::CallProbe(const std::string& folder) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.recording = true;
    s.folder = folder;
    s.steps.clear();
}

CallProbe::~CallProbe() {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.recording = false;
    s.folder.clear();
}

std::vector<std::string> CallProbe::steps() const {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.steps;
}

void CallProbe::note(const std::string& step) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.recording) s.steps.push_back(step);
}

void CallProbe::kill_before(const std::string& folder, const std::string& call, int nth) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.kill_folder = folder;
    s.kill_call = call;
    s.kill_left = nth;
}

FailingCall::FailingCall(const std::string& call, int error, const std::string& prefix, int nth) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    id_ = ++s.next_fault;
    Fault& f = s.faults[id_];
    f.call = call;
    f.error = error;
    f.prefix = prefix;
    f.nth = nth;
}

FailingCall::~FailingCall() {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.faults.erase(id_);
}

int FailingCall::failed() const {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto found = s.faults.find(id_);
    return found == s.faults.end() ? 0 : found->second.failed;
}

void FailingCall::onto_existing_only() {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.faults[id_].onto_existing = true;
}

std::string FailingCall::failed_path() const {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    const auto found = s.faults.find(id_);
    return found == s.faults.end() ? std::string() : found->second.failed_path;
}

int step_index(const std::vector<std::string>& steps, const std::string& prefix, size_t from) {
    for (size_t i = from; i < steps.size(); ++i)
        if (steps[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace jolvtest

extern "C" {

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (const int error = observe("fsync", fd_path(fd).c_str())) return fail_with(error);
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    if (const int error = observe("fdatasync", fd_path(fd).c_str())) return fail_with(error);
    return real(fd);
}

// The start of a file's write-back (SYNC_FILE_RANGE_WRITE, say): recorded as "sync_file_range <path>".
int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    static const auto real = next<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
    if (const int error = observe("sync_file_range", fd_path(fd).c_str())) return fail_with(error);
    return real(fd, offset, count, flags);
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (const int error = observe("rename", from, to)) return fail_with(error);
    return real(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (const int error = observe("renameat2", from, to)) return fail_with(error);
    return real(from_dir, from, to_dir, to, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    if (const int error = observe("mkdir", path)) return fail_with(error);
    return real(path, mode);
}

int link(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    if (const int error = observe("link", from, to)) return fail_with(error);
    return real(from, to);
}

}  // extern "C"
