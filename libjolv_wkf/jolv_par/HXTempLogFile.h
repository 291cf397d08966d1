// Where a pack-and-resequence run writes its log: "<name><pid>.log" in a private directory made in the
// temporary directory for the run (jolv_run_folder.hpp). The name passes JOLV_KillExtraChars first (no "/"
// and no ".." reach the path). File and directory are removed when the object goes, and when its
// constructor does not end (the directory is a member of its own, made first).
#pragma once
#include <jolv/jolv_staged_folder.hpp>

#include <string>

class HXTempLogFile {
public:
    explicit HXTempLogFile(const std::string& name);
    HXTempLogFile(const HXTempLogFile&) = delete;
    HXTempLogFile& operator=(const HXTempLogFile&) = delete;

    // Empty when the private directory could not be made.
    const std::string& path() const { return m_sPath; }

private:
    jolv::PrivateFolder m_directory;
    std::string m_sPath;
};
