// KND: types, their parents and classes, create inputs, properties by name.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/knd.h>

#include <cstdio>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Goes from tag to type name to definition, and gives nullptr when either step finds nothing. It
// records no failure itself, so a caller can choose what a missing type means.
const TypeDef* type_of_tag(tag_t type) {
    auto it = store().type_of_tag.find(type);
    if (it == store().type_of_tag.end()) return nullptr;
    auto t = store().types.find(it->second);
    return t == store().types.end() ? nullptr : &t->second;
}

// Sets *rc on both paths, 0 when the type is found, so a caller returns rc as it stands when the
// pointer is null.
const TypeDef* type_or_fail(tag_t type, int* rc) {
    const TypeDef* t = type_of_tag(type);
    *rc = t ? 0 : fail(KND_type_not_found);
    return t;
}

// Compares the class name exactly: an object of a class derived from the create input class does
// not count.
bool is_create_input(tag_t tag) {
    const Object* o = find_object(tag);
    return o && o->class_name == kCreateInput;
}

// Looks at the first tag of the property alone. A null class_name accepts an object of any class,
// but the object must still exist and not be deleted.
bool first_is_of_class(const Object& ci, const char* prop, const char* class_name) {
    std::vector<tag_t> t = tag_list(ci, prop);
    const Object* o = t.empty() ? nullptr : find_object(t[0]);
    return o && !o->deleted && (!class_name || class_is_a(o->class_name, class_name));
}

// An identifier names its context and the object it identifies; a revision
// identifier's supplementary context is an identifier.
int check_identifier(const Object& ci) {
    // Both properties are required, and "altid_of" may name an object of any class.
    if (!first_is_of_class(ci, "idcontext", kIdentifierContext) || !first_is_of_class(ci, "altid_of", nullptr))
        return fail(kInvalidArgument);
    std::vector<tag_t> suppl = tag_list(ci, "suppl_context");
    // The supplementary context is optional: an empty list or a null first tag passes, and a tag
    // that is set must lead to an identifier.
    if (!suppl.empty() && suppl[0] && !first_is_of_class(ci, "suppl_context", kIdentifier)) return fail(kInvalidArgument);
    return 0;
}

// Creates the object of a create input, and first those of the create inputs
// nested in its properties; the properties then name the created objects.
int create_from(tag_t create_input, tag_t* out) {
    // A reference into the map of created objects. It stays good while the nested calls below add
    // entries of their own, because a std::map does not move its elements.
    tag_t& made = created_from(create_input);
    // A create input makes one object: asking again, or reaching the same input through two
    // properties, gives the object already made.
    if (made) {
        *out = made;
        return 0;
    }
    // Used without a null check, so callers must have passed the tag through is_create_input
    // first, as KND_create_object and the loop below do.
    Object* ci = find_object(create_input);
    auto type = store().types.find(ci->type_name);
    if (type == store().types.end()) return fail(KND_type_not_found);
    // Checked before create_object, so a refused identifier leaves no object behind.
    if (class_is_a(type->second.class_name, kIdentifier))
        if (int rc = check_identifier(*ci)) return rc;
    Object& o = create_object(type->second.class_name, type->second.name);
    o.saved = false;
    // Set before the properties are walked: an input that leads back to itself then finds this
    // object instead of recursing without end.
    made = o.tag;
    for (auto& entry : ci->props) {
        // Works on a copy, so a nested creation that fails leaves this property of the input with
        // its old tags.
        Value v = entry.second;
        if (v.kind == Value::Tag)
            for (tag_t& t : v.tags) {
                // Tags of ordinary objects stay as they are; a list may mix them with create
                // inputs.
                if (!is_create_input(t)) continue;
                tag_t nested = NULLTAG;
                if (int rc = create_from(t, &nested)) return rc;
                // The nested object is noted under the object being made, so what was created
                // along with it can be found through extensions_of.
                extensions_of(o.tag).push_back(nested);
                t = nested;
            }
        // The input is rewritten too: from here on its property names the created objects, not the
        // nested inputs.
        entry.second = v;
        o.props[entry.first] = v;
    }
    // A creation date given in the input wins over the current time.
    if (!o.props.count("creation_date")) o.props["creation_date"] = Value::of_date(now_date());
    // Must come after the properties are copied, because the linking reads the revision, item and
    // master form tags from them.
    link_new_object(o);
    *out = o.tag;
    return 0;
}

}  // namespace

