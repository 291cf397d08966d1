// FLD: folders and their contents ("contents", a list of object references).
#include "object_model.hpp"

#include <velmora/fld.h>
#include <velmora/knd.h>

#include <algorithm>

using namespace vstub;
using namespace vstub::objects;

namespace {
// Keeps folders as objects whose contents are an ordered list of tags in one property. Both insert
// calls end in insert_at, which checks the folder and the objects, splices the tags in and writes
// the whole list back. The two queries read that list and leave out tags that no longer resolve to
// an object, so they agree on what a folder holds.
constexpr const char* kFolder = "Folder";
constexpr const char* kContents = "contents";

// The lookup makes repeated calls harmless, so both creation and insertion can call this without
// knowing which ran first.
void define_folder_properties() {
    if (!find_property(kFolder, kContents)) define_property(kFolder, kContents, Value::Tag, true);
}

// A null result means *rc already holds the code to return, so callers pass it on without calling
// fail again.
Object* folder_or_fail(tag_t tag, int* rc) {
    Object* o = loadable_or_fail(tag, rc);
    if (o && !class_is_a(o->class_name, kFolder)) {
        *rc = fail(kInvalidArgument);
        return nullptr;
    }
    return o;
}

// Puts the objects into the folder's contents at the position (past the end: appended).
int insert_at(tag_t folder, const std::vector<tag_t>& objects, int position) {
    int rc = 0;
    Object* o = folder_or_fail(folder, &rc);
    if (!o) return rc;
    // Every object is checked before the list is touched, so one bad tag in a batch leaves the
    // folder unchanged.
    for (tag_t object : objects)
        if (!object_or_fail(object, &rc)) return rc;
    define_folder_properties();
    std::vector<tag_t> contents = tag_list(*o, kContents);
    // With contents A, B, C and objects X, Y, position 1 gives A, X, Y, B, C, while position 7 is
    // cut to 3 and appends. Positions count stored entries, including tags the queries skip.
    size_t at = static_cast<size_t>(position) < contents.size() ? static_cast<size_t>(position) : contents.size();
    contents.insert(contents.begin() + static_cast<long>(at), objects.begin(), objects.end());
    return write_value(*o, kContents, Value::of_tags(contents));
}
}  // namespace

extern "C" {

int FLD_create(const char* name, const char* description, tag_t* folder) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !folder) return fail(kInvalidArgument);
    *folder = NULLTAG;
    // Tested before create_object so that a missing type leaves no half-made folder behind.
    if (type_tag(kFolder) == NULLTAG) return fail(KND_type_not_found);
    define_folder_properties();
    Object& o = create_object(kFolder, kFolder);
    o.props["object_name"] = Value::of_string(name);
    o.props["object_desc"] = Value::of_string(description ? description : "");
    *folder = o.tag;
    return 0;
} VL_CALL_STATUS

int FLD_insert_instances(tag_t folder, int count, const tag_t* objects, int position) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && !objects) || position < 0) return fail(kInvalidArgument);
    // A count of 0 with null objects makes an empty vector; the folder is still checked and its
    // list is written back unchanged.
    return insert_at(folder, std::vector<tag_t>(objects, objects + count), position);
} VL_CALL_STATUS

int FLD_insert(tag_t folder, tag_t object, int position) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (position < 0) return fail(kInvalidArgument);
    return insert_at(folder, {object}, position);
} VL_CALL_STATUS

}  // extern "C"

extern "C" int FLD_ask_references(tag_t folder, int sort_criterion, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !objects) return fail(kInvalidArgument);
    *count = 0;
    *objects = nullptr;
    if (sort_criterion != FLD_fsc_as_ordered && sort_criterion != FLD_fsc_by_name) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = folder_or_fail(folder, &rc);
    if (!o) return rc;
    std::vector<tag_t> contents;
    for (tag_t t : tag_list(*o, kContents))
        if (find_object(t)) contents.push_back(t);
    // A stable sort keeps folder order among objects of equal name.
    if (sort_criterion == FLD_fsc_by_name)
        std::stable_sort(contents.begin(), contents.end(), [](tag_t a, tag_t b) {
            // find_object can be dereferenced here because the loop above kept only tags it
            // resolves.
            return first_string(*find_object(a), "object_name") < first_string(*find_object(b), "object_name");
        });
    return hand_out_tags(contents, count, objects) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

extern "C" int FLD_ask_size(tag_t folder, int* count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count) return fail(kInvalidArgument);
    *count = 0;
    int rc = 0;
    Object* o = folder_or_fail(folder, &rc);
    if (!o) return rc;
    // Uses the same filter as FLD_ask_references, so the size equals the count that call hands
    // out.
    for (tag_t t : tag_list(*o, kContents))
        if (find_object(t)) ++*count;
    return 0;
} VL_CALL_STATUS
