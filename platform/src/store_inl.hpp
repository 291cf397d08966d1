#pragma once
#include <velmora/hpa.h>
#include <cstring>
#include <memory>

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
        // Decision D-PF-201: the table is owned until its reset is registered, so a registration that
        // throws loses nothing (the next call makes the table again)
        std::unique_ptr<Table> t(new Table());
        Table* made = t.get();
        on_reset([made] { made->clear(); });
        return t.release();
    }();
    return *table;
}
}  // namespace vstub
