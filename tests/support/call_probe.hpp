// Records and cuts short the file-system steps of the code under test, in the test's own process: every
// test binary defines fsync, fdatasync, sync_file_range, rename, renameat2, mkdir and link itself (call_probe.cpp), passing
// each to the C library's and, while a probe is on, recording the calls whose paths lie under the probe's
// folder, or ending the process with SIGKILL just before the nth of one kind, as a power cut or a kill
// at that point would find the files, or failing a chosen call with a chosen errno (a full or failing disk,
// a file system without rename flags or hard links).
//
//   jolvtest::CallProbe probe(dir.path());       // record what happens under dir
//   ... run the writer ...
//   probe.steps();                                 // {"mkdir <path>", "fsync <path>", "rename <from> <to>", ...}
//
//   jolvtest::CallProbe::kill_before("rename", 2); // in a forked child: the second rename under the folder
//                                                  // is never made
//
//   jolvtest::FailingCall no_flags("renameat2", EINVAL, dir.path());   // while it lives, every renameat2
//   jolvtest::FailingCall no_links("link", EPERM, dir.path());         // and link under dir fails
//   jolvtest::FailingCall second_sync("fsync", EIO, dir.path(), 2);   // only the second fsync under dir
#pragma once
#include <string>
#include <vector>

namespace jolvtest {

class CallProbe {
public:
    // Starts recording the steps under folder (a path prefix). One probe at a time.
    explicit CallProbe(const std::string& folder);
    ~CallProbe();
    CallProbe(const CallProbe&) = delete;
    CallProbe& operator=(const CallProbe&) = delete;

    // The steps so far, in their order: "<call> <path>" ("<call> <from> <to>" for rename, renameat2, link),
    // paths as the code named them (an fsync names the file its descriptor is open on).
    std::vector<std::string> steps() const;
    // Adds a step of the test's own (a platform call it watches, say) to the record.
    static void note(const std::string& step);

    // Ends this process with SIGKILL just before the nth call (1-based, from now on) of that kind
    // ("fsync", "fdatasync", "rename", "renameat2", "mkdir", "link") whose path lies under folder. Meant
    // for a forked child.
    static void kill_before(const std::string& folder, const std::string& call, int nth);
};

// While it lives, the calls of one kind ("fsync", "fdatasync", "rename", "renameat2", "mkdir", "link")
// whose path (either path of rename, renameat2 and link; the file an fsync's descriptor is open on) starts
// with prefix fail with that errno, without being made: every one of them (nth 0), or only the nth of them
// (1-based, counted from now on). Several may be on at once; the call is still recorded by a probe.
class FailingCall {
public:
    FailingCall(const std::string& call, int error, const std::string& prefix, int nth = 0);
    ~FailingCall();
    FailingCall(const FailingCall&) = delete;
    FailingCall& operator=(const FailingCall&) = delete;
    // Fails a rename, renameat2 or link only when its target exists (a file system that renames a folder
    // to a free name but not over an empty one).
    void onto_existing_only();
    // How many calls it failed so far, and the (first) path of the last one ("" before any).
    int failed() const;
    std::string failed_path() const;

private:
    int id_;
};

// The index of the first step that starts with prefix at or after from, or -1.
int step_index(const std::vector<std::string>& steps, const std::string& prefix, size_t from = 0);

}  // namespace jolvtest
