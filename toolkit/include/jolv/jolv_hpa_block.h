// A block of the platform allocator owned by a scope and freed with it (header only: nothing here is
// exported). The platform call fills `p`; the block is released with HPA_free when the holder ends.
#pragma once
#include <velmora/hpa.h>

namespace jolv {

template <class T> struct HpaOwned {
    T* p = nullptr;
    HpaOwned() = default;
    HpaOwned(const HpaOwned&) = delete;
    HpaOwned& operator=(const HpaOwned&) = delete;
    ~HpaOwned() { HPA_free(p); }
};

}  // namespace jolv
