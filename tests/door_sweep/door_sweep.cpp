// The allocation sweep of the doors through the host: built into vlserver_door_sweep (vlserver's own sources
// with this watcher and the failing allocator, failing_allocation.hpp), it watches every call the host makes
// into the suite (velmora/vlhost_doors.h). At each door of a kind it is asked to sweep, it first runs the call
// once in a forked child counting the allocations the call makes (A), then once per point of the shared
// sweep (allocation_sweep.hpp) in a forked child with that allocation failing: every N when A is at most
// JOLVTEST_SWEEP_POINTS (default 8; door_sweep.sh gives 64), else the first quarter of that many and the
// rest spread evenly up to A.
// Every allocation of the process inside the call counts, the stand-in's too (a platform call short of
// memory answers 2002). Each child checks, when the call has come back, that it answered (the clean answer,
// HPA_ERR_NO_MEMORY 2002, or the door's own failure with an error on the error stack; any answer of the
// registration steps, which carry on), and that it kept no more than the clean call kept of any count:
// descriptors, BOM windows, export sessions, enquiries, text files, platform files, platform blocks, locks of
// its session, the application, session and attribute-update bypasses; no file or folder under the watched
// folders that the clean call does not make, and (at every fourth point and the last, LeakSanitizer's check
// being a good part of a child's time) no leak that LeakSanitizer sees; then it removes what it made there
// and ends. A door already swept in the run (the same kind and name, in the report) is passed over. A child
// that does not come back (an exception through the host, a signal, a sanitizer report, 20 s gone) is a
// failure with the first line of its output that says why. The parent then makes the call itself, without
// any failure. A call that allocates nothing is not reported; the door's next call is swept instead.
//
// Settings (environment):
//   JOLVTEST_SWEEP_REPORT  the file each swept door's lines are added to (no sweep without it)
//   JOLVTEST_SWEEP_DOORS   the kinds to sweep, comma-separated (default "exit,action,rule,method,service";
//                          "register,registration exit,property callbacks" are the registration's)
//   JOLVTEST_SWEEP_POINTS  the most points of one door
//   JOLVTEST_SWEEP_WATCH   folders watched for what a call leaves, colon-separated, beside TEMP and VL_TMP_DIR
//   JOLVTEST_SWEEP_FIRE    exits that vlserver fires no option for, comma-separated, fired once each when the
//                          start-up is done, with the arguments of their layout on the demo site's objects
//                          (fire_exits below)
//
// A door's lines: "door KIND NAME: A allocations, P points, F failed (C clean answer, O out of memory,
// R not reached)", "  functions: F ..." (the site library's functions behind the door, by their exported
// names), "  the clean call kept: COUNT n, ..." when it kept any, and for each failed point "  N=n: why".
#include <velmora/art.h>
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_registry.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>
#include <velmora/vlhost.h>
#include <velmora/vlhost_doors.h>
#include <velmora/wkf.h>

#include <dirent.h>
#include <dlfcn.h>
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

#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "open_descriptors.hpp"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

constexpr int kOutOfMemory = 2002;  // HPA_ERR_NO_MEMORY
constexpr unsigned kChildSeconds = 20;
constexpr tag_t kLastTagScanned = 200000;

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

// What a call may keep, counted: the process's descriptors and the stand-in's handles, blocks, locks and
// bypasses (velmora/testing.h and the area headers; read-only counts).
enum Count {
    kDescriptors, kWindows, kSessions, kEnquiries, kTextFiles, kPlatformFiles, kBlocks, kLocks,
    kApplicationBypass, kSessionBypass, kAttributeBypass, kCounts
};
const char* const kCountNames[kCounts] = {
    "descriptors", "windows", "export sessions", "enquiries", "text files", "platform files", "platform blocks",
    "locks", "application bypass on", "session bypass on", "attribute-update bypass on"};

// What a call may leave behind, as it stands.
struct Snapshot {
    std::set<std::string> open;  // the descriptors (open_descriptors)
    long counts[kCounts] = {};
    std::set<std::string> paths;  // "<watched folder index>:<relative path>"
};

