// The default root of the job files in the temporary directory.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A folder of the process's own: a real folder (lstat: a link is not followed) of the effective user.
// Decision D-WKF-128: a link, a file or another user's folder at the default root refuses the run.
bool own_folder(const struct stat& st) { return S_ISDIR(st.st_mode) && st.st_uid == geteuid(); }

// The folder as the process's own, made when it is missing. The lstat after the mkdir sees what is there
// now: a link planted between the two is refused like any other.
bool settle_own_folder(const std::string& path) {
    struct stat st;
    bool there = lstat(path.c_str(), &st) == 0;
    if (!there && errno == ENOENT && (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST))
        // Decision D-SE-015: looked at again after the mkdir, so a link planted between the two is refused.
        there = lstat(path.c_str(), &st) == 0;
    if (!there) {
        JOLV_ERROR("ERROR: The job folder %s cannot be made or used: %s.\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Decision D-SE-015: the default root serves only as a real folder of the server's user (D-WKF-128).
    if (own_folder(st)) return true;
    JOLV_ERROR("ERROR: The job folder %s is a link, no folder or not this user's; not used.\n", path.c_str());
    return false;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_getDefaultJobRoot(char** root)) {
    *root = nullptr;
    jolv::HpaBlock<char> tmp;  // freed also when the path cannot be built
    getTmpDir(tmp.out());
    if (!tmp.get()) return HPA_ERR_NO_MEMORY;
    const std::string path = std::string(tmp.get()) + jolv::item::kDefaultJobFolder;
    *root = JOLV_CopyString(path.c_str());
    if (!*root) return HPA_ERR_NO_MEMORY;
    return settle_own_folder(path) ? 0 : 1;
} JOLV_TOOLKIT_END_STATUS
