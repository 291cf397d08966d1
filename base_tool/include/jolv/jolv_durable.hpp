// What a peer or a restore relies on reaches the disk before the step that depends on it, and what a
// killed process leaves behind does not pile up.
//
// Durable steps, in the order careful systems keep: a file's data is synced before it is renamed into
// place or reported done; a folder is synced after a file or folder in it was created or renamed (after a
// mkdir, its parent). A failed sync is a failed write: the caller answers as for a failed close, and the
// sync is not tried again (after a failed fsync the kernel may have dropped the data it could not write).
//
// Private names carry the process that made them, its namespace of process ids and its host:
// ".<name>.<pid>-<n>-<clock>-<pidns>-<host>.part" beside a final name, "<prefix><pid>-<n>-<clock>-<pidns>-<host>"
// for a private folder under a fixed prefix. The next writer of the same kind in a folder removes the
// private entries of processes that are gone (this host and namespace, kill(pid, 0) answers ESRCH) that
// have not changed for an hour (a folder: nothing in it either): never another host's or namespace's,
// never a live process's, never another user's, never a link, never a final name.
//
// Header only, but for the one table of the folders swept (JOLV_SweepIsDue, in libjolv_basetool, which
// every library including this header links): a process sweeps a folder at most once within
// kSweepInterval, whichever of its libraries asks.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <jolv/jolv_export.h>
#include <jolv/jolv_text.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>  // renameat2 (the C library since 2.28)
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// Starts the write-back of the regular file at a path (no link followed) without waiting for it, where the
// system can (sync_file_range): a writer of many files starts every one before it waits on the first fsync,
// so the disk takes them together. Nothing is answered (errno is kept): the fsync that follows each file
// says whether its data is on the disk.
// Decision D-BT-110: the write-back of a call's files is started together, each file's fsync still checked.
inline void start_write_back_at(const std::string& path) {
#ifdef SYNC_FILE_RANGE_WRITE
    const int reason = errno;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
    errno = reason;
#else
    (void)path;
#endif
}

// Syncs a folder, so that the names created or renamed in it survive a power cut. A file system that
// cannot sync a folder (EINVAL) keeps its names by other means: that is no failure.
// Decision D-BT-013: a failed sync is a failed write; EINVAL (no folder sync on that file system) is none.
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

// Makes a folder and syncs its parent. False with errno (EEXIST when the name is taken); a folder whose
// parent could not be synced is removed again (while still empty), so that a retry makes it anew and syncs
// rather than taking an existing folder that may not be on the disk.
inline bool make_folder_durably(const std::string& path, mode_t mode) {
    if (::mkdir(path.c_str(), mode) != 0) return false;
    if (sync_folder_of(path)) return true;
    const int reason = errno;
    // Decision D-DB-022: a folder whose parent could not be synced is removed again, so a retry syncs anew.
    ::rmdir(path.c_str());
    errno = reason;
    return false;
}

// One rename that refuses an existing name (renameat2 with RENAME_NOREPLACE): 0, or -1 with errno
// (EEXIST when the name is taken; EINVAL or ENOSYS when the file system or the kernel cannot do it).
// Decision D-BT-014: a published name is never replaced (RENAME_NOREPLACE).
inline int rename_no_replace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

// Whether rename_no_replace's failure says only that it cannot be done here.
inline bool no_replace_unsupported(int reason) { return reason == EINVAL || reason == ENOSYS; }

// Whether link()'s failure says only that the file system makes no hard links (a FUSE mount of exFAT or
// vfat answers EPERM).
inline bool hard_links_unsupported(int reason) {
    return reason == EPERM || reason == ENOTSUP || reason == EOPNOTSUPP || reason == ENOSYS;
}

// Takes a free name with an empty file of its own (O_CREAT | O_EXCL, no link followed) and renames the
// finished file over it: the last way to refuse a taken name where the file system has neither rename
// flags nor hard links. A process killed between the two steps leaves an empty file under the name.
inline bool publish_over_own_claim(const std::string& from, const std::string& to) {
    // Decision D-DB-024: the last fall-back claims the free name with an empty file of its own (O_EXCL, no link).
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) return false;
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    const int reason = errno;
    ::unlink(to.c_str());
    errno = reason;
    return false;
}

// Gives a finished file a name that must be free, in one step: the name never holds less than the whole
// file. RENAME_NOREPLACE; where the file system cannot, a hard link and the private name removed; where it
// makes no hard links either, an empty claim of the name and a rename over it (publish_over_own_claim).
// The folder is not synced: a writer of many files into one folder syncs it once, after the last of them
// and before anything relies on their names (sync_folder). False with errno (EEXIST when the name is
// taken: the private file is still there for the next name).
// Decision D-BT-111: one folder sync per call for a writer of many names, after the last and before use.
inline bool publish_file_no_replace_unsynced(const std::string& from, const std::string& to) {
    if (rename_no_replace(from, to) == 0) return true;
    if (!no_replace_unsupported(errno)) return false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    return hard_links_unsupported(errno) && publish_over_own_claim(from, to);
}

