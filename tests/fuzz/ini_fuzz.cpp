// The ini reader on a file written from the input. The first line gives the
// section looked up (between "[" and "]"), the second the key (before "=");
// the whole input is the file. Every lookup parses the file anew, searching its
// lines one by one. The same lines, held as the preference profile (which is
// indexed), must give the same answer.
#include <jolv/jolv_ini.h>
#include <jolv/jolv_profile.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"

namespace {

std::string between(const std::string& text, char open, char close) {
    size_t from = text.find(open);
    from = from == std::string::npos ? 0 : from + 1;
    size_t to = text.find(close, from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

constexpr size_t kRowLength = 1000;  // shorter than both the file's line pieces and the profile's row cut

// The input's lines, each cut before a NUL byte and to kRowLength, after the section line of the lookup: the
// rows that the file and the profile both hold the same way.
std::vector<std::string> shared_rows(const std::vector<std::string>& all, const std::string& section) {
    std::vector<std::string> rows{"[" + section + "]"};
    for (const std::string& l : all) rows.push_back(std::string(l.c_str()).substr(0, kRowLength));
    return rows;
}

// The file of the rows, searched line by line, and the profile of the same rows answer alike.
void check_profile_agrees(const std::vector<std::string>& all, const std::string& section, const std::string& key,
                          const std::string& path) {
    if (section.empty() || section.find('\0') != std::string::npos || section.size() > kRowLength - 2) return;
    std::vector<std::string> rows = shared_rows(all, section);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        for (const std::string& r : rows) std::fprintf(f, "%s\n", r.c_str());
        std::fclose(f);
    }
    std::vector<const char*> values;
    for (size_t i = 1; i < rows.size(); ++i) values.push_back(rows[i].c_str());
    JOLV_SetDisableLocPrefCache(true);
    JOLV_DeletePrefProfile();
    JOLV_CreateProfileFromPref(section.c_str(), static_cast<int>(values.size()), values.data(), "fuzz", true);
    char fromFile[1025], fromProfile[1025];
    int n = JOLV_GetPrivateProfileString(section.c_str(), key.c_str(), "-", fromFile, sizeof fromFile, path.c_str());
    int m = JOLV_GetPrivatePreferenceString(section.c_str(), key.c_str(), "-", fromProfile, sizeof fromProfile, "fuzz");
    if (n != m || std::strcmp(fromFile, fromProfile) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        const std::string& dir = jolvfuzz::work_dir();
        setenv("JOLV_CONFIG", dir.c_str(), 1);
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        return dir + "/fuzz.ini";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<std::string> all = jolvfuzz::lines(data, size);
    std::string section = between(jolvfuzz::line(all, 0), '[', ']');
    std::string key = jolvfuzz::line(all, 1).substr(0, jolvfuzz::line(all, 1).find('='));
    for (unsigned len : {1u, 2u, 8u, 1024u}) {
        std::vector<char> out(len);
        int n = JOLV_GetPrivateProfileString(section.c_str(), key.c_str(), "default", out.data(), len, path.c_str());
        if (n < 0 || static_cast<unsigned>(n) >= len) std::abort();
    }
    JOLV_GetPrivateProfileInt(section.c_str(), key.c_str(), -1, path.c_str());
    check_profile_agrees(all, section, key, path);
    return 0;
}
