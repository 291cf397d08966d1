// The private place of a run's log file.
#include "HXTempLogFile.h"

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_staged_folder.hpp>

#include <velmora/hpa.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

HXTempLogFile::HXTempLogFile(const std::string& name) {
    char* tmp = nullptr;
    getTmpDir(&tmp);
    const std::string prefix = std::string(tmp && *tmp ? tmp : "/tmp") + "/jolv_packreseq.";
    HPA_free(tmp);
    m_sDirectory = jolv::make_temporary_folder(prefix);
    if (m_sDirectory.empty()) {
        JOLV_ERROR("Directory %s could not be made\n", (prefix + "*").c_str());
        return;
    }
    std::vector<char> stem(name.begin(), name.end());
    stem.push_back('\0');
    // Decision D-PAR-017: the -log value never climbs out of the private folder.
    JOLV_KillExtraChars(stem.data());
    m_sPath = m_sDirectory + "/" + stem.data() + std::to_string(static_cast<long>(getpid())) + ".log";
}

HXTempLogFile::~HXTempLogFile() {
    if (!m_sPath.empty()) std::remove(m_sPath.c_str());
    if (!m_sDirectory.empty()) rmdir(m_sDirectory.c_str());
}
