// HPA: the platform allocator. Blocks are recorded with their sizes so that
// tests can count live blocks and string-array release can see a block's capacity.
#include "store.hpp"
#include "hpa_internal.hpp"

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace vstub {
namespace {
struct Block {
    size_t size;
    unsigned generation;  // the reset period in which the block was handed out
};

std::unordered_map<void*, Block>& blocks() {
    static auto* b = new std::unordered_map<void*, Block>();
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
    if (p) blocks()[p] = {size, g_generation};
    return p;
}

// realloc semantics: on failure the old block stays valid and null is returned. The record is taken
// out before the block is handed to realloc and goes back under the old or the new address, so the
// old address is never used once realloc may have freed it.
void* reallocate(const char* call, void* block, size_t size) {
    if (!block) return allocate(size);
    auto record = blocks().extract(block);
    if (record.empty()) refuse(call, block);
    void* p = system_refuses() ? nullptr : std::realloc(block, size ? size : 1);
    if (p) {
        record.key() = p;
        record.mapped().size = size;
    }
    blocks().insert(std::move(record));
    return p;
}
}  // namespace

size_t hpa_live_blocks() {
    size_t n = 0;
    for (const auto& b : blocks())
        if (b.second.generation == g_generation) ++n;
    return n;
}

bool hpa_block_size(const void* p, size_t* size) {
    auto it = blocks().find(const_cast<void*>(p));
    if (it == blocks().end()) return false;
    *size = it->second.size;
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

void* HPA_realloc(void* block, size_t size) {
    if (enter(__func__)) return nullptr;
    return reallocate(__func__, block, size);
}

void* HPA_crealloc(void* block, int count, int elemSize) {
    if (enter(__func__)) return nullptr;
    if (count < 0 || elemSize < 0) {
        fail(33080);
        return nullptr;
    }
    return reallocate(__func__, block, static_cast<size_t>(count) * static_cast<size_t>(elemSize));
}

void HPA_free(void* block) {
    count_call(__func__);
    if (!block) return;
    auto it = blocks().find(block);
    if (it == blocks().end()) refuse(__func__, block);
    blocks().erase(it);
    std::free(block);
}

void VT_fail_system_allocation(long nth) {
    g_system_requests = 0;
    g_system_failure = nth;
}

}  // extern "C"
