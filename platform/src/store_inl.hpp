#pragma once
#include <velmora/hpa.h>
#include <cstring>

namespace vstub {
template <class T> T* hpa_array(const std::vector<T>& v) {
    T* out = static_cast<T*>(result_alloc(sizeof(T) * (v.empty() ? 1 : v.size())));
    if (out && !v.empty()) std::memcpy(out, v.data(), sizeof(T) * v.size());
    return out;
}
}  // namespace vstub

namespace vstub {
// A side table of a module, emptied by VT_reset; Owner tells tables of one type apart.
template <class Owner, class Table> Table& side_table() {
    static Table* table = [] {
        auto* t = new Table();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}
}  // namespace vstub
