// The release-list reader on a file written from the input: the first line is
// the value of the separator preference, the whole input is the file. Each line
// is also split by the id reader into buffers exactly as large as it asks.
#include <jolv/jolv_clone_lists.h>
#include <velmora/testing.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"

namespace {

void free_tree(JOLV_assylist_entry* record) {
    while (record) {
        free_tree(record->child);
        JOLV_assylist_entry* next = record->next;
        std::free(record);
        record = next;
    }
}

JOLV_assylist_entry* top_of(JOLV_assylist_entry* record) {
    while (record && (record->parent || record->prev)) record = record->parent ? record->parent : record->prev;
    return record;
}

void split_ids(const std::string& line, const char* separator) {
    char* parts[4];
    for (char*& p : parts) p = static_cast<char*>(std::malloc(JOLV_ASSYLIST_TEXT_SIZE));
    read_item_basic_data(line.c_str(), separator, parts[0], parts[1], parts[2], parts[3]);
    for (char* p : parts) std::free(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = jolvfuzz::work_dir() + "/rl.txt";
    VT_reset();
    std::vector<std::string> all = jolvfuzz::lines(data, size);
    std::string separator = all[0].c_str();
    const char* values[] = {separator.c_str()};
    VT_set_preference("FLColumnCatIVFSeparatorPref", 1, values);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    JOLV_assylist_entry* last = nullptr;
    JOLV_read_assylist(path.c_str(), &last);
    free_tree(top_of(last));
    for (const std::string& line : all) split_ids(line.c_str(), separator.c_str());
    return 0;
}
