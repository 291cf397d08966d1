// Environment lookups shared by the base tool library.
#pragma once
#include <cstdlib>
#include <initializer_list>

#include "text.hpp"

namespace jolv {
// settings: caller
inline bool env_is_set(const char* name) { return std::getenv(name) != nullptr; }
// Decimal value of the variable (unparsable text counts as 0), or the default when unset.
inline int env_int(const char* name, int def) {
    // settings: caller
    const char* v = std::getenv(name);
    return v ? leading_decimal(v) : def;
}
// Value of the first variable of the list that is set, or null.
// settings: caller
inline const char* first_env(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (const char* v = std::getenv(n)) return v;
    return nullptr;
}
}  // namespace jolv
