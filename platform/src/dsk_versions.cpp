// DSK: dataset versions. Every dataset has one RevisionAnchor that lists its versions, oldest first. Saving
// a saved dataset (PRV_save) keeps the dataset's tag as the newest version and puts a copy of its
// previous saved state behind it as the next older version.
#include "dsk_model.hpp"

#include <velmora/dsk.h>

#include <algorithm>

namespace vstub {
namespace dsk {

namespace {
constexpr const char* kAnchorClass = "RevisionAnchor";
constexpr const char* kAnchorProp = "rev_anchor";
constexpr const char* kRevisionsProp = "revisions";
}  // namespace

tag_t anchor_of(Object& dataset) {
    tag_t anchor = prop_tag(dataset, kAnchorProp);
    if (find_object(anchor)) return anchor;
    ensure_class(kAnchorClass, "");
    Object& a = create_object(kAnchorClass, kAnchorClass);
    a.props[kRevisionsProp] = Value::of_tags({dataset.tag});
    a.saved = true;
    a.saved_props = a.props;
    dataset.props[kAnchorProp] = Value::of_tag(a.tag);
    dataset.saved_props[kAnchorProp] = Value::of_tag(a.tag);
    return a.tag;
}

std::vector<tag_t> versions_of(tag_t anchor) {
    std::vector<tag_t> live;
    Object* a = find_object(anchor);
    if (!a) return live;
    auto it = a->props.find(kRevisionsProp);
    if (it == a->props.end()) return live;
    for (tag_t t : it->second.tags)
        if (find_dataset(t)) live.push_back(t);
    return live;
}

void keep_previous_version(Object& dataset) {
    if (!dataset.saved || !class_is_a(dataset.class_name, kDatasetClass)) return;
    tag_t anchor = anchor_of(dataset);
    std::map<std::string, Value> previous = dataset.saved_props;
    Object& older = create_object(dataset.class_name, dataset.type_name);
    older.props = previous;
    older.props[kAnchorProp] = Value::of_tag(anchor);
    older.saved_props = older.props;
    older.saved = true;
    Object& a = *find_object(anchor);
    std::vector<tag_t>& list = a.props[kRevisionsProp].tags;
    auto at = std::find(list.begin(), list.end(), dataset.tag);
    list.insert(at, older.tag);
    a.saved_props = a.props;
}

}  // namespace dsk
}  // namespace vstub

using namespace vstub;

extern "C" {

int DSK_ask_dataset_anchor(tag_t dataset, tag_t* anchor) {
    if (int rc = enter(__func__)) return rc;
    if (!anchor) return fail(33080);
    *anchor = 0;
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    *anchor = dsk::anchor_of(*ds);
    return 0;
}

int DSK_count_anchor_revisions(tag_t anchor, int* count) {
    if (int rc = enter(__func__)) return rc;
    if (!count) return fail(33080);
    *count = 0;
    if (!find_object(anchor)) return fail(515146);
    *count = static_cast<int>(dsk::versions_of(anchor).size());
    return 0;
}

int DSK_ask_anchor_revision(tag_t anchor, int index, tag_t* dataset) {
    if (int rc = enter(__func__)) return rc;
    if (!dataset) return fail(33080);
    *dataset = 0;
    if (!find_object(anchor)) return fail(515146);
    std::vector<tag_t> versions = dsk::versions_of(anchor);
    if (index < 0 || index >= static_cast<int>(versions.size())) return fail(33080);
    *dataset = versions[static_cast<size_t>(index)];
    return 0;
}

int DSK_ask_dataset(tag_t dataset, tag_t* newest) {
    if (int rc = enter(__func__)) return rc;
    if (!newest) return fail(33080);
    *newest = 0;
    Object* ds = dsk::find_dataset(dataset);
    if (!ds) return fail(515146);
    std::vector<tag_t> versions = dsk::versions_of(dsk::anchor_of(*ds));
    *newest = versions.empty() ? dataset : versions.back();
    return 0;
}

}  // extern "C"
