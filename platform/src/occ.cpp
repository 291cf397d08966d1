// OCC: view types, BOM views and view revisions, occurrences with notes and sequence numbers.
#include "object_model.hpp"
#include "structure.hpp"

#include <velmora/dgn.h>
#include <velmora/occ.h>

using namespace vstub;
using namespace vstub::structure;

namespace {

// Appends the new view or view revision to its parent's list: an unsaved change that needs the lock.
int add_reference(tag_t parent, const char* prop, tag_t value) {
    // The lookup result is used unchecked, so the parent must exist: the two callers have already
    // passed the tag through is_item or is_revision. The list is copied, extended and written back
    // whole, because write_value replaces a complete value after its checks; on a refusal the
    // caller gets the status and must discard the new object.
    Object* o = find_object(parent);
    std::vector<tag_t> tags = tags_prop(*o, prop);
    tags.push_back(value);
    return objects::write_value(*o, prop, Value::of_tags(tags));
}

// The occurrence when it belongs to the view revision, else null.
Object* occurrence_of(tag_t bvr, tag_t occurrence) {
    // A bvr tag of another class and an occurrence listed under a different view revision both end
    // in null, so callers report OCC_not_an_occurrence for either.
    Object* b = object_of_class(bvr, kBvrClass);
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    if (!b || !occ) return nullptr;
    for (tag_t t : tags_prop(*b, "occurrences"))
        if (t == occurrence) return occ;
    return nullptr;
}

// The occurrences of a view revision in their order (HPA array).
int list_occurrences(tag_t bvr, int* count, tag_t** occurrences) {
    // Both outputs are cleared before the first lookup and the count is set only once the array
    // exists, so a failure past this check leaves 0 and null, never a count without an array.
    if (!count || !occurrences) return fail(33080);
    *count = 0;
    *occurrences = nullptr;
    Object* b = object_of_class(bvr, kBvrClass);
    if (!b) return fail(OCC_not_a_bvr);
    std::vector<tag_t> list = tags_prop(*b, "occurrences");
    // A view revision without occurrences is a success with count 0 and a null array, so callers
    // must go by the count.
    if (list.empty()) return 0;
    *occurrences = hpa_array(list);
    if (!*occurrences) return fail(2002);
    *count = static_cast<int>(list.size());
    return 0;
}

// The child's view an occurrence points at: the one set on it, else the child item's view of the type
// of the parent's view (0 when it has none).
tag_t child_view_of(const Object& bvr, const Object& occ) {
    // A view set on the occurrence wins, but only while its tag still leads to a BOM view;
    // otherwise the search by type below decides.
    tag_t set = tag_prop(occ, "child_bv");
    if (object_of_class(set, kBomViewClass)) return set;
    Object* parent_view = object_of_class(tag_prop(bvr, "bom_view"), kBomViewClass);
    tag_t child = tag_prop(occ, "child_item");
    // Views are listed on items, so a child that is a revision is first taken back to its item.
    tag_t item = is_revision(child) ? item_of_revision(child) : child;
    Object* child_item = is_item(item) ? find_object(item) : nullptr;
    if (!parent_view || !child_item) return NULLTAG;
    tag_t type = tag_prop(*parent_view, "view_type");
    // The first view of the matching type in the item's list is taken. With a parent view of type
    // T1 and a child item listing views of types T2, T1, T1, the second one is returned.
    for (tag_t view : tags_prop(*child_item, kItemViews))
        if (Object* v = object_of_class(view, kBomViewClass))
            if (tag_prop(*v, "view_type") == type) return view;
    return NULLTAG;
}

std::string name_of(tag_t item_or_rev) {
    Object* o = find_object(item_or_rev);
    if (!o) return std::string();
    return string_prop(*o, is_revision(item_or_rev) ? "item_revision_id" : "item_id");
}

}  // namespace