Snapshot take_snapshot() {
    Snapshot s;
    s.open = jolvtest::open_descriptors();
    s.counts[kDescriptors] = static_cast<long>(s.open.size());
    s.counts[kWindows] = VT_open_window_count();
    s.counts[kSessions] = VT_open_session_count();
    s.counts[kEnquiries] = VT_live_enquiry_count();
    s.counts[kTextFiles] = VT_open_text_file_count();
    s.counts[kPlatformFiles] = VT_file_descriptor_count();
    s.counts[kBlocks] = VT_live_hpa_blocks();
    s.counts[kLocks] = VT_session_lock_count();
    s.counts[kApplicationBypass] = VT_application_bypass() ? 1 : 0;
    s.counts[kSessionBypass] = VT_session_bypass() ? 1 : 0;
    s.counts[kAttributeBypass] = VT_session_bypass_attr_update() ? 1 : 0;
    const std::vector<std::string>& watched = settings().watched;
    for (size_t i = 0; i < watched.size(); ++i) {
        std::set<std::string> paths;
        list_tree(watched[i], "", &paths);
        for (const std::string& p : paths) s.paths.insert(std::to_string(i) + ":" + p);
    }
    return s;
}

// The objects this session holds locked now, for a fault's line (the tags the stand-in has handed out).
std::string locked_objects() {
    std::string tags;
    for (tag_t tag = 1; tag <= kLastTagScanned; ++tag)
        if (VT_lock_holder(tag) == 1) tags += " " + std::to_string(tag);
    return tags;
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
    long kept[kCounts] = {};  // what the clean call kept of each count (the suite's log file the start-up opens, say)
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
    // Each count against the clean call: a failed call keeps no more than the clean one keeps.
    for (int c = 0; c < kCounts; ++c) {
        const long kept = after.counts[c] - before.counts[c], allowed = std::max(0L, clean.kept[c]);
        if (kept > allowed) faults += std::string(kCountNames[c]) + " left: " + std::to_string(kept - allowed) + "\n";
    }
    if (after.counts[kDescriptors] - before.counts[kDescriptors] > std::max(0L, clean.kept[kDescriptors]))
        for (const std::string& open : after.open)
            if (!before.open.count(open)) faults += "  open: " + open + "\n";
    if (after.counts[kLocks] - before.counts[kLocks] > std::max(0L, clean.kept[kLocks]))
        faults += "  locked by the session:" + locked_objects() + "\n";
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
    report << allocations << " " << status << " " << (failed ? 1 : 0);
    for (int c = 0; c < kCounts; ++c) report << " " << after.counts[c] - child.before.counts[c];
    report << "\n";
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
    long kept[kCounts] = {};
    std::vector<std::string> lines;  // the faults, or the clean run's "made" lines
};

