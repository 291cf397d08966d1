// Name and description of one object named after a renamed item, by the
// configured change modes, and the write-access setting of related objects.
#include "jolv_rn.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/prv.h>

#include <functional>

using namespace jolv::rn;

namespace {

// Gives an object a new name and description, either by replacing the old ids in its text or by
// taking over the item's new text, as a mode from 0 to 4 decides for each of the two. RenameObj
// and RenameObjExtended differ in the substitution they build; both hand it to RenameByModes. That
// reads name and type, asks for the modes, locks the object and lets WriteTexts set and save the
// texts. Whoever changes this path has to keep the lock balanced: WriteTexts releases it after a
// save, RenameByModes in the other cases.
const char* shown(const char* text) { return text ? text : "(null)"; }

// The substitution of the old id(s) in a text: true with the result when the old item id occurs.
using Substitution = std::function<bool(const std::string& current, std::string& result)>;

// The new text of an object by its mode, given the item's old and new text; false for none.
bool NewText(int mode, const std::string& current, const char* oldItemText, const char* newItemText,
             const Substitution& substitute, std::string& result) {
    // True when the object's whole text equals the item's old one. A null old or new item text
    // turns this off, which leaves the id substitution.
    bool takesItemText = newItemText && oldItemText && current == oldItemText;
    // Example: id A-100 becomes B-200 and the item's name "Pump A-100" becomes "Valve". An object
    // named "Pump A-100" gets "Pump B-200" in modes 1 and 2, "Valve" in modes 3 and 4. One named
    // "Drawing A-100" gets "Drawing B-200" in modes 1 to 3 and keeps its name in mode 4.
    switch (mode) {
        case 1: return substitute(current, result);
        // The id goes first; the item's text is the fallback when the old id doesn't occur.
        case 2:
            if (substitute(current, result)) return true;
            if (!takesItemText) return false;
            result = newItemText;
            return true;
        // The reverse order of mode 2: the item's text first, then the id.
        case 3:
            if (!takesItemText) return substitute(current, result);
            result = newItemText;
            return true;
        // No substitution at all, so an object named differently from the item stays as it is.
        case 4:
            if (!takesItemText) return false;
            result = newItemText;
            return true;
        default: return false;
    }
}

int ModeOf(const std::string& key, int defaultValue) {
    // A value outside 0 to 4 switches the change off and does not fall back on the default: 7 and
    // -1 both give 0.
    int mode = SettingInt(key, defaultValue);
    return mode < 0 || mode > 4 ? 0 : mode;
}

// The texts of the renamed item, not those of the object being changed. Each may be null, see
// takesItemText.
struct ObjectTexts {
    const char* oldName;
    const char* oldDesc;
    const char* newName;
    const char* newDesc;
};

// Steps 8 to 10 on the locked object: the texts the modes give, then the save (a dataset in place)
// and the release. *written tells whether a text was set.
int WriteTexts(const char* form, tag_t tagObj, int nameMode, int descMode, const std::string& name,
               const ObjectTexts& texts, const Substitution& substitute, bool* written) {
    int status = 0;
    std::string result;
    if (nameMode != 0 && NewText(nameMode, name, texts.oldName, texts.newName, substitute, result)) {
        // A substitution can lengthen the text: A-1 to A-1000 adds three characters, which may
        // exceed what a name can hold.
        result = Cut(result, kNameLength);
        JOLV_TRACE("CJOLV_ReName::%s set new name=%s\n", form, result.c_str());
        JOLV_TRACED_CALL_SHORT(status, ELM_set_name(tagObj, result.c_str()));
        *written = true;
    }
    // The description is read only when its mode asks for it, so the default mode 0 spares the
    // call.
    if (descMode != 0) {
        char desc[ELM_desc_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_description(tagObj, desc));
        if (NewText(descMode, desc, texts.oldDesc, texts.newDesc, substitute, result)) {
            result = Cut(result, kDescLength);
            JOLV_TRACE("CJOLV_ReName::%s set new desc=%s\n", form, result.c_str());
            JOLV_TRACED_CALL_SHORT(status, ELM_set_description(tagObj, result.c_str()));
            *written = true;
        }
    }
    // Returns with the lock still held; RenameByModes sees that nothing was written and releases
    // it.
    if (!*written) return 0;
    bool isDataset = false;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfClass(tagObj, "Dataset", &isDataset));
    if (isDataset) {
        JOLV_TRACED_CALL_SHORT(status, DSK_save_myself(tagObj));
    } else {
        JOLV_TRACED_CALL_SHORT(status, PRV_save(tagObj));
    }
    // Comes after the save, since this refresh gives up the lock.
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagObj, false));
    return 0;
}

