// Where a pack-and-resequence run writes its log: "<name><pid>.log" in a private directory made in the
// temporary directory for the run. The name passes JOLV_KillExtraChars first (no "/" and no ".."
// reach the path). File and directory are removed when the object goes.
#pragma once
#include <string>

class HXTempLogFile {
public:
    explicit HXTempLogFile(const std::string& name);
    ~HXTempLogFile();
    HXTempLogFile(const HXTempLogFile&) = delete;
    HXTempLogFile& operator=(const HXTempLogFile&) = delete;

    // Empty when the private directory could not be made.
    const std::string& path() const { return m_sPath; }

private:
    std::string m_sDirectory;
    std::string m_sPath;
};
