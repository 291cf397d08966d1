// A folder of files that a peer reads as a whole (the run folder of job files a job processor takes up):
// it shows up under its name with every file whole, or not at all.
//
// `StagedFolder` claims the final name first as an empty folder (one mkdir: a second writer that would
// take the same name is refused at once), makes a private folder beside it (one mkdir under a name of
// jolv::take_private_name, jolv_whole_file.hpp, so nothing of another process is touched and no link is
// followed) and creates the files there (O_EXCL, O_NOFOLLOW). publish() renames the private folder over
// the empty claim: a peer finds the empty folder or the whole run, never a file in the making. withdraw()
// removes the files made, the private folder and the claim, and is what the destructor does unless the
// folder was published.
//
// `PrivateFolder` is the private part alone: a folder of the process's own under a new name and the files
// made in it, all removed on every path unless the folder was handed on (renamed into place).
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
    // with the umask). False with errno when none could be made.
    bool make_beside(const std::string& final_path, mode_t mode) {
        remove();
        path_ = take_private_name(final_path, [mode](const std::string& name) { return ::mkdir(name.c_str(), mode) == 0; });
        return made();
    }
    // A new folder named by mkdtemp: the prefix and six characters of its choosing, mode 0700. False with
    // errno when none could be made.
    bool make_temporary(const std::string& prefix) {
        remove();
        std::string pattern = prefix + "XXXXXX";
        if (!::mkdtemp(&pattern[0])) return false;
        path_ = std::move(pattern);
        return true;
    }
    // The folder's path ("" before it is made and after it was removed or handed on).
    const std::string& path() const { return path_; }
    bool made() const { return !path_.empty(); }

    // Counts the file of that name in the folder among what remove() takes away; its path.
    std::string take_in(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }
    // Hands the folder on as it is (renamed into place, say): nothing of it is removed any more.
    void hand_on() {
        files_.clear();
        path_.clear();
    }
    // Removes the files taken in (a cut one, or one never made, among them) and the folder. errno is kept.
    void remove() {
        if (!made()) return;
        const int reason = errno;
        for (const std::string& file : files_) ::unlink(file.c_str());
        ::rmdir(path_.c_str());
        hand_on();
        errno = reason;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

class StagedFolder {
public:
    StagedFolder() = default;
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
    ~StagedFolder() { withdraw(); }

    // Claims the folder (mode as mkdir applies it with the umask) and makes the private one beside it.
    // False with errno (EEXIST when the name is taken) and nothing left when either cannot be made.
    bool create(const std::string& path, mode_t mode) {
        withdraw();
        if (::mkdir(path.c_str(), mode) != 0) return false;
        if (!private_.make_beside(path, mode)) {
            const int reason = errno;
            ::rmdir(path.c_str());
            errno = reason;
            return false;
        }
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
        const std::string staged = private_.path() + "/" + name;
        const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) return false;
        private_.take_in(name);
        std::FILE* stream = ::fdopen(fd, "w");
        if (!stream) {
            const int reason = errno;
            ::close(fd);
            errno = reason;
            return false;
        }
        file->adopt(stream);
        return true;
    }

    // Renames the private folder over the empty claim: every file appears at once. False with errno (the
    // claim no longer empty, or a failing rename) and everything withdrawn otherwise.
    bool publish() {
        if (!made()) {
            errno = ENOENT;
            return false;
        }
        if (::rename(private_.path().c_str(), final_.c_str()) != 0) {
            const int reason = errno;
            withdraw();
            errno = reason;
            return false;
        }
        private_.hand_on();
        final_.clear();
        return true;
    }
    // Removes the files made, the private folder and the claim (only while it is empty: nothing that is
    // not the writer's own is removed). errno is kept.
    void withdraw() {
        if (!made()) return;
        const int reason = errno;
        private_.remove();
        ::rmdir(final_.c_str());
        final_.clear();
        errno = reason;
    }

private:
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
