// Test control of the structure modules (velmora/testing_structure.h).
#include "structure.hpp"

#include <velmora/testing.h>

#include <algorithm>
#include <map>
#include <string>

using namespace vstub;
using namespace vstub::structure;

namespace {

// Builds item structures in the object store for tests and reads them back. An object is created,
// filled through its props and then copied to saved_props, so its current and saved states agree.
// VT_build_structure ties most of this together: it turns a flat list of nodes with levels into
// items and revisions, gives a parent revision a view revision when it gets its first child, and
// adds an occurrence there for each child. Further functions change single occurrences, open
// windows on a revision and inspect lines and windows.
std::string str(const char* s) { return s ? std::string(s) : std::string(); }

// The name is set before the copy to saved_props, so that the saved state has it too. A null name
// is stored as an empty text.
tag_t named_object(const char* class_name, const char* name) {
    Object& o = create_object(class_name, class_name);
    o.props["name"] = Value::of_string(str(name));
    o.saved = true;
    o.saved_props = o.props;
    return o.tag;
}

void save(Object& o) {
    o.saved = true;
    o.saved_props = o.props;
}

// Saves just this one property, where save() would also save other pending changes of the holder.
// Does nothing when the holder is not found.
void append_saved(tag_t holder, const char* prop, tag_t value) {
    if (Object* o = find_object(holder)) {
        append_tag(*o, prop, value);
        o->saved_props[prop] = o->props[prop];
    }
}

// The item and revision of the ids, made once per pair of ids.
tag_t item_revision(std::map<std::string, tag_t>* made, const std::string& item_id, const std::string& rev_id) {
    // The map holds two sorts of keys: "P1" for an item and "P1/A" for a revision. After P1/A is
    // made, asking for P1/B misses the full key but finds "P1", so a revision is added to the same
    // item.
    std::string key = item_id + "/" + rev_id;
    auto found = made->find(key);
    if (found != made->end()) return found->second;
    auto item = made->find(item_id);
    tag_t rev = 0;
    if (item != made->end()) {
        rev = VT_add_revision(item->second, rev_id.c_str());
    } else {
        VT_item_t built = VT_build_item(nullptr, item_id.c_str(), item_id.c_str(), rev_id.c_str());
        (*made)[item_id] = built.item;
        // A new item is built together with its first revision, which already has the wanted id,
        // so no revision is added here.
        rev = built.revs[0];
    }
    return (*made)[key] = rev;
}

// The revision's view revision of the view type, made with its item's view when missing.
tag_t structure_bvr(tag_t revision, tag_t view_type, bool precise) {
    // An existing view revision is returned as it is; the precise flag counts only when a new one
    // is made.
    if (tag_t bvr = bvr_of_revision(revision, view_type)) return bvr;
    tag_t item = item_of_revision(revision);
    tag_t view = 0;
    // The item must exist, since it is used without a check. The loop runs to the end, so the last
    // view of the type wins.
    for (tag_t v : tags_prop(*find_object(item), kItemViews))
        if (Object* o = object_of_class(v, kBomViewClass))
            if (tag_prop(*o, "view_type") == view_type) view = v;
    if (!view) view = VT_create_bom_view(item, view_type);
    return VT_create_bvr(view, revision, precise);
}

}  // namespace

