// A machine's disk failing under the suite, for the tests of its writers:
// - FileSizeLimit: the process may not grow any file beyond a size (RLIMIT_FSIZE, SIGXFSZ ignored), so a
//   write past it fails with EFBIG, and a small buffered file fails only when it is closed; works for every
//   user, in the test process (given back when the guard ends) or in a child before a program starts
//   (limit_file_size_in_child: the limit and the ignored signal are inherited across exec);
// - SmallFileSystem: a tmpfs of a few pages mounted on a folder of the test's own (root only, where the
//   machine allows mounts), which fill() makes full: a real "No space left on device". available() is
//   false (and skip_reason() says why) where it cannot be mounted.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace jolvtest {

// In a child right before exec: no file beyond bytes.
inline void limit_file_size_in_child(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    struct rlimit old_ {};
    sighandler_t old_handler_ = SIG_DFL;
};

class SmallFileSystem {
public:
    // Mounts a tmpfs of size_kb kilobytes on a new folder under parent.
    explicit SmallFileSystem(const std::string& parent, unsigned size_kb = 64) {
        if (geteuid() != 0) {
            reason_ = "a small file system of the test's own needs root to be mounted";
            return;
        }
        std::string pattern = parent + "/smallfs.XXXXXX";
        if (!mkdtemp(pattern.data())) {
            reason_ = std::string("no folder for the small file system: ") + std::strerror(errno);
            return;
        }
        dir_ = pattern;
        const std::string options = "size=" + std::to_string(size_kb) + "k,mode=0777";
        if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            reason_ = std::string("this machine does not allow a tmpfs to be mounted: ") + std::strerror(errno);
            rmdir(dir_.c_str());
            dir_.clear();
            return;
        }
        mounted_ = true;
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (!mounted_) return;
        umount2(dir_.c_str(), MNT_DETACH);
        rmdir(dir_.c_str());
    }

    bool available() const { return mounted_; }
    const std::string& skip_reason() const { return reason_; }
    const std::string& path() const { return dir_; }

    // Fills the file system to its last byte with one file (".filler"), so every write after fails with
    // ENOSPC; free() gives the room back.
    void fill() {
        const std::string filler = dir_ + "/.filler";
        int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        char block[4096];
        std::memset(block, 'x', sizeof block);
        while (write(fd, block, sizeof block) > 0) {
        }
        while (write(fd, block, 1) > 0) {
        }
        close(fd);
    }
    void free() { unlink((dir_ + "/.filler").c_str()); }

private:
    std::string dir_;
    std::string reason_;
    bool mounted_ = false;
};

}  // namespace jolvtest
