// The entries of a ";"-list up to its first empty one.
#include "jolv_list_entries.hpp"

std::vector<std::string> JOLV_ListEntries(const char* list) {
    std::vector<std::string> entries;
    std::string text = list ? list : "";
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find(';', from);
        if (end == std::string::npos) end = text.size();
        if (end == from) break;
        entries.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return entries;
}
