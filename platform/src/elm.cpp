// ELM: workspace objects: name, type, id string, release statuses, description, search.
#include "object_model.hpp"

#include <velmora/elm.h>
#include <velmora/hpa.h>

#include <cstring>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Reads, writes and searches the common properties of workspace objects. Calls that take a tag go
// through workspace_object_or_fail, which yields either the object or the code to return. Getters
// fill a caller's buffer through copy_bounded or hand out a new copy or list, and setters end in
// write_value. Both searches scan the objects of the workspace class and share hand_out for the
// result.
constexpr int kTooLong = 2010;

// A null result means that *rc holds the code to return. An object that loads but belongs to
// another class replaces that code with ELM_not_workspace_object.
Object* workspace_object_or_fail(tag_t tag, int* rc) {
    Object* o = loadable_or_fail(tag, rc);
    if (o && !class_is_a(o->class_name, kWorkspaceObject)) {
        *rc = fail(ELM_not_workspace_object);
        return nullptr;
    }
    return o;
}

// A user account is tried first, then an ordinary object with a user_id property. A tag that is
// neither gives an empty string.
std::string user_id_of(tag_t user) {
    if (const UserDef* account = find_user(user)) return account->id;
    const Object* u = find_object(user);
    return u ? first_string(*u, "user_id") : std::string();
}

// The kind is tested before the dates are read; a missing property, a value of another kind or an
// empty list gives an empty string.
std::string creation_date_text(const Object& o) {
    auto it = o.props.find("creation_date");
    if (it == o.props.end() || it->second.kind != Value::Date || it->second.dates.empty()) return std::string();
    return date_text(it->second.dates[0]);
}

// An empty wanted text matches any name; otherwise the comparison is exact, including case.
bool name_matches(const char* wanted, const std::string& actual) { return !*wanted || actual == wanted; }

// One criterion serves for both class and type, so a match on either is enough.
bool class_or_type_matches(const char* wanted, const Object& o) {
    return !*wanted || class_is_a(o.class_name, wanted) || type_is_a(o.type_name, wanted);
}

int hand_out(const std::vector<tag_t>& found, int* count, tag_t** objects) {
    return hand_out_tags(found, count, objects) ? 0 : fail(kNoMemory);
}

// Serves both id string getters. *id is cleared before the lookup, so a failure leaves null there.
int hand_out_id_string(tag_t object, char** id) {
    if (!id) return fail(kInvalidArgument);
    *id = nullptr;
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    *id = hpa_strdup(id_string(*o));
    return *id ? 0 : fail(kNoMemory);
}

// A text of a workspace object, at most size characters (a longer one is refused with 2010).
int set_text(tag_t object, const char* prop, const char* text, size_t size) {
    if (!text) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    // The limit is inclusive and counts bytes: a text of exactly size passes, one more gives 2010.
    // The object is resolved first, so a bad tag is reported ahead of a text that is too long.
    if (std::strlen(text) > size) return fail(kTooLong);
    return write_value(*o, prop, Value::of_string(text));
}

}  // namespace

extern "C" {

int ELM_ask_name(tag_t object, char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    copy_bounded(name, first_string(*o, "object_name"), ELM_name_size);
    return 0;
} VL_CALL_STATUS

int ELM_ask_object_type(tag_t object, char* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    copy_bounded(type, o->type_name, ELM_type_size);
    return 0;
} VL_CALL_STATUS

int ELM_ask_object_type2(tag_t object, char** type) VL_CALL {
    // Hands out a copy of its own, so the type name is not bound to ELM_type_size as in
    // ELM_ask_object_type.
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    *type = nullptr;
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    *type = hpa_strdup(o->type_name);
    return *type ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int ELM_ask_object_id_string(tag_t object, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_id_string(object, id);
} VL_CALL_STATUS

int ELM_ask_release_status_list(tag_t object, int* count, tag_t** statuses) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !statuses) return fail(kInvalidArgument);
    *count = 0;
    *statuses = nullptr;
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    return hand_out(tag_list(*o, "release_status_list"), count, statuses);
} VL_CALL_STATUS

