// The write-back of an extended dynamic property: the value a client set, written to the property at
// the end of the first writable row after the comparison and the modifiability checks; members of the
// row's bypass groups write under the application bypass when the owning group may write.
#include <jolv/jolv_application_bypass.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/klz.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <cstdlib>
#include <string>

#include "jolv_rtp_dyn_prop_ext.hpp"

namespace jolv {
namespace rtp {

namespace {

using jolv::code::kPropertyNotFound;

// The target's current value (none for a missing property or no text).
int current_value(tag_t target, const char* property, bool classification, std::string* value, bool* has) {
    *has = false;
    if (classification) return GetSingleIcoAttrValue(target, property, value, has);
    jolv::HpaText text;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_UIF_ask_value(target, property, &text.slot()));
    if (status == kPropertyNotFound) {
        DGN_clear_last_error(status);
        status = 0;
    } else if (status == 0 && text) {
        *value = text.get();
        *has = true;
    }
    return status;
}

// Whether the current group is one of the row's bypass groups.
int in_bypass_groups(int groupCount, const tag_t* groups, bool* member) {
    *member = false;
    if (groupCount < 1 || !groups) return 0;
    tag_t groupMember = NULLTAG, group = NULLTAG;
    int status = 0;
    JOLV_TRACED_CALL(status, URG_ask_current_groupmember(&groupMember));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_groupmember_group(groupMember, &group));
    for (int i = 0; status == 0 && i < groupCount; ++i)
        if (groups[i] == group && group != NULLTAG) *member = true;
    return status;
}

// Whether the write goes ahead; *bypass when the application bypass was switched on for it.
int may_write(tag_t target, const char* property, const char* input, const std::string& current, bool bomLine,
              int groupCount, const tag_t* groups, bool* allowed, bool* bypass) {
    *allowed = false;
    *bypass = false;
    logical objectModifiable = true, propertyModifiable = false;
    int status = 0;
    if (!bomLine) JOLV_TRACED_CALL(status, PRV_ask_if_modifiable(target, &objectModifiable));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, PRV_is_modifiable(target, property, &propertyModifiable));
    if (status == kPropertyNotFound) {
        DGN_clear_last_error(status);
        status = 0;
        propertyModifiable = false;
    }
    if (status != 0) return status;
    JOLV_TRACE("lIsPropModifiable=%d; lIsModifiable = %d; szInputValue=[%s]; szCurValue=[%s]\n",
               propertyModifiable ? 1 : 0, objectModifiable ? 1 : 0, input, current.c_str());
    if (objectModifiable && propertyModifiable) {
        *allowed = true;
        return 0;
    }
    bool member = false;
    if ((status = in_bypass_groups(groupCount, groups, &member)) != 0) return status;
    if (!member) {
        *allowed = objectModifiable;
        return 0;
    }
    tag_t owningGroup = NULLTAG;
    logical granted = false;
    JOLV_TRACED_CALL(status, PRV_ask_group(target, &owningGroup));
    if (status == 0) JOLV_TRACED_CALL(status, GRD_check_accessors_privilege(1, &owningGroup, target, "WRITE", &granted));
    if (status != 0) return status;
    JOLV_TRACE("Owning group has %swrite privilege\n", granted ? "" : "no ");
    *allowed = true;
    if (granted) {
        JOLV_TRACED_CALL(status, GRD__set_application_bypass(true));
        *bypass = status == 0;
    }
    return status;
}

// No write: the error line names the property and the object; 1.
int refuse(tag_t target, const char* property) {
    jolv::HpaText name;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_name(target, &name.slot()));
    if (status != 0) DGN_clear_last_error(status);
    JOLV_ERROR("Value of %s not written: %s is not modifiable\n", property, status == 0 && name ? name.get() : "");
    return 1;
}

int write_classification(tag_t target, const char* property, const char* input) {
    const int id = std::atoi(property);
    const int one = 1;
    const char* const values[] = {input};
    const char* const* lists[] = {values};
    int status = 0;
    JOLV_TRACED_CALL(status, KLZ_ico_set_attributes(target, 1, &id, &one, lists));
    return status;
}

// The display value written, the target locked first unless it is the message's object, a BOM line or
// already locked; *lockedHere when this write took the lock.
int write_property(tag_t messageObject, tag_t target, const char* property, const char* input, bool bomLine,
                   bool* lockedHere) {
    *lockedHere = false;
    int status = 0;
    if (target != messageObject && !bomLine) {
        logical locked = false;
        JOLV_TRACED_CALL(status, KDB_modifiable(target, &locked));
        if (status == 0 && !locked) {
            JOLV_TRACED_CALL(status, PRV_refresh(target, true));
            *lockedHere = status == 0;
        }
    }
    if (status == 0) JOLV_TRACED_CALL(status, PRV_UIF_set_value(target, property, input));
    if (status == kPropertyNotFound) {
        DGN_clear_last_error(status);
        status = 0;
    }
    return status;
}

}  // namespace

int WriteValueIfNeeded(tag_t messageObject, tag_t target, const char* property, const char* input, int groupCount,
                       const tag_t* groups, bool classification, bool bomLine) {
    std::string current;
    bool has = false;
    int status = current_value(target, property, classification, &current, &has);
    if (status != 0 || (has && current == input)) return status;
    // The write gives each back by its traced call; when the write unwinds the holders give back what is still
    // taken, quietly (the call is already failing): the lock first, then the bypass.
    // Decision D-RTP-082: the lock and the bypass the write takes are given back also when it unwinds
    jolv::ApplicationBypass bypassHeld;
    jolv::ObjectLock lock(target);
    bool& bypass = bypassHeld.held();
    bool& lockedHere = lock.held();
    if (!classification) {
        bool allowed = false;
        status = may_write(target, property, input, current, bomLine, groupCount, groups, &allowed, &bypass);
        // Decision D-RTP-065: a write neither a bypass group nor the modifiable flag allows answers 1, never 0.
        if (status == 0 && !allowed) status = refuse(target, property);
    }
    if (status == 0)
        status = classification ? write_classification(target, property, input)
                                : write_property(messageObject, target, property, input, bomLine, &lockedHere);
    if (status == 0 && target != messageObject && !classification && !bomLine)
        JOLV_TRACED_CALL(status, PRV_save(target));
    int released = 0;
    if (lockedHere) JOLV_TRACED_CALL(released, PRV_refresh(target, false));
    lockedHere = false;
    if (status == 0) status = released;
    if (bypass) JOLV_TRACED_CALL(released, GRD__set_application_bypass(false));
    bypass = false;
    return status != 0 ? status : released;
}

}  // namespace rtp
}  // namespace jolv
