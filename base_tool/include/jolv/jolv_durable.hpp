// What a peer or a restore relies on reaches the disk before the step that depends on it, and what a
// killed process leaves behind does not pile up.
//
// Durable steps, in the order careful systems keep: a file's data is synced before it is renamed into
// place or reported done; a folder is synced after a file or folder in it was created or renamed (after a
// mkdir, its parent). A failed sync is a failed write: the caller answers as for a failed close, and the
// sync is not tried again (after a failed fsync the kernel may have dropped the data it could not write).
//
// Private names carry the host and the process that made them: ".<name>.<pid>-<n>-<clock>-<host>.part"
// beside a final name, "<prefix><pid>-<n>-<clock>-<host>" for a private folder under a fixed prefix. The
// next writer of the same kind in a folder removes the private entries of processes that are gone (this
// host, kill(pid, 0) answers ESRCH) that have not changed for an hour: never another host's, never a live
// process's, never another user's, never a link, never a final name.
//
// Header only: every library compiles its own copy, nothing is exported.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <jolv/jolv_text.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2 (the C library since 2.28)
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace jolv {

// ---------------------------------------------------------------------------------------------------------
// Durable steps

// The folder a path lies in: "." for a bare name, "/" for a name in the root.
inline std::string folder_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The last part of a path.
inline std::string name_of(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Syncs an open file's data and attributes. False with errno when the system could not write them.
inline bool sync_descriptor(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Syncs the regular file at a path (opened read-only, no link followed): the data a writer wrote through
// another descriptor, or through the platform, reaches the disk.
inline bool sync_file_at(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const bool ok = sync_descriptor(fd);
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return ok;
}

// Syncs a folder, so that the names created or renamed in it survive a power cut. A file system that
// cannot sync a folder (EINVAL) keeps its names by other means: that is no failure.
inline bool sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = sync_descriptor(fd);
    if (!ok && errno == EINVAL) ok = true;
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return ok;
}

// Syncs the folder a path lies in.
inline bool sync_folder_of(const std::string& path) { return sync_folder(folder_of(path)); }

// Makes a folder and syncs its parent. False with errno (EEXIST when the name is taken).
inline bool make_folder_durably(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) return false;
    return sync_folder_of(path);
}

// Renames within one file system and syncs the folders that changed (the target's, and the source's
// when it is another one).
inline bool rename_durably(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    const std::string to_folder = folder_of(to), from_folder = folder_of(from);
    if (!sync_folder(to_folder)) return false;
    return from_folder == to_folder || sync_folder(from_folder);
}

// One rename that refuses an existing name (renameat2 with RENAME_NOREPLACE): 0, or -1 with errno
// (EEXIST when the name is taken; EINVAL or ENOSYS when the file system or the kernel cannot do it).
inline int rename_no_replace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

// Whether rename_no_replace's failure says only that it cannot be done here.
inline bool no_replace_unsupported(int reason) { return reason == EINVAL || reason == ENOSYS; }

// Gives a finished file a name that must be free, in one step: the name never holds less than the whole
// file. RENAME_NOREPLACE, or where the file system cannot, a hard link and the private name removed. False
// with errno (EEXIST when the name is taken: the private file is still there for the next name).
inline bool publish_file_no_replace(const std::string& from, const std::string& to) {
    if (rename_no_replace(from, to) == 0) return sync_folder_of(to);
    if (!no_replace_unsupported(errno)) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return sync_folder_of(to);
}

// ---------------------------------------------------------------------------------------------------------
// Private names of one host and process

// The host part of private names: the host name with every byte but letters, digits and '_' as '_' (no
// '.' or '-', which separate the parts of a name), at most 64 bytes.
inline const std::string& private_host_tag() {
    static const std::string tag = [] {
        char host[256] = "";
        if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "localhost");
        std::string t;
        for (const char* c = host; *c && t.size() < 64; ++c) {
            const unsigned char b = static_cast<unsigned char>(*c);
            t += (std::isalnum(b) && b < 0x80) || b == '_' ? static_cast<char>(b) : '_';
        }
        return t;
    }();
    return tag;
}

// "<pid>-<n>-<clock>-<host>": unique among the processes of one host (the process id) and the calls of one
// process (a counter); the clock makes a name left by a dead process unlikely to meet a new one of the
// same id; the host keeps the processes of hosts sharing a folder apart.
inline std::string private_suffix() {
    static std::atomic<unsigned long> counter{0};
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, "%ld-%lu-%lx-", static_cast<long>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(now.tv_nsec));
    return suffix + private_host_tag();
}

// The process id of a private suffix of this host, or 0 when the text is no such suffix (another host's
// among them).
inline long private_suffix_pid(const std::string& suffix) {
    const char* p = suffix.c_str();
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0) return 0;
    p = end + 1;
    std::strtoul(p, &end, 10);
    if (end == p || *end != '-') return 0;
    p = end + 1;
    std::strtoul(p, &end, 16);
    if (end == p || *end != '-') return 0;
    return private_host_tag() == end + 1 ? pid : 0;
}

// The most of the final name a private name holds: beside a name near the longest a folder takes (255
// bytes) the whole name leaves no room for the rest; names sharing their first bytes still differ by the
// unique part.
constexpr size_t kPrivateNameBaseMax = 160;

constexpr const char kPrivateNameEnd[] = ".part";

// A name beside final_path, in its folder, private to one call: ".<name>.<suffix>.part". The leading dot
// hides it from a peer that lists the folder.
inline std::string private_name_beside(const std::string& final_path) {
    const std::string::size_type slash = final_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    return folder + "." + cut_text(base, kPrivateNameBaseMax) + "." + private_suffix() + kPrivateNameEnd;
}

