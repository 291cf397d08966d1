// The default-value sections of the revision actions: converted per revision and item type and
// action, and applied with the status test, the lock, the ten kind passes, the save and the release.
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filters.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <cstring>
#include <string>

#include "default_sections.hpp"
#include "fct_copyrev_internal.hpp"
#include "ue_blocks.hpp"

namespace {

// Fills default field values into items, revisions or their master forms from profile sections
// named after a type and an action. _JOLV_SetDefaultValues handles the item first and then the
// revision; both go through _JOLV_SetDefaultValue2, which picks the section and the destination.
// JOLV_SetDefaultValues_ByIniSection then does the writing, with each pass reading its rows by
// key. _JOLV_findSetDefaultPreferences stands apart: it only converts the sections for a
// revision's type and its item's type, under the same names that the apply path builds.
constexpr size_t kKeyLimit = 100;
constexpr const char* kBusinessObjectType = "JOLV_BusinessObjectType";
// The kind passes in their order: "Group" twice.
const char* const kPasses[] = {"Prop",     "PropMF",    "Value",    "UserId", "UserName",
                               "Group",    "Str_Date",  "Date_Date", "Del_Date", "Group"};

// Type "ItemRevision" with action "SaveAs" gives "JOLV_SetDefault_ItemRevision_SaveAs". A null
// action leaves the trailing underscore: "JOLV_SetDefault_ItemRevision_".
std::string section_name(const std::string& type, const char* action) {
    return "JOLV_SetDefault_" + type + "_" + (action ? action : "");
}

std::string row(const std::string& section, std::string key) {
    // Decision D-UE-051: a row key longer than 100 characters is cut at 100.
    key = jolv::cut_text(key, kKeyLimit);
    char value[1025] = "";
    // The default is empty, so callers see a missing row and an empty row alike; the numbered
    // search and the status pattern rely on this.
    JOLV_GetIniString(section.c_str(), key.c_str(), value, "");
    return value;
}

// The rows of one kind: the bare key (applied even when empty), the numbered keys up to the first gap,
// then the same two forms with "_OnEmpty" and only-if-empty set.
int apply_kind(const std::string& section, const char* kind, tag_t destination, tag_t object) {
    int status = 0;
    // The unconditional rows go first, so the "_OnEmpty" rows only meet fields that those rows
    // left empty.
    for (bool onlyIfEmpty : {false, true}) {
        const std::string base = std::string(kind) + (onlyIfEmpty ? "_OnEmpty" : "");
        std::string fields = row(section, base);
        JOLV_TRACED_CALL(status, jolv::copyrev::set_form_value_by_type(destination, object, fields.c_str(), kind,
                                                                       onlyIfEmpty));
        // For "Prop" this reads Prop_1, Prop_2 and so on. With Prop_3 missing, Prop_4 is not
        // reached, so the rows must be numbered without gaps from 1.
        for (int n = 1; status == 0; ++n) {
            fields = row(section, base + "_" + std::to_string(n));
            if (fields.empty()) break;
            JOLV_TRACED_CALL(status, jolv::copyrev::set_form_value_by_type(destination, object, fields.c_str(), kind,
                                                                           onlyIfEmpty));
        }
        // A failure in the first round returns before any "_OnEmpty" row is read.
        if (status != 0) return status;
    }
    return 0;
}

// Whether the source revision's newest status matches the section's pattern (true without pattern).
int source_matches(const std::string& section, tag_t sourceRevision, bool* matches) {
    *matches = true;
    // Without a source revision there is no status to test, so the section applies even if it
    // holds a pattern.
    if (sourceRevision == NULLTAG) return 0;
    const std::string pattern = row(section, "SrcRevStatusRegex");
    if (pattern.empty()) return 0;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_ApplyRegExpFilterExt(sourceRevision, nullptr, nullptr, pattern.c_str(), matches,
                                                       false, false));
    return status;
}

void convert_section(const std::string& name) {
    // settings: JOLV_SetDefault_<type>_<action>
    jolv::convert_preference_section(name.c_str(), true);
}

std::string type_name2(tag_t object, int* status) {
    jolv::HpaText type;
    JOLV_TRACED_CALL(*status, ELM_ask_object_type2(object, &type.slot()));
    // Decision D-UE-096: the type's text is held while it is copied
    return type.c_str();
}

// The revision's master form in "SaveAs": the last copied object of the item type's revision master-form type.
int copied_master_form(const std::string& itemType, tag_t** copied, int* count, tag_t* form) {
    int status = 0;
    jolv::HpaText formType;
    JOLV_TRACED_CALL(status, ART_ask_rev_master_form_type(itemType.c_str(), &formType.slot()));
    // The loop runs on after a hit, so a later matching form replaces an earlier one. With a null
    // list or count, or no match, *form keeps the caller's value.
    for (int i = 0; status == 0 && copied && *copied && count && i < *count; ++i) {
        bool is_form = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt((*copied)[i], formType.get(), &is_form, true));
        if (status == 0 && is_form) {
            *form = (*copied)[i];
            JOLV_TRACE("   Found master form - tag: %u - type (%s) \n", *form, formType.get());
        }
    }
    return status;
}

}  // namespace

