// The revision actions after a revise, the first save of a new revision and a save-as: the
// configuration sections, the template's datasets and forms for the new revision, the default values,
// and the cut of the new item's "Family Members" folder.
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_create_input.h>
#include <jolv/jolv_dataset_copy.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_paramline.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/ux.h>

#include <cstring>
#include <string>

#include "copyrev_internal.hpp"
#include "default_sections.hpp"
#include "message_arguments.hpp"
#include "ue_preferences.hpp"

namespace {

constexpr const char* kAutoCreateDataset = "JOLV_AutoCreateDataset";
constexpr const char* kCopyRevSection = "JOLV_CopyRev";
constexpr const char* kBusinessObjectType = "JOLV_BusinessObjectType";
constexpr const char* kDateFormat = "JOLV_DateFormat";

using jolv::HpaBlock;

std::string text(const char* s) { return s ? s : ""; }

std::string row(const std::string& key, const std::string& fallback) {
    char value[1025] = "";
    JOLV_GetIniString(kAutoCreateDataset, key.c_str(), value, fallback.c_str());
    return value;
}

// The template item id of the new revision: by type and count (the group's row wins), else the first
// conditional row with a value decides. Empty when none applies.
int template_id(tag_t revision, std::string* id) {
    int status = 0;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(revision, &item));
    int count = 0;
    HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL_SHORT(status, ART_list_all_revs(item, &count, &revisions.slot()));
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(revision, type));
    jolv::HpaText group;
    tag_t group_tag = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, KDB_ask_group(&group.slot(), &group_tag));
    const std::string group_name = text(group.get());
    // Decision D-UE-058: the template row's revision type is cut at 32 characters.
    const std::string t = jolv::cut_text(type, 32);
    *id = row(group_name + "." + t + "." + std::to_string(count), row(t + "." + std::to_string(count), ""));
    if (!id->empty()) return 0;
    char rev_id[ART_id_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ART_ask_rev_id(revision, rev_id));
    for (const char* condition : {".greater_equal", ".equal", ".equal_rev_id"}) {
        const std::string value = row(t + condition, "");
        if (value.empty()) continue;
        CJOLV_ParamLine line(value.c_str(), '~');
        char first[1025] = "", second[1025] = "";
        line.GetParamString(0, first);
        line.GetParamString(1, second);
        const int wanted = line.GetParamInt(0);
        bool holds = false;
        if (std::strcmp(condition, ".greater_equal") == 0) holds = wanted > 0 && count >= wanted;
        else if (std::strcmp(condition, ".equal") == 0) holds = wanted > 0 && count == wanted;
        else holds = std::strcmp(first, rev_id) == 0;
        if (holds) *id = second;
        return 0;
    }
    JOLV_DEBUG("_JOLV_AutoCreateDataSets: Key %s not supported by [AutoCreateDataset]\n",
               (t + ".equal_rev_id").c_str());
    return 0;
}

// Relates the object to the new revision as the template's relation did, and saves the relation.
int relate_like(tag_t revision, tag_t object, const LNK_relation_t& like) {
    int status = 0;
    tag_t relation = NULLTAG;
    // Decision D-UE-660: the new relation's lock (its maker's) is given back, saved or not
    jolv::ObjectLock relationLock(&relation);
    JOLV_TRACED_CALL_SHORT(status, LNK_create_relation(revision, object, like.relation_type, like.user_data, &relation));
    JOLV_TRACED_CALL_SHORT(status, LNK_save_relation(relation));
    return 0;
}

// A copy of the template's dataset, named by the copied-dataset-name exit (else like the template's).
int copy_dataset(tag_t templateRevision, tag_t revision, const LNK_relation_t& r) {
    int status = 0;
    HpaBlock<char> name;
    logical modifiable = false;
    JOLV_TRACED_CALL_SHORT(status, UX_copied_dataset_name(templateRevision, r.secondary, r.relation_type, revision,
                                                          &name.slot(), &modifiable));
    char own[ELM_name_size + 1] = "";
    if (!name.get()) JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(r.secondary, own));
    tag_t copy = NULLTAG;
    // Decision D-TK-170: a copy the real copy hands back locked after a failure is given back here
    struct FailedCopy {
        const tag_t& copy;
        bool made = false;
        ~FailedCopy() {
            if (made || copy == NULLTAG) return;
            try {
                PRV_refresh(copy, false);
            } catch (...) {  // a destructor passes nothing on
            }
        }
    } failed{copy};
    JOLV_TRACED_CALL_SHORT(status, JOLV_RealCopyDataset(r.secondary, name.get() ? name.get() : own, &copy));
    failed.made = true;
    return relate_like(revision, copy, r);
}