// publish_file_no_replace_unsynced, then the folder synced: the one name is on the disk. False with errno
// (EEXIST when the name is taken; after a failed sync the file stands under the name, not known to be on
// the disk).
inline bool publish_file_no_replace(const std::string& from, const std::string& to) {
    return publish_file_no_replace_unsynced(from, to) && sync_folder_of(to);
}

// ---------------------------------------------------------------------------------------------------------
// Private names of one host and process

// The host part of private names: the host name with every byte but letters, digits and '_' as '_' (no
// '.' or '-', which separate the parts of a name), at most 64 bytes.
inline std::string private_host_tag() {
    char host[256] = "";
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) std::snprintf(host, sizeof host, "localhost");
    std::string t;
    for (const char* c = host; *c && t.size() < 64; ++c) {
        const unsigned char b = static_cast<unsigned char>(*c);
        t += (std::isalnum(b) && b < 0x80) || b == '_' ? static_cast<char>(b) : '_';
    }
    return t;
}

// The namespace of process ids this process lives in (the inode of /proc/self/ns/pid, in hexadecimal), ""
// when it cannot be read: processes of one host that cannot signal each other are told apart by it.
inline std::string private_pid_namespace_tag() {
    struct stat st;
    if (::stat("/proc/self/ns/pid", &st) != 0) return std::string();
    char tag[32];
    std::snprintf(tag, sizeof tag, "%llx", static_cast<unsigned long long>(st.st_ino));
    return tag;
}

// "<pidns>-<host>": who may judge with kill(pid, 0) whether a private entry's process lives ("" when the
// namespace is unknown: such a process judges no entry). Read at every call, so that a process forked
// into another namespace names its own.
inline std::string private_process_tag() {
    const std::string ns = private_pid_namespace_tag();
    return ns.empty() ? std::string() : ns + "-" + private_host_tag();
}

// "<pid>-<n>-<clock>-<pidns>-<host>": unique among the processes of one namespace (the process id) and the
// calls of one process (a counter); the clock makes a name left by a dead process unlikely to meet a new
// one of the same id; the namespace and the host keep apart the processes that share a folder but not
// their process ids (containers, other hosts). Without a known namespace the namespace part is "0".
inline std::string private_suffix() {
    static std::atomic<unsigned long> counter{0};
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[96];
    std::snprintf(suffix, sizeof suffix, "%ld-%lu-%lx-", static_cast<long>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(now.tv_nsec));
    const std::string ns = private_pid_namespace_tag();
    return suffix + (ns.empty() ? std::string("0") : ns) + "-" + private_host_tag();
}

// The process id of a private suffix of a process of this host and namespace of process ids (tag:
// private_process_tag()), or 0 when the text is no such suffix (another host's or namespace's among them,
// and every one while the own namespace is unknown).
inline long private_suffix_pid(const std::string& suffix, const std::string& tag = private_process_tag()) {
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
    return !tag.empty() && tag == end + 1 ? pid : 0;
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

// The process id in a private name beside a final one (".<name>.<suffix>.part") of this host and namespace
// (tag), else 0.
inline long private_name_pid(const std::string& name, const std::string& tag = private_process_tag()) {
    const size_t end_size = sizeof kPrivateNameEnd - 1;
    if (name.size() < end_size + 3 || name[0] != '.' ||
        name.compare(name.size() - end_size, end_size, kPrivateNameEnd) != 0)
        return 0;
    const std::string rest = name.substr(0, name.size() - end_size);
    const std::string::size_type dot = rest.rfind('.');
    if (dot == 0 || dot == std::string::npos) return 0;
    return private_suffix_pid(rest.substr(dot + 1), tag);
}

// The process id in a private folder's name "<prefix><suffix>" of this host and namespace (tag), else 0.
inline long prefixed_name_pid(const std::string& name, const std::string& prefix,
                              const std::string& tag = private_process_tag()) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    return private_suffix_pid(name.substr(prefix.size()), tag);
}

// ---------------------------------------------------------------------------------------------------------
// Removing what dead processes left

// How long a dead process's private entry stays untouched before it is removed (a process id may come
// back; an hour also leaves time to look at what a crash left).
// Decision D-BT-015: the sweep's rules: an hour untouched, at most every 10 minutes per folder.
constexpr time_t kStaleEntryAge = 60 * 60;
// A process looks at one folder for such entries at most this often: a server process runs for weeks and
// writes many files into one folder.
constexpr time_t kSweepInterval = 10 * 60;

