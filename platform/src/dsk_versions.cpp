// DSK, versions: every dataset has one revision anchor (made when first needed)
// that references its versions, oldest first. The dataset's own tag stays the
// newest version: a save through PRV_save puts a copy of its previous saved
// state behind it as the next older version; DSK_save_myself saves in place.
#include "dsk_model.hpp"
#include "object_model.hpp"

#include <velmora/dsk.h>

#include <algorithm>

namespace vstub {
namespace dsk {
namespace {

// Tracks dataset versions through anchor objects. A process-wide map leads from a version's tag to
// its anchor, and the anchor's revisions property holds the ordered list, so a version query reads
// the map first and the anchor second. A dataset without a map entry counts as its own single
// version until anchor_of creates the anchor. Exported functions that take a dataset resolve it
// through dataset_or_fail, while those that take an anchor check the object's class themselves.
constexpr const char* kAnchorClass = "RevisionAnchor";
constexpr const char* kRevisionsProp = "revisions";

// The anchor of each version.
std::map<tag_t, tag_t>& anchors() {
    // The map is allocated once and not freed, so it stays usable during static destruction. The
    // reset hook is registered together with it and empties the map in place, which keeps
    // references to it valid.
    static std::map<tag_t, tag_t>* a = [] {
        auto* fresh = new std::map<tag_t, tag_t>();
        on_reset([] { anchors().clear(); });
        return fresh;
    }();
    return *a;
}

}  // namespace

// Although the dataset is const, this call can add an anchor object to the store and an entry to
// the map. A new anchor lists just this dataset.
tag_t anchor_of(const Object& dataset) {
    auto it = anchors().find(dataset.tag);
    if (it != anchors().end()) return it->second;
    ensure_class(kAnchorClass, "");
    Object& anchor = create_object(kAnchorClass, kAnchorClass);
    // The anchor starts out as a saved object whose saved_props equal its props, and set_versions
    // keeps the two equal, so a change to the list needs no separate save.
    anchor.saved = true;
    anchor.props[kRevisionsProp] = Value::of_tags({dataset.tag});
    anchor.saved_props = anchor.props;
    anchors()[dataset.tag] = anchor.tag;
    return anchor.tag;
}

namespace {

std::vector<tag_t> versions_of_anchor(tag_t anchor) {
    const Object* a = find_object(anchor);
    return a ? objects::tag_list(*a, kRevisionsProp) : std::vector<tag_t>();
}

// Replaces the whole list rather than adding to it. The anchor must resolve to an object.
void set_versions(tag_t anchor, const std::vector<tag_t>& versions) {
    Object* a = find_object(anchor);
    a->props[kRevisionsProp] = Value::of_tags(versions);
    a->saved_props = a->props;
}

}  // namespace

std::vector<tag_t> versions_of(const Object& dataset) {
    auto it = anchors().find(dataset.tag);
    return it == anchors().end() ? std::vector<tag_t>{dataset.tag} : versions_of_anchor(it->second);
}

// The copy is built from saved_props, not from the current values, so this has to run before a
// save replaces them.
void keep_previous_version(Object& dataset) {
    tag_t anchor = anchor_of(dataset);
    Object& copy = create_object(dataset.class_name, dataset.type_name);
    copy.props = copy.saved_props = dataset.saved_props;
    copy.saved = true;
    std::vector<tag_t> versions = versions_of_anchor(anchor);
    // Inserting in front of the dataset's own tag keeps that tag last, which is what marks it as
    // newest: A, D becomes A, copy, D. The map entry added below lets a lookup that starts from
    // the copy reach the same anchor.
    versions.insert(std::find(versions.begin(), versions.end(), dataset.tag), copy.tag);
    set_versions(anchor, versions);
    anchors()[copy.tag] = anchor;
}

void keep_versions(const Object& dataset, const std::vector<tag_t>& kept) {
    set_versions(anchor_of(dataset), kept);
}

bool is_older_version(tag_t dataset) {
    auto it = anchors().find(dataset);
    if (it == anchors().end()) return false;
    std::vector<tag_t> versions = versions_of_anchor(it->second);
    // A dataset without an anchor, or one whose anchor has no list, does not count as older;
    // otherwise any place but the last does.
    return !versions.empty() && versions.back() != dataset;
}

void delete_version(Object& dataset) {
    dataset.deleted = true;
    auto it = anchors().find(dataset.tag);
    if (it == anchors().end()) return;
    tag_t anchor = it->second;
    std::vector<tag_t> versions = versions_of_anchor(anchor);
    // With versions A, B, C, deleting B leaves A, C on the anchor, while deleting C marks A, B, C
    // and the anchor as deleted. The map entries stay in both cases.
    bool newest = !versions.empty() && versions.back() == dataset.tag;
    if (!newest) {
        versions.erase(std::remove(versions.begin(), versions.end(), dataset.tag), versions.end());
        set_versions(anchor, versions);
        return;
    }
    for (tag_t v : versions)
        if (Object* o = find_object(v)) o->deleted = true;
    if (Object* a = find_object(anchor)) a->deleted = true;
}

}  // namespace dsk
}  // namespace vstub