extern "C" {

tag_t VT_define_view_type(const char* name) { return named_object(kViewTypeClass, name); }
void VT_set_default_view_type(tag_t view_type) { set_default_view_type(view_type); }
tag_t VT_define_note_type(const char* name) { return named_object(kNoteTypeClass, name); }

tag_t VT_create_bom_view(tag_t item, tag_t view_type) {
    Object* it = find_object(item);
    Object* type = find_object(view_type);
    // Both objects are needed for the name: item "P1" and view type "view" give "P1-view".
    if (!it || !type) return 0;
    Object& view = create_object(kBomViewClass, kBomViewClass);
    view.props["object_name"] = Value::of_string(string_prop(*it, "item_id") + "-" + string_prop(*type, "name"));
    view.props["view_type"] = Value::of_tag(view_type);
    view.props["parent_item"] = Value::of_tag(item);
    save(view);
    // The item has to list the view, because structure_bvr looks there before it makes another
    // one.
    append_saved(item, kItemViews, view.tag);
    return view.tag;
}

tag_t VT_create_bvr(tag_t bom_view, tag_t revision, bool precise) {
    Object* view = find_object(bom_view);
    Object* rev = find_object(revision);
    if (!view || !rev) return 0;
    Object& bvr = create_object(kBvrClass, kBvrClass);
    // Revision "A" and view "P1-view" give "A-P1-view".
    bvr.props["object_name"] =
        Value::of_string(string_prop(*rev, "item_revision_id") + "-" + string_prop(*view, "object_name"));
    bvr.props["bom_view"] = Value::of_tag(bom_view);
    bvr.props["is_precise"] = Value::of_logical(precise);
    bvr.props["parent_revision"] = Value::of_tag(revision);
    // Starts as an empty list, so that the property is there in the saved state before the first
    // occurrence is added.
    bvr.props["occurrences"] = Value::of_tags({});
    save(bvr);
    append_saved(revision, kRevViewRevisions, bvr.tag);
    return bvr.tag;
}

tag_t VT_add_occurrence(tag_t bvr, tag_t child, const char* seq_no, const char* quantity) {
    if (!object_of_class(bvr, kBvrClass)) return 0;
    Object& occ = create_object(kOccurrenceClass, kOccurrenceClass);
    // The child is either an item or a revision: VT_build_structure passes the revision for a
    // precise structure and the item otherwise.
    occ.props["child_item"] = Value::of_tag(child);
    // A null seq_no leaves the property off altogether, while a null quantity is stored as an
    // empty text.
    if (seq_no) occ.props["seq_no"] = Value::of_string(seq_no);
    occ.props["quantity"] = Value::of_string(str(quantity));
    save(occ);
    append_saved(bvr, "occurrences", occ.tag);
    return occ.tag;
}

void VT_set_occurrence_child_view(tag_t occurrence, tag_t child_bom_view) {
    if (Object* occ = object_of_class(occurrence, kOccurrenceClass)) {
        occ->props["child_bv"] = Value::of_tag(child_bom_view);
        save(*occ);
    }
}

void VT_set_occurrence_note(tag_t occurrence, tag_t note_type, const char* text) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    if (!occ) return;
    std::vector<tag_t> types = tags_prop(*occ, "note_types");
    std::vector<std::string> texts = strings_prop(*occ, "note_texts");
    // The two lists run in parallel, the text at index i belonging to the type at index i. Evening
    // out their lengths keeps texts[i] valid for every type found.
    texts.resize(types.size());
    size_t i = 0;
    while (i < types.size() && types[i] != note_type) ++i;
    // No note of this type yet, so both lists grow by one. Otherwise the old text is replaced:
    // setting a type twice leaves one note with the later text.
    if (i == types.size()) {
        types.push_back(note_type);
        texts.emplace_back();
    }
    texts[i] = str(text);
    occ->props["note_types"] = Value::of_tags(types);
    occ->props["note_texts"] = Value::of_strings(texts);
    save(*occ);
}

void VT_set_occurrence_seq_no(tag_t occurrence, const char* seq_no) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    if (!occ) return;
    // Null removes the number instead of storing an empty one.
    if (seq_no) occ->props["seq_no"] = Value::of_string(seq_no);
    else occ->props.erase("seq_no");
    save(*occ);
}

tag_t VT_define_revision_rule(const char* name, int kind) {
    Object& rule = create_object(kRuleClass, kRuleClass);
    rule.props["object_name"] = Value::of_string(str(name));
    rule.props["rule_kind"] = Value::of_int(kind);
    save(rule);
    return rule.tag;
}

void VT_set_default_revision_rule(tag_t rule) { set_default_rule(rule); }

