// The objects that hold an object in one of their reference values, and what keeps an object from
// being deleted.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <algorithm>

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

std::vector<const Object*> objects_referring_to(tag_t object) {
    std::vector<const Object*> out;
    for (const auto& entry : store().objects) {
        const Object& o = entry.second;
        if (o.deleted || o.tag == object) continue;
        for (const auto& p : o.props)
            if (holds(p.second, object)) {
                out.push_back(&o);
                break;
            }
    }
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