using namespace vstub;

namespace {
constexpr int kArgumentCode = 33080;
constexpr int kTagInvalidCode = 515146;
}  // namespace

namespace vstub::dsk {
Object* dataset_or_fail(tag_t tag, int* rc) {
    Object* ds = find_dataset(tag);
    *rc = ds ? 0 : fail(kTagInvalidCode);
    return ds;
}
}  // namespace vstub::dsk

using dsk::dataset_or_fail;

extern "C" {

int DSK_save_myself(tag_t dataset) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    return objects::save_instance(*ds, false);
} VL_CALL_STATUS

int DSK_ask_dataset_anchor(tag_t dataset, tag_t* anchor) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!anchor) return fail(kArgumentCode);
    *anchor = 0;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    *anchor = dsk::anchor_of(*ds);
    return 0;
} VL_CALL_STATUS

int DSK_count_anchor_revisions(tag_t anchor, int* count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count) return fail(kArgumentCode);
    *count = 0;
    const Object* a = find_object(anchor);
    // An existing object of another class, such as a dataset, gets the same code as an unknown
    // tag.
    if (!a || a->class_name != "RevisionAnchor") return fail(kTagInvalidCode);
    *count = static_cast<int>(objects::tag_list(*a, "revisions").size());
    return 0;
} VL_CALL_STATUS

int DSK_ask_anchor_revision(tag_t anchor, int index, tag_t* version) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!version) return fail(kArgumentCode);
    *version = 0;
    const Object* a = find_object(anchor);
    if (!a || a->class_name != "RevisionAnchor") return fail(kTagInvalidCode);
    std::vector<tag_t> versions = objects::tag_list(*a, "revisions");
    // The index counts from 0, unlike the position in DSK_ask_dataset_at: with three versions, 0
    // to 2 are accepted.
    if (index < 0 || static_cast<size_t>(index) >= versions.size()) return fail(kArgumentCode);
    *version = versions[static_cast<size_t>(index)];
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset(tag_t dataset, tag_t* newest) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!newest) return fail(kArgumentCode);
    *newest = 0;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    *newest = dsk::versions_of(*ds).back();
    return 0;
} VL_CALL_STATUS

int DSK_ask_dataset_prev_rev(tag_t dataset, tag_t* previous) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!previous) return fail(kArgumentCode);
    *previous = 0;
    int rc = 0;
    Object* ds = dataset_or_fail(dataset, &rc);
    if (!ds) return rc;
    std::vector<tag_t> versions = dsk::versions_of(*ds);
    auto at = std::find(versions.begin(), versions.end(), dataset);
    *previous = dataset;
    // The output already holds the dataset's own tag here, so a caller at the oldest version
    // receives that tag along with DSK_no_previous_version.
    if (at == versions.begin()) return fail(DSK_no_previous_version);
    *previous = *(at - 1);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
