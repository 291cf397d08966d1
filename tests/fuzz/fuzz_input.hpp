// Shared helpers of the fuzz targets: the input cut into lines, and a quiet,
// private set-up of the logger and the environment made once per process.
#pragma once
#include <jolv/jolv_log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace jolvfuzz {

// The input split at line feeds (the line feeds dropped); NUL bytes stay in the lines.
inline std::vector<std::string> lines(const uint8_t* data, size_t size) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') out.emplace_back();
        else out.back().push_back(static_cast<char>(data[i]));
    }
    return out;
}

inline const std::string& line(const std::vector<std::string>& all, size_t i) {
    static const std::string empty;
    return i < all.size() ? all[i] : empty;
}

// A private directory for the log and any files written, and the logger set
// to errors only, so that long runs do not fill the disk with trace lines.
inline const std::string& work_dir() {
    struct Removed {
        std::string path;
        ~Removed() {
            if (path != "/tmp") (void)!std::system(("rm -rf '" + path + "'").c_str());
        }
    };
    static const Removed dir{[] {
        char tmpl[] = "/tmp/jolvfuzz.XXXXXX";
        const char* p = mkdtemp(tmpl);
        std::string d = p ? p : "/tmp";
        for (const char* v : {"JOLV_LOG_LEVEL", "JOLV_LOG_LEVEL_STDOUT", "JOLV_LOG_LEVEL_SYSLOG", "JOLV_CONFIG",
                              "JOLV_LOCAL", "JOLV_LIBUXHOOKS_INI", "VL_TMP_DIR", "TMP"})
            unsetenv(v);
        setenv("TEMP", d.c_str(), 1);
        JOLV_SetLogLevel(JOLV_LEVEL_CRERROR);
        JOLV_SetLogLevelStdOut(JOLV_LEVEL_PRINT_VERINFO);
        JOLV_SetLogLevelSyslog(JOLV_LEVEL_PRINT_VERINFO);
        return d;
    }()};
    return dir.path;
}

}  // namespace jolvfuzz
