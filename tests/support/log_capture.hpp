// Sends the logger's file into a private directory with chosen thresholds and
// reads back what was written after the file's header, time stamps shown as
// "<T>". The logger is process-wide: one capture per test process.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/testing.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "test_env.hpp"

namespace jolvtest {

inline std::string mask_stamps(const std::string& text) {
    static const std::regex stamp(R"(\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d UTC - )");
    return std::regex_replace(text, stamp, "<T>");
}

class LogCapture {
public:
    // Thresholds are set through the setters in this order (file, console, system log),
    // so the file threshold ends at the lowest of the three.
    LogCapture(int file, int console, int syslog) {
        prepare();
        JOLV_SetLogLevel(file);
        JOLV_SetLogLevelStdOut(console);
        JOLV_SetLogLevelSyslog(syslog);
    }
    // Leaves the thresholds unset, as before the first message of a process.
    LogCapture() { prepare(); }

    // What the log file holds after its header ("" when no file was written).
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        if (!path) return "";
        std::string text = read_file(path);
        const std::string banner_end = "JOLV Base-Tool";
        size_t at = text.find(banner_end);
        if (at != std::string::npos) {
            at = text.find("\n\n", at);
            text = at == std::string::npos ? "" : text.substr(at + 2);
        }
        return mask_stamps(text);
    }
    std::string syslog() const { return read_file(syslog_path()); }
    std::string syslog_path() const { return dir_.file("velmora.syslog"); }
    const TempDir& dir() const { return dir_; }

private:
    void prepare() {
        clear_jolv_environment();
        setenv("TEMP", dir_.path().c_str(), 1);
        VT_reset();
        VT_set_syslog_path(syslog_path().c_str());
    }
    TempDir dir_;
};

}  // namespace jolvtest
