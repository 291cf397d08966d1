// The rename engine's user services: JOLV_ReNameItem (whole item) and JOLV_ReNameItemExtended (item
// and one revision, the client's action), with the rename settings loaded into the preference
// profile and the item-id registry consulted around the rename.
#include <jolv/jolv_se.h>

#include <jolv/jolv_guard.h>

#include "jolv_rn.hpp"
#include "service_frame.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/uax.h>

#include <functional>

using namespace jolv::rn;

namespace {

// The section JOLV_ItemRename from the preference, once per service while the local preference
// cache is enabled, at every call while it is disabled. A conversion that failed leaves the settings at
// their defaults for this call (the read's result is not looked at).
void LoadSettings(bool* loaded) {
    if (*loaded && !JOLV_IsLocPrefCacheDisabled()) return;
    // Decision D-SE-575: the flag is set only by a whole conversion, so the next call converts again
    *loaded = jolv::convert_preference_section("JOLV_ItemRename", false, jolv::PreferenceRead::plain);
}

struct ServiceTexts {
    HpaText newItemId, newRevId, newName, newDesc;
};

// The client's arguments in order; the first read that fails ends the reading with its status.
class ArgumentReader {
public:
    ArgumentReader& text(HpaText* out) {
        if (status_ == 0) JOLV_TRACED_CALL(status_, UAX_get_string_argument(out->out()));
        return *this;
    }
    ArgumentReader& tag(tag_t* out) {
        if (status_ == 0) JOLV_TRACED_CALL(status_, UAX_get_tag_argument(out));
        return *this;
    }
    ArgumentReader& number(int* out) {
        if (status_ == 0) JOLV_TRACED_CALL(status_, UAX_get_int_argument(out));
        return *this;
    }
    int status() const { return status_; }

private:
    int status_ = 0;
};

// The registry check, the rename, the new id's registration after a successful perform pass
// with the item flag, and the unregistering of the old id.
int RenameWithRegistry(tag_t item, const char* newItemId, const std::function<int()>& rename, bool registers) {
    char oldItemId[kIdBuffer] = "";
    bool unregister = false, registerNew = false;
    int mode = 0;
    int status = CheckItemIdRegistry(item, newItemId, oldItemId, &unregister, &mode, &registerNew);
    if (status == 0) status = rename();
    // Decision D-SE-079: the new id is registered only after a successful perform pass.
    if (status == 0 && registers && registerNew) status = RegisterNewItemId(newItemId);
    if (unregister) {
        int unregistered = UnregisterOldItemId(oldItemId, mode);
        if (status == 0) status = unregistered;
    }
    return status;
}

// A replica of another site is refused: 919342 pushed, or the status of the replica check.
int RefuseReplica(tag_t item, bool* refused) {
    int status = 0;
    bool replica = false;
    JOLV_TRACED_CALL(status, JOLV_isItemReplica(item, &replica));
    *refused = status != 0 || replica;
    if (status != 0 || !replica) return status;
    JOLV_ERROR("JOLV_ReNameItem: Replica not modifiable\n");
    status = Refuse(kRenameNotModifiable);
    char oldId[ART_id_size + 1] = "";
    if (ART_ask_id(item, oldId) == 0)
        JOLV_TRACE("JOLV_ReNameItem  Old Id=%s:%d is a Replica - not modifiable\n", oldId, static_cast<int>(item));
    return status;
}

int Finish(void* return_value, int status) {
    JOLV_DeletePrefProfile();
    jolv_se::store_int(return_value, status);
    return status;
}

}  // namespace

JOLV_SERVICE_DOOR(int JOLV_ReNameItem(void* return_value)) {
    static bool loaded = false;
    ServiceTexts t;
    tag_t item = NULLTAG;
    int status = ArgumentReader().text(&t.newItemId).text(&t.newName).text(&t.newDesc).tag(&item).status();
    if (status != 0) {
        jolv_se::store_int(return_value, status);
        return status;
    }
    JOLV_TRACE("JOLV_ReNameItem  Id=%s:%d\n", t.newItemId.c_str(), static_cast<int>(item));
    JOLV_TRACE("JOLV_ReNameItem  Name=%s\n", t.newName.c_str());
    JOLV_TRACE("JOLV_ReNameItem  Desc=%s\n", t.newDesc.c_str());
    LoadSettings(&loaded);
    bool refused = false;
    status = RefuseReplica(item, &refused);
    if (refused) return Finish(return_value, status);
    status = RenameWithRegistry(
        item, t.newItemId.c_str(),
        [&] { return CJOLV_ReName::RenameItem(item, t.newItemId.c_str(), t.newName.c_str(), t.newDesc.c_str()); },
        true);
    return Finish(return_value, status);
} JOLV_SERVICE_END

JOLV_SERVICE_DOOR(int JOLV_ReNameItemExtended(void* return_value)) {
    static bool loaded = false;
    ServiceTexts t;
    tag_t item = NULLTAG, revision = NULLTAG;
    int action = 0;
    int status = ArgumentReader()
                     .text(&t.newItemId)
                     .text(&t.newRevId)
                     .text(&t.newName)
                     .text(&t.newDesc)
                     .tag(&item)
                     .tag(&revision)
                     .number(&action)
                     .status();
    if (status != 0) {
        jolv_se::store_int(return_value, status);
        return status;
    }
    JOLV_TRACE("RenameItemExtended  ItemId=%s:%d\n", t.newItemId.c_str(), static_cast<int>(item));
    JOLV_TRACE("RenameItemExtended  RevId=%s:%d\n", t.newRevId.c_str(), static_cast<int>(revision));
    JOLV_TRACE("RenameItemExtended  Name=%s\n", t.newName.c_str());
    JOLV_TRACE("RenameItemExtended  Desc=%s\n", t.newDesc.c_str());
    LoadSettings(&loaded);
    bool registers = (action & kPerform) && (action & kItem);
    status = RenameWithRegistry(
        item, t.newItemId.c_str(),
        [&] {
            return CJOLV_ReName::RenameItemExtended(item, revision, t.newItemId.c_str(), t.newRevId.c_str(),
                                                    t.newName.c_str(), t.newDesc.c_str(), action);
        },
        registers);
    return Finish(return_value, status);
} JOLV_SERVICE_END