extern "C" {

// An unknown name is no error: the call succeeds with NULLTAG, so callers must test the tag as
// well as the return code.
int KND_find_type(const char* name, const char* class_name, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !type) return fail(kInvalidArgument);
    *type = NULLTAG;
    auto it = store().types.find(name);
    if (it == store().types.end()) return 0;
    // A null or empty class_name means no filter. A type of another class is answered like an
    // unknown name, with success and NULLTAG.
    if (class_name && *class_name && !class_is_a(it->second.class_name, class_name)) return 0;
    *type = it->second.tag;
    return 0;
} VL_CALL_STATUS

int KND_ask_object_type(tag_t object, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    *type = NULLTAG;
    int rc = 0;
    Object* o = object_or_fail(object, &rc);
    if (!o) return rc;
    *type = type_tag(o->type_name);
    // The object's type name may have no definition; that is reported as a failure, not as a null
    // tag with success.
    return *type ? 0 : fail(KND_type_not_found);
} VL_CALL_STATUS

int KND_ask_parent_type(tag_t type, tag_t* parent) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!parent) return fail(kInvalidArgument);
    *parent = NULLTAG;
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    *parent = type_tag(t->parent);
    // The parent's tag is not checked: what type_tag gives for the parent name is handed out with
    // success.
    return 0;
} VL_CALL_STATUS

int KND_is_type_of(tag_t type, tag_t wanted, bool* answer) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!answer) return fail(kInvalidArgument);
    *answer = false;
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    // Both tags must be types. A bad wanted tag is a failure and not the answer false.
    const TypeDef* w = type_or_fail(wanted, &rc);
    if (!w) return rc;
    *answer = type_is_a(t->name, w->name);
    return 0;
} VL_CALL_STATUS

int KND_ask_name2(tag_t type, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    *name = hpa_strdup(t->name);
    // The name is a separate HPA block that the caller frees with HPA_free.
    return *name ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KND_ask_class_name(tag_t type, char* class_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!class_name) return fail(kInvalidArgument);
    // The null tag succeeds with an empty name here, while the other type queries fail on it
    // through type_or_fail.
    if (type == NULLTAG) {  // no such type: no class
        class_name[0] = '\0';
        return 0;
    }
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    // Writes up to KND_class_name_size characters and then the terminator, so the caller's buffer
    // needs one byte more than that constant.
    copy_bounded(class_name, t->class_name, KND_class_name_size);
    return 0;
} VL_CALL_STATUS

int KND_construct_create_input(tag_t type, tag_t* create_input) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!create_input) return fail(kInvalidArgument);
    *create_input = NULLTAG;
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    // The object's class marks it as a create input, while its type name is that of the type to be
    // made; create_from reads the type back from there.
    Object& ci = create_object(kCreateInput, t->name);
    // While the input is unsaved, write_value lets its properties be set without a lock.
    ci.saved = false;
    *create_input = ci.tag;
    return 0;
} VL_CALL_STATUS

int KND_create_object(tag_t create_input, tag_t* object) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!object) return fail(kInvalidArgument);
    *object = NULLTAG;
    // Makes sure of the object that create_from dereferences unchecked.
    if (!is_create_input(create_input)) return fail(kInvalidArgument);
    return create_from(create_input, object);
} VL_CALL_STATUS

int KND_ask_property_by_name(tag_t type, const char* property, tag_t* property_handle) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!property || !property_handle) return fail(kInvalidArgument);
    *property_handle = NULLTAG;
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    // The search climbs to the parent types, so an inherited property gives the same handle for
    // the parent and for its subtypes.
    const PropDef* d = find_property(t->name, property);
    if (!d) return fail(KND_property_not_found);
    *property_handle = d->handle;
    return 0;
} VL_CALL_STATUS

int KND_ask_name(tag_t type, char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    // Emptied before the lookup, so a failed call leaves a valid empty string.
    name[0] = '\0';
    int rc = 0;
    const TypeDef* t = type_or_fail(type, &rc);
    if (!t) return rc;
    // The size includes the terminator: the caller's buffer must hold KND_name_size + 1 bytes, and
    // a longer name is cut.
    std::snprintf(name, KND_name_size + 1, "%s", t->name.c_str());
    return 0;
} VL_CALL_STATUS

}  // extern "C"
