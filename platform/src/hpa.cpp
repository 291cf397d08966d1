// HPA: the platform allocator. Blocks are recorded with their sizes so that
// tests can count live blocks and string-array release can see a block's capacity.
#include "store.hpp"
#include "hpa_internal.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <new>
#include <vector>

namespace vstub {
namespace {
struct Block {
    size_t size;
    unsigned generation;  // the reset period in which the block was handed out
};

// The live blocks by address: open addressing with linear probing, so that recording a block
// allocates nothing of its own. Erasure shifts the entries that follow back into the hole.
class BlockTable {
public:
    Block* find(const void* p) {
        if (slots_.empty()) return nullptr;
        for (size_t i = home(p);; i = next(i)) {
            if (!slots_[i].address) return nullptr;
            if (slots_[i].address == p) return &slots_[i].block;
        }
    }
    void put(void* p, Block b) {
        if ((used_ + 1) * 4 > slots_.size() * 3) grow();
        size_t i = home(p);
        while (slots_[i].address && slots_[i].address != p) i = next(i);
        if (!slots_[i].address) ++used_;
        slots_[i] = {p, b};
    }
    bool erase(const void* p) {
        if (slots_.empty()) return false;
        size_t hole = home(p);
        while (slots_[hole].address != p) {
            if (!slots_[hole].address) return false;
            hole = next(hole);
        }
        for (size_t i = next(hole); slots_[i].address; i = next(i)) {
            size_t want = home(slots_[i].address);
            // The entry at i may fill the hole when its home does not lie in (hole, i].
            bool stays = hole < i ? (want > hole && want <= i) : (want > hole || want <= i);
            if (stays) continue;
            slots_[hole] = slots_[i];
            hole = i;
        }
        slots_[hole] = {};
        --used_;
        return true;
    }
    template <class Fn> void for_each(Fn fn) const {
        for (const Slot& s : slots_)
            if (s.address) fn(s.block);
    }

private:
    struct Slot {
        const void* address = nullptr;
        Block block{};
    };
    size_t home(const void* p) const {
        auto v = reinterpret_cast<std::uintptr_t>(p);
        v ^= v >> 17;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v >> 20) & (slots_.size() - 1);
    }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    // Decision D-PF-200: the bigger table is made before the old one is let go, so a table that cannot
    // grow stays whole (it throws std::bad_alloc, and the block is not handed out)
    void grow() {
        std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
        std::vector<Slot> old = std::move(slots_);
        slots_ = std::move(bigger);
        used_ = 0;
        for (const Slot& s : old)
            if (s.address) put(const_cast<void*>(s.address), s.block);
    }
    std::vector<Slot> slots_;  // a power of two in size
    size_t used_ = 0;
};

BlockTable& blocks() {
    static auto* b = new BlockTable();
    return *b;
}
unsigned g_generation = 0;

[[noreturn]] void refuse(const char* call, void* block) {
    std::fprintf(stderr, "velmora stand-in: %s of a block not from HPA (%p)\n", call, block);
    std::abort();
}

long g_system_requests = 0;  // requests made of the system since the failure was set
long g_system_failure = 0;   // the request the system refuses, 0 for none

// True when the system is to refuse this request as when memory runs out (VT_fail_system_allocation).
bool system_refuses() {
    ++g_system_requests;
    return g_system_failure != 0 && g_system_requests == g_system_failure;
}

void* allocate(size_t size) {
    void* p = system_refuses() ? nullptr : std::malloc(size ? size : 1);
    if (!p) return nullptr;
    try {
        blocks().put(p, {size, g_generation});
    } catch (const std::bad_alloc&) {
        // Decision D-PF-200: no room to record the block is no memory: null, as the platform answers
        std::free(p);
        return nullptr;
    }
    return p;
}

// realloc semantics: on failure the old block stays valid and null is returned. The record is taken
// out before the block is handed to realloc and goes back under the old or the new address, so the
// old address is never used once realloc may have freed it.
void* reallocate(const char* call, void* block, size_t size) {
    if (!block) return allocate(size);
    Block* found = blocks().find(block);
    if (!found) refuse(call, block);
    Block record = *found;
    blocks().erase(block);
    void* p = system_refuses() ? nullptr : std::realloc(block, size ? size : 1);
    if (p) record.size = size;
    blocks().put(p ? p : block, record);
    return p;
}
}  // namespace

size_t hpa_live_blocks() {
    size_t n = 0;
    blocks().for_each([&n](const Block& b) {
        if (b.generation == g_generation) ++n;
    });
    return n;
}

bool hpa_block_size(const void* p, size_t* size) {
    const Block* b = blocks().find(p);
    if (!b) return false;
    *size = b->size;
    return true;
}

void hpa_start_counting_anew() {
    ++g_generation;
    g_system_failure = 0;
}
}  // namespace vstub

using namespace vstub;

extern "C" {

void* HPA_alloc(size_t size) {
    if (enter(__func__)) return nullptr;
    return allocate(size);
}

void* HPA_realloc(void* block, size_t size) VL_CALL {
    if (enter(__func__)) return nullptr;
    return reallocate(__func__, block, size);
} VL_CALL_VALUE(nullptr)

void* HPA_crealloc(void* block, int count, int elemSize) VL_CALL {
    if (enter(__func__)) return nullptr;
    if (count < 0 || elemSize < 0) {
        fail(33080);
        return nullptr;
    }
    return reallocate(__func__, block, static_cast<size_t>(count) * static_cast<size_t>(elemSize));
} VL_CALL_VALUE(nullptr)

void HPA_free(void* block) {
    count_call(__func__);
    if (!block) return;
    if (!blocks().erase(block)) refuse(__func__, block);
    std::free(block);
}

void VT_fail_system_allocation(long nth) {
    g_system_requests = 0;
    g_system_failure = nth;
}

}  // extern "C"
