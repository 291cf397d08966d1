// A folder of files that a peer reads as a whole (the run folder of job files a job processor takes up):
// it shows up under its name with every file whole and on the disk, or not at all.
//
// `StagedFolder` makes a private folder beside the final name (one mkdir under a name of
// jolv::take_private_name, jolv_whole_file.hpp, so nothing of another process is touched and no link is
// followed) and creates the files there (O_EXCL, O_NOFOLLOW; each synced when it is closed). publish()
// syncs the private folder and renames it to the final name in one step that refuses an existing name
// (RENAME_NOREPLACE), then syncs the folder it lies in: a peer finds nothing or the whole run, never an
// empty folder or a file in the making, and a process killed at any point leaves no folder under the
// final name. Where the file system cannot rename so, a plain rename publishes it (a folder is never
// renamed over a folder that holds anything, and nothing shows under the final name before it):
// Decision D-BT-014. A failed sync after the rename gives the name up again before the failure is
// answered: Decision D-BT-043. withdraw() removes the files made and the
// private folder, and is what the destructor does unless the folder was published.
//
// `PrivateFolder` is the private part alone: a folder of the process's own under a new name and what is
// made in it, all removed on every path unless the folder was handed on (renamed into place). Its name
// carries the host and the process, so that the next writer in the folder removes what a killed process
// left (jolv_durable.hpp). It is the one class of a private folder of one run (a handler's report files, a
// run's log, a copy's file): jolv_run_folder.hpp of the toolkit makes one in the temporary folder.
//
// Header only: every library compiles its own copy, nothing is exported.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jolv/jolv_whole_file.hpp>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace jolv {

class PrivateFolder {
public:
    PrivateFolder() = default;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder() { remove(); }