int RenameByModes(const char* form, tag_t tagObj, const std::string& swapText, const ObjectTexts& texts,
                  const char* cPrimaryType, const char* cRelTypeName, const Substitution& substitute,
                  bool* p_bChanged) {
    int status = 0;
    // Comes before the name is read, because that name is what the modes are applied to.
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagObj, false));
    char name[ELM_name_size + 1] = "";
    status = ELM_ask_name(tagObj, name);
    // An object whose name can't be read is traced and passed over with status 0, so the rename
    // goes on with the others. *p_bChanged then keeps the caller's value and has to be initialised
    // there.
    if (status != 0) {
        JOLV_TRACE("CJOLV_ReName::%s: ELM_ask_name von tag=%d iRetcode=%d\n", form, static_cast<int>(tagObj), status);
        return 0;
    }
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(tagObj, type));
    JOLV_TRACE("CJOLV_ReName::%s:%s:%s\n\ttausche:%s\n", form, type, name, swapText.c_str());
    int nameMode = 0, descMode = 0;
    AskObjectChangeModes(cPrimaryType, cRelTypeName, type, &nameMode, &descMode);
    bool written = false;
    // With both modes 0 the object is not locked at all.
    if (nameMode != 0 || descMode != 0) {
        JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagObj, true));
        status = WriteTexts(form, tagObj, nameMode, descMode, name, texts, substitute, &written);
        if (status != 0) {
            PRV_refresh(tagObj, false);  // gives the lock back; what failed is reported already
            return status;
        }
        // WriteTexts has released the lock itself if it wrote something; this covers the case
        // where no text matched.
        if (!written) JOLV_TRACED_CALL_SHORT(status, PRV_refresh(tagObj, false));
    }
    // Reached only without a failure, so the flag doesn't report a change that was not saved.
    if (p_bChanged) *p_bChanged = written;
    return 0;
}

}  // namespace

// Primary type Part, relation Spec and object type Drawing give the key
// "ChangeObjectName.Part.Spec.Drawing"; a null relation drops out and leaves
// "ChangeObjectName.Part.Drawing". Without a setting, ids are replaced in names and descriptions
// stay.
void AskObjectChangeModes(const char* primaryType, const char* relation, const char* objectType, int* nameMode,
                          int* descMode) {
    std::string parts = std::string(shown(primaryType)) + "." + (relation ? std::string(relation) + "." : "") +
                        shown(objectType);
    *nameMode = ModeOf("ChangeObjectName." + parts, 1);
    *descMode = ModeOf("ChangeObjectDescription." + parts, 0);
}

// Lets the test pass accept an object that can't be changed; it does not make the object writable.
// Unlike in the change modes, the relation is a fixed part of the key.
bool IsNoWriteAccessIgnored(const char* primaryType, const char* relation, tag_t object) {
    int status = 0;
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL(status, ELM_ask_object_type(object, type));
    // Without the type no key can be built, and the stricter answer is given.
    if (status != 0) return false;
    std::string key = std::string("IgnoreNoWriteAccess.") + shown(primaryType) + "." + shown(relation) + "." + type;
    // The first character alone decides.
    return Setting(key, "0")[0] == '1';
}

// New id before old id; the item's texts follow in the order old, then new.
int CJOLV_ReName::RenameObj(tag_t tagObj, const char* pcNewId, const char* pcOldId, bool* p_bChanged,
                            const char* pcOldName, const char* pcOldDesc, const char* pcNewName,
                            const char* pcNewDesc, const char* cPrimaryType, const char* cRelTypeName) {
    JOLV_TRACE("CJOLV_ReName::RenameObj: tagObj=%d\n", static_cast<int>(tagObj));
    // shown() is needed because a null pointer for %s is undefined.
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcNewId=%s\n", shown(pcNewId));
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcOldId=%s\n", shown(pcOldId));
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcOldName=%s\n", shown(pcOldName));
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcOldDesc=%s\n", shown(pcOldDesc));
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcNewName=%s\n", shown(pcNewName));
    JOLV_TRACE("CJOLV_ReName::RenameObj: pcNewDesc=%s\n", shown(pcNewDesc));
    // Captures by reference, which holds because RenameByModes uses it only during the call below.
    Substitution substitute = [&](const std::string& current, std::string& result) {
        return ChangeString(current.c_str(), pcOldId, pcNewId, result);
    };
    // For the trace only, such as "A-100->B-200".
    std::string swap = std::string(shown(pcOldId)) + "->" + shown(pcNewId);
    return RenameByModes("RenameObj", tagObj, swap, {pcOldName, pcOldDesc, pcNewName, pcNewDesc}, cPrimaryType,
                         cRelTypeName, substitute, p_bChanged);
}

// Like RenameObj, but the substitution works with item id and revision id together.
int CJOLV_ReName::RenameObjExtended(tag_t tagObj, const char* pcNewItemId, const char* pcNewRevId,
                                    const char* pcOldItemId, const char* pcOldRevId, bool* p_bChanged,
                                    const char* pcOldName, const char* pcOldDesc, const char* pcNewName,
                                    const char* pcNewDesc, const char* cPrimaryType, const char* cRelTypeName) {
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: tagObj=%d\n", static_cast<int>(tagObj));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcNewItemId=%s\n", shown(pcNewItemId));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcNewRevId=%s\n", shown(pcNewRevId));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcOldItemId=%s\n", shown(pcOldItemId));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcOldRevId=%s\n", shown(pcOldRevId));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcOldName=%s\n", shown(pcOldName));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcOldDesc=%s\n", shown(pcOldDesc));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcNewName=%s\n", shown(pcNewName));
    JOLV_TRACE("CJOLV_ReName::RenameObjExtended: pcNewDesc=%s\n", shown(pcNewDesc));
    // ChangeStringExtended takes the old pair before the new one, the reverse of this method's own
    // parameters.
    Substitution substitute = [&](const std::string& current, std::string& result) {
        return ChangeStringExtended(current.c_str(), pcOldItemId, pcOldRevId, pcNewItemId, pcNewRevId, result);
    };
    std::string swap = std::string(shown(pcOldItemId)) + " und " + shown(pcOldRevId) + "->" + shown(pcNewItemId) +
                       " und " + shown(pcNewRevId);
    return RenameByModes("RenameObjExtended", tagObj, swap, {pcOldName, pcOldDesc, pcNewName, pcNewDesc},
                         cPrimaryType, cRelTypeName, substitute, p_bChanged);
}
