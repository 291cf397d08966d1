// The allocation sweep of the doors through the host: built into vlserver_door_sweep (vlserver's own sources
// with this watcher and the failing allocator, failing_allocation.hpp), it watches every call the host makes
// into the suite (velmora/vlhost_doors.h). At each door of a kind it is asked to sweep, it first runs the call
// once in a forked child counting the allocations the call makes (A), then once per chosen N in a forked child
// with the Nth allocation failing: every N when A is at most JOLVTEST_SWEEP_POINTS (default 8), else the
// first quarter of that many and the rest spread evenly up to A. Each child checks, when the call has come
// back, that it answered (the clean answer, HPA_ERR_NO_MEMORY 2002, or the door's own failure with an error
// on the error stack; any answer of the registration steps, which carry on), and that it left nothing: no descriptor,
// window, export session, enquiry, text file, lock of its session, more platform blocks than the clean call
// kept, no file or folder under the watched folders that the clean call does not make, and (at every
// fourth point and the last, LeakSanitizer's check being a good part of a child's time) no leak that
// LeakSanitizer sees; then it removes what it made there and ends. A door already swept in the run (the
// same kind and name, in the report) is passed over. A child that does not come back (an
// exception through the host, a signal, a sanitizer report, 20 s gone) is a failure with the first line of
// its output that says why. The parent then makes the call itself, without any failure.
//
// Settings (environment):
//   JOLVTEST_SWEEP_REPORT  the file each swept door's lines are added to (no sweep without it)
//   JOLVTEST_SWEEP_DOORS   the kinds to sweep, comma-separated (default "exit,action,rule,method,service";
//                          "register,registration exit,property callbacks" are the registration's)
//   JOLVTEST_SWEEP_POINTS  the most points of one door
//   JOLVTEST_SWEEP_WATCH   folders watched for what a call leaves, colon-separated, beside TEMP and VL_TMP_DIR
//
// A door's lines: "door KIND NAME: A allocations, P points, F failed (C clean answer, O out of memory,
// R not reached)" and for each failed point "  N=n: why".
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/vlhost_doors.h>
#include <velmora/wkf.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "failing_allocation.hpp"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

constexpr int kOutOfMemory = 2002;  // HPA_ERR_NO_MEMORY
constexpr unsigned kChildSeconds = 20;
constexpr tag_t kLastTagScanned = 20000;

struct Settings {
    std::string report;
    std::set<std::string> kinds;
    long max_points = 8;
    std::vector<std::string> watched;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string environment(const char* name, const char* otherwise = "") {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

Settings read_settings() {
    Settings s;
    s.report = environment("JOLVTEST_SWEEP_REPORT");
    for (const std::string& kind : split(environment("JOLVTEST_SWEEP_DOORS", "exit,action,rule,method,service"), ','))
        s.kinds.insert(kind);
    const std::string points = environment("JOLVTEST_SWEEP_POINTS");
    if (!points.empty()) s.max_points = std::max(1L, std::atol(points.c_str()));
    std::set<std::string> seen;
    for (const char* name : {"TEMP", "VL_TMP_DIR"})
        for (const std::string& folder : split(environment(name), ':'))
            if (seen.insert(folder).second) s.watched.push_back(folder);
    for (const std::string& folder : split(environment("JOLVTEST_SWEEP_WATCH"), ':'))
        if (seen.insert(folder).second) s.watched.push_back(folder);
    return s;
}

Settings& settings() {
    static Settings* s = new Settings(read_settings());
    return *s;
}

bool registration_kind(const std::string& kind) {
    return kind == "register" || kind == "registration exit" || kind == "property callbacks";
}

// Every path under the folder (relative to it, folders with a trailing "/"), without following links.
void list_tree(const std::string& root, const std::string& relative, std::set<std::string>* paths) {
    DIR* dir = opendir((root + relative).c_str());
    if (!dir) return;
    std::vector<std::string> folders;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const std::string path = relative + "/" + name;
        if (lstat((root + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            paths->insert(path + "/");
            folders.push_back(path);
        } else {
            paths->insert(path);
        }
    }
    closedir(dir);
    for (const std::string& folder : folders) list_tree(root, folder, paths);
}

// The open descriptors, each as "<number> <what it opens>" (the listing's own left out).
std::set<std::string> open_descriptors() {
    std::set<std::string> open;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const std::string own = std::to_string(dirfd(dir));
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || entry->d_name == own) continue;
            char target[512] = "";
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            open.insert(std::string(entry->d_name) + " " + (n > 0 ? std::string(target, static_cast<size_t>(n)) : "?"));
        }
        closedir(dir);
    }
    return open;
}

