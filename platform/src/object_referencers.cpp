// The objects that hold an object in one of their reference values, and what keeps an object from
// being deleted.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <algorithm>
#include <set>

namespace vstub {
namespace objects {
namespace {

constexpr const char* kAnchorClass = "RevisionAnchor";

bool holds(const Value& v, tag_t object) { return std::find(v.tags.begin(), v.tags.end(), object) != v.tags.end(); }

// The references that the deletion of the object clears itself: a job leaves the stage lists of its
// targets and takes its tasks along; an item takes its revisions, its views and its master-form relations
// along; a view its view revisions.
bool cleared_by_deletion(const Object& referencer, const std::string& prop, const Object& deleted) {
    if (deleted.class_name == wkf::kJobClass) {
        const wkf::Task* task = wkf::find_task(referencer.tag);
        return prop == "process_stage_list" || (task && task->job == deleted.tag);
    }
    if (class_is_a(deleted.class_name, "PSBOMView")) return prop == "bom_view";
    if (!class_is_a(deleted.class_name, kItem)) return false;
    if (prop == "items_tag" || prop == "parent_item") return true;
    if (referencer.class_name != kRelation || prop != "primary_object") return false;
    std::vector<tag_t> type = tag_list(referencer, "relation_type");
    return !type.empty() && type[0] == type_tag(kMasterFormRelation);
}

}  // namespace

namespace {

bool holds_anywhere(const Object& o, tag_t object) {
    for (const auto& p : o.props)
        if (holds(p.second, object)) return true;
    return false;
}

// Adds the objects whose values changed since the last question to the holders of what they hold now.
// An object noted in the call going on stays noted: a writer in this call may still change it.
void take_in_changed_owners() {
    Store& s = store();
    std::set<tag_t> still_changing;
    for (tag_t owner : s.changed_owners) {
        const Object* o = stored_object(owner);
        if (!o) continue;
        for (const auto& p : o->props)
            for (tag_t held : p.second.tags) {
                std::vector<tag_t>& of_held = s.holders[held];
                if (of_held.empty() || of_held.back() != owner) of_held.push_back(owner);
            }
        if (o->props.noted_in() == current_call()) still_changing.insert(owner);
    }
    s.changed_owners.assign(still_changing.begin(), still_changing.end());
}

}  // namespace

std::vector<const Object*> holders_of(tag_t object) {
    take_in_changed_owners();
    std::vector<const Object*> out;
    auto found = store().holders.find(object);
    if (found == store().holders.end()) return out;
    std::vector<tag_t>& holders = found->second;
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    // Those erased or no longer holding it leave the list.
    holders.erase(std::remove_if(holders.begin(), holders.end(),
                                 [object](tag_t holder) {
                                     const Object* o = stored_object(holder);
                                     return !o || !holds_anywhere(*o, object);
                                 }),
                  holders.end());
    for (tag_t holder : holders)
        if (const Object* o = stored_object(holder); !o->deleted) out.push_back(o);
    return out;
}

std::vector<const Object*> objects_referring_to(tag_t object) {
    std::vector<const Object*> out;
    for (const Object* o : holders_of(object))
        if (o->tag != object) out.push_back(o);
    return out;
}

const Object* first_holder_against_deletion(const Object& object) {
    for (const Object* r : objects_referring_to(object.tag)) {
        if (r->class_name == kAnchorClass) continue;
        bool kept = false;
        for (const auto& p : r->props)
            kept = kept || (holds(p.second, object.tag) && !cleared_by_deletion(*r, p.first, object));
        if (kept) return r;
    }
    return nullptr;
}

}  // namespace objects
}  // namespace vstub