extern "C" {

int OCC_find_view_type(const char* name, tag_t* view_type) VL_CALL {
    // When enter refuses the call, its status goes back before any output is touched; the other
    // calls here start the same way.
    if (int rc = enter(__func__)) return rc;
    if (!name || !view_type) return fail(33080);
    *view_type = 0;
    // An unknown name is not an error: the status is 0 and view_type stays 0. Of several types
    // with the same name, the one created first is found.
    for (const Object* o : objects::objects_of_class(kViewTypeClass)) {
        // objects_of_class also yields objects of descendant classes; comparing class_name keeps
        // the search to kViewTypeClass itself.
        if (o->class_name == kViewTypeClass && string_prop(*o, "name") == name) {
            *view_type = o->tag;
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int OCC_ask_default_view_type(tag_t* view_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // The default is handed out only if its object can be found; otherwise the caller gets 0 with
    // a success status.
    if (!view_type) return fail(33080);
    *view_type = find_object(default_view_type()) ? default_view_type() : 0;
    return 0;
} VL_CALL_STATUS

int OCC_ask_view_type_name(tag_t view_type, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    Object* type = object_of_class(view_type, kViewTypeClass);
    if (!type) return fail(OCC_not_a_view_type);
    return hand_out_text(string_prop(*type, "name"), name);
} VL_CALL_STATUS

int OCC_ask_bom_view_type(tag_t bom_view, tag_t* view_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!view_type) return fail(33080);
    *view_type = 0;
    Object* view = object_of_class(bom_view, kBomViewClass);
    if (!view) return fail(OCC_not_a_bom_view);
    *view_type = tag_prop(*view, "view_type");
    return 0;
} VL_CALL_STATUS

int OCC_ask_bom_view_of_bvr(tag_t bvr, tag_t* bom_view) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!bom_view) return fail(33080);
    *bom_view = 0;
    Object* b = object_of_class(bvr, kBvrClass);
    if (!b) return fail(OCC_not_a_bvr);
    *bom_view = tag_prop(*b, "bom_view");
    return 0;
} VL_CALL_STATUS

int OCC_create_bom_view(tag_t view_type, const char* name, const char* description, tag_t item, tag_t* bom_view) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!bom_view) return fail(33080);
    *bom_view = 0;
    Object* type = object_of_class(view_type, kViewTypeClass);
    if (!type) return fail(OCC_not_a_view_type);
    // All arguments are checked before create_object, so a bad view type or item leaves no new
    // object behind.
    if (!is_item(item)) return fail(OCC_invalid_parent);
    std::string type_name = string_prop(*type, "name");
    Object& view = create_object(kBomViewClass, kBomViewClass);
    // A null or empty name is replaced by the item id and the type name: item "000123" with type
    // "view" gives "000123-view".
    view.props["object_name"] = Value::of_string(name && *name ? name : name_of(item) + "-" + type_name);
    view.props["object_desc"] = Value::of_string(description ? description : "");
    view.props["view_type"] = Value::of_tag(view_type);
    // This back reference complements the item's own list of views; OCC_create_bvr compares
    // against it to decide which revisions may use the view.
    view.props["parent_item"] = Value::of_tag(item);
    // The view already exists when the item's list is extended, so a refused write marks it
    // deleted; bom_view is still 0 then.
    if (int rc = add_reference(item, kItemViews, view.tag)) {
        view.deleted = true;
        return rc;
    }
    *bom_view = view.tag;
    return 0;
} VL_CALL_STATUS

int OCC_create_bvr(tag_t bom_view, const char* name, const char* description, bool precise, tag_t revision,
                   tag_t* bvr) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!bvr) return fail(33080);
    *bvr = 0;
    Object* view = object_of_class(bom_view, kBomViewClass);
    if (!view) return fail(OCC_not_a_bom_view);
    // The revision must belong to the very item the view was created for; a revision of another
    // item is refused.
    if (!is_revision(revision) || item_of_revision(revision) != tag_prop(*view, "parent_item"))
        return fail(OCC_invalid_parent);
    std::string view_name = string_prop(*view, "object_name");
    Object& b = create_object(kBvrClass, kBvrClass);
    // The default name starts with the revision id, not the item id: revision "A" of a view named
    // "000123-view" gives "A-000123-view".
    b.props["object_name"] = Value::of_string(name && *name ? name : name_of(revision) + "-" + view_name);
    b.props["object_desc"] = Value::of_string(description ? description : "");
    b.props["bom_view"] = Value::of_tag(bom_view);
    b.props["is_precise"] = Value::of_logical(precise);
    b.props["parent_revision"] = Value::of_tag(revision);
    b.props["occurrences"] = Value::of_tags({});
    // As with a new view, a refused change to the parent leaves the new object marked deleted and
    // the output 0.
    if (int rc = add_reference(revision, kRevViewRevisions, b.tag)) {
        b.deleted = true;
        return rc;
    }
    *bvr = b.tag;
    return 0;
} VL_CALL_STATUS

int OCC_list_occurrences(tag_t bvr, int* count, tag_t** occurrences) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return list_occurrences(bvr, count, occurrences);
} VL_CALL_STATUS

int OCC_list_occurrence_notes(tag_t bvr, tag_t occurrence, int* count, tag_t** note_types) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !note_types) return fail(33080);
    *count = 0;
    *note_types = nullptr;
    Object* occ = occurrence_of(bvr, occurrence);
    if (!occ) return fail(OCC_not_an_occurrence);
    std::vector<tag_t> list = tags_prop(*occ, "note_types");
    // An occurrence without notes succeeds with count 0 and a null array.
    if (list.empty()) return 0;
    *note_types = hpa_array(list);
    if (!*note_types) return fail(2002);
    *count = static_cast<int>(list.size());
    return 0;
} VL_CALL_STATUS

