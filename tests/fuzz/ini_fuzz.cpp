// The ini reader on a file written from the input. The first line gives the
// section looked up (between "[" and "]"), the second the key (before "=");
// the whole input is the file. Every lookup parses the file anew.
#include <jolv/jolv_ini.h>

#include <cstdio>
#include <string>

#include "fuzz_input.hpp"

namespace {

std::string between(const std::string& text, char open, char close) {
    size_t from = text.find(open);
    from = from == std::string::npos ? 0 : from + 1;
    size_t to = text.find(close, from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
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
    return 0;
}
