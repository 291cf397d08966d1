// Files written whole or not at all.
//
// `WholeFile` wraps a stream the caller opened and remembers the first write, flush or close that failed
// (the data of a small file reaches the disk only when it is closed, so a full disk, a quota or a
// network file system often answers only there): close() answers whether the whole file was written.
//
// `StagedName` and `StagedFile` make a file appear under its name only when it is whole: the writer works
// on a private name in the same folder (made with O_EXCL, so no link is followed and no other process's
// file is touched, and hidden behind a leading dot), and commit() renames it over the name; on every other
// path the private file is removed. The last whole file committed wins; a peer never reads a cut one.
//
// Header only: every library compiles its own copy, nothing is exported.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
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
    WholeFile(WholeFile&& other) noexcept : file_(other.file_), error_(other.error_) { other.file_ = nullptr; }
    WholeFile& operator=(WholeFile&& other) noexcept {
        if (this != &other) {
            discard();
            file_ = std::exchange(other.file_, nullptr);
            error_ = other.error_;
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
    }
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

    // Flushes and closes the stream: true only when every write, the flush and the close succeeded. The
    // stream is gone afterwards whatever the answer; error() says why it failed.
    bool close() {
        if (!file_) {
            if (error_ == 0) error_ = EBADF;
            return false;
        }
        if (error_ == 0 && std::fflush(file_) != 0) fail(errno);
        if (error_ == 0 && std::ferror(file_)) fail(EIO);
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

// The most of the final name a private name holds: beside a name near the longest a folder takes (255
// bytes) the whole name leaves no room for the rest; names sharing their first bytes still differ by the
// unique part.
constexpr size_t kPrivateNameBaseMax = 200;

// A name beside final_path, in its folder, private to one call: ".<name>.<pid>-<n>-<clock>.part", unique
// among the processes of one host (the process id) and the calls of one process (a counter); the clock
// makes a name left by a process that died unlikely to meet a new one of the same id. The leading dot
// hides it from a peer that lists the folder.
inline std::string private_name_beside(const std::string& final_path) {
    static std::atomic<unsigned long> counter{0};
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%ld-%lu-%lx", static_cast<long>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned long>(now.tv_nsec));
    const std::string::size_type slash = final_path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : final_path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    return folder + "." + cut_text(base, kPrivateNameBaseMax) + "." + suffix + ".part";
}

// Takes a private name beside final_path: make(name) creates the file or folder exclusively (O_EXCL, a
// mkdir) and answers false with errno EEXIST when the name is taken, which moves on to a new name (at
// most 100 tries). The name made, or "" with errno when none could be made.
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

// A private name beside a final one, taken with O_EXCL, renamed over the final name by commit().
class StagedName {
public:
    StagedName() = default;
    StagedName(const StagedName&) = delete;
    StagedName& operator=(const StagedName&) = delete;
    ~StagedName() { remove(); }

    // Takes a private name in the folder of final_path and creates the empty file there (mode as open()
    // applies it with the umask). The descriptor is handed back (the caller owns it) when fd is given, else
    // closed. False with errno when no name could be taken.
    bool create(const std::string& final_path, mode_t mode = 0666, int* fd = nullptr) {
        remove();
        final_ = final_path;
        int opened = -1;
        std::string taken = take_private_name(final_path, [&opened, mode](const std::string& name) {
            opened = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            return opened >= 0;
        });
        if (taken.empty()) return false;
        private_ = std::move(taken);
        if (fd) {
            *fd = opened;
        } else {
            ::close(opened);
        }
        return true;
    }
    const std::string& path() const { return private_; }
    const std::string& final_path() const { return final_; }
    bool taken() const { return !private_.empty(); }

    // Renames the private file over the final name. On failure (errno says why) the private file is removed.
    bool commit() {
        if (private_.empty()) {
            errno = ENOENT;
            return false;
        }
        if (::rename(private_.c_str(), final_.c_str()) != 0) {
            const int reason = errno;
            remove();
            errno = reason;
            return false;
        }
        private_.clear();
        return true;
    }
    // Removes the private file (nothing else), if it is still there.
    void remove() {
        if (private_.empty()) return;
        const int reason = errno;
        ::unlink(private_.c_str());
        private_.clear();
        errno = reason;
    }

private:
    std::string final_;
    std::string private_;
};

// A stream on a staged name: written through file(), made visible under the final name by commit().
class StagedFile {
public:
    // False with errno when the private file could not be made or opened.
    bool open(const std::string& final_path, mode_t mode = 0666) {
        file_.discard();
        int fd = -1;
        if (!name_.create(final_path, mode, &fd)) return false;
        std::FILE* stream = ::fdopen(fd, "w");
        if (!stream) {
            const int reason = errno;
            ::close(fd);
            name_.remove();
            errno = reason;
            return false;
        }
        file_.adopt(stream);
        return true;
    }
    WholeFile& file() { return file_; }
    std::FILE* get() const { return file_.get(); }
    const std::string& private_path() const { return name_.path(); }
    const std::string& final_path() const { return name_.final_path(); }

    // Closes the file and, when it was written whole, renames it over the final name. False (error() says
    // why) with the private file removed otherwise.
    bool commit() {
        if (!file_.close()) {
            name_.remove();
            return false;
        }
        if (!name_.commit()) {
            rename_error_ = errno;
            return false;
        }
        return true;
    }
    int error() const { return file_.error() != 0 ? file_.error() : rename_error_; }
    // Gives the file up: closed and removed, the final name untouched.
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
