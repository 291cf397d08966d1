// ASB: BOM windows and lines. A line's children are made when they are first asked for, one per
// occurrence of the view revision that the line's revision shows, in occurrence order.
#include "object_model.hpp"
#include "structure.hpp"

#include <velmora/asb.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/testing_structure.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

using namespace vstub;
using namespace vstub::structure;

namespace {

// What makes two sibling lines equal for a pack: one item's same revision (unconfigured lines: the same
// item) at one sequence number.
struct PackKey {
    tag_t revision = 0, item = 0;
    std::string seq_no;
    bool operator<(const PackKey& o) const {
        return std::tie(revision, item, seq_no) < std::tie(o.revision, o.item, o.seq_no);
    }
};

struct LineState {
    tag_t window = 0;
    tag_t parent = 0;      // 0 for the top line
    tag_t view_type = 0;   // view type whose view revision the children come from (0: default, else first)
    tag_t packed_into = 0; // the sibling that a pack merged this line into
    tag_t occurrence = 0;  // the occurrence the line shows (0 for the top line)
    tag_t bvr = 0;         // the view revision the children come from when it was given, else 0
    int precise = -1;      // the precise flag asked for the line's view revision (-1: none)
    bool children_made = false;
    // The children in order, as a chain through the lines (a pack takes lines out, an unpack puts them
    // back, each in constant time); `children` is the list of the chain, rebuilt when it went stale.
    tag_t first_child = 0, last_child = 0;
    tag_t previous = 0, next = 0;  // the neighbours in the parent's chain (0 at the ends)
    std::vector<tag_t> children;
    bool children_stale = false;
    std::vector<tag_t> made_children;  // every child line made, in the order they were made
    std::set<tag_t> merged;  // the lines a pack merged into this one, in the order they were made
    // Every child line ever made, by its pack key as it was at value-change count `index_stamp`.
    std::map<PackKey, std::vector<tag_t>> pack_index;
    long index_stamp = -1;
};

std::unordered_map<tag_t, LineState> g_lines;  // entries stay in place while others are added
const bool g_registered = (on_reset([] { g_lines.clear(); }), true);

// Attribute ids are positions in this table, counted from 1.
struct Attribute {
    const char* name;
    bool holds_object;
};
const Attribute kAttributes[] = {{"bl_item", true},          {"bl_revision", true},
                                 {"bl_quantity", false},     {"bl_sequence_no", false},
                                 {"bl_item_item_id", false}, {"bl_rev_item_revision_id", false},
                                 {"bl_bomview_rev", true},   {"bl_pack_count", false},
                                 {"OS_MENGE", false},        {"OS_MENGE_RECOUNT", false}};
// Text attributes a line takes from its occurrence and a save writes back.
const char* const kOccurrenceTexts[] = {"OS_MENGE", "OS_MENGE_RECOUNT"};
constexpr int kAttributeCount = sizeof(kAttributes) / sizeof(kAttributes[0]);

LineState* line_state(tag_t line) {
    if (!object_of_class(line, kLineClass)) return nullptr;
    auto it = g_lines.find(line);
    return it == g_lines.end() ? nullptr : &it->second;
}

Object* window_object(tag_t window) { return object_of_class(window, kWindowClass); }

std::string id_of(tag_t obj, const char* prop) {
    Object* o = find_object(obj);
    return o ? string_prop(*o, prop) : std::string();
}

tag_t make_line(tag_t window, tag_t parent, tag_t item, tag_t revision, tag_t view_type, const std::string& quantity,
                const std::string& seq_no) {
    Object& line = create_object(kLineClass, kLineClass);
    line.props["bl_item"] = Value::of_tag(item);
    line.props["bl_revision"] = Value::of_tag(revision);
    line.props["bl_item_item_id"] = Value::of_string(id_of(item, "item_id"));
    line.props["bl_rev_item_revision_id"] = Value::of_string(id_of(revision, "item_revision_id"));
    line.props["bl_quantity"] = Value::of_string(quantity);
    line.props["bl_sequence_no"] = Value::of_string(seq_no);
    // The line's own structure: the view revision its children come from (0 for a part without one).
    line.props["bl_bomview_rev"] = Value::of_tag(bvr_of_revision(revision, view_type));
    line.props["bl_pack_count"] = Value::of_int(1);
    line.props["bl_is_packed"] = Value::of_logical(false);
    line.props["bl_parent"] = Value::of_tag(parent);
    Object* item_object = find_object(item);
    line.props["bl_item_object_type"] = Value::of_string(item_object ? item_object->type_name : std::string());
    line.props["bl_uom"] = Value::of_tag(item_object ? tag_prop(*item_object, "uom_tag") : 0);
    for (const char* text : kOccurrenceTexts) line.props[text] = Value::of_string(std::string());
    LineState& state = g_lines[line.tag];
    state.window = window;
    state.parent = parent;
    state.view_type = view_type;
    return line.tag;
}

// The occurrence's notes as line properties named by their note types.
void set_note_properties(Object& line, const Object& occ) {
    std::vector<tag_t> types = tags_prop(occ, "note_types");
    std::vector<std::string> texts = strings_prop(occ, "note_texts");
    for (size_t i = 0; i < types.size() && i < texts.size(); ++i)
        if (Object* type = object_of_class(types[i], kNoteTypeClass))
            line.props[string_prop(*type, "name")] = Value::of_string(texts[i]);
}

// The line of one occurrence: a revision stands for itself, an item for the revision the rule configures.
tag_t line_of_occurrence(tag_t window, tag_t parent, tag_t parent_view_type, const Object& occ) {
    tag_t child = tag_prop(occ, "child_item");
    tag_t item = child, revision = 0;
    if (is_revision(child)) {
        revision = child;
        item = item_of_revision(child);
    } else {
        Object* w = window_object(window);
        revision = configure(w ? tag_prop(*w, "rule") : 0, item, nullptr);
    }
    tag_t view_type = parent_view_type;
    if (Object* view = object_of_class(tag_prop(occ, "child_bv"), kBomViewClass)) view_type = tag_prop(*view, "view_type");
    tag_t line = make_line(window, parent, item, revision, view_type, string_prop(occ, "quantity"),
                           string_prop(occ, "seq_no"));
    g_lines[line].occurrence = occ.tag;
    Object& made = *find_object(line);
    for (const char* text : kOccurrenceTexts) made.props[text] = Value::of_string(string_prop(occ, text));
    for (const std::string& name : strings_prop(occ, "attribute_names"))
        made.props[name] = Value::of_string(string_prop(occ, name));
    set_note_properties(made, occ);
    return line;
}

void pack_line(tag_t line);
// An occurrence whose item the window's rule configures no revision of shows only when the window shows
// unconfigured lines.
bool shows_occurrence(tag_t window, const Object& occ) {
    tag_t child = tag_prop(occ, "child_item");
    if (is_revision(child)) return true;
    Object* w = window_object(window);
    if (!w || w->props.count("show_unconfigured")) return true;
    return configure(tag_prop(*w, "rule"), child, nullptr) != 0;
}

void make_children(tag_t line) {
    LineState& state = g_lines[line];
    state.children_made = true;
    Object* o = find_object(line);
    tag_t bvr = state.bvr ? state.bvr : bvr_of_revision(tag_prop(*o, "bl_revision"), state.view_type);
    Object* b = find_object(bvr);
    if (!b) return;
    std::vector<tag_t> children;
    for (tag_t t : tags_prop(*b, "occurrences"))
        if (Object* occ = object_of_class(t, kOccurrenceClass))
            if (shows_occurrence(state.window, *occ))
                children.push_back(line_of_occurrence(state.window, line, state.view_type, *occ));
    state.children = children;  // map entries stay in place while make_line adds lines
    state.made_children = children;
    for (tag_t child : children) {
        LineState& c = g_lines[child];
        c.previous = state.last_child;
        if (state.last_child) g_lines[state.last_child].next = child;
        else state.first_child = child;
        state.last_child = child;
    }
    Object* window = window_object(state.window);
    auto pack_all = window ? window->props.find("pack_all") : std::map<std::string, Value>::iterator();
    if (!window || pack_all == window->props.end() || pack_all->second.logicals.empty() || !pack_all->second.logicals[0])
        return;
    for (tag_t child : children)
        if (!g_lines[child].packed_into) pack_line(child);
}

// Every line of the window is gone, the packed ones included.
void delete_window_lines(tag_t window) {
    for (auto it = g_lines.begin(); it != g_lines.end();) {
        if (it->second.window != window) {
            ++it;
            continue;
        }
        if (Object* o = find_object(it->first)) o->deleted = true;
        it = g_lines.erase(it);
    }
}

PackKey pack_key(const Object& line) {
    return {tag_prop(line, "bl_revision"), tag_prop(line, "bl_item"), string_prop(line, "bl_sequence_no")};
}

// The parent's child lines of the key, those packed into others included; the index is made anew once
// a value changed since it was made.
const std::vector<tag_t>& lines_of_key(LineState& parent, const PackKey& key) {
    static const std::vector<tag_t> none;
    if (parent.index_stamp != store().value_changes) {
        parent.pack_index.clear();
        for (tag_t line : parent.made_children)
            if (const Object* o = find_object(line)) parent.pack_index[pack_key(*o)].push_back(line);
        parent.index_stamp = store().value_changes;
    }
    auto it = parent.pack_index.find(key);
    return it == parent.pack_index.end() ? none : it->second;
}

void set_pack_count(tag_t line) {
    if (Object* o = find_object(line)) {
        const int merged = static_cast<int>(g_lines[line].merged.size());
        o->props["bl_pack_count"] = Value::of_int(1 + merged);
        o->props["bl_is_packed"] = Value::of_logical(merged > 0);
    }
}

// Takes the line out of its parent's chain of children.
void unlink_child(LineState& parent, tag_t line) {
    LineState& state = g_lines[line];
    if (state.previous) g_lines[state.previous].next = state.next;
    else parent.first_child = state.next;
    if (state.next) g_lines[state.next].previous = state.previous;
    else parent.last_child = state.previous;
    state.previous = state.next = 0;
    parent.children_stale = true;
}

// Puts the line into its parent's chain after `after` (0: at the end).
void link_child_after(LineState& parent, tag_t after, tag_t line) {
    LineState& state = g_lines[line];
    state.previous = after ? after : parent.last_child;
    state.next = state.previous ? g_lines[state.previous].next : parent.first_child;
    if (state.previous) g_lines[state.previous].next = line;
    else parent.first_child = line;
    if (state.next) g_lines[state.next].previous = line;
    else parent.last_child = line;
    parent.children_stale = true;
}

// Merges the line's equal siblings into it (nothing for the top line or a line packed into another).
void pack_line(tag_t line) {
    LineState* state = line_state(line);
    LineState* parent = state ? line_state(state->parent) : nullptr;
    if (!parent || state->packed_into) return;
    for (tag_t other : lines_of_key(*parent, pack_key(*find_object(line)))) {
        LineState& sibling = g_lines[other];
        if (other == line || sibling.packed_into) continue;
        sibling.packed_into = line;  // stays a valid line, no longer among the children
        state->merged.insert(other);
        unlink_child(*parent, other);
    }
    set_pack_count(line);
}

// The precise flag asked for the line's view revision goes to the view revision, which is saved.
void save_precise(const Object& line, const LineState& state) {
    if (state.precise < 0) return;
    if (Object* bvr = object_of_class(tag_prop(line, "bl_bomview_rev"), kBvrClass)) {
        bvr->props["is_precise"] = Value::of_logical(state.precise == 1);
        bvr->saved_props = bvr->props;
    }
}

// Writes a line's find number, quantity and occurrence texts to its occurrence, which is saved.
void save_line(tag_t line, const LineState& state) {
    Object* l = find_object(line);
    if (!l) return;
    save_precise(*l, state);
    Object* occ = object_of_class(state.occurrence, kOccurrenceClass);
    if (!occ) return;
    occ->props["seq_no"] = Value::of_string(string_prop(*l, "bl_sequence_no"));
    occ->props["quantity"] = Value::of_string(string_prop(*l, "bl_quantity"));
    for (const char* text : kOccurrenceTexts) occ->props[text] = Value::of_string(string_prop(*l, text));
    occ->saved_props = occ->props;
}

// The window's revisions as a snapshot lists them: the line's own, then its lines' depth first.
void collect_revisions(tag_t line, std::vector<tag_t>* revisions, std::set<tag_t>* listed) {
    Object* o = find_object(line);
    tag_t revision = o ? tag_prop(*o, "bl_revision") : 0;
    if (revision && listed->insert(revision).second) revisions->push_back(revision);
    for (tag_t child : std::vector<tag_t>(child_lines(line))) collect_revisions(child, revisions, listed);
}

// A text attribute of the line, by its id: the attribute, or null with *rc set (pushed).
const Attribute* text_attribute(tag_t line, int attribute, int* rc) {
    if (!line_state(line)) {
        *rc = fail(ASB_not_a_line);
        return nullptr;
    }
    if (attribute < 1 || attribute > kAttributeCount) {
        *rc = fail(ASB_unknown_attribute);
        return nullptr;
    }
    const Attribute& a = kAttributes[attribute - 1];
    if (a.holds_object) {
        *rc = fail(ASB_attribute_not_a_text);
        return nullptr;
    }
    return &a;
}

std::vector<tag_t> g_ztr_updates;
// The view revisions a window locked for this session when a line below them was edited.
std::map<tag_t, std::vector<tag_t>> g_window_locks;
const bool g_ztr_registered = (on_reset([] {
                                   g_ztr_updates.clear();
                                   g_window_locks.clear();
                               }),
                               true);

// Editing a line changes its parent's view revision, which the window locks for this session.
int lock_parent_bvr(const LineState& state) {
    Object* parent = find_object(state.parent);
    Object* bvr = parent ? object_of_class(tag_prop(*parent, "bl_bomview_rev"), kBvrClass) : nullptr;
    if (!bvr || bvr->lock == LockHolder::ThisSession) return 0;
    if (bvr->lock == LockHolder::OtherSession) return fail(KDB_locked_by_other);
    // Decision D-PF-608: the lock is noted for the window before it is taken, so that a note that cannot be
    // made (no memory) takes no lock the window's close would not give up
    g_window_locks[state.window].push_back(bvr->tag);
    objects::lock_for_this_session(*bvr);
    return 0;
}

// Closing a window gives up the locks it took.
void release_window_locks(tag_t window) {
    auto it = g_window_locks.find(window);
    if (it == g_window_locks.end()) return;
    for (tag_t t : it->second)
        if (Object* o = find_object(t)) objects::release_this_sessions_lock(*o);
    g_window_locks.erase(it);
}

}  // namespace

