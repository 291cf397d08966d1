// HPA blocks of the rule tables of the method actions.
#pragma once
#include <jolv/jolv_guard.h>

#include <velmora/hpa.h>

#include <cstring>

namespace jolv {
namespace ue {

// A zero-filled HPA block of count entries (VL_free_strings frees the set ones).
template <class T> T* zeroed_block(int count) {
    void* block = HPA_alloc(sizeof(T) * static_cast<size_t>(count));
    if (block) std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
    return static_cast<T*>(block);
}

// HPA_ERR_NO_MEMORY stored on the error stack, for a step whose own answer of exhausted memory is another.
inline int no_memory() {
    jolv::guard::store_no_memory();
    return HPA_ERR_NO_MEMORY;
}

}  // namespace ue
}  // namespace jolv
