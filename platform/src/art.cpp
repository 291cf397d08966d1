// ART: items and revisions, lookup by key attributes, master form types.
#include "object_model.hpp"

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Answers queries about items and item revisions from the object store. An entry point passes
// enter first, then has its arguments checked, and where it takes a single tag resolves it here:
// the result is the object, or null with the code to return in *rc. What loadable_or_fail refuses
// keeps its own code, while a loadable object of another class gives kInvalidArgument. Tag lists
// leave through hand_out_tags, texts through hand_out_text, and ids and names for caller buffers
// through copy_bounded.
Object* of_class_or_fail(tag_t tag, const char* class_name, int* rc) {
    Object* o = loadable_or_fail(tag, rc);
    if (o && !class_is_a(o->class_name, class_name)) {
        *rc = fail(kInvalidArgument);
        return nullptr;
    }
    return o;
}

// Every pair must hold, so the first miss ends the check. With key_count 0 the loop does not run
// and any item matches.
bool keys_match(const Object& item, int key_count, const char** keys, const char** values) {
    for (int i = 0; i < key_count; ++i) {
        if (!keys[i] || !values[i]) return false;
        std::optional<Value> v = read_value(item, keys[i]);
        // Values are compared by their display text, exactly and with case, so a non-string
        // property matches by the way it is shown. A property that cannot be read is a mismatch,
        // not an error.
        if (!v || display_text(*v) != values[i]) return false;
    }
    return true;
}

// Null arrays pass only with key_count 0, where keys_match never touches them. A null entry inside
// an array is not refused here; it makes keys_match false, so the search finds nothing.
bool keys_valid(int key_count, const char** keys, const char** values) {
    return key_count >= 0 && (key_count == 0 || (keys && values));
}

std::vector<tag_t> items_by_keys(int key_count, const char** keys, const char** values) {
    std::vector<tag_t> found;
    for (Object* o : objects_of_class(kItem))
        if (keys_match(*o, key_count, keys, values)) found.push_back(o->tag);
    return found;
}

std::vector<tag_t> revisions_of(const Object& item) {
    std::vector<tag_t> out;
    // Tags that no longer resolve are dropped and the list order is kept. ART_ask_latest_rev
    // depends on that order, and callers may dereference find_object on the results.
    for (tag_t t : tag_list(item, "revision_list"))
        if (find_object(t)) out.push_back(t);
    return out;
}

// The text is copied, so the caller's string does not depend on the object it was read from. If
// the copy fails, *out is null and the code is kNoMemory.
int hand_out_text(const std::string& text, char** out) {
    *out = hpa_strdup(text);
    return *out ? 0 : fail(kNoMemory);
}

int master_form_type(const char* item_type, bool of_revision, char** form_type) {
    if (!item_type || !form_type) return fail(kInvalidArgument);
    *form_type = nullptr;
    // The name must be a registered type and also have an item type definition. Lacking either
    // gives the same code, with *form_type already null.
    if (!store().types.count(item_type)) return fail(KND_type_not_found);
    const ItemTypeDef* d = find_item_type(item_type);
    if (!d) return fail(KND_type_not_found);
    return hand_out_text(of_revision ? d->rev_master_form : d->master_form, form_type);
}

// The live objects of a reference list of an object of the class.
int list_references(tag_t owner, const char* class_name, const char* prop, int* count, tag_t** out) {
    // Both outputs are cleared before the owner is resolved, so a bad tag leaves a count of 0 and
    // a null array.
    if (!count || !out) return fail(kInvalidArgument);
    *count = 0;
    *out = nullptr;
    int rc = 0;
    Object* o = of_class_or_fail(owner, class_name, &rc);
    if (!o) return rc;
    std::vector<tag_t> live;
    for (tag_t t : tag_list(*o, prop))
        if (find_object(t)) live.push_back(t);
    return hand_out_tags(live, count, out) ? 0 : fail(kNoMemory);
}

}  // namespace

extern "C" {

int ART_find_items_by_key_attributes(int key_count, const char** keys, const char** values, int* count,
                                     tag_t** items) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!keys_valid(key_count, keys, values) || !count || !items) return fail(kInvalidArgument);
    // With key_count 0 this hands out every item, since no pair can rule one out.
    return hand_out_tags(items_by_keys(key_count, keys, values), count, items) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int ART_find_item_revs_by_key_attributes(int key_count, const char** keys, const char** values, const char* rev_id,
                                         int* count, tag_t** revisions) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!keys_valid(key_count, keys, values) || !count || !revisions) return fail(kInvalidArgument);
    std::vector<tag_t> found;
    // Results are grouped by item, each group in revision list order. A null rev_id takes all live
    // revisions: for two items with revisions A, B and A, it gives three tags, while "A" gives
    // two.
    for (tag_t item : items_by_keys(key_count, keys, values))
        for (tag_t rev : revisions_of(*find_object(item)))
            if (!rev_id || first_string(*find_object(rev), "item_revision_id") == rev_id) found.push_back(rev);
    return hand_out_tags(found, count, revisions) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int ART_ask_item_of_rev(tag_t revision, tag_t* item) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item) return fail(kInvalidArgument);
    *item = NULLTAG;
    int rc = 0;
    Object* r = of_class_or_fail(revision, kItemRevision, &rc);
    if (!r) return rc;
    std::vector<tag_t> t = tag_list(*r, "items_tag");
    // A revision without an item still answers 0, so the caller has to test *item for NULLTAG.
    if (!t.empty()) *item = t[0];
    return 0;
} VL_CALL_STATUS

