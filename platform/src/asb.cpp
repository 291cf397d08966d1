// ASB: BOM windows and lines. A line's children are made when they are first asked for, one per
// occurrence of the view revision that the line's revision shows, in occurrence order.
#include "structure.hpp"

#include <velmora/asb.h>

#include <algorithm>
#include <map>

using namespace vstub;
using namespace vstub::structure;

namespace {

struct LineState {
    tag_t window = 0;
    tag_t parent = 0;      // 0 for the top line
    tag_t view_type = 0;   // view type whose view revision the children come from (0: default, else first)
    tag_t packed_into = 0; // the sibling that a pack merged this line into
    tag_t occurrence = 0;  // the occurrence the line shows (0 for the top line)
    bool children_made = false;
    std::vector<tag_t> children;
};

std::map<tag_t, LineState> g_lines;
const bool g_registered = (on_reset([] { g_lines.clear(); }), true);

// Attribute ids are positions in this table, counted from 1.
struct Attribute {
    const char* name;
    bool holds_object;
};
const Attribute kAttributes[] = {{"bl_item", true},          {"bl_revision", true},
                                 {"bl_quantity", false},     {"bl_sequence_no", false},
                                 {"bl_item_item_id", false}, {"bl_rev_item_revision_id", false},
                                 {"bl_bomview_rev", true},   {"bl_pack_count", false}};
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
    set_note_properties(*find_object(line), occ);
    return line;
}

void make_children(tag_t line) {
    LineState& state = g_lines[line];
    state.children_made = true;
    Object* o = find_object(line);
    tag_t bvr = bvr_of_revision(tag_prop(*o, "bl_revision"), state.view_type);
    Object* b = find_object(bvr);
    if (!b) return;
    std::vector<tag_t> children;
    for (tag_t t : tags_prop(*b, "occurrences"))
        if (Object* occ = object_of_class(t, kOccurrenceClass))
            children.push_back(line_of_occurrence(state.window, line, state.view_type, *occ));
    state.children = children;  // map entries stay in place while make_line adds lines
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

bool equal_lines(const Object& a, const Object& b) {
    return tag_prop(a, "bl_revision") == tag_prop(b, "bl_revision") &&
           string_prop(a, "bl_sequence_no") == string_prop(b, "bl_sequence_no");
}

// The lines a pack merged into the line, in the order they were made.
std::vector<tag_t> packed_into(tag_t line) {
    std::vector<tag_t> merged;
    for (const auto& entry : g_lines)
        if (entry.second.packed_into == line) merged.push_back(entry.first);
    return merged;
}

void set_pack_count(tag_t line) {
    if (Object* o = find_object(line))
        o->props["bl_pack_count"] = Value::of_int(1 + static_cast<int>(packed_into(line).size()));
}

// Writes a line's find number and quantity to its occurrence, which is saved.
void save_line(tag_t line, const LineState& state) {
    Object* l = find_object(line);
    Object* occ = object_of_class(state.occurrence, kOccurrenceClass);
    if (!l || !occ) return;
    occ->props["seq_no"] = Value::of_string(string_prop(*l, "bl_sequence_no"));
    occ->props["quantity"] = Value::of_string(string_prop(*l, "bl_quantity"));
    occ->saved_props = occ->props;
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
    return state->children;
}

}  // namespace structure
}  // namespace vstub

extern "C" {

int ASB_create_window(tag_t* window) {
    if (int rc = enter(__func__)) return rc;
    if (!window) return fail(33080);
    Object& w = create_object(kWindowClass, kWindowClass);
    w.props["rule"] = Value::of_tag(default_rule());
    *window = w.tag;
    return 0;
}

int ASB_set_window_config_rule(tag_t window, tag_t rule) {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    if (rule && !object_of_class(rule, kRuleClass)) return fail(33080);
    w->props["rule"] = Value::of_tag(rule);
    return 0;
}

int ASB_set_window_top_line(tag_t window, tag_t item, tag_t revision, tag_t bom_view, tag_t* top_line) {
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
}

int ASB_ask_window_top_line(tag_t window, tag_t* top_line) {
    if (int rc = enter(__func__)) return rc;
    if (!top_line) return fail(33080);
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    *top_line = tag_prop(*w, "top_line");
    return 0;
}

int ASB_close_window(tag_t window) {
    if (int rc = enter(__func__)) return rc;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    delete_window_lines(window);
    w->deleted = true;
    return 0;
}

int ASB_line_ask_child_lines(tag_t line, int* count, tag_t** children) {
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
}

int ASB_line_look_up_attribute(const char* name, int* attribute) {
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
}

int ASB_line_ask_attribute_tag(tag_t line, int attribute, tag_t* value) {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    if (!line_state(line)) return fail(ASB_not_a_line);
    if (attribute < 1 || attribute > kAttributeCount) return fail(ASB_unknown_attribute);
    const Attribute& a = kAttributes[attribute - 1];
    if (!a.holds_object) return fail(ASB_attribute_not_a_tag);
    *value = tag_prop(*find_object(line), a.name);
    return 0;
}

int ASB_line_pack(tag_t line) {
    if (int rc = enter(__func__)) return rc;
    LineState* state = line_state(line);
    if (!state) return fail(ASB_not_a_line);
    LineState* parent = line_state(state->parent);
    if (!parent || state->packed_into) return 0;  // the top line has no siblings; a packed line is done
    const Object& kept = *find_object(line);
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end();) {
        if (*it != line && equal_lines(kept, *find_object(*it))) {
            g_lines[*it].packed_into = line;  // stays a valid line, no longer among the children
            it = siblings.erase(it);
        } else {
            ++it;
        }
    }
    set_pack_count(line);
    return 0;
}

int ASB_line_unpack(tag_t line) {
    if (int rc = enter(__func__)) return rc;
    LineState* state = line_state(line);
    if (!state) return fail(ASB_not_a_line);
    LineState* parent = line_state(state->parent);
    std::vector<tag_t> merged = packed_into(line);
    if (!parent || merged.empty()) return 0;
    auto& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), line);
    if (at != siblings.end()) ++at;
    for (tag_t t : merged) g_lines[t].packed_into = 0;
    siblings.insert(at, merged.begin(), merged.end());
    set_pack_count(line);
    return 0;
}

int ASB_ask_window_config_rule(tag_t window, tag_t* rule) {
    if (int rc = enter(__func__)) return rc;
    if (!rule) return fail(33080);
    *rule = 0;
    Object* w = window_object(window);
    if (!w) return fail(ASB_not_a_window);
    *rule = tag_prop(*w, "rule");
    return 0;
}

int ASB_save_window(tag_t window) {
    if (int rc = enter(__func__)) return rc;
    if (!window_object(window)) return fail(ASB_not_a_window);
    for (const auto& entry : g_lines)
        if (entry.second.window == window) save_line(entry.first, entry.second);
    return 0;
}

}  // extern "C"
