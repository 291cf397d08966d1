// The input form of a job's attachments, and recipient forms: forms whose field
// values are recipient values, found by name in a configured folder or by class.
#include "jolv_mail.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/fld.h>
#include <velmora/frm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {


constexpr size_t kLevelNameBuffer = 129;

bool has_text(const char* text) { return text && *text; }

// The configured form type and folder (null when unset or empty).
struct FormSettings {
    jolv::HpaBlock<char> type;
    jolv::HpaBlock<char> folder;
    const char* form_type() const { return has_text(type.get()) ? type.get() : nullptr; }
    const char* folder_name() const { return has_text(folder.get()) ? folder.get() : nullptr; }
};

int read_settings(FormSettings* s) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue("JOLV_AH_SEND_MAIL_FORMTYPE", s->type.out(), nullptr, 0));
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue("JOLV_AH_SEND_MAIL_FORMFOLDER", s->folder.out(), nullptr, 0));
    return status;
}

// The user id of a reviewer into the names (none for a reviewer without user or id).
int add_reviewer_name(tag_t reviewer, std::vector<std::string>* names) {
    int status = 0;
    tag_t user = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_groupmember_user(reviewer, &user));
    if (status != 0 || user == NULLTAG) return status;
    jolv::HpaBlock<char> id;
    JOLV_TRACED_CALL(status, URG_ask_user_identifier2(user, id.out()));
    if (status == 0 && has_text(id.get())) names->emplace_back(id.get());
    return status;
}

// The user ids of the reviewers of the job's current release level, in reviewer order.
int reviewer_names(tag_t task, std::vector<std::string>* names) {
    int status = 0;
    tag_t job = NULLTAG;
    char level[kLevelNameBuffer] = "";
    int count = 0;
    jolv::HpaBlock<tag_t> reviewers;
    JOLV_TRACED_CALL(status, WKF_ask_job(task, &job));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_ask_current_release_level_name(job, level));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_ask_reviewers_groupmembers(job, level, &count, reviewers.out()));
    for (int i = 0; status == 0 && i < count; ++i) status = add_reviewer_name(reviewers.get()[i], names);
    return status;
}

// The objects of a class (or type) and name; a name too long for the criteria finds nothing.
int search(const char* class_name, const char* name, int* count, jolv::HpaBlock<tag_t>* found) {
    int status = 0;
    *count = 0;
    // Decision D-WKF-062: a name longer than the search criteria hold finds nothing, never its cut prefix.
    if (std::strlen(name) > ELM_name_size) return 0;
    ELM_search_criteria_t criteria;
    JOLV_TRACED_CALL(status, ELM_clear_search_criteria(&criteria));
    if (status != 0) return status;
    jolv::copy_bounded(criteria.class_name, sizeof criteria.class_name, class_name);
    jolv::copy_bounded(criteria.object_name, sizeof criteria.object_name, name);
    JOLV_TRACED_CALL(status, ELM_search(&criteria, count, found->out()));
    return status;
}

// The form of the name among the folder's contents (sorted by name); *form stays 0 when none.
int find_in_folder(const FormSettings& s, const char* name, tag_t* form) {
    int count = 0;
    jolv::HpaBlock<tag_t> folders;
    int status = search("Folder", s.folder_name(), &count, &folders);
    if (status != 0 || count != 1) {
        JOLV_TRACE("FormFolder %s not found or not unique!\n", s.folder_name());
        return status;
    }
    int n = 0;
    jolv::HpaBlock<tag_t> contents;
    JOLV_TRACED_CALL(status, FLD_ask_references(folders.get()[0], FLD_fsc_by_name, &n, contents.out()));
    for (int i = 0; status == 0 && i < n && *form == NULLTAG; ++i) {
        ELM_description_t d;
        JOLV_TRACED_CALL(status, ELM_describe(contents.get()[i], &d));
        if (status == 0 && std::strcmp(d.name, name) == 0 &&
            (!s.form_type() || std::strcmp(d.type, s.form_type()) == 0))
            *form = contents.get()[i];
    }
    return status;
}

int find_by_class(const FormSettings& s, const char* name, tag_t* form) {
    int count = 0;
    jolv::HpaBlock<tag_t> found;
    int status = search(s.form_type() ? s.form_type() : "Form", name, &count, &found);
    if (status == 0 && count == 1)
        *form = found.get()[0];
    else
        JOLV_TRACE("Form %s not found or not unique!\n", name);
    return status;
}

// The form of the name: in the folder first, then by class; 0 when none is identified.
tag_t identify_form(const FormSettings& s, const char* name) {
    tag_t form = NULLTAG;
    int status = 0;
    if (s.folder_name()) status = find_in_folder(s, name, &form);
    if (status == 0 && form == NULLTAG) status = find_by_class(s, name, &form);
    if (status != 0) form = NULLTAG;
    if (form == NULLTAG) JOLV_TRACE("Unable to identify %s form\n", name);
    return form;
}

// One field's display value, resolved whole through the dispatcher; *status is that resolution's.
int resolve_field(tag_t form, const char* property, tag_t task, RecipientList* recipients,
                  RecipientTagList* recipientTags, int* status) {
    int read = 0;
    jolv::HpaBlock<char> value;
    JOLV_TRACED_CALL_SHORT(read, PRV_UIF_ask_value(form, property, value.out()));
    if (!has_text(value.get())) return 0;
    JOLV_TRACED_CALL(*status, JOLV_ask_os_address(value.get(), task, recipients, recipientTags, nullptr));
    return 0;
}

// Every field of the form; the status of the last resolved field, or a failing read at once.
int resolve_fields(tag_t form, tag_t task, RecipientList* recipients, RecipientTagList* recipientTags,
                   int* status) {
    int read = 0;
    int count = 0;
    jolv::HpaBlock<char*> names;
    JOLV_TRACED_CALL_SHORT(read, FRM_ask_prop_names(form, &count, names.out()));
    for (int i = 0; i < count; ++i)
        if (int rc = resolve_field(form, names.get()[i], task, recipients, recipientTags, status)) return rc;
    return 0;
}

}  // namespace

int GetInputForm(tag_t job, int attachment_type, const char* form_type, tag_t* form) {
    int status = 0;
    *form = NULLTAG;
    tag_t root = NULLTAG;
    int count = 0;
    jolv::HpaBlock<tag_t> attachments;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(job, &root));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_attachments(root, attachment_type, &count, attachments.out()));
    for (int i = 0; form_type && status == 0 && i < count; ++i) {
        bool answer = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(attachments.get()[i], form_type, &answer, true));
        if (status == 0 && answer) {
            JOLV_TRACE("Found %s input form as %s in workflow\n", form_type,
                       attachment_type == WKF_target_attachment ? "target" : "reference");
            *form = attachments.get()[i];
            break;
        }
    }
    return status;
}

int JOLV_process_form_recipient(tag_t task, const char* value, RecipientList* recipients,
                                RecipientTagList* recipientTags) {
    FormSettings settings;
    int status = read_settings(&settings);
    if (status != 0) return status;
    std::vector<std::string> names;
    if (value && std::strcmp(value, "signoff") == 0)
        status = reviewer_names(task, &names);
    else
        names.emplace_back(value ? value : "");
    for (size_t i = 0; status == 0 && i < names.size(); ++i) {
        tag_t form = identify_form(settings, names[i].c_str());
        if (form == NULLTAG) continue;
        if (int rc = resolve_fields(form, task, recipients, recipientTags, &status)) return rc;
    }
    return status;
}
