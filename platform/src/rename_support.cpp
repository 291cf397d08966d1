// Calls of the item rename: a revision's new id, and the re-read of a job the rename started.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/art.h>
#include <velmora/stu.h>

#include <cstring>

using namespace vstub;
using namespace vstub::objects;

namespace {
constexpr int kTagInvalidCode = 515146;
}

extern "C" {

int ART_set_rev_id(tag_t revision, const char* rev_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!rev_id || !*rev_id || std::strlen(rev_id) > ART_id_size) return fail(kInvalidArgument);
    int rc = 0;
    Object* r = loadable_or_fail(revision, &rc);
    if (!r) return rc;
    if (!class_is_a(r->class_name, kItemRevision)) return fail(kInvalidArgument);
    return write_value(*r, "item_revision_id", Value::of_string(rev_id));
} VL_CALL_STATUS

int STU_refresh_job(tag_t job) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* o = find_object(job);
    if (!o || o->class_name != wkf::kJobClass) return fail(kTagInvalidCode);
    if (o->saved) o->props = o->saved_props;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
