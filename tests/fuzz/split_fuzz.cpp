// The splitter: the first line holds the separators (an empty line means the
// default), the rest is the text. Every word is freed; no block may stay live.
#include <jolv/jolv_filenames.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\n');
    std::string separators = cut == std::string::npos ? std::string() : all.substr(0, cut);
    std::string text = cut == std::string::npos ? all : all.substr(cut + 1);
    long live = VT_live_hpa_blocks();
    int count = -1;
    char** words = reinterpret_cast<char**>(&count);  // must be reset by the call
    int rc = JOLV_splitItemString(text.c_str(), separators.empty() ? nullptr : separators.c_str(), &count, &words);
    if (rc != 0 || count < 0 || (count > 0) != (words != nullptr)) std::abort();
    for (int i = 0; i < count; ++i) {
        if (!words[i]) std::abort();
        HPA_free(words[i]);
    }
    HPA_free(words);
    if (VT_live_hpa_blocks() != live) std::abort();
    return 0;
}