// The process id in a private name beside a final one (".<name>.<suffix>.part") of this host, else 0.
inline long private_name_pid(const std::string& name) {
    const size_t end_size = sizeof kPrivateNameEnd - 1;
    if (name.size() < end_size + 3 || name[0] != '.' ||
        name.compare(name.size() - end_size, end_size, kPrivateNameEnd) != 0)
        return 0;
    const std::string rest = name.substr(0, name.size() - end_size);
    const std::string::size_type dot = rest.rfind('.');
    if (dot == 0 || dot == std::string::npos) return 0;
    return private_suffix_pid(rest.substr(dot + 1));
}

// The process id in a private folder's name "<prefix><suffix>" of this host, else 0.
inline long prefixed_name_pid(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    return private_suffix_pid(name.substr(prefix.size()));
}

// ---------------------------------------------------------------------------------------------------------
// Removing what dead processes left

// How long a dead process's private entry stays untouched before it is removed (a process id may come
// back; an hour also leaves time to look at what a crash left).
constexpr time_t kStaleEntryAge = 60 * 60;
// A process looks at one folder for such entries at most this often: a server process runs for weeks and
// writes many files into one folder.
constexpr time_t kSweepInterval = 10 * 60;

// Whether the process of that id is gone (only ESRCH says so: EPERM is another user's live process).
inline bool process_is_gone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes what lies in the open folder dir (files, links and folders, no link followed, at most 8 levels),
// then closes it. False when anything stayed.
inline bool remove_folder_contents(int dir, int depth = 0) {
    // The entries are read with getdents64 into a buffer on the stack, not through opendir's allocated
    // DIR: this runs while a call unwinds for want of memory (see decision 'A folder's contents are
    // removed without allocating'). The listing is read again from its start until a pass removes nothing.
    alignas(8) char buffer[4096];
    bool all = true, removed = true;
    while (removed) {
        removed = false;
        all = true;
        if (::lseek(dir, 0, SEEK_SET) != 0) all = false;
        for (long got; all && (got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                all = false;
                break;
            }
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                struct stat st;
                if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                if (S_ISDIR(st.st_mode)) {
                    const int sub = depth < 8 ? ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
                    if (sub < 0 || !remove_folder_contents(sub, depth + 1) || ::unlinkat(dir, name, AT_REMOVEDIR) != 0)
                        all = false;
                    else
                        removed = true;
                } else if (::unlinkat(dir, name, 0) != 0) {
                    all = false;
                } else {
                    removed = true;
                }
            }
        }
        if (!all) break;
    }
    ::close(dir);
    return all;
}

// Removes one stale entry of the folder dir: a file, or a folder with what it holds.
inline void remove_stale_entry(int dir, const char* name, const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) {
        ::unlinkat(dir, name, 0);
        return;
    }
    const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0 && remove_folder_contents(sub)) ::unlinkat(dir, name, AT_REMOVEDIR);
}

// Whether an entry is a dead process's own, old enough to go: a regular file or a folder (no link, device
// or pipe) of this user, unchanged for kStaleEntryAge, of a process of this host that is gone.
inline bool is_stale_entry(const struct stat& st, long pid, time_t now) {
    if (pid <= 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) || st.st_uid != ::geteuid()) return false;
    if (now - st.st_mtime < kStaleEntryAge) return false;
    return process_is_gone(pid);
}

// Whether this process should look at the folder for a kind of private entry now (not done within
// kSweepInterval). One process-wide table of the folders looked at.
inline bool sweep_is_due(const std::string& key, time_t now) {
    static std::map<std::string, time_t> last;
    auto found = last.find(key);
    if (found != last.end() && now - found->second < kSweepInterval) return false;
    if (last.size() > 4096) last.clear();
    last[key] = now;
    return true;
}

// Removes the stale private entries of the folder whose names pid_of recognises (answers the process id,
// or 0 for a name that is not one), as of now: one pass over the folder; what cannot be removed stays,
// silently. errno is kept.
template <class PidOf>
void sweep_stale_entries_at(const std::string& folder, time_t now, PidOf pid_of) {
    const int reason = errno;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = dir >= 0 ? ::fdopendir(dir) : nullptr;
    if (!listing) {
        if (dir >= 0) ::close(dir);
        errno = reason;
        return;
    }
    while (const struct dirent* entry = ::readdir(listing)) {
        const long pid = pid_of(std::string(entry->d_name));
        struct stat st;
        if (pid <= 0 || ::fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (is_stale_entry(st, pid, now)) remove_stale_entry(dirfd(listing), entry->d_name, st);
    }
    ::closedir(listing);
    errno = reason;
}

// The sweep a writer runs: at most once within kSweepInterval per folder and kind of entry.
template <class PidOf>
void sweep_stale_entries(const std::string& folder, const std::string& kind, PidOf pid_of) {
    const time_t now = std::time(nullptr);
    if (sweep_is_due(kind + "\n" + folder, now)) sweep_stale_entries_at(folder, now, pid_of);
}

// Removes the stale private names (".<name>.<suffix>.part", files and folders) of the folder.
inline void sweep_private_names(const std::string& folder) {
    sweep_stale_entries(folder, kPrivateNameEnd, [](const std::string& name) { return private_name_pid(name); });
}

// Removes the stale private folders "<prefix><suffix>" of the folder.
inline void sweep_prefixed_folders(const std::string& folder, const std::string& prefix) {
    sweep_stale_entries(folder, prefix, [&prefix](const std::string& name) { return prefixed_name_pid(name, prefix); });
}

}  // namespace jolv