    // A new folder beside final_path under a name of take_private_name (one mkdir, mode as mkdir applies it
    // with the umask), after the private names dead processes left there were removed. False with errno
    // when none could be made.
    bool make_beside(const std::string& final_path, mode_t mode) {
        remove();
        sweep_private_names(folder_of(final_path));
        path_ = take_private_name(final_path, [mode](const std::string& name) { return ::mkdir(name.c_str(), mode) == 0; });
        return made();
    }
    // A new folder "<prefix><pid>-<n>-<clock>-<host>" of mode 0700 (one mkdir: a taken name moves on to the
    // next), after the folders of that prefix that dead processes left beside it were removed. False with
    // errno when none could be made.
    // Decision D-BT-022: mode 0700 by one mkdir of a name of its own (no mkdtemp); dead processes' folders go first.
    bool make_temporary(const std::string& prefix) {
        remove();
        sweep_prefixed_folders(folder_of(prefix), name_of(prefix));
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = prefix + private_suffix();
            if (::mkdir(candidate.c_str(), 0700) == 0) {
                path_ = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        errno = EEXIST;
        return false;
    }
    // The folder's path ("" before it is made and after it was removed or handed on).
    const std::string& path() const { return path_; }
    bool made() const { return !path_.empty(); }
    // The path of a file of that name in the folder ("" before it is made).
    std::string file(const std::string& name) const { return made() ? path_ + "/" + name : std::string(); }

    // Counts the file of that name in the folder among what remove() takes away; its path.
    std::string take_in(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }
    // Removes the files taken in and the folder after the folder itself was renamed to moved_to (a name it
    // must give up again). errno is kept.
    void remove_moved_to(const std::string& moved_to) {
        if (!made()) return;
        const int reason = errno;
        for (const std::string& file : files_) ::unlink((moved_to + "/" + name_of(file)).c_str());
        ::rmdir(moved_to.c_str());
        hand_on();
        errno = reason;
    }
    // Hands the folder on as it is (renamed into place, say): nothing of it is removed any more.
    void hand_on() {
        files_.clear();
        path_.clear();
    }
    // Removes the files taken in (a cut one, or one never made, among them), whatever else was made in the
    // folder (files and folders, no link followed, as deep as remove_folder_contents goes) and the folder.
    // Nothing here allocates, so it runs whole while a call unwinds. errno is kept.
    void remove() {
        if (!made()) return;
        const int reason = errno;
        for (const std::string& file : files_) ::unlink(file.c_str());
        const int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir >= 0) remove_folder_contents(dir);
        ::rmdir(path_.c_str());
        hand_on();
        errno = reason;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// A new private folder "<prefix><pid>-<n>-<clock>-<host>" of mode 0700 (PrivateFolder::make_temporary: the
// folders of that prefix dead processes left are removed first), handed to the caller, who removes it.
// Its path, or "" with errno when none could be made.
inline std::string make_temporary_folder(const std::string& prefix) {
    PrivateFolder folder;
    if (!folder.make_temporary(prefix)) return std::string();
    std::string path = folder.path();
    folder.hand_on();
    return path;
}

class StagedFolder {
public:
    StagedFolder() = default;
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
    ~StagedFolder() { withdraw(); }

    // Makes the private folder beside the final name (mode as mkdir applies it with the umask). False with
    // errno (EEXIST when something stands at the name already) and nothing left when it cannot be made.
    bool create(const std::string& path, mode_t mode) {
        withdraw();
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) {
            errno = EEXIST;
            return false;
        }
        if (!private_.make_beside(path, mode)) return false;
        final_ = path;
        return true;
    }
    // The folder's final path ("" before create() and after withdraw()).
    const std::string& path() const { return final_; }
    bool made() const { return private_.made(); }

    // A new file of the folder, named by its final path (a name directly in path()), made in the private
    // folder and handed to *file as a stream. False with errno when it cannot be made.
    bool open(const std::string& final_file, WholeFile* file, mode_t mode = 0666) {
        const std::string name = name_in_folder(final_file);
        if (!made() || name.empty()) {
            errno = ENOENT;
            return false;
        }
        // Decision D-BT-010: each file of the folder is made exclusively (O_EXCL, O_NOFOLLOW).
        // Counted among the folder's files before it is made: nothing after the open can throw, so the file
        // is withdrawn with the folder and its descriptor is closed on every path (decision
        // D-BT-056).
        const std::string staged = private_.take_in(name);
        const int fd = create_own_file(staged, mode);
        if (fd < 0) return false;
        std::FILE* stream = ::fdopen(fd, "w");
        if (!stream) {
            const int reason = errno;
            ::close(fd);
            errno = reason;
            return false;
        }
        file->adopt(stream);
        file->sync_on_close();
        return true;
    }

    // Syncs the private folder (its files were synced as they were closed) and renames it to the final
    // name, which must be free, then syncs the folder that holds it: every file appears at once, on the
    // disk. False with errno (EEXIST when the name was taken meanwhile, or a failing sync or rename) and
    // everything withdrawn otherwise, the final name given up again when the sync after the rename failed
    // (no job stands that the caller was told failed).
    bool publish() {
        if (!made()) {
            errno = ENOENT;
            return false;
        }
        if (!sync_folder(private_.path()) || !rename_into_place()) {
            const int reason = errno;
            withdraw();
            errno = reason;
            return false;
        }
        if (!sync_folder_of(final_)) {
            const int reason = errno;
            give_up_final_name();
            errno = reason;
            return false;
        }
        private_.hand_on();
        final_.clear();
        return true;
    }
    // Removes the files made and the private folder. errno is kept.
    void withdraw() {
        if (!made()) return;
        private_.remove();
        final_.clear();
    }

private:
    // One rename that refuses a taken name; where the file system cannot, a plain rename, which refuses a
    // target folder that holds anything (ENOTEMPTY or EEXIST, answered as EEXIST) and a file (ENOTDIR).
    bool rename_into_place() {
        if (rename_no_replace(private_.path(), final_) == 0) return true;
        if (!no_replace_unsupported(errno)) return false;
        if (::rename(private_.path().c_str(), final_.c_str()) == 0) return true;
        if (errno == ENOTEMPTY || errno == ENOTDIR) errno = EEXIST;
        return false;
    }

    // The published folder leaves its final name in one step (renamed back to its private name) and is
    // removed; where that rename fails, its files and the folder are removed under the final name.
    void give_up_final_name() {
        if (::rename(final_.c_str(), private_.path().c_str()) == 0)
            private_.remove();
        else
            private_.remove_moved_to(final_);
        final_.clear();
    }

    // The file's name when it lies directly in the folder, else "".
    std::string name_in_folder(const std::string& final_file) const {
        if (final_file.size() <= final_.size() + 1 || final_file.compare(0, final_.size(), final_) != 0 ||
            final_file[final_.size()] != '/')
            return "";
        std::string name = final_file.substr(final_.size() + 1);
        return name.find('/') == std::string::npos ? name : "";
    }

    std::string final_;
    PrivateFolder private_;  // with the files made in it
};

}  // namespace jolv
