// The object-path rows of a property family, evaluated by the library's build of the engine.
#include "jolv_rtp_object_rows.hpp"

#include <jolv/jolv_traced_call.h>

#include "jolv_fct_dyn_prop.hpp"

namespace jolv {
namespace rtp {

// Passes the members of ObjectPathRows by address to the object-path engine, which keeps its
// parsed rows there from one Find to the next until Release frees them.
int ObjectPathRows::Find(bool primaries, tag_t start, const char* property, int* found, tag_t** objects,
                         int** rows) {
    int status = 0;
    JOLV_TRACED_CALL(status, objpath::ProcessAndReturnObjects(primaries, &loaded, &count, &names, &paths,
                                                              &nameFilters, &typeFilters, &statusFilters, &writable,
                                                              &groupCounts, &groups, &latestStatus, start, property,
                                                              found, objects, rows));
    return status;
}

void ObjectPathRows::Release() {
    objpath::FreeObjectPathRows(&count, &names, &paths, &nameFilters, &typeFilters, &statusFilters, &writable,
                                &groupCounts, &groups);
    // Has to go together with the freeing above: were loaded left true, the next Find would tell
    // the engine that rows are present which no longer exist.
    loaded = false;
    latestStatus = false;
}

}  // namespace rtp
}  // namespace jolv
