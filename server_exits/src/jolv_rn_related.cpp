// One relation of a renamed item or revision: its secondary object is checked
// in the test pass and adapted in the perform pass: workspace objects by the
// change modes (datasets with their named references and older versions),
// classification objects by their classification id.
#include "jolv_rn.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_users.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/klz.h>
#include <velmora/prv.h>

#include <cstring>
#include <functional>

using namespace jolv::rn;

namespace {

// Carries a rename over to the secondary object of one relation. ProcessRelatedObj is the way in:
// it drops excluded relations and unsuitable classes, answers the test pass from the modifiability
// test, and in the perform pass branches to ChangeIcoId or RenameWorkspaceObject. For a dataset
// whose texts changed, the latter goes on to the named references and then to the older versions,
// using the name from before the change to recognise what was named after it. Objects are locked
// one at a time, each released before the next is taken.
bool given(const char* text) { return text && *text; }

// Works on its own copy, as JOLV_KillExtraChars changes the characters in place. File references
// are compared and named in this form, workspace objects by the plain text.
std::string Underscored(std::string text) {
    JOLV_KillExtraChars(&text[0]);
    return text;
}

// The locked steps of a named reference: lock, change, save, release; a failure after the lock
// releases it without saving.
int ChangeLocked(tag_t object, const std::function<int()>& change) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_lock(object));
    status = change();
    // Saved only if the change itself succeeded.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(object));
    // A failed save ends here too. The status returned is that of the failed step, not of the
    // refresh.
    if (status != 0) {
        PRV_refresh(object, false);  // the refusal is reported already
        return status;
    }
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(object, false));
    return 0;
}

// A file reference: its base must start the dataset's old text (underscore form); it then gets the new
// text (underscore form) with its own extension.
int RenameFileRef(tag_t file, const char* szOrigObjName, const std::string& oldText, const std::string& newText) {
    int status = 0;
    char original[FXR_NAME_SIZE + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, FXR_ask_original_file_name(file, original));
    // The last point counts: "plan.v2.prt" splits into "plan.v2" and ".prt". Without a point the
    // whole name is the base and the extension is empty.
    const char* point = std::strrchr(original, '.');
    std::string base(original, point ? static_cast<size_t>(point - original) : std::strlen(original));
    std::string extension = point ? point : "";
    // Only as many characters as the base has are compared. With the old text "A_100_Pump", a file
    // "A_100.prt" is renamed, while "A_100_Pump_x.prt" is left alone. A null szOrigObjName skips
    // the test.
    if (szOrigObjName && std::strncmp(oldText.c_str(), base.c_str(), base.size()) != 0) return 0;
    std::string newFile = newText + extension;
    JOLV_TRACE("filename=%s\tnewname=%s\n", original, newFile.c_str());
    // A file that already has the name is neither locked nor saved.
    if (newFile == original) return 0;
    return ChangeLocked(file, [&] {
        int rc = 0;
        JOLV_TRACED_CALL(rc, FXR_set_original_file_name(file, newFile.c_str()));
        return rc;
    });
}

// A workspace-object reference named as the dataset was gets the dataset's new name.
int RenameObjectRef(tag_t object, const char* refName, const char* szOrigObjName, const char* szDatasetName) {
    int status = 0;
    char name[ELM_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(object, name));
    JOLV_TRACE("cObjectName=%s\n", name);
    JOLV_TRACE("cRefName=%s\n", refName);
    // Here the whole name must match, where a file's base only has to begin the old text. A null
    // szOrigObjName skips the test, so the object is renamed whatever its name.
    if (szOrigObjName && std::strcmp(name, szOrigObjName) != 0) return 0;
    // szDatasetName must not be null; RenameNamedRef passes "" in that case.
    std::string newName = Cut(szDatasetName, kNameLength);
    return ChangeLocked(object, [&] {
        int rc = 0;
        JOLV_TRACED_CALL(rc, ELM_set_name(object, newName.c_str()));
        return rc;
    });
}

// One older version that may be changed: its whole name becomes the dataset's new text, then its references.
int RenameVersion(tag_t version, const char* szOrigObjName, const char* szDatasetName) {
    int status = 0;
    JOLV_TRACE("ReName PreviousDatasetRev=%s\n", szDatasetName);
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(version, true));
    JOLV_TRACED_CALL(status, ELM_set_name(version, Cut(szDatasetName, kNameLength).c_str()));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_save_myself(version));
    // A failed name change or save gives the lock back and leaves the version's references
    // untouched.
    if (status != 0) {
        PRV_refresh(version, false);  // the refusal is reported already
        return status;
    }
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(version, false));
    // Called after the release, so the version is no longer locked while its references are locked
    // in turn.
    return CJOLV_ReName::RenameNamedRef(version, szOrigObjName, szDatasetName);
}