// A new, empty form of the template form's type and name.
int new_form_like(tag_t revision, tag_t type, const LNK_relation_t& r) {
    int status = 0;
    char form_type[KND_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(type, form_type));
    char name[ELM_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(r.secondary, name));
    tag_t form = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, JOLV_FRM_create(name, "", form_type, &form, false));
    JOLV_TRACED_CALL_SHORT(status, PRV_save(form));
    return relate_like(revision, form, r);
}

int carry_over(tag_t templateRevision, tag_t revision, const LNK_relation_t& r) {
    int status = 0;
    char relation_name[KND_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, JOLV_KND_ask_name(r.relation_type, relation_name));
    if (std::strcmp(relation_name, "ROMB_master_form") == 0 || std::strcmp(relation_name, "ROMB_classification") == 0)
        return 0;
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, KND_ask_object_type(r.secondary, &type));
    char class_name[KND_class_name_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, KND_ask_class_name(type, class_name));
    JOLV_TRACE("_JOLV_AutoCreateDataSets for Class:%s\n", class_name);
    bool is_dataset = false, is_form = false;
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfTypeExt(r.secondary, "Dataset", &is_dataset, true));
    JOLV_TRACED_CALL_SHORT(status, JOLV_isObjectOfTypeExt(r.secondary, "Form", &is_form, true));
    if (is_dataset) return copy_dataset(templateRevision, revision, r);
    if (is_form) return new_form_like(revision, type, r);
    return 0;
}

// The conversions of an action: once per process, at every call while the cache is disabled.
void convert_action_sections(bool* converted, bool withCopyRev) {
    const char* with[] = {kAutoCreateDataset, kCopyRevSection, kBusinessObjectType, kDateFormat};
    const char* without[] = {kAutoCreateDataset, kBusinessObjectType, kDateFormat};
    if (withCopyRev) jolv::ue::convert_sections(converted, with, 4);
    else jolv::ue::convert_sections(converted, without, 3);
}

bool g_revise_converted = false;
bool g_create_converted = false;
bool g_saveas_converted = false;

}  // namespace

int _JOLV_AutoCreateDataSets(tag_t revision) {
    std::string id;
    if (int status = template_id(revision, &id)) return status;
    if (id.empty()) return 0;
    int status = 0;
    tag_t templateItem = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, JOLV_ART_find_item(id.c_str(), &templateItem));
    if (templateItem == NULLTAG) {
        JOLV_ERROR("_JOLV_AutoCreateDataSets: Template %s not found\n", id.c_str());
        return 0;
    }
    tag_t templateRevision = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ART_ask_latest_rev(templateItem, &templateRevision));
    int count = 0;
    HpaBlock<LNK_relation_t> relations;
    JOLV_TRACED_CALL_SHORT(status, LNK_list_secondary_objects(templateRevision, NULLTAG, &count, &relations.slot()));
    for (int i = 0; i < count; ++i)
        if (int failed = carry_over(templateRevision, revision, relations[i])) return failed;
    return 0;
}

int CutFamilyMemberFolder(tag_t item) {
    int status = 0;
    tag_t reference = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, LNK_find_relation_type("ROMB_reference", &reference));
    int count = 0;
    HpaBlock<LNK_relation_t> relations;
    JOLV_TRACED_CALL_SHORT(status, LNK_list_secondary_objects(item, reference, &count, &relations.slot()));
    for (int i = 0; i < count; ++i) {
        char type[ELM_type_size + 1] = "";
        char name[ELM_name_size + 1] = "";
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(relations[i].secondary, type));
        JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(relations[i].secondary, name));
        if (std::strcmp(name, "Family Members") != 0 || std::strcmp(type, "Folder") != 0) continue;
        JOLV_TRACED_CALL_SHORT(status, LNK_delete_relation(relations[i].relation));
        JOLV_TRACE("Cut Family Members Folder\n");
    }
    return 0;
}

