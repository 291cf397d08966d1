// HKS test control: canned functions by name and type ancestry for the host's message runs, and the
// platform's own delete method.
#include "call_guard.hpp"
#include "object_model.hpp"

#include <velmora/prv.h>
#include <velmora/testing_registry.h>

#include <cstring>
#include <new>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

HKS_function_t VT_find_canned_function(const char* name) {
    for (int i = 0; name && i < VT_canned_function_count(); ++i)
        if (std::strcmp(VT_canned_function(i)->name, name) == 0) return VT_canned_function(i)->function;
    return nullptr;
}

bool VT_type_is_a(const char* type_name, const char* ancestor) {
    return type_name && ancestor && type_is_a(type_name, ancestor);
}

// Decision D-PF-565: the whole method stands under the call guard: its list of relations finding no memory
// answers 2002 (pushed) before anything is marked, as its delete does
int VT_delete_method(tag_t object) VL_CALL {
    Object* o = find_object(object);
    if (!o) return fail(kInvalidArgument);
    if (class_is_a(o->class_name, kRelation)) {
        o->deleted = true;
        return 0;
    }
    std::vector<Object*> relations;
    for (const Object* r : relations_where(object, NULLTAG, NULLTAG, NULLTAG)) relations.push_back(find_object(r->tag));
    for (const Object* r : relations_where(NULLTAG, object, NULLTAG, NULLTAG)) relations.push_back(find_object(r->tag));
    for (Object* r : relations) r->deleted = true;
    int rc = 0;
    try {  // the method answers a want of memory as the platform does, and undoes the marks below
        rc = PRV_refresh(object, true);
        if (rc == 0) rc = PRV_delete(object);
    } catch (const std::bad_alloc&) {
        rc = fail(HPA_ERR_NO_MEMORY);
    }
    if (rc != 0) {
        PRV_refresh(object, false);
        for (Object* r : relations) r->deleted = false;
    }
    return rc;
} VL_CALL_STATUS

}  // extern "C"
