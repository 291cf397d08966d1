// The test binaries' own fsync, fdatasync, rename, renameat2, mkdir and link (see call_probe.hpp). The suite's
// code linked into a test binary, and the libraries it loads, call these instead of the C library's; each
// passes the call on unchanged unless a probe is on.
#include "call_probe.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct ProbeState {
    std::mutex lock;
    bool recording = false;
    std::string folder;
    std::vector<std::string> steps;
    std::string kill_folder;
    std::string kill_call;
    int kill_left = 0;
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

// Records the step and kills the process when it is the one asked for.
void observe(const char* call, const char* path, const char* second = nullptr) {
    ProbeState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.kill_left > 0 && s.kill_call == call && under(s.kill_folder, path) && --s.kill_left == 0) ::kill(::getpid(), SIGKILL);
    if (!s.recording || !(under(s.folder, path) || under(s.folder, second))) return;
    std::string step = std::string(call) + " " + (path ? path : "");
    if (second) step += std::string(" ") + second;
    s.steps.push_back(step);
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

int step_index(const std::vector<std::string>& steps, const std::string& prefix, size_t from) {
    for (size_t i = from; i < steps.size(); ++i)
        if (steps[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace jolvtest

extern "C" {

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    observe("fsync", fd_path(fd).c_str());
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    observe("fdatasync", fd_path(fd).c_str());
    return real(fd);
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    observe("rename", from, to);
    return real(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) noexcept {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    observe("renameat2", from, to);
    return real(from_dir, from, to_dir, to, flags);
}

int mkdir(const char* path, mode_t mode) noexcept {
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    observe("mkdir", path);
    return real(path, mode);
}

int link(const char* from, const char* to) noexcept {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    observe("link", from, to);
    return real(from, to);
}

}  // extern "C"
