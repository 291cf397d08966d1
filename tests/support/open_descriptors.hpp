// The process's open descriptors, as a call that must give back what it opened is checked against them:
// each as "<number> <what it opens>" (the link's target in /proc/self/fd; "?" when it cannot be read),
// the listing's own descriptor left out.
//
//   const int before = jolvtest::open_descriptor_count();
//   ... the call ...
//   EXPECT_EQ(jolvtest::open_descriptor_count(), before);
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <set>
#include <string>

namespace jolvtest {

inline std::set<std::string> open_descriptors() {
    std::set<std::string> open;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return open;
    const std::string own = std::to_string(dirfd(dir));
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.' || entry->d_name == own) continue;
        char target[512] = "";
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        open.insert(std::string(entry->d_name) + " " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "?"));
    }
    closedir(dir);
    return open;
}

inline int open_descriptor_count() { return static_cast<int>(open_descriptors().size()); }

}  // namespace jolvtest