namespace {

// The end of every revision exit, whether it acted or had nothing to do: the preference profile let go.
int profile_released() {
    JOLV_DeletePrefProfile();
    return 0;
}

// The last step of every revision action: the default values of the action's section written into the
// new revision (with the objects a save-as copied), then the profile let go. A failing step is logged
// where it fails and does not stop the platform's operation.
int write_default_values(const char* section, tag_t revision, tag_t source, tag_t** copied, int* count) {
    _JOLV_SetDefaultValues(section, revision, source, copied, count);
    return profile_released();
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_CopyRev_ByParameter(tag_t sourceRevision, const char* /*revisionId*/, tag_t newRevision)) {
    JOLV_TRACE("CopyRev_ByParameter\n");
    convert_action_sections(&g_revise_converted, false);
    int status = 0;
    JOLV_TRACED_CALL(status, _JOLV_findSetDefaultPreferences(newRevision, "Revise"));
    _JOLV_AutoCreateDataSets(newRevision);
    return write_default_values("Revise", newRevision, sourceRevision, nullptr, nullptr);
} JOLV_TOOLKIT_END_STATUS

JOLV_METHOD_ACTION_DOOR(int JOLV_CopyRev(HKS_message_s* /*message*/, va_list args)) {
    const jolv::ue::ReviseArguments revise = jolv::ue::revise_arguments(args);
    if (!revise.revision || *revise.revision == NULLTAG) {
        JOLV_TRACE("JOLV_CopyRev:*ptagRevDest=NULLTAG\n");
        return 0;
    }
    JOLV_TRACE("JOLV_CopyRev:%d %s %d\n", static_cast<int>(revise.source), text(revise.id).c_str(),
               static_cast<int>(*revise.revision));
    return JOLV_CopyRev_ByParameter(revise.source, revise.id, *revise.revision);
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_CreateRev(HKS_message_s* /*message*/, va_list args)) {
    JOLV_TRACE("JOLV_CreateRev\n");
    va_list list;
    va_copy(list, args);
    tag_t object = va_arg(list, tag_t);
    int isNew = va_arg(list, int);
    va_end(list);
    if (object == NULLTAG) {
        JOLV_TRACE("JOLV_CreateRev:*ptagRevDest = NULLTAG\n");
        return profile_released();
    }
    JOLV_TRACE("ROMB_Save_msg flag isNew: %d\n", isNew);
    if (!isNew) return profile_released();
    convert_action_sections(&g_create_converted, false);
    int status = 0;
    JOLV_TRACED_CALL(status, _JOLV_findSetDefaultPreferences(object, "NewItem"));
    JOLV_TRACE("JOLV_CreateRev: %d\n", static_cast<int>(object));
    _JOLV_AutoCreateDataSets(object);
    return write_default_values("NewItem", object, NULLTAG, nullptr, nullptr);
} JOLV_METHOD_ACTION_END

JOLV_METHOD_ACTION_DOOR(int JOLV_CreateItemFromRev(HKS_message_s* /*message*/, va_list args)) {
    va_list list;
    va_copy(list, args);
    tag_t destination = va_arg(list, tag_t);
    const char* operation = va_arg(list, const char*);
    for (int position = 2; position <= 4; ++position) (void)va_arg(list, void*);
    int* count = va_arg(list, int*);
    tag_t** copied = va_arg(list, tag_t**);
    va_end(list);
    if (!operation || std::strcmp(operation, "SaveAs") != 0) return profile_released();
    if (destination == NULLTAG) {
        JOLV_TRACE("JOLV_CopyItemFromRev:*ptagRevDest = NULLTAG\n");
        return profile_released();
    }
    convert_action_sections(&g_saveas_converted, true);
    int status = 0;
    JOLV_TRACED_CALL(status, _JOLV_findSetDefaultPreferences(destination, "SaveAs"));
    JOLV_TRACE("JOLV_CreateItemFromRev (deep copy workaround):Destination %d\n", static_cast<int>(destination));
    _JOLV_AutoCreateDataSets(destination);
    if (JOLV_GetIniInt(kCopyRevSection, "CutFamilyMemberFolder", 0) == 1) {
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(destination, &item));
        CutFamilyMemberFolder(item);
    }
    return write_default_values("SaveAs", destination, NULLTAG, copied, count);
} JOLV_METHOD_ACTION_END
