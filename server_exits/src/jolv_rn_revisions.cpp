// The revisions of a renamed item: the per-type settings of a pass, the release-status
// checks of all revisions, and the rename of one revision with its related objects and
// BOM view revisions.
#include "jolv_rn.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_users.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/prv.h>

#include <cstring>

using namespace jolv::rn;

namespace {

// Takes the revisions of an item through a rename. ReadRenameTypeSettings turns the profile
// entries of an item type into the lists and switches of a pass. CheckRevisionStatuses judges a
// list of revisions by write access and release status and may narrow the action it is given.
// ChangeRevInfos handles a single revision: its own values, then its related objects, then its BOM
// view revisions, with a RevisionPass as the shared input that is only read here. The revision's
// own values are written only when the action performs; the other two steps run in either kind of
// pass.
constexpr size_t kStatusLength = 32;

// The search is a case-sensitive substring search, so an empty status would be found in every
// list. Both callers turn an empty status away before they ask.
bool StatusAllowed(const char* status, const std::string& renameOnStatus) {
    return std::strstr(renameOnStatus.c_str(), status) != nullptr;
}

// A revision that may not be changed: passed over under an allowed status (0), else refused.
int ReadOnlyRevision(tag_t revision, const std::string& renameOnStatus) {
    int status = 0;
    char latest[kStatusLength + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_latest_status(revision, latest));
    // Without a status the allowed list has nothing to excuse the revision with, so it is refused
    // under a different code than a status that is not listed.
    if (!latest[0]) {
        JOLV_ERROR("Revision readonly or checked out\n");
        return Refuse(kRenameNotModifiable);
    }
    if (StatusAllowed(latest, renameOnStatus)) {
        JOLV_TRACE("Revision readonly, but is released with latest Status %s so continue with next\n", latest);
        return 0;
    }
    JOLV_ERROR("Revision readonly, and has latest Status %s which is not allowed for rename\n", latest);
    return Refuse(kRenameStatusNotAllowed);
}

// Step 2 of ChangeRevInfos on the locked revision; the caller gives the lock back.
int WriteRevisionValues(tag_t revision, const RevisionPass& pass, const std::string& name, const std::string& desc,
                        bool* written) {
    int status = 0;
    // Only the chosen revision takes the new revision id. A null new id, or one equal to the old,
    // changes nothing: 01 to 02 is set and marked as written, 01 to 01 is not.
    if (revision == pass.chosen && pass.fresh.revId && pass.old.revId != pass.fresh.revId) {
        JOLV_TRACED_CALL_SHORT(status, ART_set_rev_id(revision, pass.fresh.revId));
        *written = true;
    }
    const std::string effectiveName = EffectiveName(pass.fresh.name, pass.fresh.itemId);
    if (pass.settings.changeRevisionName && name != effectiveName) {
        JOLV_TRACED_CALL_SHORT(status, ELM_set_name(revision, effectiveName.c_str()));
        *written = true;
    }
    // A null description counts as empty text, so with changeRevisionDesc on, an existing
    // description is set to empty and not kept.
    const char* newDesc = pass.fresh.desc ? pass.fresh.desc : "";
    if (pass.settings.changeRevisionDesc && desc != newDesc) {
        JOLV_TRACED_CALL_SHORT(status, ELM_set_description(revision, newDesc));
        *written = true;
    }
    return 0;
}

// The values read at the start let WriteRevisionValues set only what differs, and the save is
// skipped when nothing was set or a set failed. The result of the release is not looked at, so the
// caller gets the status of the write or the save.
int RenameRevisionValues(tag_t revision, const RevisionPass& pass) {
    int status = 0;
    char name[ELM_name_size + 1] = "";
    char desc[ELM_desc_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(revision, name));
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_description(revision, desc));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(revision, true));
    bool written = false;
    status = WriteRevisionValues(revision, pass, name, desc, &written);
    if (status == 0 && written) JOLV_TRACED_CALL(status, PRV_save(revision));
    PRV_refresh(revision, false);  // the release, on every path
    return status;
}

// Related objects are visited in checking passes too; the action tells ProcessRelatedObj which
// kind of pass it is. The first non-zero status ends the loop, and nothing here takes back what
// was done to earlier objects.
int RenameRelatedOfRevision(tag_t revision, const RevisionPass& pass) {
    int status = 0;
    HpaList<LNK_relation_t> relations;
    JOLV_TRACED_CALL_SHORT(status,
                           LNK_list_secondary_objects(revision, NULLTAG, &relations.count, relations.items.out()));
    for (int i = 0; i < relations.count && status == 0; ++i) {
        bool changed = false;
        JOLV_TRACED_CALL(status, ProcessRelatedObj(relations.items[i], pass.settings.exclRevRelations.c_str(),
                                                   pass.revisionType.c_str(), pass.action, pass.old, pass.fresh,
                                                   &changed));
    }
    return status;
}

int RenameViewRevisions(tag_t revision, const RevisionPass& pass) {
    int status = 0;
    HpaList<tag_t> views;
    JOLV_TRACED_CALL_SHORT(status, ART_rev_list_bom_view_revs(revision, &views.count, views.items.out()));
    for (int i = 0; i < views.count && status == 0; ++i) {
        tag_t view = views.items[i];
        // A pass that does not perform only tests write access and refuses at the first view that
        // fails it. A performing pass hands over both ids, or the item ids alone when kItemIdOnly
        // is set.
        if (!performs(pass.action)) {
            if (!JOLV_TestModifiableAndNotCheckout(view)) return Refuse(kRenameNotModifiable);
        } else if ((pass.action & kItemIdOnly) == 0) {
            JOLV_TRACED_CALL(status, CJOLV_ReName::RenameObjExtended(view, pass.fresh.itemId, pass.fresh.revId,
                                                                     pass.old.itemId.c_str(), pass.old.revId.c_str()));
        } else {
            JOLV_TRACED_CALL(status, CJOLV_ReName::RenameObj(view, pass.fresh.itemId, pass.old.itemId.c_str()));
        }
    }
    return status;
}

}  // namespace

// The exclusion lists use SettingOverride; the switches and the status list use SettingFallback,
// where an empty typed entry gives way to the general one. An exclusion value "A;B" becomes
// ";A;B;ROMB_based_on;", so that last relation is listed whatever is configured.
TypeSettings ReadRenameTypeSettings(const std::string& itemType) {
    TypeSettings s;
    s.exclItemRelations = ListText(SettingOverride("ExcludeItemRelations", itemType, ""), "ROMB_based_on;");
    s.exclRevRelations = ListText(SettingOverride("ExcludeRevisionRelations", itemType, ""), "ROMB_based_on;");
    // Only the first character counts: "1" and "10" switch on, "0", "yes" and empty text switch
    // off. By default names follow the rename and descriptions do not.
    s.changeRevisionName = SettingFallback("ChangeRevisionName", itemType, "1")[0] == '1';
    s.changeRevisionDesc = SettingFallback("ChangeRevisionDescription", itemType, "0")[0] == '1';
    s.renameOnStatus = ListText(SettingFallback("RenameOnRevisionStatus", itemType, ""));
    return s;
}

// iAction goes in and out: kItem may be gone although the result is 0, so the caller must go on
// with the changed value. An empty list returns 0 and leaves the action alone; a null status list
// allows no status.
int CJOLV_ReName::CheckRevisionStatuses(int iRevCount, const tag_t* RevList, const char* cRenameOnStatus,
                                        int* iAction) {
    int status = 0;
    const std::string allowed = cRenameOnStatus ? cRenameOnStatus : "";
    for (int i = 0; i < iRevCount; ++i) {
        HpaText idText;
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_id_string(RevList[i], idText.out()));
        JOLV_TRACE("CJOLV_ReName::CheckRevisionStatuses: Revision[%d]:<%s>\n", i, idText.c_str());
        if (JOLV_TestModifiableAndNotCheckout(RevList[i])) continue;
        char latest[kStatusLength + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, JOLV_ask_latest_status(RevList[i], latest));
        if (!latest[0]) {
            JOLV_ERROR("Revision readonly or checked out\n");
            return Refuse(kRenameNotModifiable);
        }
        if (StatusAllowed(latest, allowed)) {
            JOLV_TRACE("Revision readonly, but is released with latest Status %s so continue with next\n", latest);
            continue;
        }
        // With kRevisions set, a status that is not allowed need not end in a refusal. If the last
        // revision of the list has no status, kItem is dropped and the check succeeds at once,
        // without testing the revisions in between. Example: of three revisions the second has an
        // unlisted status and the third has none, which gives 0 without kItem. If the third had a
        // status, even an allowed one, the refusal below would follow.
        if (*iAction & kRevisions) {
            char last[kStatusLength + 1] = "";
            JOLV_TRACED_CALL_SHORT(status, JOLV_ask_latest_status(RevList[iRevCount - 1], last));
            if (!last[0]) {
                *iAction &= ~kItem;
                return 0;
            }
        }
        JOLV_ERROR("Revision readonly, and has latest Status %s which is not allowed for rename\n", latest);
        return Refuse(kRenameStatusNotAllowed);
    }
    return 0;
}

int ChangeRevInfos(tag_t revision, const RevisionPass& pass) {
    int status = 0;
    // Whether such a revision is passed over or refused, its related objects and views are not
    // visited.
    if (!JOLV_TestModifiableAndNotCheckout(revision)) return ReadOnlyRevision(revision, pass.settings.renameOnStatus);
    if (performs(pass.action)) {
        status = RenameRevisionValues(revision, pass);
        if (status != 0) return status;
    }
    status = RenameRelatedOfRevision(revision, pass);
    if (status == 0) status = RenameViewRevisions(revision, pass);
    return status;
}
