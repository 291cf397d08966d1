// The private temporary directory of a handler run.
#include "jolv_run_tmp_dir.hpp"

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_staged_folder.hpp>

#include <velmora/hpa.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

bool JolvRunTmpDir::make() {
    if (made()) return true;
    char* tmp = nullptr;
    getTmpDir(&tmp);
    if (!tmp) return false;
    const std::string prefix = std::string(tmp) + "/jolv_wkf_";
    HPA_free(tmp);
    path_ = jolv::make_temporary_folder(prefix);
    if (path_.empty()) {
        JOLV_ERROR("cannot create a private temporary directory %s: %s\n", (prefix + "*").c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

std::string JolvRunTmpDir::file(const std::string& name) const {
    return made() ? path_ + "/" + name : std::string();
}

namespace {
// Removes the folder with everything in it, depth first; links are removed, never followed.
void remove_tree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
            const std::string child = path + "/" + entry->d_name;
            struct stat st;
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) remove_tree(child);
            else unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}
}  // namespace

void JolvRunTmpDir::remove() {
    if (!made()) return;
    remove_tree(path_);
    path_.clear();
}

FILE* JOLV_open_run_file(const std::string& path) {
    return path.empty() ? nullptr : JOLV_Open_File_No_Link(path.c_str(), 0600);
}
