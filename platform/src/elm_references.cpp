// ELM: where an object is referenced, through the reference properties of the
// other objects (folder contents, attachments, any tag property).
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/elm.h>

#include <algorithm>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

bool refers_to(const Object& o, tag_t target) {
    for (const auto& prop : o.props)
        if (prop.second.kind == Value::Tag &&
            std::find(prop.second.tags.begin(), prop.second.tags.end(), target) != prop.second.tags.end())
            return true;
    return false;
}

// A relation that holds the target as its secondary object stands for its primary object, as the
// platform lists the objects that relate the target rather than the relation itself.
tag_t referrer_of(const Object& o, tag_t target) {
    if (o.class_name != kRelation) return o.tag;
    std::vector<tag_t> secondary = tag_list(o, "secondary_object");
    std::vector<tag_t> primary = tag_list(o, "primary_object");
    if (secondary.empty() || secondary[0] != target || primary.empty()) return o.tag;
    return primary[0];
}

std::vector<tag_t> direct_referrers(tag_t target) {
    std::vector<tag_t> out;
    for (const auto& entry : store().objects)
        if (!entry.second.deleted && entry.first != target && refers_to(entry.second, target)) {
            tag_t r = referrer_of(entry.second, target);
            if (r != target && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
        }
    return out;
}

}  // namespace

extern "C" {

int ELM_where_referenced(tag_t object, int level, int* count, int** levels, tag_t** referencers) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !levels || !referencers) return fail(kInvalidArgument);
    *count = 0;
    *levels = nullptr;
    *referencers = nullptr;
    int rc = 0;
    if (!object_or_fail(object, &rc)) return rc;
    std::vector<tag_t> found{object}, wave{object};
    std::vector<int> depths{0};
    for (int depth = 1; !wave.empty() && (level <= 0 || depth <= level); ++depth) {
        std::vector<tag_t> next;
        for (tag_t t : wave)
            for (tag_t r : direct_referrers(t))
                if (std::find(found.begin(), found.end(), r) == found.end()) {
                    found.push_back(r);
                    depths.push_back(depth);
                    next.push_back(r);
                }
        wave = next;
    }
    found.erase(found.begin());
    depths.erase(depths.begin());
    if (found.empty()) return 0;
    *levels = hpa_array(depths);
    *referencers = hpa_array(found);
    if (!*levels || !*referencers) {
        HPA_free(*levels);
        HPA_free(*referencers);
        *levels = nullptr;
        *referencers = nullptr;
        return fail(kNoMemory);
    }
    *count = static_cast<int>(found.size());
    return 0;
} VL_CALL_STATUS

}  // extern "C"
