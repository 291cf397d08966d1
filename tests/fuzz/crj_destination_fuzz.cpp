// The job-file call's destination check: every line (up to a NUL, as a client's text ends there) is
// normalised and held to the one root <work>/root, which holds a folder "a" and a link "out" to "/"; a line
// starting with "@" has the root's path in place of the "@". A normalised path is empty or absolute, holds
// no empty, "." or ".." part; an accepted destination is the normalised path and lies at or below the root.
#include <velmora/testing.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "jolv_crj_guards.hpp"

namespace {

const std::string& root() {
    static const std::string path = [] {
        std::string r = jolvfuzz::work_dir() + "/root";
        mkdir(r.c_str(), 0777);
        mkdir((r + "/a").c_str(), 0777);
        (void)!symlink("/", (r + "/out").c_str());
        return r;
    }();
    return path;
}

bool has_part(const std::string& path, const std::string& part) {
    for (size_t from = 0; from <= path.size();) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        if (path.compare(from, slash - from, part) == 0 && part.size() == slash - from) return true;
        from = slash + 1;
    }
    return false;
}

void check_normalised(const std::string& given, const std::string& path) {
    if (given.empty() || given[0] != '/' || has_part(given, "..")) {
        if (!path.empty()) std::abort();
        return;
    }
    if (path.empty()) return;  // a link that leads nowhere
    if (path[0] != '/' || path.find("//") != std::string::npos || has_part(path, ".") || has_part(path, ".."))
        std::abort();
    if (path.size() > 1 && path.back() == '/') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& r = root();
    const std::string normal_root = jolv_se::crj::normalised_path(r);
    long live = VT_live_hpa_blocks();
    for (const std::string& line : jolvfuzz::lines(data, size)) {
        std::string given = line.c_str();
        if (!given.empty() && given[0] == '@') given = r + given.substr(1);
        const std::string path = jolv_se::crj::normalised_path(given);
        check_normalised(given, path);
        bool allowed = false;
        std::string checked;
        jolv_se::crj::destination_within(given, {r}, &allowed, &checked);
        if (!allowed) {
            if (!checked.empty()) std::abort();
            continue;
        }
        if (checked != path) std::abort();
        if (checked != normal_root && checked.compare(0, normal_root.size() + 1, normal_root + "/") != 0) std::abort();
    }
    if (VT_live_hpa_blocks() != live) std::abort();
    VT_reset();
    return 0;
}