namespace vstub {
namespace structure {

tag_t open_window(tag_t revision, tag_t rule, tag_t* window) {
    Object& w = create_object(kWindowClass, kWindowClass);
    w.props["rule"] = Value::of_tag(rule);
    tag_t top = make_line(w.tag, 0, item_of_revision(revision), revision, 0, std::string(), std::string());
    w.props["top_line"] = Value::of_tag(top);
    if (window) *window = w.tag;
    return top;
}

const std::vector<tag_t>& child_lines(tag_t line) {
    static const std::vector<tag_t> none;
    LineState* state = line_state(line);
    if (!state) return none;
    if (!state->children_made) make_children(line);
    if (state->children_stale) {
        state->children.clear();
        for (tag_t child = state->first_child; child; child = g_lines[child].next) state->children.push_back(child);
        state->children_stale = false;
    }
    return state->children;
}

}  // namespace structure
}  // namespace vstub

extern "C" {

int ASB_create_window(tag_t* window) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!window) return fail(33080);
    Object& w = create_object(kWindowClass, kWindowClass);
    *window = w.tag;  // the caller's before anything more can fail: a window never goes unknown to it
    w.props["rule"] = Value::of_tag(default_rule());
    return 0;
} VL_CALL_STATUS

int ASB_set_window_config_rule(tag_t window, tag_t rule) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    if (rule && !object_of_class(rule, kRuleClass)) return fail(33080);
    w->props["rule"] = Value::of_tag(rule);
    return 0;
} VL_CALL_STATUS

