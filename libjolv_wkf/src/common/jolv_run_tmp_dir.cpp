// The private temporary directory of a handler run.
#include "jolv_run_tmp_dir.hpp"

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_run_folder.hpp>

#include <cerrno>
#include <cstring>

// Decision D-WKF-151: the run's own folder (mode 0700), removed with its content when the run ends.
bool JOLV_make_run_tmp_dir(jolv::PrivateFolder& dir) {
    if (dir.made()) return true;
    const std::string prefix = jolv::run_folder_prefix("jolv_wkf_");
    if (prefix.empty()) return false;
    if (!jolv::make_run_folder(dir, prefix)) {
        JOLV_ERROR("cannot create a private temporary directory %s: %s\n", (prefix + "*").c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

FILE* JOLV_open_run_file(const std::string& path) {
    // Decision D-WKF-151: a run file is opened without following a link; an empty path opens none.
    return path.empty() ? nullptr : JOLV_Open_File_No_Link(path.c_str(), 0600);
}
