// The object-path rows one property family keeps for the process: what the engine parsed of its
// preference (JOLV_RTP_PRIMARIES or JOLV_RTP_DYN_PROP_SOURCES) and its latest-status switch.
#pragma once
#include <velmora/base.h>

namespace jolv {
namespace rtp {

struct ObjectPathRows {
    bool loaded = false;
    int count = 0;
    char** names = nullptr;
    char** paths = nullptr;
    char** nameFilters = nullptr;
    char** typeFilters = nullptr;
    char** statusFilters = nullptr;
    bool* writable = nullptr;
    int* groupCounts = nullptr;
    tag_t** groups = nullptr;
    bool latestStatus = false;

    // ProcessAndReturnObjects over these rows (read at the first call): the objects that the rows of
    // the property reach from the start object, with their row numbers (HPA arrays of the caller).
    int Find(bool primaries, tag_t start, const char* property, int* found, tag_t** objects, int** rows);
    // Frees the rows; the next Find reads the preference again.
    void Release();
};

}  // namespace rtp
}  // namespace jolv