// Whether the process of that id is gone (only ESRCH says so: EPERM is another user's live process).
// Decision D-BT-015: only ESRCH means gone; EPERM is another user's live process.
inline bool process_is_gone(long pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes what lies in the open folder dir (files, links and folders, no link followed, at most 8 levels),
// then closes it. False when anything stayed.
inline bool remove_folder_contents(int dir, int depth = 0) {
    // The entries are read with getdents64 into a buffer on the stack, not through opendir's allocated
    // DIR: this runs while a call unwinds for want of memory (decision D-BT-057). The listing is read again from its start until a pass removes nothing.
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

// The newest modification time of the open folder dir and of what it holds (no link followed, at most 8
// levels), then closes it: a folder's own time stays while a file in it grows.
inline time_t newest_change_in_folder(int dir, time_t newest, int depth = 0) {
    DIR* listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return newest;
    }
    while (const struct dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        struct stat st;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            ::fstatat(dirfd(listing), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (st.st_mtime > newest) newest = st.st_mtime;
        const int sub = S_ISDIR(st.st_mode) && depth < 8
                            ? ::openat(dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                            : -1;
        if (sub >= 0) newest = newest_change_in_folder(sub, newest, depth + 1);
    }
    ::closedir(listing);
    return newest;
}

// Whether an entry of the folder dir is a dead process's own, old enough to go: a regular file or a folder
// (no link, device or pipe) of this user, unchanged for kStaleEntryAge (a folder: nothing in it changed
// either), of a process of this host and namespace that is gone.
// Decision D-BT-015: only this host's dead processes' own regular files or folders, never a link.
inline bool is_stale_entry(int dir, const char* name, const struct stat& st, long pid, time_t now) {
    if (pid <= 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) || st.st_uid != ::geteuid()) return false;
    if (now - st.st_mtime < kStaleEntryAge) return false;
    if (S_ISDIR(st.st_mode)) {
        const int sub = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Decision D-BT-044: a folder is as old as the newest change in it (8 levels, no link followed).
        if (sub < 0 || now - newest_change_in_folder(sub, st.st_mtime) < kStaleEntryAge) return false;
    }
    return process_is_gone(pid);
}

}  // namespace jolv

// Whether this process should look at a folder for a kind of private entry (key) now, the clock at now:
// not when it did within kSweepInterval (1, else 0). The one table of the process, in libjolv_basetool.
// Decision D-BT-045: one table of swept folders in a process, in libjolv_basetool.
JOLV_C_API int JOLV_SweepIsDue(const char* key, long long now);

namespace jolv {

// Whether this process should look at the folder for a kind of private entry now (JOLV_SweepIsDue).
inline bool sweep_is_due(const std::string& key, time_t now) { return JOLV_SweepIsDue(key.c_str(), now) != 0; }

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
    // Decision D-TK-680: the listing is closed also when a name's text finds no memory and the sweep unwinds
    struct ClosedAtEnd {
        DIR* listing;
        ~ClosedAtEnd() { ::closedir(listing); }
    } closed_at_end{listing};
    while (const struct dirent* entry = ::readdir(listing)) {
        const long pid = pid_of(std::string(entry->d_name));
        struct stat st;
        if (pid <= 0 || ::fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (is_stale_entry(dirfd(listing), entry->d_name, st, pid, now))
            remove_stale_entry(dirfd(listing), entry->d_name, st);
    }
    errno = reason;
}

// The sweep a writer runs, the clock at now: at most once within kSweepInterval per folder and kind of entry.
template <class PidOf>
void sweep_stale_entries(const std::string& folder, const std::string& kind, PidOf pid_of, time_t now) {
    if (sweep_is_due(kind + "\n" + folder, now)) sweep_stale_entries_at(folder, now, pid_of);
}

// Removes the stale private names (".<name>.<suffix>.part", files and folders) of the folder, the clock at
// now (the wall clock by default).
inline void sweep_private_names(const std::string& folder, time_t now = std::time(nullptr)) {
    const std::string tag = private_process_tag();
    sweep_stale_entries(folder, kPrivateNameEnd, [&tag](const std::string& name) { return private_name_pid(name, tag); },
                        now);
}

// Removes the stale private folders "<prefix><suffix>" of the folder, the clock at now.
inline void sweep_prefixed_folders(const std::string& folder, const std::string& prefix,
                                   time_t now = std::time(nullptr)) {
    const std::string tag = private_process_tag();
    sweep_stale_entries(
        folder, prefix, [&prefix, &tag](const std::string& name) { return prefixed_name_pid(name, prefix, tag); }, now);
}

}  // namespace jolv