int ASB_set_window_top_line(tag_t window, tag_t item, tag_t revision, tag_t bom_view, tag_t* top_line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!top_line) return fail(33080);
    *top_line = 0;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    if (!is_revision(revision)) return fail(33080);
    if (!item) item = item_of_revision(revision);
    tag_t view_type = 0;
    if (bom_view) {
        Object* view = object_of_class(bom_view, kBomViewClass);
        if (!view) return fail(33080);
        view_type = tag_prop(*view, "view_type");
    }
    delete_window_lines(window);
    *top_line = make_line(window, 0, item, revision, view_type, std::string(), std::string());
    w->props["top_line"] = Value::of_tag(*top_line);
    return 0;
} VL_CALL_STATUS

int ASB_ask_window_top_line(tag_t window, tag_t* top_line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!top_line) return fail(33080);
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    *top_line = tag_prop(*w, "top_line");
    return 0;
} VL_CALL_STATUS

int ASB_close_window(tag_t window) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    delete_window_lines(window);
    release_window_locks(window);
    w->deleted = true;
    return 0;
} VL_CALL_STATUS

int ASB_line_ask_child_lines(tag_t line, int* count, tag_t** children) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !children) return fail(33080);
    *count = 0;
    *children = nullptr;
    if (!line_state(line)) return fail(ASB_not_a_line);
    const std::vector<tag_t>& list = child_lines(line);
    if (list.empty()) return 0;
    *children = hpa_array(list);
    if (!*children) return fail(2002);
    *count = static_cast<int>(list.size());
    return 0;
} VL_CALL_STATUS

