// Shared helpers of the structure modules: items and revisions, configuration, view revisions.
#include "structure.hpp"

namespace vstub {
namespace structure {

namespace {
tag_t g_default_view_type = 0;
tag_t g_default_rule = 0;
// Registered during static initialisation, so a store reset also clears both handles; they live
// outside the store and would otherwise keep tags from before the reset.
const bool g_registered = (on_reset([] {
                               g_default_view_type = 0;
                               g_default_rule = 0;
                           }),
                           true);

// The pointer leads into the object's own map, so use it before that property is erased or
// assigned. Reading through a const object notes no value change.
const Value* prop_value(const Object& o, const std::string& prop) {
    auto it = o.props.find(prop);
    return it == o.props.end() ? nullptr : &it->second;
}
}  // namespace

int hand_out_text(const std::string& text, char** out) {
    *out = hpa_strdup(text);
    return *out ? 0 : fail(2002);
}

Object* object_of_class(tag_t tag, const char* class_name) {
    Object* o = find_object(tag);
    return o && class_is_a(o->class_name, class_name) ? o : nullptr;
}

// A missing property, one of another kind, an empty list and a stored 0 all answer 0.
tag_t tag_prop(const Object& o, const std::string& prop) {
    const Value* v = prop_value(o, prop);
    return v && v->kind == Value::Tag && !v->tags.empty() ? v->tags[0] : 0;
}

std::vector<tag_t> tags_prop(const Object& o, const std::string& prop) {
    const Value* v = prop_value(o, prop);
    return v && v->kind == Value::Tag ? v->tags : std::vector<tag_t>();
}

std::string string_prop(const Object& o, const std::string& prop) {
    const Value* v = prop_value(o, prop);
    return v && v->kind == Value::String && !v->strings.empty() ? v->strings[0] : std::string();
}

std::vector<std::string> strings_prop(const Object& o, const std::string& prop) {
    const Value* v = prop_value(o, prop);
    return v && v->kind == Value::String ? v->strings : std::vector<std::string>();
}

// Tells a stored empty text from an absent one, which string_prop answers alike.
bool has_string_prop(const Object& o, const std::string& prop) {
    const Value* v = prop_value(o, prop);
    return v && v->kind == Value::String && !v->strings.empty();
}

// Works on a copy and writes the whole list back, so a property that is missing or of another kind
// becomes a list of just this tag. Duplicates are kept.
void append_tag(Object& o, const std::string& prop, tag_t value) {
    std::vector<tag_t> tags = tags_prop(o, prop);
    tags.push_back(value);
    o.props[prop] = Value::of_tags(tags);
}

bool is_revision(tag_t tag) { return object_of_class(tag, "ItemRevision") != nullptr; }
bool is_item(tag_t tag) { return object_of_class(tag, "Item") != nullptr; }

tag_t item_of_revision(tag_t revision) {
    Object* rev = object_of_class(revision, "ItemRevision");
    return rev ? tag_prop(*rev, "items_tag") : 0;
}

// Tags of deleted revisions stay in the item's list and are skipped here.
std::vector<tag_t> revisions_of_item(tag_t item) {
    std::vector<tag_t> revisions;
    if (Object* o = object_of_class(item, "Item"))
        for (tag_t t : tags_prop(*o, "revision_list"))
            if (find_object(t)) revisions.push_back(t);
    return revisions;  // creation order
}

bool is_released(tag_t revision) {
    Object* rev = find_object(revision);
    return rev && !tags_prop(*rev, "release_status_list").empty();
}

// Walks from the newest revision back and takes the first that the rule admits. With A and B
// released and C not, LatestReleased gives B, while LatestWorking and rule 0 both give C, with the
// reasons "Working" and "Latest".
tag_t configure(tag_t rule, tag_t item, std::string* reason) {
    std::vector<tag_t> revisions = revisions_of_item(item);
    Object* r = rule ? find_object(rule) : nullptr;
    // Stays -1 for no rule, a deleted rule or one without an integer rule_kind; neither filter
    // below then applies.
    int kind = -1;
    if (r) {
        auto it = r->props.find("rule_kind");
        if (it != r->props.end() && it->second.kind == Value::Int && !it->second.ints.empty()) kind = it->second.ints[0];
    }
    // The index is unsigned, so it is tested before it is decremented: three revisions visit 2, 1,
    // 0 and an empty list visits none.
    for (size_t i = revisions.size(); i-- > 0;) {
        tag_t rev = revisions[i];
        bool released = is_released(rev);
        if (kind == LatestWorking && released) continue;
        if (kind == LatestReleased && !released) continue;
        if (reason) *reason = kind == LatestWorking ? "Working" : kind == LatestReleased ? "Released" : "Latest";
        return rev;
    }
    if (reason) *reason = "No configured revision";
    return 0;
}

tag_t default_view_type() { return g_default_view_type; }
// Looked up on each call, so a rule deleted after it was set answers 0.
tag_t default_rule() { return find_object(g_default_rule) ? g_default_rule : 0; }
void set_default_rule(tag_t rule) { g_default_rule = rule; }
void set_default_view_type(tag_t view_type) { g_default_view_type = view_type; }

// Goes from the view revision through its view to the type; a broken link on the way gives 0.
tag_t view_type_of_bvr(tag_t bvr) {
    Object* b = object_of_class(bvr, kBvrClass);
    Object* view = b ? object_of_class(tag_prop(*b, "bom_view"), kBomViewClass) : nullptr;
    return view ? tag_prop(*view, "view_type") : 0;
}

tag_t bvr_of_revision(tag_t revision, tag_t view_type) {
    Object* rev = find_object(revision);
    if (!rev) return 0;
    std::vector<tag_t> bvrs = tags_prop(*rev, kRevViewRevisions);
    tag_t wanted = view_type ? view_type : g_default_view_type;
    for (tag_t bvr : bvrs)
        if (find_object(bvr) && view_type_of_bvr(bvr) == wanted) return bvr;
    // A type asked for by the caller has no fallback; only a call with 0 goes on to the first live
    // view revision.
    if (view_type) return 0;
    for (tag_t bvr : bvrs)
        if (find_object(bvr)) return bvr;
    return 0;
}

}  // namespace structure
}  // namespace vstub
