// Path-variable expansion: the first two lines are the values of the variables
// FA and FB (an empty line leaves the variable unset), the rest is the path. The
// output buffer is exactly as large as the interface asks (room for the trimmed
// input and for 256 characters and the terminator), once apart and once in place.
#include <jolv/jolv_filenames.h>
#include <velmora/testing.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"

namespace {

// setenv keeps a copy of every value it was ever given, which millions of runs
// turn into an out-of-memory stop; each variable has one "NAME=value" buffer that
// putenv hands to the environment and that is rewritten in place (a value is cut
// at the buffer's size, far beyond the 256 characters a path may grow by).
template <size_t N> void set_or_unset(const char* name, const std::string& value, char (&slot)[N]) {
    if (value.empty()) {
        unsetenv(name);
        return;
    }
    std::snprintf(slot, N, "%s=%s", name, value.c_str());
    putenv(slot);
}

char fa_slot[8192];
char fb_slot[8192];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    std::vector<std::string> all = jolvfuzz::lines(data, size);
    set_or_unset("FA", jolvfuzz::line(all, 0).c_str(), fa_slot);
    set_or_unset("FB", jolvfuzz::line(all, 1).c_str(), fb_slot);
    std::string path;
    for (size_t i = 2; i < all.size(); ++i) path += (i > 2 ? "\n" : "") + all[i];
    path = path.c_str();  // the text ends at its first NUL

    size_t room = std::max(path.size(), size_t{256}) + 1;
    char* out = static_cast<char*>(std::malloc(room));
    int rc = JOLV_ExtendPathVar(path.c_str(), out);
    if (rc != 0 && rc != 2010) std::abort();
    char* in_place = static_cast<char*>(std::malloc(room));
    std::memcpy(in_place, path.c_str(), path.size() + 1);
    if (JOLV_ExtendPathVar(in_place, in_place) != rc) std::abort();
    std::free(in_place);
    std::free(out);
    VT_reset();  // the error stack would grow with every refused path
    return 0;
}
