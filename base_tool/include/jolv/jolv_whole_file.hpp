// Files written whole or not at all.
//
// `WholeFile` wraps a stream the caller opened and remembers the first write, flush, sync or close that
// failed (the data of a small file often reaches the system only at the close, and the disk only at the
// sync, so a full disk, a quota or a network file system often answers only there): close() answers
// whether the whole file was written.
//
// `StagedName` and `StagedFile` make a file appear under its name only when it is whole: the writer works
// on a private name in the same folder (made with O_EXCL, so no link is followed and no other process's
// file is touched, and hidden behind a leading dot), and commit() syncs it and renames it over the name
// (then syncs the folder); on every other path the private file is removed. The last whole file committed
// wins; a peer never reads a cut one, and what was committed survives a power cut.
//
// What stands at the final name decides how it is written (`AtFinalName`): an output an administrator or
// a caller named is written, never replaced: a regular file (or none) is replaced by the rename, a device,
// a pipe or a socket is opened and written in place, and a symbolic link is followed as a shell's
// redirection follows it (the private file is made beside the link's target and renamed over the target;
// the link stays). In a shared folder no link is followed. A name of one of the caller's own descriptors
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link that leads there) is written through
// that descriptor, whatever it is: nothing is renamed, removed or truncated.
//
// Header only: every library compiles its own copy, nothing is exported.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jolv/jolv_durable.hpp>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace jolv {

class WholeFile {
public:
    WholeFile() = default;
    explicit WholeFile(std::FILE* file) : file_(file) {}
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    WholeFile(WholeFile&& other) noexcept : file_(other.file_), error_(other.error_), sync_(other.sync_) {
        other.file_ = nullptr;
    }
    WholeFile& operator=(WholeFile&& other) noexcept {
        if (this != &other) {
            discard();
            file_ = std::exchange(other.file_, nullptr);
            error_ = other.error_;
            sync_ = other.sync_;
        }
        return *this;
    }
    // A file still open here is closed without an answer: writers call close() on the path that counts.
    ~WholeFile() { discard(); }

    // Takes over a stream (null when it could not be opened: then nothing is written and close() fails).
    void adopt(std::FILE* file) {
        discard();
        file_ = file;
        error_ = 0;
        sync_ = false;
    }
    // Makes close() sync the file's data to the disk before it closes it (a file a peer or a restore
    // relies on): a failed sync answers as a failed write.
    // Decision D-BT-017: only files a peer or a restore relies on are synced; a failed sync is a failed write.
    void sync_on_close(bool on = true) { sync_ = on; }
    std::FILE* get() const { return file_; }
    bool is_open() const { return file_ != nullptr; }
    // Whether every write so far succeeded.
    bool good() const { return file_ && error_ == 0; }
    // The errno of the first failed write, flush or close; 0 while none failed.
    int error() const { return error_; }

    bool write(const void* data, size_t size) {
        if (!good()) return false;
        return size == 0 || check(std::fwrite(data, 1, size, file_) == size);
    }
    bool put(const char* text) { return text ? check_put(text) : good(); }
    bool put(const std::string& text) { return write(text.data(), text.size()); }
    bool print(const char* format, ...) JOLV_PRINTF_LIKE(2, 3) {
        va_list args;
        va_start(args, format);
        const bool ok = vprint(format, args);
        va_end(args);
        return ok;
    }
    bool vprint(const char* format, va_list args) {
        if (!good()) return false;
        return check(std::vfprintf(file_, format, args) >= 0);
    }
    // Records the result of a call the writer made on get() itself (errno says why it failed).
    bool check(bool ok) {
        if (!ok) fail(errno);
        return ok;
    }
    bool flush() { return good() && check(std::fflush(file_) == 0); }