// The older versions of a renamed dataset, newest first.
int RenameOlderVersions(tag_t dataset, const char* szOrigObjName, const char* szDatasetName) {
    int status = 0;
    // Walks back one version per round: from version 3 to 2, then to 1, where no previous one is
    // found and the loop returns.
    for (tag_t current = dataset;;) {
        int mark = 0;
        tag_t previous = NULLTAG;
        // Running out of versions is reported as an error, which is cleared below. The mark is
        // there to keep errors stored earlier out of that clearing.
        JOLV_TRACED_CALL(status, DGN_set_protect_mark(&mark));
        if (status == 0) JOLV_TRACED_CALL(status, DSK_ask_dataset_prev_rev(current, &previous));
        JOLV_TRACE("tCurrentDatasetRev=%d\n", static_cast<int>(current));
        JOLV_TRACE("tPreviousDatasetRev=%d\n", static_cast<int>(previous));
        // Two signs of the end: the status for no previous version, or a version that names itself
        // as its previous one, which would otherwise loop forever.
        bool none = status == DSK_no_previous_version || previous == current;
        if (none) {
            DGN_clear_errors();
            status = 0;
        }
        // Cleared in every round before any return, so no mark is left behind.
        if (mark > 0) DGN_clear_protect_mark(mark);
        if (status != 0 || none || !previous) return status;
        // A version that can't be changed is passed over without an error, and the walk goes on to
        // the older ones behind it.
        if (JOLV_TestModifiableAndNotCheckout(previous)) {
            status = RenameVersion(previous, szOrigObjName, szDatasetName);
            if (status != 0) return status;
        }
        current = previous;
    }
}

// The perform pass on a workspace object that may be changed: its texts, and for a renamed dataset its
// references and older versions.
int RenameWorkspaceObject(tag_t object, const std::string& origName, const char* cPrimaryType,
                          const char* cRelTypeName, int iAction, const OldValues& old, const NewValues& fresh,
                          bool* p_bChanged) {
    int status = 0;
    // Both ids are replaced only if a new revision id is given and the rename isn't limited to the
    // item id. RenameItem passes null and kItemIdOnly, so its objects take the other branch.
    if (!(iAction & kItemIdOnly) && given(fresh.revId)) {
        JOLV_TRACED_CALL(status, CJOLV_ReName::RenameObjExtended(object, fresh.itemId, fresh.revId, old.itemId.c_str(),
                                                                old.revId.c_str(), p_bChanged, old.name.c_str(),
                                                                old.desc.c_str(), fresh.name, fresh.desc, cPrimaryType,
                                                                cRelTypeName));
    } else {
        JOLV_TRACED_CALL(status, CJOLV_ReName::RenameObj(object, fresh.itemId, old.itemId.c_str(), p_bChanged,
                                                        old.name.c_str(), old.desc.c_str(), fresh.name, fresh.desc,
                                                        cPrimaryType, cRelTypeName));
    }
    // References and older versions follow only when a text of the object was changed. RenameObj
    // can return 0 without setting the flag, so it has to come in as false.
    if (status != 0 || !p_bChanged || !*p_bChanged) return status;
    bool isDataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "Dataset", &isDataset));
    if (status != 0 || !isDataset) return status;
    HpaText newName;
    // Read back from the object, because the mode and the cut to length decide what the name
    // became. It is the same call that supplied origName, so the two can be compared.
    JOLV_TRACED_CALL(status, ELM_ask_id_string(object, newName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, CJOLV_ReName::RenameNamedRef(object, origName.c_str(), newName.c_str()));
    if (status == 0) JOLV_TRACED_CALL(status, RenameOlderVersions(object, origName.c_str(), newName.c_str()));
    return status;
}

}  // namespace

// Renames the references that were named after the dataset. A null szOrigObjName means no
// comparison: all files and workspace objects not excluded get the new name.
int CJOLV_ReName::RenameNamedRef(tag_t tagDS, const char* szOrigObjName, const char* szDatasetName) {
    int status = 0;
    const std::string newText = Underscored(szDatasetName ? szDatasetName : "");
    const std::string oldText = Underscored(szOrigObjName ? szOrigObjName : "");
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(tagDS, type));
    // Depends on the dataset's type and is read once for all its references.
    const std::string excluded = ListText(SettingFallback("ExcludeDatasetNR", type, ""));
    int count = 0;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset_ref_count(tagDS, &count));
    JOLV_TRACE("count=%d\n", count);
    for (int i = 0; i < count; ++i) {
        char refName[DSK_REF_NAME_SIZE + 1] = "";
        int refType = 0;
        tag_t ref = NULLTAG;
        bool isFile = false, isWso = false;
        JOLV_TRACED_CALL_SHORT(status, DSK_find_dataset_named_ref(tagDS, i, refName, &refType, &ref));
        JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(ref, "RombFile", &isFile));
        JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(ref, "WorkspaceObject", &isWso));
        if (excluded.find(refName) != std::string::npos) {
            JOLV_TRACE("Rename Skip NamedReference: %s\n", refName);
            continue;
        }
        JOLV_TRACE("lIsRombFile=%d; lIsWso=%d\n", isFile, isWso);
        // The file test goes first, and files get the underscore form while workspace objects get
        // the plain name. A reference that is neither stays as it is.
        if (isFile) {
            JOLV_TRACED_CALL_SHORT(status, RenameFileRef(ref, szOrigObjName, oldText, newText));
        } else if (isWso) {
            JOLV_TRACED_CALL_SHORT(status, RenameObjectRef(ref, refName, szOrigObjName, szDatasetName ? szDatasetName : ""));
        }
    }
    return 0;
}

