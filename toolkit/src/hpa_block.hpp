// Ownership of a platform block for the length of a scope.
#pragma once
#include <velmora/hpa.h>

#include <cstddef>

namespace jolv {

// A block the platform hands out through out(), freed with HPA_free on every
// return from the scope.
template <class T> class HpaBlock {
public:
    HpaBlock() = default;
    HpaBlock(const HpaBlock&) = delete;
    HpaBlock& operator=(const HpaBlock&) = delete;
    ~HpaBlock() { HPA_free(block_); }

    // Frees what is held and gives the slot for the next block.
    T** out() {
        HPA_free(block_);
        block_ = nullptr;
        return &block_;
    }
    T* get() const { return block_; }
    T& operator[](size_t i) const { return block_[i]; }

private:
    T* block_ = nullptr;
};

}  // namespace jolv
