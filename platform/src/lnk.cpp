// LNK: relation types, relations and their listing in creation order.
#include "lnk_rules.hpp"
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/lnk.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// NULLTAG stands for a missing property, a property of another kind and an empty list alike.
tag_t first_tag(const Object& o, const char* prop) {
    std::vector<tag_t> t = tag_list(o, prop);
    return t.empty() ? NULLTAG : t[0];
}

// The values are given by position, so their order must follow the fields of LNK_relation_t. An
// end that is not set becomes NULLTAG.
LNK_relation_t record_of(const Object& r) {
    return LNK_relation_t{r.tag, first_tag(r, "primary_object"), first_tag(r, "secondary_object"),
                          first_tag(r, "relation_type"), first_tag(r, "user_data")};
}

// Hands out one HPA array that the caller frees. No relations is a success with count 0 and a null
// array, and the count is set after the allocation succeeded, so it does not promise records that
// are not there.
int hand_out_records(const std::vector<const Object*>& relations, int* count, LNK_relation_t** out) {
    *count = 0;
    *out = nullptr;
    if (relations.empty()) return 0;
    std::vector<LNK_relation_t> records;
    for (const Object* r : relations) records.push_back(record_of(*r));
    *out = hpa_array(records);
    if (!*out) return fail(kNoMemory);
    *count = static_cast<int>(records.size());
    return 0;
}

// A tag is a relation type when its definition's class is the relation class or derives from it.
// The null tag and tags of other types give false, so the result can be used as an argument check.
bool is_relation_type(tag_t type) {
    auto it = store().type_of_tag.find(type);
    if (it == store().type_of_tag.end()) return false;
    auto t = store().types.find(it->second);
    return t != store().types.end() && class_is_a(t->second.class_name, kRelation);
}

}  // namespace

extern "C" {

// An unknown name and the name of a type that is no relation type both succeed with NULLTAG; a
// failure means bad arguments.
int LNK_find_relation_type(const char* name, tag_t* type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !type) return fail(kInvalidArgument);
    tag_t t = type_tag(name);
    *type = is_relation_type(t) ? t : NULLTAG;
    return 0;
} VL_CALL_STATUS

int LNK_create_relation(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, tag_t* relation) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!relation) return fail(kInvalidArgument);
    *relation = NULLTAG;
    int rc = 0;
    Object* p = object_or_fail(primary, &rc);
    // The secondary is looked up once the primary is known to exist, so rc keeps the first failure
    // and no second one is raised.
    Object* s = p ? object_or_fail(secondary, &rc) : nullptr;
    if (!p || !s) return rc;
    if (!is_relation_type(relation_type)) return fail(kInvalidArgument);
    // Asked before anything is made, so a refused pair leaves no relation behind.
    if (relation_refused(*p, *s, relation_type)) return fail(LNK_relation_not_allowed);
    // The relation starts unsaved; LNK_save_relation turns its values into the saved state.
    tag_t made = create_relation(primary, secondary, relation_type, user_data, false);
    // Decision D-PF-660: a new relation is locked for the session that made it, as a new dataset or file is;
    // an unlocking refresh (or an unload) gives the lock up, saved or not
    Object& r = *find_object(made);
    r.lock = LockHolder::ThisSession;
    *relation = made;
    return 0;
} VL_CALL_STATUS

int LNK_save_relation(tag_t relation) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* r = object_or_fail(relation, &rc);
    if (!r) return rc;
    // An exact comparison, so an object of a class derived from the relation class is refused
    // here.
    if (r->class_name != kRelation) return fail(kInvalidArgument);
    // The saved copy is what a later refresh puts back, so values written after this point are
    // lost when the relation is refreshed.
    r->saved_props = r->props;
    r->saved = true;
    return 0;
} VL_CALL_STATUS

int LNK_list_secondary_objects_only(tag_t primary, tag_t relation_type, int* count, tag_t** secondaries) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !secondaries) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    // relations_where reads a zero tag as "any". Without this test a null primary would list the
    // secondaries of all relations of the type instead of none.
    if (primary)
        for (const Object* r : relations_where(primary, NULLTAG, relation_type, NULLTAG))
            found.push_back(first_tag(*r, "secondary_object"));
    return hand_out_tags(found, count, secondaries) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int LNK_list_primary_objects(tag_t secondary, tag_t relation_type, int* count, LNK_relation_t** relations) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !relations) return fail(kInvalidArgument);
    std::vector<const Object*> found;
    // A null secondary gives an empty list; passed on, it would match any secondary.
    if (secondary) found = relations_where(NULLTAG, secondary, relation_type, NULLTAG);
    return hand_out_records(found, count, relations);
} VL_CALL_STATUS

int LNK_list_all_related_objects(tag_t primary, int* count, LNK_relation_t** relations) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !relations) return fail(kInvalidArgument);
    std::vector<const Object*> found;
    // No relation type is given, so relations of all types are listed, but a null primary still
    // gives an empty list.
    if (primary) found = relations_where(primary, NULLTAG, NULLTAG, NULLTAG);
    return hand_out_records(found, count, relations);
} VL_CALL_STATUS

int LNK_list_relations(tag_t primary, tag_t secondary, tag_t relation_type, tag_t user_data, int* count,
                       tag_t** relations) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !relations) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    // Here a null tag is meant as "any": with the primary alone set, its relations of all types
    // are listed, and with four null tags all relations that are not deleted.
    for (const Object* r : relations_where(primary, secondary, relation_type, user_data)) found.push_back(r->tag);
    return hand_out_tags(found, count, relations) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int LNK_list_secondary_objects(tag_t primary, tag_t relation_type, int* count, LNK_relation_t** relations) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !relations) return fail(kInvalidArgument);
    std::vector<const Object*> found;
    // Same guard as in the other lists: a null primary must not turn into a wildcard.
    if (primary) found = relations_where(primary, NULLTAG, relation_type, NULLTAG);
    return hand_out_records(found, count, relations);
} VL_CALL_STATUS

}  // extern "C"

// The mirror of LNK_list_secondary_objects_only: it matches on the secondary and collects
// primaries. A null secondary gives an empty list, and a primary related twice appears twice.
extern "C" int LNK_list_primary_objects_only(tag_t secondary, tag_t relation_type, int* count, tag_t** primaries) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !primaries) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    if (secondary)
        for (const Object* r : relations_where(NULLTAG, secondary, relation_type, NULLTAG))
            found.push_back(first_tag(*r, "primary_object"));
    return hand_out_tags(found, count, primaries) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS
