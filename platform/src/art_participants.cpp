// ART: the participants of item revisions. A participant is an object of class
// Participant whose type is its participant type; "assignee" names its group member.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/art.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <map>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

struct ParticipantsTable;
// The participants of each revision, in the order they were added.
std::map<tag_t, std::vector<tag_t>>& participants() {
    return side_table<ParticipantsTable, std::map<tag_t, std::vector<tag_t>>>();
}

}  // namespace

extern "C" {

int ART_rev_ask_participants(tag_t revision, tag_t participant_type, int* count, tag_t** found) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !found) return fail(kInvalidArgument);
    *count = 0;
    *found = nullptr;
    int rc = 0;
    if (!object_or_fail(revision, &rc)) return rc;
    auto type = store().type_of_tag.find(participant_type);
    if (participant_type == NULLTAG || type == store().type_of_tag.end()) return 0;
    std::vector<tag_t> hits;
    for (tag_t p : participants()[revision]) {
        const Object* o = find_object(p);
        if (o && o->type_name == type->second) hits.push_back(p);
    }
    return hand_out_tags(hits, count, found) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

tag_t VT_add_participant(tag_t revision, const char* participant_type, tag_t groupmember) {
    if (!find_object(revision)) return NULLTAG;
    tag_t p = VT_create_object("Participant", participant_type);
    VT_set_prop_tag(p, "assignee", groupmember);
    participants()[revision].push_back(p);
    return p;
}

}  // extern "C"
