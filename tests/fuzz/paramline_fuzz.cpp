// The parameter line: the first byte is the delimiter, the rest the line.
// Every field, one before and a few past the last, is read every way.
#include <jolv/jolv_paramline.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    if (size == 0) return 0;
    char delimiter = static_cast<char>(data[0]);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CJOLV_ParamLine line(text.c_str(), delimiter);
    CJOLV_ParamLine copy("", ';');
    copy = line;
    int count = copy.GetCount();
    char out[1025];
    for (int i = -1; i <= count + 2; ++i) {
        int n = copy.GetParamString(i, out);
        if (n < 0 || n > 1024 || std::strlen(out) != static_cast<size_t>(n)) std::abort();
        copy.GetParamChar(i);
        copy.GetParamInt(i);
        if (copy.TestParamString(i, out) != 1) std::abort();
    }
    return 0;
}