    // Flushes (and, with sync_on_close, syncs) and closes the stream: true only when every write, the
    // flush, the sync and the close succeeded. The stream is gone afterwards whatever the answer; error()
    // says why it failed.
    bool close() {
        if (!file_) {
            if (error_ == 0) error_ = EBADF;
            return false;
        }
        if (error_ == 0 && std::fflush(file_) != 0) fail(errno);
        if (error_ == 0 && std::ferror(file_)) fail(EIO);
        if (error_ == 0 && sync_ && !sync_descriptor(fileno(file_))) fail(errno);
        std::FILE* file = std::exchange(file_, nullptr);
        if (std::fclose(file) != 0) fail(errno);
        return error_ == 0;
    }
    // close(), and when the file was not written whole the error line that names it (path) and the reason.
    inline bool close_reporting(const std::string& path);
    // Closes without an answer (a path that gives the file up anyway).
    void discard() {
        if (file_) std::fclose(std::exchange(file_, nullptr));
    }

private:
    bool check_put(const char* text) {
        if (!good()) return false;
        return check(std::fputs(text, file_) >= 0);
    }
    void fail(int reason) {
        if (error_ == 0) error_ = reason != 0 ? reason : EIO;
    }

    std::FILE* file_ = nullptr;
    int error_ = 0;
    bool sync_ = false;
};

// The system's reason for an errno, as the error lines name it.
inline const char* file_error_text(int reason) { return std::strerror(reason != 0 ? reason : EIO); }

// The one error line of a file that could not be written whole: it names the file and the reason (a
// literal, so that every use of it is checked against its arguments).
#define JOLV_FILE_NOT_WRITTEN_LINE "ERROR: The file %s could not be written: %s\n"

// The error line, with the reason as a text (a platform's message, say).
inline void log_file_not_written(const std::string& path, const char* reason_text) {
    JOLV_ERROR(JOLV_FILE_NOT_WRITTEN_LINE, path.c_str(), reason_text ? reason_text : "");
}

// The error line, with the system's reason for an errno.
inline void log_file_not_written(const std::string& path, int reason) {
    log_file_not_written(path, file_error_text(reason));
}

inline bool WholeFile::close_reporting(const std::string& path) {
    if (close()) return true;
    log_file_not_written(path, error());
    return false;
}

// Creates a new file of this process's own for writing: the name must be free (O_EXCL: no file of another
// is opened, no link followed, O_NOFOLLOW saying so for every reader), and the descriptor is not handed to
// a program this process starts (O_CLOEXEC). The mode as open() applies it with the umask. The
// descriptor, or -1 with errno. Decision D-BT-049.
inline int create_own_file(const std::string& path, mode_t mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// create_own_file as a stream ("w"): null with errno, the file made removed again when no stream could be
// put on it (errno still the stream's reason).
inline std::FILE* create_own_stream(const std::string& path, mode_t mode) {
    const int fd = create_own_file(path, mode);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "w");
    if (!stream) {
        const int reason = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = reason;
    }
    return stream;
}

