// FSX: the storage volumes. Each volume is an object of the class "Volume" (so its tag is valid) whose
// data lies in the side table here; changes are recorded there and written back with a batch site.
#include "dsk_model.hpp"
#include "fsx_model.hpp"
#include "store_inl.hpp"

#include <velmora/fsx.h>
#include <velmora/hpa.h>

#include <algorithm>
#include <cstring>

namespace vstub::fsx {

// Keeps the storage volumes in one in-memory vector and answers the FSX calls from it. Queries
// look a volume up by tag or name and hand out copies of its fields, while changes write straight
// into the vector's element and need a session user. Pointers from the find functions point into
// the vector, so adding a volume or a reset can invalidate them.
std::vector<Volume>& volumes() {
    // The vector is never deleted, so it stays usable while other statics are destroyed at exit.
    static std::vector<Volume>* v = [] {
        auto* fresh = new std::vector<Volume>();
        // Registered once, with the first use of the table; the callback fetches the vector again
        // when the reset runs.
        on_reset([] { volumes().clear(); });
        return fresh;
    }();
    return *v;
}

Volume* find_volume(tag_t tag) {
    // The test for a nonzero tag keeps 0 from matching a volume whose tag still has its default of
    // 0.
    for (Volume& v : volumes())
        if (tag && v.tag == tag) return &v;
    return nullptr;
}

Volume* find_volume_by_name(const std::string& name) {
    // Names are not kept unique, so the volume made first wins.
    for (Volume& v : volumes())
        if (v.name == name) return &v;
    return nullptr;
}

Volume& add_volume(const std::string& name) {
    // The class is ensured first because the object created next belongs to it.
    dsk::ensure_class("Volume", "");
    Volume v;
    v.tag = create_object("Volume", "Volume").tag;
    v.name = name;
    volumes().push_back(v);
    // The reference holds only until the vector grows or is cleared; keep the tag for longer use.
    return volumes().back();
}

std::string kind_text(int kind) {
    switch (kind) {
        case FSX_machine_windows: return "Windows";
        case FSX_machine_vms: return "VMS";
        case FSX_machine_unix: return "Unix";
        default: return std::string();
    }
}

int kind_of(const std::string& text) {
    // Searching through kind_text keeps the spellings in one place. The match is exact, so "unix"
    // gives -1.
    for (int kind = 0; kind < FSX_machine_kinds; ++kind)
        if (text == kind_text(kind)) return kind;
    return -1;
}

}  // namespace vstub::fsx

using namespace vstub;
using fsx::Volume;

namespace {

// Sets *rc on both paths, so a caller may return it whenever the result is null.
Volume* volume_or_fail(tag_t tag, int* rc) {
    Volume* v = fsx::find_volume(tag);
    *rc = v ? 0 : fail(FSX_invalid_volume);
    return v;
}

int hand_out(const std::string& text, char** out) {
    *out = hpa_strdup(text);
    return *out ? 0 : fail(2002);
}

int hand_out_tags(const std::vector<tag_t>& tags, int* count, tag_t** out) {
    *count = 0;
    *out = nullptr;
    // An empty list is a success with count 0 and a null array, not an allocation failure.
    if (tags.empty()) return 0;
    *out = hpa_array(tags);
    if (!*out) return fail(2002);
    std::copy(tags.begin(), tags.end(), *out);
    *count = static_cast<int>(tags.size());
    return 0;
}

// A text of the volume (HPA), null after a failure.
int hand_out_field(tag_t volume, std::string Volume::*field, char** out) {
    if (!out) return fail(33080);
    *out = nullptr;
    int rc = 0;
    Volume* v = volume_or_fail(volume, &rc);
    // The member pointer picks the text to copy, which lets the name and node queries share one
    // lookup.
    return v ? hand_out(v->*field, out) : rc;
}

bool is_accessor(tag_t tag) { return find_user(tag) || find_group(tag); }

// The volume whose access a grant or revoke changes: null (and *rc) without a session, for a wrong volume or
// for an accessor that is no user or group.
Volume* access_change_of(tag_t volume, tag_t accessor, int* rc) {
    // The session is tested before the tags, so without a user the answer is the same whether or
    // not the volume exists.
    if (!store().session.user) {
        *rc = fail(515142);
        return nullptr;
    }
    Volume* v = volume_or_fail(volume, rc);
    if (v && !is_accessor(accessor)) {
        *rc = fail(FSX_invalid_accessor);
        return nullptr;
    }
    return v;
}

int change(tag_t volume, const char* name, const char* node, char* paths[FSX_machine_kinds], int kind) {
    // All checks come before the first assignment, so a refused call leaves the volume as it was.
    if (!node || !paths || kind < 0 || kind >= FSX_machine_kinds) return fail(33080);
    if (!store().session.user) return fail(515142);
    int rc = 0;
    Volume* v = volume_or_fail(volume, &rc);
    if (!v) return rc;
    // A null name means keep the present one, which is how FSX_moveEx uses this function.
    if (name) v->name = name;
    v->node = node;
    // The paths are replaced as a set: a null entry empties the path of that kind rather than
    // keeping it.
    for (int k = 0; k < FSX_machine_kinds; ++k) v->paths[k] = paths[k] ? paths[k] : "";
    v->kind = kind;
    return 0;
}

}  // namespace

