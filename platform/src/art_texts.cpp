// ART: an item's id and name and a revision's id as texts of any length.
#include "object_texts.hpp"

#include <velmora/art.h>
#include <velmora/hpa.h>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int ART_ask_id2(tag_t item, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(item, kItem, kInvalidArgument, "item_id", id);
} VL_CALL_STATUS

int ART_ask_rev_id2(tag_t revision, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(revision, kItemRevision, kInvalidArgument, "item_revision_id", id);
} VL_CALL_STATUS

int ART_ask_name2(tag_t item, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return hand_out_text(item, kItem, kInvalidArgument, "object_name", name);
} VL_CALL_STATUS

}  // extern "C"