// Takes a private name beside final_path: make(name) creates the file or folder exclusively (O_EXCL, a
// mkdir) and answers false with errno EEXIST when the name is taken, which moves on to a new name (at
// most 100 tries). The name made, or "" with errno when none could be made.
// Decision D-BT-015: a taken name moves on to the next, at most 100 tries; the name carries pid and host.
template <class Make>
std::string take_private_name(const std::string& final_path, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = private_name_beside(final_path);
        if (make(candidate)) return candidate;
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

// How a writer treats what stands at its final name. The writers' default is NoFollow: an output named from
// outside says Follow.
// Decision D-BT-012: what stands at a final name decides how it is written; an output named from outside is Follow.
enum class AtFinalName {
    // An output an administrator or a caller named: a regular file or none is replaced by the rename; a
    // device, a pipe or a socket is written in place; a symbolic link is followed to what it names (at most
    // 40 links) and stays, unless it lies in a shared folder (sticky and writable by all: in_shared_folder),
    // where it is replaced as NoFollow replaces it; a folder refuses the write (EISDIR). A name of one of the
    // process's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a link leading there) is
    // written through that descriptor. A regular file replaced keeps its mode, and its owner and group
    // where the writer may give them (the set-id bits are not kept), unless anyone may have made it there
    // (folder_may_be_anyones): then it becomes the writer's, with the writer's mode.
    // Decision D-BT-019: an output named from outside is written, never replaced: device, pipe and link stay.
    Follow,
    // A name in a shared folder (the temporary directory): no link is followed, the rename replaces
    // whatever stands there, and the file gets the writer's mode.
    NoFollow,
};

// What a writer found at a final name.
struct OutputTarget {
    std::string path;       // where the file goes: the final name, or what the links at it name
    bool in_place = false;  // a device, a pipe or a socket: opened and written where it stands
    bool replaces = false;  // a regular file stands there (Follow keeps its mode and owner)
    int descriptor = -1;    // the process's own descriptor the name names (in_place: written through it)
    struct stat old {};     // that file's status
};

// Whether a folder is shared among users as the temporary folder is (sticky and writable by all): a link
// there may be anyone's, so no link in it is followed, whatever the rule.
inline bool in_shared_folder(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
}

// Whether anyone may have made the entries of a folder (sticky, or writable by all, as the temporary
// folder is; also a folder that cannot be looked at): a file found there tells nothing about whose the
// output is. Decision D-BT-046.
inline bool folder_may_be_anyones(const std::string& folder) {
    struct stat st;
    return ::stat(folder.c_str(), &st) != 0 || (st.st_mode & (S_ISVTX | S_IWOTH)) != 0;
}

// Whether two paths name one folder after their links are resolved (false when either cannot be).
inline bool same_real_folder(const std::string& a, const char* b) {
    char* real_a = ::realpath(a.c_str(), nullptr);
    char* real_b = real_a ? ::realpath(b, nullptr) : nullptr;
    const bool same = real_b && std::strcmp(real_a, real_b) == 0;
    std::free(real_a);
    std::free(real_b);
    return same;
}

// The number of this process's own descriptor that a link names when it is an entry of the process's
// descriptor folder (/proc/self/fd/N, /proc/thread-self/fd/N; /dev/stdout, /dev/stderr and /dev/fd/N lead
// there), else -1. Such a name is the caller's descriptor: a pipe, a socket, a terminal or a file the
// caller opened, to be written through the descriptor and never looked up by its link's text (a pipe's
// says "pipe:[N]"). Decision D-BT-047.
inline int own_descriptor_at(const std::string& path) {
    const std::string name = name_of(path);
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
    const std::string folder = folder_of(path);
    if (!same_real_folder(folder, "/proc/self/fd") && !same_real_folder(folder, "/proc/thread-self/fd")) return -1;
    return std::atoi(name.c_str());
}

// Whether the process may write what stands at a target: its own descriptor when it is open for writing,
// else the file, device, pipe or socket at the path (its write permission).
inline bool output_writable(const OutputTarget& target) {
    if (target.descriptor < 0) return ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) == 0;
    const int flags = ::fcntl(target.descriptor, F_GETFL);
    if (flags < 0) return false;
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return false;
    }
    return true;
}

// A descriptor of the writer's own on the caller's descriptor the target names (a duplicate: it shares
// the caller's offset and flags, and closing it leaves the caller's open), or -1 with errno.
inline int open_own_descriptor(const OutputTarget& target) {
    if (!output_writable(target)) return -1;
    return ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 0);
}

// Finds what stands at final_path by the rule (a link in a shared folder is never followed). False with
// errno (EISDIR for a folder, ELOOP for too many links, or the error of a name that cannot be looked at).
inline bool resolve_output(const std::string& final_path, AtFinalName rule, OutputTarget* target) {
    *target = OutputTarget();
    std::string path = final_path;
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            target->path = path;
            return true;
        }
        if (S_ISLNK(st.st_mode) && rule == AtFinalName::Follow) {
            const int descriptor = own_descriptor_at(path);
            if (descriptor >= 0) {
                target->path = path;
                target->in_place = true;
                target->descriptor = descriptor;
                return true;
            }
            // Decision D-BT-020: a link in a shared folder is never followed, even for an output named from outside.
            if (in_shared_folder(folder_of(path))) {
                target->path = path;  // replaced by the rename, as NoFollow does
                return true;
            }
            char named[4096];
            const ssize_t size = ::readlink(path.c_str(), named, sizeof named - 1);
            if (size <= 0) return false;
            named[size] = '\0';
            path = named[0] == '/' ? std::string(named) : folder_of(path) + "/" + named;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        target->path = path;
        if (rule == AtFinalName::Follow) {
            target->in_place = !S_ISREG(st.st_mode);
            target->replaces = S_ISREG(st.st_mode);
            target->old = st;
        }
        return true;
    }
    errno = ELOOP;
    return false;
}