tag_t VT_build_structure(const VT_StructureNode* nodes, int count, bool precise, tag_t* revisions) {
    if (!nodes || count < 1) return 0;
    // A missing "Item" class means that the standard model has not been defined yet, and the items
    // below need it.
    if (!class_tag("Item")) VT_define_standard_model();
    tag_t view_type = default_view_type();
    // The view type made here becomes the default, so a later build finds it and does not define
    // another.
    if (!find_object(view_type)) {
        view_type = VT_define_view_type("view");
        set_default_view_type(view_type);
    }
    // Lives for this call only: equal ids among the nodes share one revision, but nothing made by
    // an earlier call is looked up.
    std::map<std::string, tag_t> made;
    std::vector<tag_t> parents;  // parents[level - 1]: the latest revision at that level
    for (int i = 0; i < count; ++i) {
        const VT_StructureNode& node = nodes[i];
        tag_t rev = item_revision(&made, str(node.item_id), node.rev_id ? node.rev_id : "A");
        // The caller's array needs room for count entries, one for each node, repeated ids
        // included.
        if (revisions) revisions[i] = rev;
        size_t level = node.level < 1 ? 1 : static_cast<size_t>(node.level);
        // A node can be at most one level below the deepest open one: level 4 right after a level
        // 1 node becomes 2. The first node always ends up at level 1.
        if (level > parents.size() + 1) level = parents.size() + 1;
        // Closes the deeper branches. With levels 1, 2, 3, 2 the list shrinks from three entries
        // to two at the last node, whose parent is then again parents[0].
        parents.resize(level);
        parents[level - 1] = rev;
        if (level == 1) continue;
        tag_t bvr = structure_bvr(parents[level - 2], view_type, precise);
        // Each node below the top adds an occurrence, even when its ids were seen before. An
        // assembly listed twice shares one view revision, so listing its children both times adds
        // them twice.
        VT_add_occurrence(bvr, precise ? rev : item_of_revision(rev), node.seq_no, "1");
    }
    // With several nodes at level 1 this is the last of them.
    return parents.empty() ? 0 : parents[0];
}

tag_t VT_open_window(tag_t revision, tag_t rule, tag_t* window) {
    // Returns before the window is opened, so *window is not written here.
    if (!is_revision(revision)) return 0;
    return open_window(revision, rule, window);
}

tag_t VT_child_line(tag_t line, int index) {
    const std::vector<tag_t>& children = child_lines(line);
    // An index below 0 or past the last child gives 0.
    return index >= 0 && static_cast<size_t>(index) < children.size() ? children[static_cast<size_t>(index)] : 0;
}

int VT_child_line_count(tag_t line) { return static_cast<int>(child_lines(line).size()); }

int VT_open_window_count(void) {
    int n = 0;
    // Deleted windows can still be in the store, so they have to be left out of the count.
    for (const auto& entry : store().objects)
        if (!entry.second.deleted && entry.second.class_name == kWindowClass) ++n;
    return n;
}

const char* VT_occurrence_seq_no(tag_t occurrence) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    // The pointer leads into the stored property and must not be used after the property is
    // changed or removed.
    return occ && has_string_prop(*occ, "seq_no") ? occ->props["seq_no"].strings[0].c_str() : nullptr;
}

const char* VT_occurrence_quantity(tag_t occurrence) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    return occ && has_string_prop(*occ, "quantity") ? occ->props["quantity"].strings[0].c_str() : nullptr;
}

void VT_set_occurrence_attribute(tag_t occurrence, const char* name, const char* value) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    if (!occ || !name) return;
    occ->props[name] = Value::of_string(str(value));
    // Attributes beyond the two occurrence texts are listed, so that lines show them.
    std::vector<std::string> names = strings_prop(*occ, "attribute_names");
    // A name is listed once, at its first use; setting it again only changes the value.
    if (std::string(name) != "OS_MENGE" && std::string(name) != "OS_MENGE_RECOUNT" &&
        std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
        occ->props["attribute_names"] = Value::of_strings(names);
    }
    save(*occ);
}

const char* VT_occurrence_attribute(tag_t occurrence, const char* name) {
    Object* occ = object_of_class(occurrence, kOccurrenceClass);
    if (!occ || !name) return nullptr;
    auto it = occ->props.find(name);
    // A property that holds no texts gives nullptr, just like one that is missing.
    return it == occ->props.end() || it->second.strings.empty() ? nullptr : it->second.strings[0].c_str();
}

// Deleted windows count here, unlike in VT_open_window_count.
tag_t VT_newest_window(void) {
    tag_t newest = 0;
    for (const auto& entry : store().objects)
        if (entry.second.class_name == kWindowClass) newest = entry.first;  // tags grow, the map is ordered
    return newest;
}

int VT_window_pack_all(tag_t window) {
    auto it = store().objects.find(window);
    // -1 stands for a tag that is no window as well as for a window without the flag; 0 and 1 are
    // the flag itself.
    if (it == store().objects.end() || it->second.class_name != kWindowClass) return -1;
    auto flag = it->second.props.find("pack_all");
    if (flag == it->second.props.end() || flag->second.logicals.empty()) return -1;
    return flag->second.logicals[0] ? 1 : 0;
}

}  // extern "C"
