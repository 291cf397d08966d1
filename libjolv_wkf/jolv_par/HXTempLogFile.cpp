// The private place of a run's log file.
#include "HXTempLogFile.h"

#include <jolv/jolv_helpers.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

HXTempLogFile::HXTempLogFile(const std::string& name) {
    char* tmp = nullptr;
    getTmpDir(&tmp);
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jolv_packreseq.XXXXXX";
    HPA_free(tmp);
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) {
        JOLV_ERROR("Directory %s could not be made\n", pattern.c_str());
        return;
    }
    m_sDirectory = dir.data();
    std::vector<char> stem(name.begin(), name.end());
    stem.push_back('\0');
    JOLV_KillExtraChars(stem.data());
    m_sPath = m_sDirectory + "/" + stem.data() + std::to_string(static_cast<long>(getpid())) + ".log";
}

HXTempLogFile::~HXTempLogFile() {
    if (!m_sPath.empty()) std::remove(m_sPath.c_str());
    if (!m_sDirectory.empty()) rmdir(m_sDirectory.c_str());
}