// Opens an output named from outside where it stands (a log appended to, a file written in place) by the
// Follow rule: the links at the name are followed (none in a shared folder: a link there refuses the
// open with ELOOP), a device, a pipe or a socket is opened as it is, and a file is created with the mode
// (the umask applies) when none stands there. flags adds O_TRUNC or O_APPEND. One of the caller's own
// descriptors named (/dev/stdout) is written through as it is: neither truncated nor set to append. A
// stream of fdopen's mode, or null with errno.
inline std::FILE* open_named_output(const std::string& final_path, int flags, mode_t mode, const char* stream_mode) {
    OutputTarget target;
    if (!resolve_output(final_path, AtFinalName::Follow, &target)) return nullptr;
    const bool own = target.descriptor >= 0;
    const int fd = own ? open_own_descriptor(target)
                       : ::open(target.path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | flags, mode);
    if (fd < 0) return nullptr;
    // fdopen's "a" would set O_APPEND on the caller's descriptor
    std::FILE* stream = ::fdopen(fd, own ? "w" : stream_mode);
    if (!stream) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
    }
    return stream;
}

// Removes what a failed writer left of an output named from outside that it wrote where it stands: the
// regular file at the name, or at the end of the links at it (the links stay); a device, a pipe or a
// socket, and a folder, are left as they are. errno is kept.
inline void remove_cut_output(const std::string& final_path) {
    const int reason = errno;
    OutputTarget target;
    if (resolve_output(final_path, AtFinalName::Follow, &target) && target.replaces)
        ::unlink(target.path.c_str());
    errno = reason;
}

// Gives a new private file the mode of the regular file it replaces, and its owner and group where this
// process may (root, or the owner giving the file's group): a file replaced by rename is otherwise the
// writer's. Failures are passed over (the file stays the writer's). Where anyone may have made the file
// (folder_may_be_anyones) nothing is kept: the new file is the writer's, with the writer's mode, so that a
// user who planted a file there cannot take over what root writes under its name.
inline void keep_mode_and_owner(int fd, const OutputTarget& target) {
    // Decision D-BT-021: a replaced file keeps its 0777 bits, and its owner and group where they may be given.
    if (!target.replaces || folder_may_be_anyones(folder_of(target.path))) return;
    if (target.old.st_uid != ::geteuid() || target.old.st_gid != ::getegid()) {
        if (::fchown(fd, target.old.st_uid, target.old.st_gid) != 0 && target.old.st_uid == ::geteuid())
            (void)::fchown(fd, static_cast<uid_t>(-1), target.old.st_gid);
    }
    (void)::fchmod(fd, target.old.st_mode & 0777);
}

// A private name beside a final one, taken with O_EXCL, synced and renamed over the final name by
// commit(); or, for a device, a pipe or a socket at the final name, that name itself, written in place.
class StagedName {
public:
    StagedName() = default;
    StagedName(const StagedName&) = delete;
    StagedName& operator=(const StagedName&) = delete;
    ~StagedName() { remove(); }