int ASB_line_look_up_attribute(const char* name, int* attribute) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !attribute) return fail(33080);
    *attribute = 0;
    for (int i = 0; i < kAttributeCount; ++i) {
        if (std::string(kAttributes[i].name) == name) {
            *attribute = i + 1;
            return 0;
        }
    }
    return fail(ASB_unknown_attribute);
} VL_CALL_STATUS

int ASB_line_ask_attribute_tag(tag_t line, int attribute, tag_t* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    if (!line_state(line)) return fail(ASB_not_a_line);
    if (attribute < 1 || attribute > kAttributeCount) return fail(ASB_unknown_attribute);
    const Attribute& a = kAttributes[attribute - 1];
    if (!a.holds_object) return fail(ASB_attribute_not_a_tag);
    *value = tag_prop(*find_object(line), a.name);
    return 0;
} VL_CALL_STATUS

int ASB_line_pack(tag_t line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!line_state(line)) return fail(ASB_not_a_line);
    pack_line(line);
    return 0;
} VL_CALL_STATUS

int ASB_line_ask_packed_lines(tag_t line, int* count, tag_t** packed) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !packed) return fail(33080);
    *count = 0;
    *packed = nullptr;
    if (!line_state(line)) return fail(ASB_not_a_line);
    const std::set<tag_t>& merged = g_lines[line].merged;
    if (merged.empty()) return 0;
    *packed = hpa_array(std::vector<tag_t>(merged.begin(), merged.end()));
    if (!*packed) return fail(2002);
    *count = static_cast<int>(merged.size());
    return 0;
} VL_CALL_STATUS

