// The job-file call's destination roots and program list, and the program start (see jolv_crj_guards.hpp).
#include "jolv_crj_guards.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace jolv_se {
namespace crj {

namespace {

constexpr const char* kRootsPreference = "JOLV_CRJ_DESTINATION_ROOTS";
constexpr const char* kProgramsPreference = "JOLV_CRJ_PROGRAMS";

// Every value of the preference; the status of the read (no values then).
int preference_values(const char* name, std::vector<std::string>* out) {
    jolv::HpaTexts values;
    // settings: JOLV_CRJ_DESTINATION_ROOTS JOLV_CRJ_PROGRAMS
    int status = JOLV_GetPreferenceArray(name, &values.count, &values.texts);
    for (int i = 0; status == 0 && i < values.count && values.texts; ++i)
        if (values.texts[i]) out->emplace_back(values.texts[i]);
    return status;
}

std::string join(const std::vector<std::string>& parts, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
}

bool below_or_at(const std::string& path, const std::string& root) {
    if (root == "/") return true;
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

bool is_bare_name(const std::string& program) { return program.find('/') == std::string::npos; }

}  // namespace

std::string normalised_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return "";
    std::vector<std::string> parts;
    for (size_t from = 1; from <= path.size();) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(from, slash - from);
        // Decision D-SE-014: a destination holding a ".." component is refused, never resolved.
        if (part == "..") return "";
        if (!part.empty() && part != ".") parts.push_back(part);
        from = slash + 1;
    }
    // The longest leading part that exists, with its links resolved; the rest as it is.
    size_t existing = parts.size();
    struct stat st;
    while (existing > 0 && lstat(join(parts, existing).c_str(), &st) != 0) --existing;
    // Decision D-SE-014: the longest existing leading path is resolved; a link leading nowhere refuses the path.
    char* resolved = realpath(join(parts, existing).c_str(), nullptr);
    if (!resolved) return "";
    std::string out = resolved;
    std::free(resolved);
    for (size_t i = existing; i < parts.size(); ++i) out += (out == "/" ? "" : "/") + parts[i];
    return out;
}

int configured_roots(std::vector<std::string>* roots) { return preference_values(kRootsPreference, roots); }

void destination_within(const std::string& destination, const std::vector<std::string>& roots, bool* allowed,
                        std::string* checked) {
    *allowed = false;
    checked->clear();
    std::string path = normalised_path(destination);
    if (path.empty()) return;
    for (const std::string& value : roots) {
        std::string root = normalised_path(value);
        if (root.empty()) {
            JOLV_WARNING("WARNING: destination root <%s> of %s is not an absolute path without \"..\"; not used.\n",
                         value.c_str(), kRootsPreference);
            continue;
        }
        // Decision D-SE-014: accepted only at or below a configured root (919998 for any other place).
        if (below_or_at(path, root)) {
            *allowed = true;
            *checked = path;
            return;
        }
    }
}

bool starts_nothing(const char* program) {
    return !program || !*program || std::strcmp(program, " ") == 0 || std::strcmp(program, "none") == 0;
}

int program_listed(const char* program, bool* listed) {
    *listed = false;
    std::vector<std::string> programs;
    int status = preference_values(kProgramsPreference, &programs);
    for (const std::string& value : programs) {
        if (value.empty() || (value[0] != '/' && !is_bare_name(value))) continue;
        // Decision D-SE-012: only a program listed exactly may start; a relative path with "/" never matches.
        if (value == program) *listed = true;
    }
    return status;
}

bool run_program(const std::string& program, const std::string& argument) {
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    std::vector<char> arg(argument.begin(), argument.end());
    arg.push_back('\0');
    char* argv[] = {name.data(), arg.data(), nullptr};
    std::fflush(nullptr);  // what the server wrote so far goes out before the program's output
    pid_t pid = 0;
    int rc = is_bare_name(program) ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                                   : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return false;
    int wait_status = 0;
    while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace crj
}  // namespace jolv_se
