// The storage volumes behind FSX, shared with the site file that seeds and writes them.
#pragma once
#include "store.hpp"

#include <velmora/fsx.h>

#include <string>
#include <vector>

namespace vstub::fsx {

struct Volume {
    tag_t tag = 0;
    std::string name;
    std::string node;
    int kind = FSX_machine_unix;
    std::string paths[FSX_machine_kinds];
    std::vector<tag_t> access;  // users and groups
};

// The volumes in the order they were made.
std::vector<Volume>& volumes();
Volume* find_volume(tag_t tag);
Volume* find_volume_by_name(const std::string& name);
Volume& add_volume(const std::string& name);
// "Windows", "VMS" or "Unix" of a machine kind ("" for another), and back (-1 for another text).
std::string kind_text(int kind);
int kind_of(const std::string& text);

}  // namespace vstub::fsx