// What a call may leave behind, as it stands.
struct Snapshot {
    std::set<std::string> open;  // the descriptors (open_descriptors)
    int descriptors = 0, windows = 0, sessions = 0, enquiries = 0, text_files = 0, platform_files = 0;
    long blocks = 0;
    std::set<tag_t> locks;
    std::set<std::string> paths;  // "<watched folder index>:<relative path>"
};

Snapshot take_snapshot() {
    Snapshot s;
    s.open = open_descriptors();
    s.descriptors = static_cast<int>(s.open.size());
    s.windows = VT_open_window_count();
    s.sessions = VT_open_session_count();
    s.enquiries = VT_live_enquiry_count();
    s.text_files = VT_open_text_file_count();
    s.platform_files = VT_file_descriptor_count();
    s.blocks = VT_live_hpa_blocks();
    for (tag_t tag = 1; tag <= kLastTagScanned; ++tag)
        if (VT_lock_holder(tag) == 1) s.locks.insert(tag);
    const std::vector<std::string>& watched = settings().watched;
    for (size_t i = 0; i < watched.size(); ++i) {
        std::set<std::string> paths;
        list_tree(watched[i], "", &paths);
        for (const std::string& p : paths) s.paths.insert(std::to_string(i) + ":" + p);
    }
    return s;
}

// A path with every run of letters and digits that holds a digit as "#": a time stamp, process id or
// random suffix in a name the clean call makes too. A folder's mkdtemp suffix (six letters or digits after
// the name's last ".", "velmora_files.XXXXXX/") is "#" also when it happens to hold no digit.
std::string shape(const std::string& path) {
    std::string out, run;
    bool digit = false;
    auto end_run = [&](char next) {
        // Decision D-TST-015: a folder's mkdtemp suffix stands as "#" whatever it holds
        const bool random_folder = run.size() == 6 && next == '/' && !out.empty() && out.back() == '.';
        out += digit || random_folder ? std::string("#") : run;
        run.clear();
        digit = false;
    };
    for (char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            run += c;
            digit = digit || std::isdigit(static_cast<unsigned char>(c));
        } else {
            end_run(c);
            out += c;
        }
    }
    end_run('\0');
    return out;
}

std::string full_path(const std::string& entry) {
    const size_t colon = entry.find(':');
    return settings().watched[std::stoul(entry.substr(0, colon))] + entry.substr(colon + 1);
}

std::vector<std::string> made_since(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> made;
    for (const std::string& p : after.paths)
        if (!before.paths.count(p)) made.push_back(p);
    return made;
}