int ART_ask_id(tag_t item, char* id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = of_class_or_fail(item, kItem, &rc);
    if (!o) return rc;
    // The buffer is written only here; a failure above leaves its old content, unlike the tag
    // outputs, which are cleared first.
    copy_bounded(id, first_string(*o, "item_id"), ART_id_size);
    return 0;
} VL_CALL_STATUS

int ART_ask_rev_id(tag_t revision, char* id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(kInvalidArgument);
    int rc = 0;
    Object* r = of_class_or_fail(revision, kItemRevision, &rc);
    if (!r) return rc;
    copy_bounded(id, first_string(*r, "item_revision_id"), ART_id_size);
    return 0;
} VL_CALL_STATUS

int ART_ask_latest_rev(tag_t item, tag_t* revision) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!revision) return fail(kInvalidArgument);
    *revision = NULLTAG;
    int rc = 0;
    Object* o = of_class_or_fail(item, kItem, &rc);
    if (!o) return rc;
    std::vector<tag_t> revs = revisions_of(*o);
    // Position in the list decides, not the revision id or a date. With A, B, C listed and C no
    // longer found, the answer is B; with no live revision it stays NULLTAG and the call returns
    // 0.
    if (!revs.empty()) *revision = revs.back();
    return 0;
} VL_CALL_STATUS

int ART_list_all_revs(tag_t item, int* count, tag_t** revisions) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !revisions) return fail(kInvalidArgument);
    *count = 0;
    *revisions = nullptr;
    int rc = 0;
    Object* o = of_class_or_fail(item, kItem, &rc);
    if (!o) return rc;
    return hand_out_tags(revisions_of(*o), count, revisions) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int ART_ask_type2(tag_t item, char** type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    *type = nullptr;
    int rc = 0;
    Object* o = of_class_or_fail(item, kItem, &rc);
    // When o is null, rc already holds the failure from of_class_or_fail, so it is passed on
    // unchanged.
    return o ? hand_out_text(o->type_name, type) : rc;
} VL_CALL_STATUS

int ART_ask_rev_type2(tag_t revision, char** type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!type) return fail(kInvalidArgument);
    *type = nullptr;
    int rc = 0;
    Object* r = of_class_or_fail(revision, kItemRevision, &rc);
    return r ? hand_out_text(r->type_name, type) : rc;
} VL_CALL_STATUS

int ART_ask_master_form_type(const char* item_type, char** form_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return master_form_type(item_type, false, form_type);
} VL_CALL_STATUS

int ART_ask_rev_master_form_type(const char* item_type, char** form_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return master_form_type(item_type, true, form_type);
} VL_CALL_STATUS

int ART_list_bom_views(tag_t item, int* count, tag_t** views) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return list_references(item, kItem, "bom_view_tags", count, views);
} VL_CALL_STATUS

int ART_rev_list_bom_view_revs(tag_t revision, int* count, tag_t** bvrs) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return list_references(revision, kItemRevision, "structure_revisions", count, bvrs);
} VL_CALL_STATUS

int ART_rev_list_all_bom_view_revs(tag_t revision, int* count, tag_t** bvrs) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return list_references(revision, kItemRevision, "structure_revisions", count, bvrs);
} VL_CALL_STATUS

int ART_list_all_rev_attachments(tag_t revision, int* count, ART_attachment_t** attachments) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !attachments) return fail(kInvalidArgument);
    *count = 0;
    *attachments = nullptr;
    int rc = 0;
    // Only the check matters here; the relations are looked up by tag.
    if (!of_class_or_fail(revision, kItemRevision, &rc)) return rc;
    std::vector<ART_attachment_t> list;
    for (const Object* r : relations_where(revision, NULLTAG, NULLTAG, NULLTAG)) {
        // Either list may be empty. A relation without a live secondary object is skipped, but one
        // without a type is kept, with NULLTAG as its type.
        std::vector<tag_t> secondary = tag_list(*r, "secondary_object"), type = tag_list(*r, "relation_type");
        if (!secondary.empty() && find_object(secondary[0]))
            list.push_back({secondary[0], type.empty() ? NULLTAG : type[0]});
    }
    // Returning before the allocation makes no attachments a success with a null array, so a null
    // from hpa_array below can only mean failure.
    if (list.empty()) return 0;
    *attachments = hpa_array(list);
    // The count is set after this check, so a failed call never reports entries for a null array.
    if (!*attachments) return fail(kNoMemory);
    *count = static_cast<int>(list.size());
    return 0;
} VL_CALL_STATUS

}  // extern "C"

extern "C" int ART_ask_name(tag_t item, char* name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = of_class_or_fail(item, kItem, &rc);
    if (!o) return rc;
    copy_bounded(name, first_string(*o, "object_name"), ART_name_size);
    return 0;
} VL_CALL_STATUS
