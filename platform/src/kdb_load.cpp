// KDB: whether an instance is loaded, and loading instances of any class (a replica stub cannot be
// loaded). Loading with the modify lock takes it as a refresh with that lock does.
#include "object_model.hpp"

#include <velmora/kdb.h>

#include <vector>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int KDB_is_loaded(tag_t instance, logical* loaded) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!loaded) return fail(kInvalidArgument);
    *loaded = false;
    int rc = 0;
    Object* o = object_or_fail(instance, &rc);
    if (!o) return rc;
    *loaded = o->loaded;
    return 0;
} VL_CALL_STATUS

int KDB_load_instances_any_class(int count, const tag_t* instances, int lock_mode) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !instances)) return fail(kInvalidArgument);
    int rc = 0;
    for (int i = 0; i < count; ++i)
        if (!loadable_or_fail(instances[i], &rc)) return rc;
    if (lock_mode == KDB_modify_lock) return KDB_refresh_instances_any_class(count, instances, lock_mode);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