extern "C" {

int FSX_extent(int* count, tag_t** volumes) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !volumes) return fail(33080);
    std::vector<tag_t> tags;
    // Tags come out in the order the volumes were made.
    for (const Volume& v : fsx::volumes()) tags.push_back(v.tag);
    return hand_out_tags(tags, count, volumes);
} VL_CALL_STATUS

int FSX_ask_name(tag_t volume, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_field(volume, &Volume::name, name);
} VL_CALL_STATUS

int FSX_ask_node_name(tag_t volume, char** node) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_field(volume, &Volume::node, node);
} VL_CALL_STATUS

int FSX_ask_machine_type(tag_t volume, int* kind) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!kind) return fail(33080);
    int rc = 0;
    Volume* v = volume_or_fail(volume, &rc);
    if (!v) return rc;
    *kind = v->kind;
    return 0;
} VL_CALL_STATUS

int FSX_ask_path(tag_t volume, int kind, char** path) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!path) return fail(33080);
    *path = nullptr;
    // The kind indexes the paths array below, so it must lie in 0 to FSX_machine_kinds - 1.
    if (kind < 0 || kind >= FSX_machine_kinds) return fail(33080);
    int rc = 0;
    Volume* v = volume_or_fail(volume, &rc);
    return v ? hand_out(v->paths[kind], path) : rc;
} VL_CALL_STATUS

int FSX_ask_access_list(tag_t volume, int* count, tag_t** accessors) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !accessors) return fail(33080);
    *count = 0;
    *accessors = nullptr;
    int rc = 0;
    Volume* v = volume_or_fail(volume, &rc);
    return v ? hand_out_tags(v->access, count, accessors) : rc;
} VL_CALL_STATUS

int FSX_find(const char* name, tag_t* volume) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !volume) return fail(33080);
    // An unknown name is no error: the call returns 0 with a volume tag of 0, so callers must test
    // the tag.
    Volume* v = fsx::find_volume_by_name(name);
    *volume = v ? v->tag : 0;
    return 0;
} VL_CALL_STATUS

int FSX_modifyEx(tag_t volume, const char* name, const char* node, char* paths[FSX_machine_kinds], int kind) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // Null is refused here because change would take it as a request to keep the name.
    if (!name) return fail(33080);
    return change(volume, name, node, paths, kind);
} VL_CALL_STATUS

int FSX_moveEx(tag_t volume, const char* node, char* paths[FSX_machine_kinds], int kind) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return change(volume, nullptr, node, paths, kind);
} VL_CALL_STATUS

int FSX_grant_access(tag_t volume, tag_t accessor) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Volume* v = access_change_of(volume, accessor, &rc);
    if (!v) return rc;
    // Granting twice leaves one entry and still succeeds.
    if (std::find(v->access.begin(), v->access.end(), accessor) == v->access.end()) v->access.push_back(accessor);
    return 0;
} VL_CALL_STATUS

int FSX_revoke_access(tag_t volume, tag_t accessor) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Volume* v = access_change_of(volume, accessor, &rc);
    if (!v) return rc;
    // Revoking an accessor that is not listed changes nothing and returns 0, but the tag must
    // still be a user or group.
    v->access.erase(std::remove(v->access.begin(), v->access.end(), accessor), v->access.end());
    return 0;
} VL_CALL_STATUS

}  // extern "C"
