// FRM: creation and initialisation of forms.
#include "object_model.hpp"

#include <velmora/frm.h>
#include <velmora/knd.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Creates forms and renames existing ones. Creation accepts a type only when it is registered and
// its class is a form class, then fills in name, description and creation date; initialisation
// works on a form that already exists and changes nothing but its name.
bool is_form_type(const char* name) {
    auto it = store().types.find(name);
    return it != store().types.end() && class_is_a(it->second.class_name, kForm);
}

}  // namespace

extern "C" {

int FRM_create(const char* name, const char* description, const char* form_type, tag_t* form) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !form_type || !form) return fail(kInvalidArgument);
    *form = NULLTAG;
    if (!is_form_type(form_type)) return fail(KND_type_not_found);
    Object& f = create_object(kForm, form_type);
    // The new form is marked unsaved; its tag is handed out before any save.
    f.saved = false;
    f.props["object_name"] = Value::of_string(name);
    f.props["object_desc"] = Value::of_string(description ? description : "");
    f.props["creation_date"] = Value::of_date(now_date());
    *form = f.tag;
    return 0;
} VL_CALL_STATUS

int FRM_initialize(tag_t form, const char* name, const char* /*reserved*/, const char* form_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!form_type) return fail(kInvalidArgument);
    int rc = 0;
    Object* f = loadable_or_fail(form, &rc);
    if (!f) return rc;
    // The type must be exactly the form's own, since it is compared by name and not through the
    // class hierarchy.
    if (!class_is_a(f->class_name, kForm) || f->type_name != form_type) return fail(kInvalidArgument);
    // A null or empty name keeps the present one and still succeeds.
    if (name && *name) return write_value(*f, "object_name", Value::of_string(name));
    return 0;
} VL_CALL_STATUS

}  // extern "C"
