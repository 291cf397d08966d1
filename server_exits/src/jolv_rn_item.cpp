// The rename driver: one item with everything named after it, in a test pass (checks
// only) and a perform pass (the changes).
#include "jolv_rn.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_users.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>
#include <vector>

using namespace jolv::rn;

namespace {

// Walks a rename from the item through its related objects and BOM views to its revisions,
// matching against the old values read at the start of the pass. RenameItemTreeCombined runs one
// pass: it fills PassValues, handles the item, then the revisions, and at the end starts the
// workflow. Test and perform pass share this path, and performs(action) decides whether a step
// checks or writes. RenameItem runs both passes itself, while RenameItemExtended runs the one its
// action asks for, so its caller has to make the test call first.
constexpr int kIdInUse = 1;

// Null and "" count alike as not given.
bool Empty(const char* text) { return !text || !*text; }

// The values of step 1 and 2 of a pass, read before anything changes.
struct PassValues {
    OldValues old;
    // Selects the type settings and serves as primary type in the setting keys for the item's
    // relations.
    std::string itemType;
    // Stays empty for an item without revisions.
    std::string revisionType;
    // The caller's revision, else the first one listed; NULLTAG when the item has none.
    tag_t chosen = NULLTAG;
    // The full list, whichever revision the caller chose; a pass with kItem works through it.
    HpaList<tag_t> revisions;
};

int ReadPassValues(tag_t item, tag_t revision, PassValues* v) {
    int status = 0;
    // The buffers start as "", so a value whose read is skipped after a failure arrives in v as an
    // empty text.
    char id[ART_id_size + 1] = "", name[ELM_name_size + 1] = "", desc[ELM_desc_size + 1] = "";
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL(status, ART_ask_id(item, id));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_name(item, name));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_description(item, desc));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(item, type));
    if (status == 0) JOLV_TRACED_CALL(status, ART_list_all_revs(item, &v->revisions.count, v->revisions.items.out()));
    v->old.itemId = id;
    v->old.name = name;
    v->old.desc = desc;
    v->itemType = type;
    if (status != 0) return status;
    // A given revision wins. Without one, items[0] is taken in the order ART_list_all_revs
    // returns, and the count is tested first because an empty list has no items[0].
    v->chosen = revision != NULLTAG ? revision : (v->revisions.count > 0 ? v->revisions.items[0] : NULLTAG);
    if (v->chosen == NULLTAG) return 0;  // an item without revisions: no revision values
    char revId[ART_id_size + 1] = "", revType[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL(status, ART_ask_rev_id(v->chosen, revId));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(v->chosen, revType));
    v->old.revId = revId;
    v->revisionType = revType;
    return status;
}

// Refuses a new item id that another item carries already.
int CheckNewIdFree(tag_t item, const char* newItemId) {
    int status = 0;
    tag_t carrier = NULLTAG;
    // When the new id equals the old one, the search can find the item itself. That is no
    // collision, hence the comparison with item below, and a change of the name alone gets
    // through.
    JOLV_TRACED_CALL(status, JOLV_ART_find_item(newItemId, &carrier));
    if (status != 0) return status;
    // Decision D-SE-072: a new id another item carries is refused before anything changes.
    // Decision D-WKF-119: also a counter collision the shared unit missed ends here (1, the id kept).
    if (carrier != NULLTAG && carrier != item) {
        JOLV_ERROR("CJOLV_ReName: new ItemId %s is used by another item\n", newItemId);
        return kIdInUse;
    }
    return 0;
}

// What both passes check of the item before anything changes: modifiable, the new id free, the
// target of SaveOldId.
int CheckItem(tag_t item, const PassValues& v, const char* newItemId, OldIdTarget* oldIdTarget) {
    // Asked before the new id is searched, so an item that can't be changed is refused whatever
    // the id.
    if (!JOLV_TestModifiableAndNotCheckout(item)) return Refuse(kRenameNotModifiable);
    int status = 0;
    JOLV_TRACED_CALL(status, CheckNewIdFree(item, newItemId));
    // Only finds out where the old id will go. Doing it here lets a failure stop the pass while
    // the item is still untouched; RenameItemPart writes the id later.
    if (status == 0) JOLV_TRACED_CALL(status, ResolveSaveOldId(item, v.itemType, oldIdTarget));
    return status;
}

int RenameRelatedOfItem(tag_t item, const PassValues& v, const TypeSettings& settings, int action,
                        const NewValues& fresh) {
    int status = 0;
    HpaList<LNK_relation_t> relations;
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects(item, NULLTAG, &relations.count, relations.items.out()));
    // The first failure ends the loop. In the test pass that is how one refused object stops the
    // whole rename.
    for (int i = 0; i < relations.count && status == 0; ++i) {
        // Not read here, yet it has to be passed: RenameWorkspaceObject goes on to a dataset's
        // named references and older versions only with a non-null pointer. It starts false for
        // each relation because several paths return without setting it.
        bool changed = false;
        JOLV_TRACED_CALL(status, ProcessRelatedObj(relations.items[i], settings.exclItemRelations.c_str(),
                                                   v.itemType.c_str(), action, v.old, fresh, &changed));
    }
    return status;
}

