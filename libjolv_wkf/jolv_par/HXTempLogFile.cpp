// The private place of a run's log file.
#include "HXTempLogFile.h"

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_run_folder.hpp>

#include <unistd.h>

#include <vector>

HXTempLogFile::HXTempLogFile(const std::string& name) {
    const std::string prefix = jolv::run_folder_prefix("jolv_packreseq.");
    if (!jolv::make_run_folder(m_directory, prefix)) {
        JOLV_ERROR("Directory %s could not be made\n", (prefix + "*").c_str());
        return;
    }
    std::vector<char> stem(name.begin(), name.end());
    stem.push_back('\0');
    // Decision D-PAR-017: the -log value never climbs out of the private folder.
    JOLV_KillExtraChars(stem.data());
    m_sPath = m_directory.file(stem.data() + std::to_string(static_cast<long>(getpid())) + ".log");
}