// Removes what the run made under the watched folders, the deepest first, so the next run starts alike.
void remove_made(std::vector<std::string> made) {
    std::sort(made.begin(), made.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& entry : made) {
        std::string path = full_path(entry);
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
}

// What the parent knows of the call before the points run, and each child of its own run.
struct CleanRun {
    long allocations = 0;
    int status = 0;
    long blocks_kept = 0;
    long descriptors_kept = 0;  // the suite's log file the start-up opens, say
    std::set<std::string> shapes;
};

struct ChildRun {
    bool active = false;
    long nth = 0;
    bool check_leaks = false;
    int result_fd = -1;
    Snapshot before;
};

CleanRun clean;
ChildRun child;
int depth = 0;

void write_all(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
}

// The child's first line that tells why it ended.
std::string why_it_ended(const std::string& output) {
    for (const char* mark : {"terminate called", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error",
                             "Sanitizer"}) {
        const size_t at = output.find(mark);
        if (at == std::string::npos) continue;
        const size_t start = output.rfind('\n', at);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return output.substr(from, output.find('\n', at) - from);
    }
    return "";
}

// The checks of a point's child when the call came back: one line per fault, "" when all is well.
std::string point_faults(const std::string& kind, int status, const Snapshot& before, const Snapshot& after,
                         const std::vector<std::string>& made) {
    std::string faults;
    // The failure answered: 2002, or the door's own failure with an error on the stack (a rule handler's
    // no-go among them).
    const bool answered_failure = status == kOutOfMemory || (status != 0 && VT_error_count() > 0) ||
                                  (kind == "rule" && status == WKF_nogo && VT_error_count() > 0);
    if (!registration_kind(kind) && status != clean.status && !answered_failure)
        faults += "answered " + std::to_string(status) + " (clean " + std::to_string(clean.status) + ")\n";
    auto more = [&](const char* what, long was, long is) {
        if (is > was) faults += std::string(what) + " left: " + std::to_string(is - was) + "\n";
    };
    more("descriptors", before.descriptors + clean.descriptors_kept, after.descriptors);
    if (after.descriptors > before.descriptors + clean.descriptors_kept)
        for (const std::string& open : after.open)
            if (!before.open.count(open)) faults += "  open: " + open + "\n";
    more("windows", before.windows, after.windows);
    more("export sessions", before.sessions, after.sessions);
    more("enquiries", before.enquiries, after.enquiries);
    more("text files", before.text_files, after.text_files);
    more("platform files", before.platform_files, after.platform_files);
    more("platform blocks", before.blocks + clean.blocks_kept, after.blocks);
    for (tag_t tag : after.locks)
        if (!before.locks.count(tag)) faults += "lock left on object " + std::to_string(tag) + "\n";
    for (const std::string& entry : made)
        if (!clean.shapes.count(shape(entry))) faults += "left " + full_path(entry) + "\n";
    return faults;
}

// The child's report: "<allocations> <status> <failed 0|1>\n" then its faults.
void finish_child(const std::string& kind, int status, long allocations) {
    const bool failed = jolvtest::FailingAllocation::failed();
    Snapshot after = take_snapshot();
    const std::vector<std::string> made = made_since(child.before, after);
    std::ostringstream report;
    report << allocations << " " << status << " " << (failed ? 1 : 0) << " " << (after.blocks - child.before.blocks)
           << " " << (after.descriptors - child.before.descriptors) << "\n";
    if (child.nth == 0) {
        for (const std::string& entry : made) report << "made " << shape(entry) << "\n";
    } else {
        report << point_faults(kind, status, child.before, after, made);
        if (child.check_leaks && __lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0)
            report << "memory leaked (LeakSanitizer's report in the child's output)\n";
    }
    remove_made(made);
    write_all(child.result_fd, report.str());
    _exit(0);
}

struct PointResult {
    bool came_back = false;
    long allocations = 0;
    int status = 0;
    bool failed = false;
    long blocks_kept = 0;
    long descriptors_kept = 0;
    std::vector<std::string> lines;  // the faults, or the clean run's "made" lines
};

PointResult parse_result(const std::string& text) {
    PointResult r;
    std::istringstream in(text);
    std::string first;
    if (!std::getline(in, first)) return r;
    std::istringstream numbers(first);
    int failed = 0;
    if (!(numbers >> r.allocations >> r.status >> failed >> r.blocks_kept >> r.descriptors_kept)) return r;
    r.came_back = true;
    r.failed = failed != 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) r.lines.push_back(line);
    return r;
}

// Runs the call in a child with the nth allocation failing (0: none, counting only). In the child this
// returns true: the call is to run there.
bool run_point(long nth, bool check_leaks, PointResult* result) {
    std::fflush(stdout);
    std::fflush(stderr);
    int channel[2];
    if (pipe(channel) != 0) return false;
    const int output = memfd_create("door-sweep-output", 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        if (output >= 0) {
            dup2(output, 1);
            dup2(output, 2);
            close(output);
        }
        alarm(kChildSeconds);
        child.active = true;
        child.nth = nth;
        child.check_leaks = check_leaks;
        child.result_fd = channel[1];
        child.before = take_snapshot();
        jolvtest::FailingAllocation::arm(nth);
        return true;
    }
    close(channel[1]);
    const std::string text = read_all(channel[0]);
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *result = parse_result(text);
    std::string out;
    if (output >= 0) {
        lseek(output, 0, SEEK_SET);
        out = read_all(output);
        close(output);
    }
    // JOLVTEST_SWEEP_CHILD_OUTPUT=<file>: every child's whole output appended there (the stack of a terminate).
    const std::string keep = environment("JOLVTEST_SWEEP_CHILD_OUTPUT");
    if (!keep.empty())
        if (std::FILE* f = std::fopen(keep.c_str(), "a")) {
            std::fprintf(f, "==== N=%ld\n%s\n", nth, out.c_str());
            std::fclose(f);
        }
    const bool ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ended_well || !result->came_back) {
        result->came_back = false;
        std::string why = WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                              : "ended with " + std::to_string(WEXITSTATUS(status));
        const std::string line = why_it_ended(out);
        result->lines = {line.empty() ? why : why + ": " + line};
    } else if (nth > 0 && !result->lines.empty() && result->lines.back().rfind("memory leaked", 0) == 0) {
        const std::string line = why_it_ended(out);
        if (!line.empty()) result->lines.back() += ": " + line;
    }
    return false;
}