int ASB_line_unpack(tag_t line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    LineState* state = line_state(line);
    if (!state) return fail(ASB_not_a_line);
    LineState* parent = line_state(state->parent);
    if (!parent || state->merged.empty()) return 0;
    // Back after the line, in the order they were made; after the last child when the line itself is
    // packed into another.
    tag_t after = state->packed_into ? 0 : line;
    for (tag_t t : state->merged) {
        g_lines[t].packed_into = 0;
        link_child_after(*parent, after, t);
        after = t;
    }
    state->merged.clear();
    set_pack_count(line);
    return 0;
} VL_CALL_STATUS

int ASB_ask_window_config_rule(tag_t window, tag_t* rule) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!rule) return fail(33080);
    *rule = 0;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    *rule = tag_prop(*w, "rule");
    return 0;
} VL_CALL_STATUS

int ASB_save_window(tag_t window) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!window_object(window)) return fail(ASB_not_a_window);
    std::vector<tag_t> lines;  // saved in the order they were made
    for (const auto& entry : g_lines)
        if (entry.second.window == window) lines.push_back(entry.first);
    std::sort(lines.begin(), lines.end());
    for (tag_t line : lines) save_line(line, g_lines[line]);
    return 0;
} VL_CALL_STATUS

int ASB_set_window_top_line_bvr(tag_t window, tag_t bvr, tag_t* top_line) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!top_line) return fail(33080);
    *top_line = 0;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    Object* b = object_of_class(bvr, kBvrClass);
    if (!b) return fail(33080);
    tag_t revision = tag_prop(*b, "parent_revision");
    if (!is_revision(revision)) return fail(33080);
    delete_window_lines(window);
    *top_line = make_line(window, 0, item_of_revision(revision), revision, view_type_of_bvr(bvr), std::string(),
                          std::string());
    find_object(*top_line)->props["bl_bomview_rev"] = Value::of_tag(bvr);
    g_lines[*top_line].bvr = bvr;
    w->props["top_line"] = Value::of_tag(*top_line);
    return 0;
} VL_CALL_STATUS

