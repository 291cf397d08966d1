// The item-id registry around a rename by a user service: whether the old id may leave the
// registry's records and the new one is free, and the old id unregistered afterwards.
#include "jolv_rn.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/nrg.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <cstdio>
#include <cstring>

using namespace jolv::rn;

namespace {

// Decides from the site's preferences whether a registered item id may change, and keeps the
// registry in step afterwards. CheckItemIdRegistry comes before the rename and hands back what is
// left to do: *registerNew calls for RegisterNewItemId, *unregister and *mode for
// UnregisterOldItemId. Those two belong after a successful perform pass, since unregistering
// depends on no item carrying the old id any longer. The final status of all three goes through
// RegistryDown, which turns an unavailable registry into success when a preference allows it.
const char* truth(bool value) { return value ? "true" : "false"; }

// Only the first character counts: "2" gives 2, while "", "4" and "x" give 0, the mode that allows
// the change.
int ModeOf(const std::string& itemType) {
    std::string value = SettingOverride("ChangeRegisteredItemId", itemType, "0");
    char c = value.empty() ? '0' : value[0];
    return c == '1' ? 1 : c == '2' ? 2 : c == '3' ? 3 : 0;
}

// Step 14 of the check (and 5 of the unregistering): a registry that is not available.
int RegistryDown(int status, bool* unregister) {
    // Any other status, 0 included, passes through unchanged.
    if (status != kRegistryDown) return status;
    bool allow = false;
    JOLV_TRACED_CALL(status, JOLV_get_logical_pref(0, "ITEM_id_allow_if_registry_down", &allow, false));
    if (status != 0) return status;
    JOLV_TRACE("ITEM_id_allow_if_registry_downsite=%s\n", truth(allow));
    // The preference defaults to false, so an unavailable registry stops the rename unless the
    // site has allowed it.
    if (!allow) return kRegistryDown;
    JOLV_TRACE("IIR_registry_not_available set to true, so continue without error\n");
    // Whether the old id is registered could not be settled, so nothing is to be unregistered
    // later. Callers without such a flag pass null.
    if (unregister) *unregister = false;
    return 0;
}

// The id of the registry's site (ITEM_id_registry_site); 0 when no site has that name.
int RegistrySiteId(bool traced, int* siteId) {
    int status = 0;
    HpaText siteName, infoName;
    tag_t site = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_get_string_pref(0, "ITEM_id_registry_site", siteName.out(), ""));
    if (status == 0 && traced) JOLV_TRACE("ITEM_id_registry_site=%s\n", siteName.c_str());
    if (status == 0) JOLV_TRACED_CALL(status, URG_find_site(siteName.c_str(), &site));
    // Without a site *siteId is not touched, so the 0 comes from the caller, who has to set it
    // beforehand.
    if (status == 0 && site) JOLV_TRACED_CALL(status, URG_ask_site_info2(site, infoName.out(), siteId));
    return status;
}

// Asked only for an id that is registered. Mode 0 lets everyone change it, 1 only the group dba, 3
// only a user with the PUBLISH privilege on the item; mode 2 falls to the default and lets nobody.
bool ChangeAllowed(int mode, const char* group, bool publish) {
    switch (mode) {
        case 0: return true;
        case 1: return std::strcmp(group, "dba") == 0;
        case 3: return publish;
        default: return false;
    }
}

}  // namespace