int RenameViewsOfItem(tag_t item, const PassValues& v, int action, const NewValues& fresh) {
    int status = 0;
    HpaList<tag_t> views;
    JOLV_TRACED_CALL(status, ART_list_bom_views(item, &views.count, views.items.out()));
    for (int i = 0; i < views.count && status == 0; ++i) {
        // The test pass only asks whether the view can be changed; one refused view ends the loop.
        if (!performs(action)) {
            if (!JOLV_TestModifiableAndNotCheckout(views.items[i])) status = Refuse(kRenameNotModifiable);
        } else {
            // RenameObj takes the new id before the old one, the reverse of ChangeItemInfos.
            // Swapped arguments would still compile.
            JOLV_TRACED_CALL(status, CJOLV_ReName::RenameObj(views.items[i], fresh.itemId, v.old.itemId.c_str()));
        }
    }
    return status;
}

// Step 5: the item's own values, its relations, its BOM views, and the revision pre-check.
int RenameItemPart(tag_t item, const PassValues& v, const TypeSettings& settings, int* action,
                   const NewValues& fresh) {
    int status = 0;
    OldIdTarget oldIdTarget;
    // Runs in the perform pass too, because the item may have changed since the test pass.
    status = CheckItem(item, v, fresh.itemId, &oldIdTarget);
    if (status == 0 && performs(*action)) {
        // After this call the item carries the new values, so the steps below have to match
        // against v.old and not read the item again.
        JOLV_TRACED_CALL(status, ChangeItemInfos(item, v.old.itemId.c_str(), v.old.name.c_str(), v.old.desc.c_str(),
                                                 fresh.itemId, fresh.name, fresh.desc));
        if (status == 0) JOLV_TRACED_CALL(status, WriteOldItemId(oldIdTarget, v.old.itemId.c_str(), false));
    }
    if (status == 0) status = RenameRelatedOfItem(item, v, settings, *action, fresh);
    if (status == 0) status = RenameViewsOfItem(item, v, *action, fresh);
    // Left out when only the item id changes. The pointer is passed on so that a change
    // CheckRevisionStatuses makes to the action reaches RenameItemTreeCombined, which tests
    // kRevisions afterwards.
    if (status == 0 && (*action & kItemIdOnly) == 0)
        JOLV_TRACED_CALL(status, CJOLV_ReName::CheckRevisionStatuses(v.revisions.count, v.revisions.items.get(),
                                                                     settings.renameOnStatus.c_str(), action));
    return status;
}

int RenameRevisions(const std::vector<tag_t>& revisions, const PassValues& v, const TypeSettings& settings,
                    int action, const NewValues& fresh) {
    int status = 0;
    // Built once, so all revisions are handled with the same old values, although the item itself
    // may be renamed by now.
    RevisionPass pass{v.chosen, v.revisionType, settings, v.old, fresh, action};
    for (size_t i = 0; i < revisions.size() && status == 0; ++i) {
        HpaText idText;
        // The text serves the trace line alone, but a failure to read it still ends the loop
        // before the revision is changed.
        JOLV_TRACED_CALL(status, ELM_ask_object_id_string(revisions[i], idText.out()));
        if (status != 0) break;
        JOLV_TRACE("Revision[%d]:<%s>\n", static_cast<int>(i), idText.c_str());
        JOLV_TRACED_CALL(status, ChangeRevInfos(revisions[i], pass));
    }
    return status;
}

}  // namespace

// EffectiveName("Bolt", "A-100") gives "Bolt", EffectiveName("", "A-100") gives "A-100", and with
// both null the result is "". Either source goes through the same cut.
std::string jolv::rn::EffectiveName(const char* newName, const char* newItemId) {
    // Decision D-SE-078: without a new name the new item id is the name of the item and of all named after it.
    return Cut(!Empty(newName) ? newName : (newItemId ? newItemId : ""), kNameLength);
}

// Writes just the values that differ and saves once for all of them. A null newDesc keeps the
// description, while "" clears it. The old texts are compared without a null test, so they must
// not be null.
int ChangeItemInfos(tag_t item, const char* oldItemId, const char* oldName, const char* oldDesc,
                    const char* newItemId, const char* newName, const char* newDesc) {
    // Looked up once and kept for later calls; while it is NULLTAG, the next call asks again.
    static tag_t itemIdAttr = NULLTAG;
    int status = 0;
    if (itemIdAttr == NULLTAG) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("Item", "item_id", &itemIdAttr));
    // Decision D-TK-680: held from before its lock call, so a step that unwinds gives it back
    jolv::ObjectLock lock(item);
    lock.taken();
    if (status == 0) JOLV_TRACED_CALL(status, PRV_refresh(item, true));
    bool written = false;
    // The comparison is exact, so "a-100" to "A-100" counts as a change.
    if (status == 0 && !Empty(newItemId) && std::strcmp(newItemId, oldItemId) != 0) {
        JOLV_TRACED_CALL(status, KDB_set_attr_string(1, &item, itemIdAttr, newItemId));
        written = true;
    }
    const std::string name = EffectiveName(newName, newItemId);
    if (status == 0 && name != oldName) {
        JOLV_TRACED_CALL(status, ELM_set_name(item, name.c_str()));
        written = true;
    }
    if (status == 0 && newDesc && std::strcmp(newDesc, oldDesc) != 0) {
        JOLV_TRACED_CALL(status, ELM_set_description(item, newDesc));
        written = true;
    }
    // With nothing written there is nothing to save, and the item is just released.
    if (status == 0 && written) JOLV_TRACED_CALL(status, PRV_save(item));
    // From here the guard no longer answers for the lock. The refresh below releases it after
    // success and failure alike, and its own result is dropped so that the status stays that of
    // the failed step.
    lock.given_back();
    PRV_refresh(item, false);
    return status;
}