int ASB_create_snapshot(tag_t window, const char* name, const char* description, tag_t* folder) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !folder) return fail(33080);
    *folder = 0;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    tag_t top = tag_prop(*w, "top_line");
    if (!line_state(top)) return fail(ASB_not_a_line);
    std::string desc = description ? description : "";
    if (std::string(name).size() > 128 || desc.size() > 240) return fail(2010);
    if (type_tag("Snapshot") == 0) return fail(KND_type_not_found);
    std::vector<tag_t> revisions;
    std::set<tag_t> listed;
    collect_revisions(top, &revisions, &listed);
    if (!objects::find_property("Folder", "contents")) objects::define_property("Folder", "contents", Value::Tag, true);
    Object& f = create_object("Folder", "Snapshot");
    f.props["object_name"] = Value::of_string(name);
    f.props["object_desc"] = Value::of_string(desc);
    f.props["contents"] = Value::of_tags(revisions);
    *folder = f.tag;
    return 0;
} VL_CALL_STATUS

int ASB_line_set_precise(tag_t line, bool precise) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    LineState* state = line_state(line);
    if (!state) return fail(ASB_not_a_line);
    if (!object_of_class(tag_prop(*find_object(line), "bl_bomview_rev"), kBvrClass))
        return fail(ASB_line_without_structure);
    state->precise = precise ? 1 : 0;
    return 0;
} VL_CALL_STATUS

int ASB_line_ask_attribute_string(tag_t line, int attribute, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    *value = nullptr;
    int rc = 0;
    const Attribute* a = text_attribute(line, attribute, &rc);
    if (!a) return rc;
    const Object& o = *find_object(line);
    if (std::string(a->name) != "bl_pack_count") return hand_out_text(string_prop(o, a->name), value);
    auto count = o.props.find(a->name);
    int n = count != o.props.end() && !count->second.ints.empty() ? count->second.ints[0] : 1;
    return hand_out_text(std::to_string(n), value);
} VL_CALL_STATUS

int ASB_line_set_attribute_string(tag_t line, int attribute, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    int rc = 0;
    const Attribute* a = text_attribute(line, attribute, &rc);
    if (!a) return rc;
    if (std::string(a->name) == "bl_pack_count") return fail(ASB_attribute_read_only);
    if (int locked = lock_parent_bvr(*line_state(line))) return locked;
    find_object(line)->props[a->name] = Value::of_string(value);
    ++store().value_changes;
    return 0;
} VL_CALL_STATUS

int ASB_set_window_pack_all(tag_t window, bool pack_all) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    w->props["pack_all"] = Value::of_logical(pack_all);
    return 0;
} VL_CALL_STATUS

int ASB_window_show_unconfigured(tag_t window) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    w->props["show_unconfigured"] = Value::of_logical(true);
    return 0;
} VL_CALL_STATUS

int ASB_update_ztr(tag_t bvr) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!object_of_class(bvr, kBvrClass)) return fail(33080);
    g_ztr_updates.push_back(bvr);
    return 0;
} VL_CALL_STATUS

long VT_ztr_update_count(tag_t bvr) {
    return static_cast<long>(std::count(g_ztr_updates.begin(), g_ztr_updates.end(), bvr));
}

}  // extern "C"
