// The console of a batch program: its standard output, which a reader that went away (a pipe into head or
// a pager quit early) or a full disk may refuse. A console that cannot be written never ends a run: the
// program ignores SIGPIPE, so a write to a pipe without its reader fails (EPIPE) like one to a full disk
// (ENOSPC), the console's lost lines are let go, and the run goes on to the end of its input and of its
// log, which notes once that the console could not be written. The exit code stays the run's own.
#pragma once
#include <jolv/jolv_log.h>

#include <csignal>
#include <cstdio>

namespace jolv::batch {

// The one note of a run whose console could not be written (in its log and the suite's trace log).
constexpr const char* kConsoleLostNote = "NOTE: The console could not be written; the run goes on to its end.\n";

// From the start of a program's main routine: a write to a pipe without its reader fails instead of
// ending the process.
inline void keep_running_without_console() { std::signal(SIGPIPE, SIG_IGN); }

// Whether the console has refused a write. With flush, what it still holds is handed on first, so that a
// refusal of its last lines is seen before the run's log ends.
inline bool console_refused(std::FILE* console, bool flush) {
    if (flush) std::fflush(console);
    return std::ferror(console) != 0;
}

// Tells once that the console was lost: true the first time console_refused is, false before and after.
class ConsoleLoss {
public:
    bool first_seen(std::FILE* console, bool flush) {
        if (noted_ || !console_refused(console, flush)) return false;
        noted_ = true;
        JOLV_ERROR("%s", kConsoleLostNote);
        return true;
    }

private:
    bool noted_ = false;
};

}  // namespace jolv::batch