int ELM_describe(tag_t object, ELM_description_t* d) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!d) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    // Zeroing the structure first means that a field not filled below, such as revision for
    // anything but an item revision, reads as empty.
    std::memset(d, 0, sizeof *d);
    copy_bounded(d->name, first_string(*o, "object_name"), ELM_name_size);
    copy_bounded(d->type, o->type_name, ELM_type_size);
    copy_bounded(d->id_string, id_string(*o), ELM_id_size);
    copy_bounded(d->description, first_string(*o, "object_desc"), ELM_desc_size);
    copy_bounded(d->date_created, creation_date_text(*o), ELM_date_size);
    // The owner is stored as a tag list, of which the first entry counts; without an owner the
    // field becomes an empty string.
    std::vector<tag_t> owner = tag_list(*o, "owning_user");
    copy_bounded(d->owning_user, owner.empty() ? std::string() : user_id_of(owner[0]), ELM_user_size);
    d->is_reserved = o->checked_out;
    if (class_is_a(o->class_name, kItemRevision))
        copy_bounded(d->revision, first_string(*o, "item_revision_id"), ELM_rev_size);
    return 0;
} VL_CALL_STATUS

int ELM_clear_search_criteria(ELM_search_criteria_t* criteria) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!criteria) return fail(kInvalidArgument);
    // With all bytes zero both texts are empty, and ELM_search takes an empty text as no
    // restriction, so cleared criteria select by workspace class alone.
    std::memset(criteria, 0, sizeof *criteria);
    return 0;
} VL_CALL_STATUS

int ELM_search(const ELM_search_criteria_t* criteria, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!criteria || !count || !objects) return fail(kInvalidArgument);
    // The caller's structure is const, so the terminators are set in a copy. They bound both
    // texts, and a field filled without a terminator cannot lead the comparisons past its size.
    ELM_search_criteria_t c = *criteria;
    c.class_name[ELM_class_size] = '\0';
    c.object_name[ELM_name_size] = '\0';
    std::vector<tag_t> found;
    for (Object* o : objects_of_class(kWorkspaceObject))
        if (class_or_type_matches(c.class_name, *o) && name_matches(c.object_name, first_string(*o, "object_name")))
            found.push_back(o->tag);
    return hand_out(found, count, objects);
} VL_CALL_STATUS

int ELM_find(const char* name, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count || !objects) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    // Unlike in ELM_search, an empty name is no wildcard here: it finds only objects whose name is
    // empty.
    for (Object* o : objects_of_class(kWorkspaceObject))
        if (first_string(*o, "object_name") == name) found.push_back(o->tag);
    return hand_out(found, count, objects);
} VL_CALL_STATUS

int ELM_set_revision_limit(tag_t object, int limit) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    return write_value(*o, "revision_limit", Value::of_int(limit));
} VL_CALL_STATUS

// The name, description and id text of a workspace object, and their writes.
int ELM_ask_description(tag_t object, char* description) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!description) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = workspace_object_or_fail(object, &rc);
    if (!o) return rc;
    copy_bounded(description, first_string(*o, "object_desc"), ELM_desc_size);
    return 0;
} VL_CALL_STATUS

int ELM_ask_id_string(tag_t object, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // Gives the same result as ELM_ask_object_id_string, since both rely on the one helper for
    // checks and copying.
    return hand_out_id_string(object, id);
} VL_CALL_STATUS

int ELM_set_name(tag_t object, const char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_text(object, "object_name", name, ELM_name_size);
} VL_CALL_STATUS

int ELM_set_description(tag_t object, const char* description) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // An empty description passes the length test and is written as empty text, while null is
    // refused before the object is looked up.
    return set_text(object, "object_desc", description, ELM_desc_size);
} VL_CALL_STATUS

}  // extern "C"
