#pragma once
#include <cstddef>
namespace vstub {
// Live blocks handed out since the last reset (blocks of earlier tests are not counted).
size_t hpa_live_blocks();
// Size of a live HPA block; false when the pointer is no live block start.
bool hpa_block_size(const void* p, size_t* size);
// Called by a reset: blocks alive now are no longer counted, but may still be freed.
void hpa_start_counting_anew();
}  // namespace vstub
