#pragma once
#include <cstddef>
namespace vstub {
size_t hpa_live_blocks();
// Size of a live HPA block; false when the pointer is no live block start.
bool hpa_block_size(const void* p, size_t* size);
}  // namespace vstub