PointResult parse_result(const std::string& text) {
    PointResult r;
    std::istringstream in(text);
    std::string first;
    if (!std::getline(in, first)) return r;
    std::istringstream numbers(first);
    int failed = 0;
    if (!(numbers >> r.allocations >> r.status >> failed)) return r;
    for (long& kept : r.kept)
        if (!(numbers >> kept)) return r;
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

void append_report(const std::string& text) {
    if (FILE* f = std::fopen(settings().report.c_str(), "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

// The counts the clean call kept, for the door's lines ("" when it kept none).
std::string clean_kept() {
    std::string kept;
    for (int c = 0; c < kCounts; ++c)
        if (clean.kept[c] > 0)
            kept += std::string(kept.empty() ? "" : ", ") + kCountNames[c] + " " + std::to_string(clean.kept[c]);
    return kept;
}

// The exported name of a function of the site library ("?" when it has none).
template <class Function>
std::string symbol_of(Function function) {
    Dl_info info{};
    void* address = reinterpret_cast<void*>(function);
    return function && dladdr(address, &info) && info.dli_sname ? info.dli_sname : "?";
}

// The functions of the site library behind a method door, "TYPE[.PROP] MESSAGE": the method's own, its
// pre- and post-actions and the canned methods of its message.
void method_functions(const std::string& door, std::vector<std::string>* names) {
    const size_t blank = door.rfind(' ');
    if (blank == std::string::npos) return;
    const std::string target = door.substr(0, blank), message = door.substr(blank + 1);
    const size_t dot = target.find('.');
    const std::string type = target.substr(0, dot), prop = dot == std::string::npos ? "" : target.substr(dot + 1);
    if (const VT_method_record* method = VT_find_method(type.c_str(), prop.c_str(), message.c_str())) {
        if (method->function) names->push_back(symbol_of(method->function));
        for (int i = 0; i < VT_action_count(); ++i)
            if (VT_action(i)->method == method->id) names->push_back(symbol_of(VT_action(i)->function));
    }
    if (!prop.empty()) return;
    for (int i = 0; i < VT_canned_method_count(); ++i) {
        const VT_canned_method_record* canned = VT_canned_method(i);
        if (message == canned->message_name && VT_type_is_a(type.c_str(), canned->type_name))
            names->push_back(symbol_of(VT_find_canned_function(canned->function_name)));
    }
}

// The functions of the site library that the door runs, by their exported names ("" for the
// registration's doors, whose functions are the entry library's).
std::string door_functions(const std::string& kind, const std::string& name) {
    std::vector<std::string> names;
    if (kind == "action") names.push_back(symbol_of(VT_find_action_handler(name.c_str())));
    if (kind == "rule") names.push_back(symbol_of(VT_find_rule_handler(name.c_str())));
    if (kind == "exit") names.push_back(symbol_of(VT_find_exit(name.c_str())));
    if (kind == "service")
        if (const VT_service_record* service = VT_find_service(name.c_str()))
            names.push_back(symbol_of(service->function));
    if (kind == "method") method_functions(name, &names);
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
    return text;
}

// The sweep of one door, in the parent; true when the call is to run in this process (a child's).
bool sweep_door(const std::string& kind, const std::string& name) {
    jolvtest::AllocationSweep sweep(settings().max_points);
    long failed = 0, clean_answers = 0, out_of_memory = 0, not_reached = 0, points = 0;
    std::ostringstream faults;
    for (long n; sweep.next(&n);) {
        PointResult r;
        // LeakSanitizer's check at every fourth point and the last
        const bool last = n == sweep.total();
        if (run_point(n, n > 0 && (points % 4 == 0 || last), &r)) return true;
        sweep.ran(r.allocations, r.failed);
        if (n == 0) {
            if (!r.came_back) {
                append_report("door " + kind + " " + name + ": the clean call did not come back, 1 failed\n  N=0: " +
                              (r.lines.empty() ? "" : r.lines.front()) + "\n");
                return false;
            }
            clean = CleanRun{};
            clean.allocations = r.allocations;
            clean.status = r.status;
            std::copy(std::begin(r.kept), std::end(r.kept), std::begin(clean.kept));
            for (const std::string& line : r.lines)
                if (line.rfind("made ", 0) == 0) clean.shapes.insert(line.substr(5));
            // Decision D-TST-601: a call that allocates nothing is no sweep; the door's next call is swept
            if (clean.allocations == 0) return false;
            continue;
        }
        ++points;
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
    std::ostringstream report;
    report << "door " << kind << " " << name << ": " << clean.allocations << " allocations, " << points
           << " points, " << failed << " failed (" << clean_answers << " clean answer, " << out_of_memory
           << " out of memory, " << not_reached << " not reached)\n";
    const std::string functions = door_functions(kind, name);
    if (!functions.empty()) report << "  functions: " << functions << "\n";
    const std::string kept = clean_kept();
    if (!kept.empty()) report << "  the clean call kept: " << kept << "\n";
    report << faults.str();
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

// The demo site's item of that id, its revision, its first view revision and a dataset by name (0 when
// missing: the exit then answers for a missing object).
tag_t item_of(const char* id) {
    const char* keys[] = {"item_id"};
    const char* values[] = {id};
    int count = 0;
    tag_t* items = nullptr;
    const int rc = ART_find_items_by_key_attributes(1, keys, values, &count, &items);
    const tag_t item = rc == 0 && count > 0 ? items[0] : NULLTAG;
    HPA_free(items);
    return item;
}
tag_t revision_of(const char* id, const char* rev) {
    tag_t revision = NULLTAG;
    return ART_find_revision(item_of(id), rev, &revision) == 0 ? revision : NULLTAG;
}
tag_t view_revision_of(const char* id, const char* rev) {
    int count = 0;
    tag_t* views = nullptr;
    const int rc = ART_rev_list_bom_view_revs(revision_of(id, rev), &count, &views);
    const tag_t view = rc == 0 && count > 0 ? views[0] : NULLTAG;
    HPA_free(views);
    return view;
}
tag_t dataset_of(const char* name) {
    tag_t dataset = NULLTAG;
    return DSK_find_dataset(name, &dataset) == 0 ? dataset : NULLTAG;
}

// Fires the exit in its layout (the entry library's, entry/src/dynreg_exits.cpp) on the demo site's
// objects: a new item 009100, the validation of 009101/A, a revision C of the shaft 000100, the find
// numbers of the gearbox 000200/A's view for its bolt and for its housing and gear, the details of the
// shaft drawing copied to 009102/A. What an exit hands out is given back after it.
void fire_exit(const std::string& exit) {
    int decision = 0;
    char* text = nullptr;
    char* second = nullptr;
    char** texts = nullptr;
    int result = 0;
    if (exit == "UX_create_item") VLH_call_exit("UX_create_item", &decision, "009100", "Swept item", "Item", "A");
    if (exit == "UX_validate_item_rev_id")
        VLH_call_exit("UX_validate_item_rev_id", &decision, "009101", "A", "Item", &text, &second, &result);
    if (exit == "UX_create_revision") VLH_call_exit("UX_create_revision", &decision, item_of("000100"), "C");
    if (exit == "UX_ask_new_seqno")
        VLH_call_exit("UX_ask_new_seqno", &decision, view_revision_of("000200", "A"), item_of("000230"), &text);
    if (exit == "UX_ask_seq_numbers") {
        tag_t children[] = {item_of("000210"), item_of("000220")};
        VLH_call_exit("UX_ask_seq_numbers", &decision, view_revision_of("000200", "A"), 2, children, &texts);
        for (int i = 0; texts && i < 2; ++i) HPA_free(texts[i]);
    }
    if (exit == "UX_copied_datasets_details") {
        tag_t datasets[] = {dataset_of("shaft-drawing")};
        void* details = nullptr;
        VLH_call_exit("UX_copied_datasets_details", &decision, revision_of("000100", "B"), "009102", "A", nullptr, 1,
                      datasets, &details, nullptr);
        HPA_free(details);
    }
    HPA_free(text);
    HPA_free(second);
    HPA_free(texts);
}

// Once, when the start-up's last registration exit is back (in the parent).
// Decision D-TST-603: the exits vlserver has no option for are fired by the sweeping server itself
void fire_exits(const char* kind, const char* name) {
    static bool fired = false;
    if (fired || std::string(kind) != "registration exit" || std::string(name) != "RSV_register_methods") return;
    fired = true;
    for (const std::string& exit : split(environment("JOLVTEST_SWEEP_FIRE"), ',')) fire_exit(exit);
}

void enter_door(const char* kind, const char* name) {
    if (child.active || depth++ > 0) return;
    if (!settings().kinds.count(kind) || swept_before(kind, name)) return;
    sweep_door(kind, name);
}

void leave_door(const char* kind, const char* name, int status) {
    if (depth > 0) --depth;
    if (!child.active && depth == 0) fire_exits(kind, name);
    if (!child.active || depth != 0) return;
    const long allocations = jolvtest::FailingAllocation::disarm();  // before the sweep's own allocations
    finish_child(kind, status, allocations);
}

const bool watching = [] {
    if (!environment("JOLVTEST_SWEEP_REPORT").empty()) VLH_watch_doors(enter_door, leave_door);
    return true;
}();

}  // namespace
