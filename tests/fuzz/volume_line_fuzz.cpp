// The volume-change program's input lines: every line is split at ";" and checked as a volume line (six
// fields) and as an access line (its four fields, or four empty ones). A line that passes holds only what
// the change may be handed: a known machine kind, a name, a node and a path, a move flag Y|y|N|n, no "/"
// in the Windows path and no backslash in the Unix path; a line that fails says so by a code of its checks.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "change_volumes.hpp"
#include "fuzz_input.hpp"

namespace {

using jolv::volumes::Report;

std::FILE* quiet() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) std::abort();
    return sink;
}

bool one_of(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text == w) return true;
    return false;
}

void check_volume_line(const std::vector<std::string>& f) {
    Report report("", quiet());
    int kind = -7;
    bool passed = jolv::volumes::check_volume_fields(1, f, &kind, &report);
    if (kind != jolv::volumes::machine_kind(f[2])) std::abort();
    if (kind >= 0 && jolv::volumes::machine_text(kind) != f[2]) std::abort();
    if (passed != (report.result() == 0)) std::abort();
    if (!passed) {
        if (!one_of(std::to_string(report.result()), {"-210", "-220", "-230", "-240", "-250"})) std::abort();
        return;
    }
    if (kind < 0 || f[0].empty() || f[1].empty() || (f[3].empty() && f[4].empty())) std::abort();
    if (!one_of(f[5], {"Y", "y", "N", "n"})) std::abort();
    if (f[4].find('/') != std::string::npos || f[3].find('\\') != std::string::npos) std::abort();
}

void check_access_line(std::vector<std::string> f) {
    if (f.size() != 4) f.assign(4, std::string());
    Report report("", quiet());
    bool passed = jolv::volumes::check_access_words(1, f, &report);
    if (passed != (report.result() == 0)) std::abort();
    if (!passed && report.result() != -210) std::abort();
    if (passed && (!one_of(f[1], {"USER", "GROUP"}) || !one_of(f[3], {"grant", "revoke"}))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    for (const std::string& line : jolvfuzz::lines(data, size)) {
        std::vector<std::string> fields = jolv::volumes::split_line(line.c_str());
        if (fields.size() == 6) check_volume_line(fields);
        check_access_line(fields);
    }
    return 0;
}
