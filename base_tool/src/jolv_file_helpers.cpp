// Simple file operations on the operating system.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_whole_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int status(bool ok) { return ok ? 0 : -1; }

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool copy_content(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!write_all(to, buffer, static_cast<size_t>(n))) return false;
    }
}

// The target names the source itself (truncating it would lose the source).
bool is_same_file(const struct stat& source, const char* to) {
    struct stat target;
    return stat(to, &target) == 0 && target.st_dev == source.st_dev && target.st_ino == source.st_ino;
}

// Copies the content and closes the target: false (errno says why) when a read, a write or the close failed.
bool copy_and_close(int in, int out) {
    bool ok = copy_content(in, out);
    int reason = ok ? 0 : errno;
    if (close(out) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    errno = reason;
    return ok;
}

// A target that must not exist: created exclusively, removed again when it did not receive the whole content.
// Decision D-BT-041: fail-if-exists creates the target with O_EXCL: an existing file is never opened.
bool copy_to_new_target(int in, const char* to, mode_t mode) {
    int out = jolv::create_own_file(to, mode);
    if (out < 0) return false;
    if (copy_and_close(in, out)) return true;
    const int reason = errno;
    jolv::log_file_not_written(to, reason);
    unlink(to);
    errno = reason;
    return false;
}

// A target that may exist: the copy is written under a private name beside it and takes the target's name
// only when whole, so a failed copy leaves the old target as it was and no cut file under its name. The
// target is the caller's: a device, a pipe or a socket there is written in place, a link is followed (and
// stays), a file replaced keeps its mode.
bool copy_over_target(int in, const char* to, mode_t mode) {
    jolv::StagedName staged;
    int out = -1;
    if (!staged.create(to, mode, &out, jolv::AtFinalName::Follow)) return false;
    if (!copy_and_close(in, out)) {
        jolv::log_file_not_written(to, errno);
        return false;  // the private file goes with staged
    }
    return staged.commit();
}

}  // namespace

extern "C" {

JOLV_BASE_TOOL_DOOR(int JOLV_Copy_File(const char* from, const char* to, int failIfExists)) {
    if (!from || !to) return -1;
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat source;
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode) || is_same_file(source, to)) {
        close(in);
        return -1;
    }
    const mode_t mode = source.st_mode & 0777;
    const bool ok = failIfExists ? copy_to_new_target(in, to, mode) : copy_over_target(in, to, mode);
    close(in);
    return status(ok);
} JOLV_BASE_TOOL_END(-1)

namespace {

// Whether an open file may be written as this process's own file of a shared folder: a regular file (no
// FIFO or device), of the effective user (nobody else may swap its name in a sticky folder) and with
// one name only (a hard link planted there would point at a file elsewhere). errno says why not.
bool own_regular_file(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if (st.st_uid != geteuid() || st.st_nlink != 1) {
        errno = EPERM;
        return false;
    }
    return true;
}

}  // namespace

// Decision D-BT-007: O_NOFOLLOW, non-blocking, and only a regular file of the user with one name is truncated.
JOLV_BASE_TOOL_DOOR(FILE* JOLV_Open_File_No_Link(const char* path, int mode)) {
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hold the process until someone reads it; not
    // truncated before the file is known to be this process's own.
    int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
    if (fd < 0) return nullptr;
    bool ok = own_regular_file(fd);
    int flags = ok ? fcntl(fd, F_GETFL) : -1;
    ok = ok && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ftruncate(fd, 0) == 0;
    FILE* file = ok ? fdopen(fd, "w") : nullptr;
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
} JOLV_BASE_TOOL_END(nullptr)

JOLV_BASE_TOOL_DOOR(int JOLV_Create_Directory(const char* path)) { return status(path && mkdir(path, 0777) == 0); } JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_Delete_File(const char* path)) { return status(path && unlink(path) == 0); } JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_Do_File_Exist(const char* path)) { return status(path && access(path, F_OK) == 0); } JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_Has_File_Read_Access(const char* path)) { return status(path && access(path, R_OK) == 0); } JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_Has_File_Write_Access(const char* path)) { return status(path && access(path, W_OK) == 0); } JOLV_BASE_TOOL_END(-1)

}  // extern "C"
