// The checks before an object is changed: modifiable, writable, not checked out; and whether a
// revision belongs to a new item that is neither a save-as copy nor a revise.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_users.h>

#include <velmora/art.h>
#include <velmora/cko.h>
#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>

#include "unit_itool.hpp"

namespace {

// Own codes, only ever written to the log.
using jolv::code::kChangeCheckedOut;
using jolv::code::kChangeNoWriteAccess;
using jolv::code::kChangeNotModifiable;

const char* const kBasedOnRelation = "ROMB_based_on";

int CheckModifiableAndNotCheckedOut(tag_t object) {
    if (CKO_assert_object_modifiable(object) != 0) return kChangeNotModifiable;
    int status = 0;
    logical flag = false;
    JOLV_TRACED_CALL_SHORT(status, GRD_check_privilege(object, "WRITE", &flag));
    if (!flag) return kChangeNoWriteAccess;
    CKO_is_checked_out(object, &flag);  // a failed query leaves the verdict: counts as checked out
    return flag ? kChangeCheckedOut : 0;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(bool JOLV_TestModifiableAndNotCheckout(tag_t object)) {
    int code = CheckModifiableAndNotCheckedOut(object);
    if (code == 0) return true;
    jolv::HpaText id;
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_ask_object_id_string(object, &id.slot()));
    if (status == 0) JOLV_ERROR("TestModifiableAndNotCheckout=%d on Object:%s\n", code, id.c_str());
    else JOLV_ERROR("TestModifiableAndNotCheckout=%d\n", code);
    return false;
} JOLV_TOOLKIT_END(false)

JOLV_TOOLKIT_DOOR(int JOLV_Test_KDB_instance_isNew(tag_t revision, bool* is_new)) {
    JOLV_FUNCTION_TRACE("JOLV_Test_KDB_instance_isNew");
    tag_t item = NULLTAG;
    int state = -1;
    if (is_new) *is_new = false;
    int status = 0;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACED_CALL(status, KDB_ask_instance_state(item, &state));
    JOLV_TRACE("KDB_ask_instance_state returned %d \n", state);
    if (state == KDB_inst_is_new) {
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, LNK_find_relation_type(kBasedOnRelation, &type));
        int lookup_status = status;
        int count = 0;
        jolv::HpaBlock<tag_t> relations;
        JOLV_TRACED_CALL_SHORT(status, LNK_list_relations(item, NULLTAG, type, NULLTAG, &count, &relations.slot()));
        if (count > 0) {
            JOLV_TRACE("Found ROMB_based_on relation. Skip SaveAs case. \n");
        } else if (is_new) {
            *is_new = true;
        }
        status = lookup_status;
    } else {
        JOLV_TRACE("Skip Revise case. \n");
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