int CheckItemIdRegistry(tag_t item, const char* newItemId, char oldItemId[kIdBuffer], bool* unregister, int* mode,
                        bool* registerNew) {
    // The three results are set first, so they are defined on every return. From here on each step
    // runs only while the status is 0, and a failure falls through to RegistryDown at the end.
    int status = 0;
    *unregister = false;
    *mode = 0;
    *registerNew = false;
    HpaText type, siteName, groupName;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_type", type.out()));
    if (status == 0) *mode = ModeOf(type.c_str());
    bool registry = false, always = false, registered = false, publish = false;
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_get_logical_pref(0, "ITEM_id_registry", &registry, false));
    if (status == 0) JOLV_TRACE("ITEM_id_registry=%s\n", truth(registry));
    // No registry in use: nothing to check, and *mode is the only result filled in.
    if (status == 0 && !registry) return 0;
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_get_string_pref(0, "ITEM_id_registry_site", siteName.out(), ""));
    if (status == 0) JOLV_TRACE("ITEM_id_registry_site=%s\n", siteName.c_str());
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_get_logical_pref(0, "ITEM_id_always_register_on_creation", &always, false));
    if (status == 0) JOLV_TRACE("ITEM_id_always_register_on_creation=%s\n", truth(always));
    tag_t site = NULLTAG;
    int siteId = 0;
    HpaText infoName;
    if (status == 0) JOLV_TRACED_CALL(status, URG_find_site(siteName.c_str(), &site));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_site_info(site, infoName.out(), &siteId));
    char current[ART_id_size + 1] = "";
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id(item, current));
    // The caller's buffer is written here for the first time; with the registry switched off it
    // stays as it was.
    if (status == 0) jolv::copy_bounded(oldItemId, kIdBuffer, current);
    // Has to come before the registry is asked: an unchanged id that is registered would otherwise
    // be refused as locked or as already taken. A null new id is compared as "".
    if (status == 0 && std::strcmp(current, newItemId ? newItemId : "") == 0) {
        JOLV_TRACE("Item Id not Changed %s (sOldItemId) == %s (sNewItemId)\n", current, newItemId);
        JOLV_TRACE("No need to check global registry\n");
        return 0;
    }
    int answer = 0;
    if (status == 0) JOLV_TRACED_CALL(status, NRG_is_item_id_registered(current, &answer, siteId));
    if (status == 0) {
        // Only the answer 1 counts as registered.
        registered = answer == 1;
        *unregister = registered;
        JOLV_TRACE("%s is registered=%s (%d)\n", current, truth(registered), answer);
    }
    tag_t group = NULLTAG;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_group(groupName.out(), &group));
    // The privilege is asked in mode 3 alone, as no other mode uses it.
    if (status == 0 && *mode == 3) {
        logical granted = false;
        JOLV_TRACED_CALL(status, GRD_check_privilege(item, "PUBLISH", &granted));
        publish = granted;
        if (status == 0) JOLV_TRACE("ChangeRegisteredItemId=%d, publish_allowed : %s\n", *mode, publish ? "Yes" : "No");
    }
    // An old id that is not registered may change in every mode.
    if (status == 0 && registered && !ChangeAllowed(*mode, groupName.c_str(), publish)) {
        JOLV_TRACE("ChangeRegisteredItemId=%d, current group=%s\n", *mode, groupName.c_str());
        JOLV_TRACE("The Item Id is registered, so not allow to rename this Item\n");
        JOLV_TRACE("If current group is dba and you want to be able to change the Id\n");
        JOLV_TRACE("the ChangeRegisteredItemId mode needs to be set to 1 instead of 2.\n");
        return Refuse(kRegisteredIdLocked);
    }
    // Reset so that the old id's answer can't stand in for the new one's.
    answer = 0;
    if (status == 0) JOLV_TRACED_CALL(status, NRG_is_item_id_registered(newItemId, &answer, siteId));
    if (status == 0) {
        JOLV_TRACE("%s is registered=%s (%d)\n", newItemId, truth(answer == 1), answer);
        if (answer == 1) {
            // Stored with the id as its argument, because the code returned doesn't tell which id
            // is taken.
            DGN_store_error_s1(DGN_severity_error, kIdRegistered, newItemId);
            return kIdRegistered;
        }
        // The registering waits for a successful perform pass (the caller's).
        *registerNew = always;
        if (!always) JOLV_TRACE("ITEM_id_always_register_on_creation set to false, so do NOT register new id\n");
    }
    // If the registry was down and that is allowed, both flags end up false: RegistryDown clears
    // *unregister, and *registerNew is set only after a complete check.
    return RegistryDown(status, unregister);
}

int RegisterNewItemId(const char* newItemId) {
    int status = 0, siteId = 0;
    JOLV_TRACE("ITEM_id_always_register_on_creation set to true, so register new id\n");
    // The site is looked up again, because the check doesn't hand its id on.
    status = RegistrySiteId(false, &siteId);
    if (status == 0) JOLV_TRACED_CALL(status, NRG_register_item_id(newItemId, siteId));
    return RegistryDown(status, nullptr);
}

int UnregisterOldItemId(const char* oldItemId, int mode) {
    int status = 0;
    bool unregisterOnDelete = true;
    // Defaults to true: without the preference the old id is unregistered.
    JOLV_TRACED_CALL(status, JOLV_get_logical_pref(0, "ITEM_id_unregister_on_delete", &unregisterOnDelete, true));
    if (status != 0) return status;
    JOLV_TRACE("ITEM_id_unregister_on_delete=%s\n", truth(unregisterOnDelete));
    if (!unregisterOnDelete) return 0;
    int siteId = 0, answer = 0;
    status = RegistrySiteId(true, &siteId);
    // Asked again and not taken from the check, as the perform pass lies in between.
    if (status == 0) JOLV_TRACED_CALL(status, NRG_is_item_id_registered(oldItemId, &answer, siteId));
    // A failed query ends here as well. RegistryDown then passes its status on, while an id that
    // is just not registered gives 0.
    if (status != 0 || answer != 1) {
        JOLV_TRACE("%s is NOT registered\n", oldItemId);
        return RegistryDown(status, nullptr);
    }
    JOLV_TRACE("%s is registered=true (%d)\n", oldItemId, answer);
    tag_t carrier = NULLTAG;
    // An id that some item still carries must stay registered, so the database is searched before
    // the entry is removed.
    JOLV_TRACED_CALL(status, JOLV_ART_find_item(oldItemId, &carrier));
    // In mode 3 the entry is left alone whether or not an item carries the id.
    if (mode == 3) {
        JOLV_TRACE("Mode=3; no unregister here\n");
    } else if (status == 0 && carrier == NULLTAG) {
        JOLV_TRACED_CALL(status, NRG_unregister_item_id(oldItemId, siteId));
    } else {
        JOLV_TRACE("%s still exists in DB, so do not unregister\n", oldItemId);
    }
    return RegistryDown(status, nullptr);
}
