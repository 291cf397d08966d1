// The item-revision list reader on a file written from the input.
#include <jolv/jolv_clone_lists.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"

// Each run overwrites the same file with the raw input, and a successful read must yield three
// parallel arrays, which are checked and freed here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = jolvfuzz::work_dir() + "/ir.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    int count = -1;
    char** items = nullptr;
    char** levels = nullptr;
    int* counts = nullptr;
    if (JOLV_read_itemrevlist(path.c_str(), &count, &items, &levels, &counts) == 0) {
        if (count < 0) std::abort();
        for (int i = 0; i < count; ++i) {
            // A count of 0 aborts just as a missing string does.
            if (!items[i] || !levels[i] || counts[i] < 1) std::abort();
            std::free(items[i]);
            std::free(levels[i]);
        }
        // The arrays go after the strings whose pointers they hold, and also when count is 0.
        std::free(items);
        std::free(levels);
        std::free(counts);
    }
    return 0;
}
