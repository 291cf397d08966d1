// The rename engine's plain calls for batch callers and the workflow rename handler.
#include <jolv/jolv_rename.h>

#include <jolv/jolv_guard.h>

#include "jolv_rn.hpp"

#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>

using namespace jolv::rn;

namespace {

// Completes what a caller leaves out and hands over to CJOLV_ReName. Missing texts are taken from
// the item, so a caller can change the id alone. JOLV_BatchReName finds the item by its id and
// chooses between an id-only rename and one with a revision; JOLV_HandlerReName gets the item
// itself and offers the id-only form.
bool Given(const char* text) { return text && *text; }

// The name and description used: the new ones when given and not empty, else the item's current
// ones (cut to the engine's lengths).
int NameAndDescription(tag_t item, const char* newName, const char* newDesc, std::string* name, std::string* desc) {
    int status = 0;
    ELM_description_t current{};
    // Filling in the current name matters: further down, an empty new name would be replaced by
    // the new item id.
    JOLV_TRACED_CALL(status, ELM_describe(item, &current));
    if (status != 0) return status;
    *name = Cut(Given(newName) ? newName : current.name, kNameLength);
    *desc = Cut(Given(newDesc) ? newDesc : current.description, kDescLength);
    return 0;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_BatchReName(const char* itemId, const char* revId, const char* newItemId, const char* newRevId,
                     const char* newName, const char* newDesc)) {
    if (!Given(itemId)) {
        JOLV_ERROR("JOLV_BatchReName: no ItemId\n");
        return kNoItemId;
    }
    int status = 0;
    tag_t item = NULLTAG, revision = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_ART_find_item(itemId, &item));
    if (status != 0) return status;
    // Without a revision id, revision stays NULLTAG and the id-only rename is chosen below.
    if (Given(revId)) {
        JOLV_TRACED_CALL(status, ART_find_revision(item, revId, &revision));
        if (status != 0) return status;
        // An unknown revision ends the call. Going on with NULLTAG would rename the item as if no
        // revision had been asked for.
        if (revision == NULLTAG) return kNoRevision;
    }
    std::string name, desc;
    status = NameAndDescription(item, newName, newDesc, &name, &desc);
    if (status != 0) return status;
    // RenameItem runs both passes itself; newRevId is not used on this way.
    if (revision == NULLTAG) return CJOLV_ReName::RenameItem(item, newItemId, name.c_str(), desc.c_str());
    // The test pass. RenameItemExtended does one pass per call, so the perform pass follows
    // separately, and only after status 0.
    status = CJOLV_ReName::RenameItemExtended(item, revision, newItemId, newRevId, name.c_str(), desc.c_str(),
                                              kRevisions | kItem);
    if (status == 0)
        status = CJOLV_ReName::RenameItemExtended(item, revision, newItemId, newRevId, name.c_str(), desc.c_str(),
                                                  kRevisions | kItem | kPerform);
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_HandlerReName(tag_t item, const char* newItemId, const char* newName, const char* newDesc)) {
    if (item == NULLTAG) {
        JOLV_ERROR("JOLV_HandlerReName: no ItemId\n");
        return kNoItemId;
    }
    std::string name, desc;
    int status = NameAndDescription(item, newName, newDesc, &name, &desc);
    // Stops before the rename, as name and desc are not filled after a failure.
    if (status != 0) return status;
    return CJOLV_ReName::RenameItem(item, newItemId, name.c_str(), desc.c_str());
} JOLV_TOOLKIT_END_STATUS
