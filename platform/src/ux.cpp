// UX: the copied-dataset name as the platform asks the exit bound to UX_copied_dataset_name.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/testing_registry.h>
#include <velmora/ux.h>

#include <cstdarg>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Asks a registered exit for the name of a copied dataset; without an exit the answer is a null
// name, modifiable, with status 0. The arguments go through a variadic helper because the exit
// takes a va_list. The exit's name is passed on only when its status is 0 and its decision is
// nonzero.
constexpr int kNotHandled = 42;

int call_exit(XTN_exit_function_t function, int* decision, ...) {
    va_list args;
    va_start(args, decision);
    int rc = run_callback([&] { return function(decision, args); });
    va_end(args);
    return rc;
}

}  // namespace

extern "C" int UX_copied_dataset_name(tag_t old_owner, tag_t dataset, tag_t relation_type, tag_t new_owner,
                                      char** name, logical* modifiable) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !modifiable) return fail(kInvalidArgument);
    *name = nullptr;
    *modifiable = true;
    XTN_exit_function_t function = VT_find_exit("UX_copied_dataset_name");
    if (!function) return 0;
    int decision = 0;
    char* given = nullptr;
    int rc = call_exit(function, &decision, old_owner, dataset, relation_type, new_owner, &given, modifiable);
    if (rc != 0 || decision == 0) {
        // The caller never receives this block, so it is released here. Status 42 becomes 0 with a
        // null name; other codes pass through.
        HPA_free(given);
        return rc == kNotHandled ? 0 : rc;
    }
    *name = given;
    return 0;
} VL_CALL_STATUS