std::vector<long> chosen_points(long total, long most) {
    std::vector<long> points;
    if (total <= most) {
        for (long n = 1; n <= total; ++n) points.push_back(n);
        return points;
    }
    const long head = std::max(1L, most / 4);
    for (long n = 1; n <= head; ++n) points.push_back(n);
    const long rest = most - head;
    for (long i = 1; i <= rest; ++i) {
        const long n = head + (total - head) * i / rest;
        if (n > points.back()) points.push_back(n);
    }
    return points;
}

void append_report(const std::string& text) {
    if (FILE* f = std::fopen(settings().report.c_str(), "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

// The sweep of one door, in the parent; true when the call is to run in this process (a child's).
bool sweep_door(const std::string& kind, const std::string& name) {
    PointResult first;
    if (run_point(0, false, &first)) return true;
    std::ostringstream report;
    if (!first.came_back) {
        report << "door " << kind << " " << name << ": the clean call did not come back, 1 failed\n  N=0: "
               << (first.lines.empty() ? "" : first.lines.front()) << "\n";
        append_report(report.str());
        return false;
    }
    clean = CleanRun{};
    clean.allocations = first.allocations;
    clean.status = first.status;
    clean.blocks_kept = std::max(0L, first.blocks_kept);
    clean.descriptors_kept = std::max(0L, first.descriptors_kept);
    for (const std::string& line : first.lines)
        if (line.rfind("made ", 0) == 0) clean.shapes.insert(line.substr(5));
    const std::vector<long> points = chosen_points(clean.allocations, settings().max_points);
    long failed = 0, clean_answers = 0, out_of_memory = 0, not_reached = 0;
    std::ostringstream faults;
    for (size_t i = 0; i < points.size(); ++i) {
        const long n = points[i];
        PointResult r;
        if (run_point(n, i % 4 == 0 || i + 1 == points.size(), &r)) return true;
        if (!r.came_back || !r.lines.empty()) {
            ++failed;
            for (const std::string& line : r.lines) faults << "  N=" << n << ": " << line << "\n";
        } else if (!r.failed) {
            ++not_reached;
        } else if (r.status == clean.status) {
            ++clean_answers;
        } else {
            ++out_of_memory;
        }
    }
    report << "door " << kind << " " << name << ": " << clean.allocations << " allocations, " << points.size()
           << " points, " << failed << " failed (" << clean_answers << " clean answer, " << out_of_memory
           << " out of memory, " << not_reached << " not reached)\n"
           << faults.str();
    append_report(report.str());
    return false;
}

// Whether the report holds the door already (swept earlier in the run, by this process or another).
bool swept_before(const std::string& kind, const std::string& name) {
    std::FILE* f = std::fopen(settings().report.c_str(), "r");
    if (!f) return false;
    const std::string head = "door " + kind + " " + name + ": ";
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::strncmp(line, head.c_str(), head.size()) == 0;
    std::fclose(f);
    return found;
}

void enter_door(const char* kind, const char* name) {
    if (child.active || depth++ > 0) return;
    if (!settings().kinds.count(kind) || swept_before(kind, name)) return;
    sweep_door(kind, name);
}

void leave_door(const char* kind, const char*, int status) {
    if (depth > 0) --depth;
    if (!child.active || depth != 0) return;
    const long allocations = jolvtest::FailingAllocation::disarm();  // before the sweep's own allocations
    finish_child(kind, status, allocations);
}

const bool watching = [] {
    if (!environment("JOLVTEST_SWEEP_REPORT").empty()) VLH_watch_doors(enter_door, leave_door);
    return true;
}();

}  // namespace