int OCC_ask_note_type_name(tag_t note_type, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(33080);
    *name = nullptr;
    Object* type = object_of_class(note_type, kNoteTypeClass);
    if (!type) return fail(OCC_not_a_note_type);
    return hand_out_text(string_prop(*type, "name"), name);
} VL_CALL_STATUS

int OCC_ask_occurrence_note_text(tag_t bvr, tag_t occurrence, tag_t note_type, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(33080);
    *text = nullptr;
    Object* occ = occurrence_of(bvr, occurrence);
    if (!occ) return fail(OCC_not_an_occurrence);
    std::vector<tag_t> types = tags_prop(*occ, "note_types");
    std::vector<std::string> texts = strings_prop(*occ, "note_texts");
    // Types and texts are parallel lists matched by index, and the shorter one ends the search.
    // With two types but one text, asking for the second type gives OCC_no_such_note.
    for (size_t i = 0; i < types.size() && i < texts.size(); ++i)
        if (types[i] == note_type) return hand_out_text(texts[i], text);
    return fail(OCC_no_such_note);
} VL_CALL_STATUS

int OCC_ask_seq_no(tag_t bvr, tag_t occurrence, char** seq_no) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!seq_no) return fail(33080);
    *seq_no = nullptr;
    Object* occ = occurrence_of(bvr, occurrence);
    if (!occ) return fail(OCC_not_an_occurrence);
    // Tested before reading, so an occurrence without a sequence number gets its own status
    // instead of a text.
    if (!has_string_prop(*occ, "seq_no")) return fail(OCC_no_seq_no);
    return hand_out_text(string_prop(*occ, "seq_no"), seq_no);
} VL_CALL_STATUS

// ---- The occurrences of a view revision with their children and the precise flag ----

int OCC_list_occurrences_of_bvr(tag_t bvr, int* count, tag_t** occurrences) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return list_occurrences(bvr, count, occurrences);
} VL_CALL_STATUS

int OCC_ask_is_bvr_precise(tag_t bvr, bool* precise) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!precise) return fail(33080);
    *precise = false;
    Object* b = object_of_class(bvr, kBvrClass);
    if (!b) return fail(OCC_not_a_bvr);
    // A missing property or one without a logical value counts as not precise.
    auto it = b->props.find("is_precise");
    *precise = it != b->props.end() && !it->second.logicals.empty() && it->second.logicals[0];
    return 0;
} VL_CALL_STATUS

int OCC_ask_occurrence_child(tag_t bvr, tag_t occurrence, tag_t* child, tag_t* child_bv) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!child) return fail(33080);
    *child = NULLTAG;
    // child_bv is optional: a null pointer skips the view search, while child is required.
    if (child_bv) *child_bv = NULLTAG;
    Object* occ = occurrence_of(bvr, occurrence);
    if (!occ) return fail(OCC_not_an_occurrence);
    *child = tag_prop(*occ, "child_item");
    // The view revision can be dereferenced directly because occurrence_of has returned an object
    // only after finding bvr in kBvrClass.
    if (child_bv) *child_bv = child_view_of(*object_of_class(bvr, kBvrClass), *occ);
    return 0;
} VL_CALL_STATUS

}  // extern "C"

extern "C" {

int OCC_list_owning_revs_of_bvr(tag_t bvr, int* count, tag_t** revisions) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !revisions) return fail(33080);
    *count = 0;
    *revisions = nullptr;
    if (!object_of_class(bvr, kBvrClass)) return fail(OCC_not_a_bvr);
    std::vector<tag_t> owners;
    // holders_of narrows the search to undeleted objects that hold the tag in some property, in
    // creation order. The class and the list are still checked, since other objects, or other
    // properties of a revision, may hold it too.
    for (const Object* o : objects::holders_of(bvr)) {
        if (!is_revision(o->tag)) continue;
        for (tag_t t : tags_prop(*o, kRevViewRevisions))
            if (t == bvr) {
                // Leaving the inner loop at the first match reports a revision once, even if its
                // list names the view revision twice.
                owners.push_back(o->tag);
                break;
            }
    }
    if (owners.empty()) return 0;
    *revisions = hpa_array(owners);
    if (!*revisions) return fail(2002);
    *count = static_cast<int>(owners.size());
    return 0;
} VL_CALL_STATUS

}  // extern "C"

extern "C" {

int OCC_ask_item_of_bom_view(tag_t bom_view, tag_t* item) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item) return fail(33080);
    *item = NULLTAG;
    // The answer comes from the view's own parent_item, set at creation, so no item's view list
    // has to be searched.
    Object* view = object_of_class(bom_view, kBomViewClass);
    if (!view) return fail(OCC_not_a_bom_view);
    *item = tag_prop(*view, "parent_item");
    return 0;
} VL_CALL_STATUS

}  // extern "C"
