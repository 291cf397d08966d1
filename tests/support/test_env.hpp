// Helpers shared by the suite's tests: a private temporary directory, files,
// the log file's content and a clean environment for the logger.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace jolvtest {

// A fresh directory under /tmp, removed with its content on destruction.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/jolvtest.XXXXXX";
        const char* p = mkdtemp(tmpl);
        path_ = p ? p : "/tmp";
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp") (void)!std::system(cmd.c_str());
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
