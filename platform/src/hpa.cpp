// HPA: the platform allocator. Blocks are recorded with their sizes so that
// tests can count live blocks and string-array release can see a block's capacity.
#include "store.hpp"
#include "hpa_internal.hpp"

#include <velmora/hpa.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace vstub {
static std::unordered_map<void*, size_t>& blocks() {
    static auto* b = new std::unordered_map<void*, size_t>();
    return *b;
}
size_t hpa_live_blocks() { return blocks().size(); }
bool hpa_block_size(const void* p, size_t* size) {
    auto it = blocks().find(const_cast<void*>(p));
    if (it == blocks().end()) return false;
    *size = it->second;
    return true;
}
}  // namespace vstub

using vstub::blocks;

extern "C" {

void* HPA_alloc(size_t size) {
    if (vstub::enter("HPA_alloc")) return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) blocks()[p] = size;
    return p;
}

void* HPA_realloc(void* block, size_t size) {
    if (vstub::enter("HPA_realloc")) return nullptr;
    if (!block) {
        void* p = std::malloc(size ? size : 1);
        if (p) blocks()[p] = size;
        return p;
    }
    if (!blocks().count(block)) {
        std::fprintf(stderr, "velmora stand-in: HPA_realloc of a block not from HPA (%p)\n", block);
        std::abort();
    }
    size_t old_size = blocks()[block];
    blocks().erase(block);
    void* p = std::realloc(block, size ? size : 1);
    if (!p) {
        blocks()[block] = old_size;  // the old block stays valid
        return nullptr;
    }
    blocks()[p] = size;
    return p;
}

void* HPA_crealloc(void* block, int count, int elemSize) {
    if (count < 0 || elemSize < 0) return nullptr;
    return HPA_realloc(block, static_cast<size_t>(count) * static_cast<size_t>(elemSize));
}

void HPA_free(void* block) {
    if (!block) return;
    auto it = blocks().find(block);
    if (it == blocks().end()) {
        std::fprintf(stderr, "velmora stand-in: HPA_free of a block not from HPA (%p)\n", block);
        std::abort();
    }
    blocks().erase(it);
    std::free(block);
}

}  // extern "C"
