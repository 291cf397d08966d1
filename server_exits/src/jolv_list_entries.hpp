// The entries of a ";"-list as the status manager's keys hold them.
#pragma once
#include <string>
#include <vector>

// The entries of a ";"-list up to its first empty one (two ";" in a row end it; a trailing one changes
// nothing).
std::vector<std::string> JOLV_ListEntries(const char* list);