// The bits of action choose the scope: kRevisions alone handles the chosen revision, kRevisions |
// kItem handles the item and all its listed revisions. Without kPerform the same steps run as
// checks.
int RenameItemTreeCombined(tag_t item, tag_t revision, const char* newItemId, const char* newRevId,
                           const char* newName, const char* newDesc, int action) {
    PassValues v;
    int status = ReadPassValues(item, revision, &v);
    TypeSettings settings = ReadRenameTypeSettings(v.itemType);
    // An empty new name is the new item id for the item and for everything named like it.
    const std::string name = EffectiveName(newName, newItemId);
    // fresh points into name, so name has to live until the end of the pass.
    NewValues fresh{newItemId, newRevId, name.c_str(), newDesc};
    // Must come before the kRevisions test below, because the status check inside may change
    // action.
    if (status == 0 && (action & kItem)) status = RenameItemPart(item, v, settings, &action, fresh);
    std::vector<tag_t> revisions;
    if (action & kItem)
        revisions.assign(v.revisions.items.get(), v.revisions.items.get() + v.revisions.count);
    else if (v.chosen != NULLTAG)
        revisions.push_back(v.chosen);
    if (status == 0 && (action & kRevisions)) status = RenameRevisions(revisions, v, settings, action, fresh);
    // The workflow starts only after a fully successful perform pass that changed the id; a new
    // name or description alone starts none. newItemId must not be null here, which both callers
    // check.
    if (status == 0 && performs(action) && v.old.itemId != newItemId) {
        // An id-only rename names no revision. Otherwise the chosen one goes along, provided
        // kRevisions is still set in action.
        if (action & kItemIdOnly) {
            JOLV_TRACED_CALL(status, StartWorkflow(item, NULLTAG));
        } else if (action & kRevisions) {
            JOLV_TRACED_CALL(status, StartWorkflow(item, v.chosen));
        }
    }
    return status;
}

// Takes no revision id. With kItemIdOnly set, related objects have just the item id replaced in
// their texts.
int CJOLV_ReName::RenameItem(tag_t item, const char* newItemId, const char* newName, const char* newDesc) {
    JOLV_TRACE("CJOLV_ReName::RenameItem newId=%s<-\n", newItemId ? newItemId : "");
    if (Empty(newItemId)) {
        JOLV_ERROR("CJOLV_ReName::RenameIdOK no ItemId\n");
        return kNoItemId;
    }
    int status = 0;
    // Without kPerform, so refusals come up before anything is written.
    JOLV_TRACED_CALL_SHORT(status, RenameItemTreeCombined(item, NULLTAG, newItemId, nullptr, newName, newDesc,
                                                          kRevisions | kItem | kItemIdOnly));
    // The same arguments plus kPerform; this pass reads all old values anew.
    JOLV_TRACED_CALL_SHORT(status, RenameItemTreeCombined(item, NULLTAG, newItemId, nullptr, newName, newDesc,
                                                          kRevisions | kItem | kPerform | kItemIdOnly));
    JOLV_TRACE("CJOLV_ReName::RenameItem finish to %s\n", newItemId);
    return 0;
}

int CJOLV_ReName::RenameItemExtended(tag_t item, tag_t revision, const char* newItemId, const char* newRevId,
                                     const char* newName, const char* newDesc, int action) {
    JOLV_TRACE("CJOLV_ReName::RenameItemExtended newItemId=%s newRevId=%s<-\n", newItemId ? newItemId : "",
               newRevId ? newRevId : "");
    // Both ids are needed even if just one of them changes; the unchanged one is passed as it is.
    if (Empty(newItemId) || Empty(newRevId)) {
        JOLV_ERROR(Empty(newItemId) ? "CJOLV_ReName::RenameIdOK no ItemId\n" : "CJOLV_ReName::RenameIdOK no RevisionId\n");
        // Either missing id gives the same code, and the log text tells which one it was. If both
        // are missing, the item id is named.
        return Refuse(kNoItemId);
    }
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status,
                           RenameItemTreeCombined(item, revision, newItemId, newRevId, newName, newDesc, action));
    JOLV_TRACE("CJOLV_ReName::RenameItemExtended finish to %s\n", newItemId);
    return 0;
}