    // Looks at the final name by the rule, then takes a private name beside where the file goes and creates
    // the empty file there (mode as open() applies it with the umask; a regular file replaced under Follow
    // gives its own), or opens the device, pipe or socket there for writing (one of the process's own
    // descriptors named: a duplicate of it). The descriptor is handed back
    // (the caller owns it) when fd is given, else closed; without fd a device, pipe or socket is not opened
    // (only its write permission checked): the caller opens path() itself. The private entries dead processes left in that
    // folder are removed. False with errno when nothing could be opened.
    bool create(const std::string& final_path, mode_t mode = 0666, int* fd = nullptr,
                AtFinalName rule = AtFinalName::NoFollow) {
        remove();
        OutputTarget target;
        if (!resolve_output(final_path, rule, &target)) return false;
        final_ = final_path;
        target_ = target.path;
        in_place_ = target.in_place;
        int opened = -1;
        if (in_place_ && !fd) {
            // the caller (or the platform) opens it itself: a pipe opened and closed here would end its
            // reader's read before a byte was written
            if (!output_writable(target)) return false;
            private_ = target_;
            return true;
        }
        if (in_place_) {
            // Decision D-BT-048: a device, pipe or socket at the name is opened O_NOFOLLOW: a link there is refused.
            opened = target.descriptor >= 0 ? open_own_descriptor(target)
                                            : ::open(target_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
            if (opened < 0) return false;
            private_ = target_;
        } else {
            sweep_private_names(folder_of(target_));
            // Decision D-BT-010: a private name of its own (O_EXCL, O_NOFOLLOW), never an existing file or a link.
            std::string taken = take_private_name(target_, [&opened, mode](const std::string& name) {
                opened = create_own_file(name, mode);
                return opened >= 0;
            });
            if (taken.empty()) return false;
            private_ = std::move(taken);
            keep_mode_and_owner(opened, target);
        }
        if (fd) {
            *fd = opened;
        } else {
            ::close(opened);
        }
        return true;
    }
    // Where the file is written: the private file, or the device, pipe or socket itself.
    const std::string& path() const { return private_; }
    // The final name as the caller gave it.
    const std::string& final_path() const { return final_; }
    // What the rename replaces: the final name, or what the links at it name.
    const std::string& target_path() const { return target_; }
    bool taken() const { return !private_.empty(); }
    // Whether the file is written in place (a device, a pipe or a socket): nothing is renamed or removed.
    bool in_place() const { return in_place_; }

    // Syncs the private file (written by the caller, through any descriptor, or by the platform) and
    // renames it over the target, then syncs the folder: true when the file is under its name and on the
    // disk. On failure (errno says why) the private file is removed if it was not renamed yet. In place:
    // nothing to do.
    bool commit() { return commit_step(true); }
    // commit() for a file whose data the caller synced itself (a WholeFile with sync_on_close).
    bool commit_synced() { return commit_step(false); }
    // commit() without the folder's sync, for a writer of many files that syncs each folder once after its
    // last file and before it answers: *folder is the folder to sync ("" for a file written in place).
    // Decision D-BT-112: a writer of many names syncs each folder once, after the last.
    bool commit_leaving_folder(std::string* folder) {
        *folder = in_place_ || private_.empty() ? std::string() : folder_of(target_);
        return commit_step(true, false);
    }

    // Removes the private file (nothing else), if it is still there. errno is kept.
    void remove() {
        if (private_.empty()) return;
        const int reason = errno;
        if (!in_place_) ::unlink(private_.c_str());
        private_.clear();
        in_place_ = false;
        errno = reason;
    }

private:
    bool commit_step(bool sync_data, bool sync_folder_after = true) {
        if (private_.empty()) {
            errno = ENOENT;
            return false;
        }
        if (in_place_) {
            private_.clear();
            in_place_ = false;
            return true;
        }
        if ((sync_data && !sync_file_at(private_)) || ::rename(private_.c_str(), target_.c_str()) != 0) {
            const int reason = errno;
            remove();
            errno = reason;
            return false;
        }
        private_.clear();
        return !sync_folder_after || sync_folder_of(target_);
    }

    std::string final_;
    std::string target_;
    std::string private_;
    bool in_place_ = false;
};

// A stream on a staged name: written through file(), made visible under the final name by commit().
class StagedFile {
public:
    // False with errno when the private file (or the device, pipe or socket in place) could not be made or
    // opened.
    bool open(const std::string& final_path, mode_t mode = 0666, AtFinalName rule = AtFinalName::NoFollow) {
        file_.discard();
        rename_error_ = 0;
        int fd = -1;
        if (!name_.create(final_path, mode, &fd, rule)) return false;
        std::FILE* stream = ::fdopen(fd, "w");
        if (!stream) {
            const int reason = errno;
            ::close(fd);
            name_.remove();
            errno = reason;
            return false;
        }
        file_.adopt(stream);
        file_.sync_on_close(!name_.in_place());
        return true;
    }
    WholeFile& file() { return file_; }
    std::FILE* get() const { return file_.get(); }
    const std::string& private_path() const { return name_.path(); }
    const std::string& final_path() const { return name_.final_path(); }
    bool in_place() const { return name_.in_place(); }

    // Closes the file (synced) and, when it was written whole, renames it over the final name. False
    // (error() says why) with the private file removed otherwise; a device, pipe or socket written in
    // place is only closed.
    bool commit() {
        if (!file_.close()) {
            name_.remove();
            return false;
        }
        if (!name_.commit_synced()) {
            rename_error_ = errno;
            return false;
        }
        return true;
    }
    int error() const { return file_.error() != 0 ? file_.error() : rename_error_; }
    // Gives the file up: closed and removed (a device, pipe or socket only closed), the final name untouched.
    void abandon() {
        file_.discard();
        name_.remove();
    }
    ~StagedFile() { abandon(); }

private:
    StagedName name_;
    WholeFile file_;
    int rename_error_ = 0;
};

}  // namespace jolv
