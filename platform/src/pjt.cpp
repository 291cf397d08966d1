// PJT: the author members of projects, set by the test control.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/pjt.h>
#include <velmora/testing_objects.h>

#include <map>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

struct AuthorsTable;
// AuthorsTable has no definition here; it serves as the template argument that tells this table
// from others of the same map type.
std::map<tag_t, std::vector<tag_t>>& authors() { return side_table<AuthorsTable, std::map<tag_t, std::vector<tag_t>>>(); }

}  // namespace

extern "C" {

int PJT_ask_author_members(tag_t project, int* count, tag_t** users) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !users) return fail(kInvalidArgument);
    *count = 0;
    *users = nullptr;
    int rc = 0;
    if (!object_or_fail(project, &rc)) return rc;
    auto it = authors().find(project);
    // A project that was given no authors is no error: the answer is 0 with a count of 0 and a
    // null list.
    if (it == authors().end()) return 0;
    return hand_out_tags(it->second, count, users) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

void VT_set_project_authors(tag_t project, int count, const tag_t* users) {
    // Replaces the earlier list whole and copies the tags, so the caller keeps its own array.
    authors()[project] = std::vector<tag_t>(users, users + count);
}

}  // extern "C"
