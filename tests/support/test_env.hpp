// Helpers shared by the suite's tests: a private temporary directory, files,
// the log file's content and a clean environment for the logger.
#pragma once
#include <ftw.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace jolvtest {

// Decision D-BLD-019: removed in the process, never through a shell.
// Removes the folder with all it holds, as `rm -rf` does, without starting a process (a failure sweep makes
// a folder for each of its thousands of runs, and a fork of the sanitizer build is costly): links are
// removed, never followed; what cannot be removed stays.
inline void remove_tree(const std::string& path) {
    (void)nftw(
        path.c_str(), [](const char* entry, const struct stat*, int, struct FTW*) { return (void)std::remove(entry), 0; },
        16, FTW_DEPTH | FTW_PHYS);
}

// Makes the folder and the folders above it that are missing, as `mkdir -p` does; false when one cannot be made.
inline bool make_folders(const std::string& path) {
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        if (mkdir(path.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

// A fresh directory under /tmp, removed with its content on destruction.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/jolvtest.XXXXXX";
        const char* p = mkdtemp(tmpl);
        path_ = p ? p : "/tmp";
    }
    ~TempDir() {
        if (path_ != "/tmp") remove_tree(path_);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary);
    f << content;
}

inline std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// How often the text stands in all.
inline int occurrences(const std::string& all, const std::string& text) {
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

// Unsets every variable the logger and the ini reader look at.
inline void clear_jolv_environment() {
    for (const char* v : {"JOLV_LOG_LEVEL", "JOLV_LOG_LEVEL_STDOUT", "JOLV_LOG_LEVEL_SYSLOG", "JOLV_LOG_TIMESTAMP",
                          "JOLV_VERSION", "JOLV_VERSION_STDOUT", "JOLV_CONFIG", "JOLV_LOCAL", "JOLV_LIBUXHOOKS_INI",
                          "JOLV_LIBSVHOOKS_INI", "JOLV_DISABLE_PROPFILE_CACHE", "VL_TMP_DIR", "TEMP", "TMP",
                          "SystemRoot"})
        unsetenv(v);
}

// A clean environment whose temp directory and configuration directory are the test's own.
inline void use_own_directories(const TempDir& dir) {
    clear_jolv_environment();
    setenv("TEMP", dir.path().c_str(), 1);
    setenv("JOLV_CONFIG", dir.path().c_str(), 1);
}

// The directory is the first temp directory the suite finds: VL_TMP_DIR and TMP unset, TEMP set to it.
inline void use_temp_dir(const TempDir& dir) {
    unsetenv("VL_TMP_DIR");
    unsetenv("TMP");
    setenv("TEMP", dir.path().c_str(), 1);
}

}  // namespace jolvtest
