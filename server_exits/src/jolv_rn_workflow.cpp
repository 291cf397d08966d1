// The old item id recorded in a configured property (SaveOldId) and the workflow
// started on a renamed item or revision (StartWorkflowItem, StartWorkflowItemRevision).
#include "jolv_rn.hpp"

#include <jolv/jolv_forms.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/wkf.h>

#include <cctype>
#include <cstring>

using namespace jolv::rn;

namespace {

// Does two follow-up jobs of a rename, both steered by settings that may differ per item type.
// SaveOldItemIdToAttribute resolves the configured object and property into an OldIdTarget and
// then writes the old item id there; resolving and writing are separate calls, and a null target
// object tells the writer that there is nothing to do. StartWorkflow chooses a template and a
// target, the item or its revision, and creates a process on it. In both jobs a setting that is
// absent is a normal case with status 0.
std::string Lower(std::string text) {
    for (char& c : text) c = jolv::ascii_lower(c);
    return text;
}

int InvalidSaveOldId(const std::string& itemType, const std::string& value) {
    JOLV_ERROR("Invalid Attribute specified %s=%s\n", ("SaveOldId." + itemType).c_str(), value.c_str());
    return kInvalidSaveOldId;
}

}  // namespace

// The setting has the form object.property, and the case of the first word does not matter:
// "IM.old_id" means the property old_id of the item's master form, "Item.old_id" that of the item
// itself. No setting gives status 0 and a null target. Another first word, or a master form that
// comes back null, gives kInvalidSaveOldId.
int ResolveSaveOldId(tag_t item, const std::string& itemType, OldIdTarget* target) {
    int status = 0;
    target->object = NULLTAG;
    target->property.clear();
    std::string value = SettingFallback("SaveOldId", itemType, "");
    if (value.empty()) return 0;
    CJOLV_ParamLine fields(value.c_str(), '.');
    char word[CJOLV_ParamLine::kMaxLength + 1] = "";
    char property[CJOLV_ParamLine::kMaxLength + 1] = "";
    fields.GetParamString(0, word);
    fields.GetParamString(1, property);
    std::string objectWord = Lower(word);
    tag_t object = NULLTAG;
    if (objectWord == "im") {
        JOLV_TRACED_CALL_SHORT(status, JOLV_GetMasterForm(item, &object));
    } else if (objectWord == "item") {
        object = item;
    }
    if (object == NULLTAG) return InvalidSaveOldId(itemType, value);
    target->object = object;
    target->property = property;
    return 0;
}

int WriteOldItemId(const OldIdTarget& target, const char* oldItemId, bool testOnly) {
    if (target.object == NULLTAG) return 0;
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(target.object, true));
    HpaText current;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(target.object, target.property.c_str(), current.out()));
    // An equal value is neither set nor saved. A test sets the value as well and leaves out only
    // the save, so a property that cannot be set shows up in the test already.
    if (status == 0 && std::strcmp(current.c_str(), oldItemId) != 0) {
        JOLV_TRACED_CALL(status, PRV_set_value_string(target.object, target.property.c_str(), oldItemId));
        if (status == 0 && !testOnly) JOLV_TRACED_CALL(status, PRV_save(target.object));
    }
    // The release has a status of its own, so it runs after a failed read, set or save without
    // hiding that failure. Its own failure is returned only when everything before it went well.
    int unlocked = 0;
    JOLV_TRACED_CALL(unlocked, PRV_refresh(target.object, false));
    return status != 0 ? status : unlocked;
}

int SaveOldItemIdToAttribute(tag_t item, const char* oldItemId, bool testOnly) {
    int status = 0;
    char type[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(item, type));
    OldIdTarget target;
    status = ResolveSaveOldId(item, type, &target);
    if (status != 0) return status;
    return WriteOldItemId(target, oldItemId, testOnly);
}

namespace {

// The template and its target by the order of the lookups; an empty template for none.
std::string ChooseTemplate(const std::string& itemType, tag_t item, tag_t revision, tag_t* target) {
    struct Lookup {
        const char* key;
        bool typed;
        bool onRevision;
    };
    // Typed keys come before general ones, and within each pair the revision comes before the
    // item. For the type Part the order is StartWorkflowItemRevision.Part, StartWorkflowItem.Part,
    // StartWorkflowItemRevision, StartWorkflowItem. The first value that is not empty wins, so a
    // typed item entry beats a general revision entry.
    const Lookup order[] = {{"StartWorkflowItemRevision", true, true},
                            {"StartWorkflowItem", true, false},
                            {"StartWorkflowItemRevision", false, true},
                            {"StartWorkflowItem", false, false}};
    for (const Lookup& l : order) {
        // Without a revision its keys are skipped, so that a template found there cannot hide an
        // item template behind a null target.
        if (l.onRevision && revision == NULLTAG) continue;
        std::string key = l.typed ? std::string(l.key) + "." + itemType : l.key;
        std::string value = Setting(key, "");
        if (!value.empty()) {
            *target = l.onRevision ? revision : item;
            return value;
        }
    }
    *target = NULLTAG;
    return std::string();
}

}  // namespace

// Status 0 does not prove that a process was started: it is also the result when no template is
// configured or the target is already in a process.
int StartWorkflow(tag_t item, tag_t revision) {
    int status = 0;
    char itemType[ELM_type_size + 1] = "";
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(item, itemType));
    tag_t target = NULLTAG;
    std::string templateName = ChooseTemplate(itemType, item, revision, &target);
    if (templateName.empty() || target == NULLTAG) return 0;
    char jobName[ELM_name_size + 1] = "";
    char targetType[ELM_type_size + 1] = "";
    HpaList<tag_t> stages;
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_name(target, jobName));
    JOLV_TRACED_CALL_SHORT(status, ELM_ask_object_type(target, targetType));
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_tags(target, "process_stage_list", &stages.count, stages.items.out()));
    // One entry in the stage list is enough to keep a second process from being started on the
    // same target.
    if (stages.count > 0) {
        JOLV_TRACE("%s (object_type: %s) is already in process of beeing released:\n", jobName, targetType);
        return 0;
    }
    JOLV_TRACE("Start Workflow \"%s\" on %s (object_type: %s) with Jobname %s\n", templateName.c_str(), jobName,
               targetType, jobName);
    tag_t processTemplate = NULLTAG, job = NULLTAG;
    // The process gets exactly one attachment, so the addresses of the single target and of this
    // type serve as arrays of length 1.
    const int attachmentType = WKF_target_attachment;
    JOLV_TRACED_CALL_SHORT(status, WKF_find_process_template(templateName.c_str(), &processTemplate));
    JOLV_TRACED_CALL_SHORT(status,
                           WKF_create_process(jobName, nullptr, processTemplate, 1, &target, &attachmentType, &job));
    JOLV_TRACED_CALL(status, STU_refresh_job(job));
    if (status != 0 && job != NULLTAG) {
        // The job that cannot be read again goes; the refresh's failure stays the result, so the
        // caller learns that the workflow did not start.
        int deleted = 0;
        JOLV_TRACED_CALL(deleted, PRV_delete(job));
    }
    return status;
}
