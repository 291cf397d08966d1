// Small release lists and record trees for the tests of the assembly-clone support.
#pragma once
#include <jolv/jolv_clone_lists.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace clonetest {

// The ten columns of one release-list line.
struct Columns {
    std::string level, item, datasets, type, new_id, new_name, bom_mode, rel_status, torvik, pf;
};

inline std::string list_line(const Columns& c) {
    char line[512];
    std::snprintf(line, sizeof line, JOLV_RELEASE_LIST_LINE_FORMAT, c.level.c_str(), c.item.c_str(), c.datasets.c_str(),
                  c.type.c_str(), c.new_id.c_str(), c.new_name.c_str(), c.bom_mode.c_str(), c.rel_status.c_str(),
                  c.torvik.c_str(), c.pf.c_str());
    return line;
}

inline std::string header_line() {
    return list_line({"Level", "Item Revision", "Datasets", "Type", "New Item ID", "New Name", "BOM Mode",
                      "Rel-Status", "Torvik Info", "PF Info"});
}

// An item line: level, item id and revision joined by "/", new id and revision likewise.
inline std::string item_line(int level, const std::string& item, const std::string& new_id = "N/A",
                             const std::string& new_name = "", const std::string& rel_status = "") {
    return list_line({std::to_string(level), item, "", "", new_id, new_name, "", rel_status, "", ""});
}

inline std::string dataset_line(const std::string& dataset, const std::string& type,
                                 const std::string& new_name = "") {
    return list_line({"", "", dataset, type, "", new_name, "", "", "", ""});
}

inline void free_tree(JOLV_assylist_entry* record) {
    while (record) {
        free_tree(record->child);
        JOLV_assylist_entry* next = record->next;
        std::free(record);
        record = next;
    }
}

inline JOLV_assylist_entry* top_of(JOLV_assylist_entry* record) {
    while (record && (record->parent || record->prev)) record = record->parent ? record->parent : record->prev;
    return record;
}

}  // namespace clonetest
