// The list filters on a file written from the input; the words of the first
// line (blank-separated) are the words of the usage scan.
#include <jolv/jolv_list_filters.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = jolvfuzz::work_dir() + "/list.txt";
    static const std::string out = jolvfuzz::work_dir() + "/filtered.txt";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::istringstream first(jolvfuzz::lines(data, size)[0].c_str());
    std::vector<std::string> words;
    for (std::string w; first >> w;) words.push_back(w);
    std::vector<const char*> pointers;
    for (const std::string& w : words) pointers.push_back(w.c_str());

    if (JOLV_clean_list(in.c_str(), out.c_str()) != 0) std::abort();
    if (JOLV_scan_usage(in.c_str(), out.c_str(), static_cast<int>(pointers.size()), pointers.data()) != 0)
        std::abort();
    if (JOLV_remove_doubles_from_list(in.c_str(), out.c_str()) != 0) std::abort();
    return 0;
}