int _JOLV_findSetDefaultPreferences(tag_t revision, const char* action) {
    int status = 0;
    tag_t type = NULLTAG;
    char name[KND_name_size + 1] = "";
    JOLV_TRACED_CALL(status, KND_ask_object_type(revision, &type));
    JOLV_TRACED_CALL(status, KND_ask_name(type, name));
    const std::string revisionSection = section_name(name, action);
    JOLV_TRACE("Built preference name: <%s>\n", revisionSection.c_str());
    tag_t item = NULLTAG, itemType = NULLTAG;
    char itemName[KND_name_size + 1] = "";
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACED_CALL(status, KND_ask_object_type(item, &itemType));
    JOLV_TRACED_CALL(status, JOLV_KND_ask_name(itemType, itemName));
    const std::string itemSection = section_name(itemName, action);
    JOLV_TRACE("Built preference name: <%s>\n", itemSection.c_str());
    convert_section(revisionSection);
    convert_section(itemSection);
    return 0;
}

// The item is done before its revision, and a failure there leaves the revision untouched. The
// item gets neither the source revision nor the copied objects, so a SrcRevStatusRegex row
// restricts only the revision's section.
int _JOLV_SetDefaultValues(const char* action, tag_t revision, tag_t sourceRevision, tag_t** copied, int* count) {
    int status = 0;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, _JOLV_SetDefaultValue2(action, item, NULLTAG, nullptr, nullptr));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, _JOLV_SetDefaultValue2(action, revision, sourceRevision, copied, count));
    return status;
}

int _JOLV_SetDefaultValue2(const char* action, tag_t object, tag_t sourceRevision, tag_t** copied, int* count) {
    int status = 0;
    int typeStatus = 0;
    const std::string section = section_name(type_name2(object, &typeStatus), action);
    bool isRevision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "ItemRevision", &isRevision));
    std::string itemType;
    // The section is named after the object's own type, but the destination is chosen by item
    // type, so a revision has to go through its item here.
    if (status == 0 && isRevision) {
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(object, &item));
        if (status == 0) itemType = type_name2(item, &status);
    } else if (status == 0) {
        itemType = type_name2(object, &status);
    }
    if (status != 0) return status;
    char choice[1025] = "";
    // The row keyed by the item type decides where values go: a text starting with "S" or "s",
    // also the default for a missing row, means the master form, and any other text means the
    // object itself.
    JOLV_GetIniString(kBusinessObjectType, itemType.c_str(), choice, "s");
    if (choice[0] != 'S' && choice[0] != 's') {
        JOLV_TRACED_CALL(status, JOLV_SetDefaultValues_ByIniSection(section.c_str(), object, object, sourceRevision));
        return status;
    }
    tag_t form = NULLTAG;
    // Under "SaveAs" a revision's form is looked up among the copied objects; an item, or any
    // other action, asks for the object's master form directly.
    if (action && std::strcmp(action, "SaveAs") == 0 && isRevision)
        status = copied_master_form(itemType, copied, count, &form);
    else
        JOLV_TRACED_CALL(status, JOLV_GetMasterForm(object, &form));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, JOLV_SetDefaultValues_ByIniSection(section.c_str(), form, object, sourceRevision));
    return status;
}

int JOLV_SetDefaultValues_ByIniSection(const char* section, tag_t destination, tag_t object, tag_t sourceRevision) {
    bool matches = true;
    int status = source_matches(section, sourceRevision, &matches);
    // A source status that does not match ends the call before the destination is locked, changed
    // or saved.
    if (!matches) return status;
    int lock = KDB_no_lock;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_ask_instance_lock(destination, &lock));
    bool tookLock = false;
    // Decision D-UE-096: the lock taken here is given back also when a pass unwinds
    jolv::ObjectLock held(destination);
    // Only an instance found unlocked is locked here. A lock that already exists is left alone
    // and, through tookLock, not released at the end either.
    if (lock == KDB_no_lock) {
        int refreshed = 0;
        JOLV_TRACED_CALL_SHORT(refreshed, PRV_refresh(destination, true));
        held.taken();
        tookLock = true;
    }
    // The order counts: "Group" runs sixth and again tenth, after the date passes. The first
    // failing pass ends the loop and also skips the save.
    for (const char* kind : kPasses) {
        if (status != 0) break;
        status = apply_kind(section, kind, destination, object);
    }
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(destination));
    if (tookLock) {
        // The release has its own status, so its result does not overwrite that of the passes or
        // the save. It runs after a failed pass too.
        int released = 0;
        // The guard is told first, so that it does not release the lock a second time when it goes
        // out of scope.
        held.given_back();
        JOLV_TRACED_CALL(released, PRV_refresh(destination, false));
    }
    return status;
}