int ChangeIcoId(tag_t tIco, const char* cOldItemId, const char* cOldRevId, const char* cNewItemId,
                const char* cNewRevId, int iAction) {
    // Looked up once and kept for later calls.
    static tag_t idAttribute = NULLTAG;
    int status = 0;
    if (!idAttribute) {
        JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("icm0", "id", &idAttribute));
        if (status != 0) return status;
    }
    HpaText oldId;
    JOLV_TRACED_CALL(status, KLZ_ask_classification_object_id(tIco, oldId.out()));
    // Covers a failed query as well as an object without an id; the status tells them apart.
    if (!oldId.get()) return status;
    std::string newId;
    // The same choice as in RenameWorkspaceObject, so a classification id follows the same ids as
    // the object names. Both functions take the old ids before the new ones.
    bool found = !(iAction & kItemIdOnly) && given(cNewRevId)
                     ? CJOLV_ReName::ChangeStringExtended(oldId.get(), cOldItemId, cOldRevId, cNewItemId, cNewRevId,
                                                          newId)
                     : CJOLV_ReName::ChangeString(oldId.get(), cOldItemId, cNewItemId, newId);
    // An id that doesn't contain the old one is left alone with status 0, and no lock is taken.
    if (found && tIco && idAttribute) {
        JOLV_TRACED_CALL(status, KDB_refresh_instances_any_class(1, &tIco, KDB_modify_lock));
        if (status == 0) JOLV_TRACED_CALL(status, KDB_set_attr_string(1, &tIco, idAttribute, newId.c_str()));
        // Skipped after a failed lock or change; the release below runs in any case.
        if (status == 0) JOLV_TRACED_CALL(status, KDB_save_instances(1, &tIco, false));
        KDB_refresh_instances_any_class(1, &tIco, KDB_no_lock);  // releases the lock whatever happened
    }
    return status;
}

int ProcessRelatedObj(const LNK_relation_t& RelationInfo, const char* exclusion, const char* cPrimaryType,
                      int iAction, const OldValues& old, const NewValues& fresh, bool* p_bChanged) {
    int status = 0;
    char relation[33] = "";
    JOLV_TRACED_CALL(status, JOLV_KND_ask_name(RelationInfo.relation_type, relation));
    // Comes before the class tests, so an excluded relation can't refuse the rename in the test
    // pass. A null list excludes nothing.
    if (std::strstr(exclusion ? exclusion : "", relation)) {
        JOLV_TRACE("Rename Skip Relation:%s\n", relation);
        return status;
    }
    const tag_t object = RelationInfo.secondary;
    bool isWso = false, isIco = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "WorkspaceObject", &isWso));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "icm0", &isIco));
    // Objects of other classes don't take part in the rename. If a class test failed, its status
    // is returned here too.
    if (!isWso && !isIco) {
        JOLV_TRACE("Rename Skip non WorkspaceObjects/ICOs in Relation:%s\n", relation);
        return status;
    }
    if (status != 0) return status;  // an unanswered class test leaves the object alone
    // A classification object skips the modifiability test and counts as changeable, so the test
    // pass doesn't refuse it.
    bool modify = isIco || JOLV_TestModifiableAndNotCheckout(object);
    bool ignore = isIco || IsNoWriteAccessIgnored(cPrimaryType, relation, object);
    JOLV_TRACE("bTestOnly = %d, modify=%d, ignore=%d\n", !performs(iAction), modify, ignore);
    // The test pass ends here. With modify=0 and ignore=0 the rename is refused; with modify=0 and
    // ignore=1 it goes on, and the perform pass then leaves this object as it is.
    if (!performs(iAction)) return modify || ignore ? 0 : Refuse(kRenameNotModifiable);
    if (isIco) {
        JOLV_TRACE("RenameAttachment: icm0 (ICO)\n");
        JOLV_TRACED_CALL(status, ChangeIcoId(object, old.itemId.c_str(), old.revId.c_str(), fresh.itemId, fresh.revId,
                                             iAction));
        return status;
    }
    HpaText origName;
    char type[ELM_type_size + 1] = "";
    // Has to be read before the change: RenameNamedRef recognises the references by this old name.
    JOLV_TRACED_CALL(status, ELM_ask_id_string(object, origName.out()));
    if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type(object, type));
    if (status != 0) return status;
    JOLV_TRACE("RenameAttachment:%s\n", type);
    // Decision D-SE-069: an object that fails the modifiability test keeps its name, nothing locked (status 0).
    if (!modify) {
        // Also when the ignore setting let it through the test pass: the platform would refuse the write.
        JOLV_WARNING("Rename: %s %s is not modifiable and keeps its name\n", type, origName.c_str());
        return 0;
    }
    return RenameWorkspaceObject(object, origName.c_str(), cPrimaryType, relation, iAction, old, fresh, p_bChanged);
}
