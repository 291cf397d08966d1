// Master-form fields and previous-revision properties named by a prefix of the property name, and
// the registration-time arguments of a property as one text. Each master-form getter keeps the form
// it found last for the object it found it for.
#include "jolvrp.hpp"

#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_master_forms.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/frm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>
#include <string>

#include "jolv_rtp_frame.hpp"

namespace {

constexpr int kFormValueMax = 240;
constexpr const char* kPrevRevPrefix = "prevref_";

// Where a getter finds its master form.
enum class FormHolder { LineRevision, LineItem, Object, LatestRevision };

// The form found last, for the message object (key) and the object that holds the form.
struct FormCache {
    tag_t key = NULLTAG;
    tag_t holder = NULLTAG;
    tag_t form = NULLTAG;
};

FormCache g_lineRevisionForms, g_lineItemForms, g_objectForms, g_latestRevisionForms;

bool is_line_holder(FormHolder holder) { return holder == FormHolder::LineRevision || holder == FormHolder::LineItem; }

// A BOM line's revision (or item) is read at every call: a line tag used again, or a line that shows
// another revision now, finds the form of what it shows. A failing call leaves the cache as it was.
int line_form(FormCache& cache, FormHolder holder, tag_t line) {
    // Decision D-RTP-059: a line of tag 0 meets the initial cache without a lookup.
    if (line == NULLTAG && cache.key == NULLTAG) return 0;  // nothing was found yet
    int status = 0, attribute = 0;
    tag_t shown = NULLTAG, form = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, ASB_line_look_up_attribute(holder == FormHolder::LineRevision ? "bl_revision"
                                                                                                   : "bl_item",
                                                              &attribute));
    JOLV_TRACED_CALL_SHORT(status, ASB_line_ask_attribute_tag(line, attribute, &shown));
    // Decision D-RTP-059: the cache holds only for the same line showing the same revision (or item).
    if (line == cache.key && shown == cache.holder) return 0;
    JOLV_TRACED_CALL_SHORT(status, JOLV_GetMasterForm(shown, &form));
    cache = FormCache{line, shown, form};
    return 0;
}

// The object's own master form, or its latest revision's; found again only for another object.
int object_form(FormCache& cache, FormHolder holder, tag_t object) {
    if (object == cache.key) return 0;
    int status = 0;
    tag_t formHolder = object, form = NULLTAG;
    if (holder == FormHolder::LatestRevision) JOLV_TRACED_CALL_SHORT(status, ART_ask_latest_rev(object, &formHolder));
    JOLV_TRACED_CALL_SHORT(status, JOLV_GetMasterForm(formHolder, &form));
    cache = FormCache{object, formHolder, form};
    return 0;
}

int master_form_field(FormCache& cache, FormHolder holder, const char* prefix, HKS_message_t* m, char** value) {
    int status = is_line_holder(holder) ? line_form(cache, holder, m->object_tag)
                                        : object_form(cache, holder, m->object_tag);
    if (status != 0) return status;
    tag_t form = cache.form;
    if (form == NULLTAG) {
        JOLV_WARNING("JOLV_AskStringByMasterForm  MasterForm not found\n");
        return 0;
    }
    const std::string field = jolv::rtp::FieldOfProperty(m->prop_name, prefix);
    if (holder == FormHolder::LineItem) JOLV_TRACED_CALL_SHORT(status, PRV_refresh(form, false));
    else JOLV_TRACED_CALL_SHORT(status, KDB_load_instances_any_class(1, &form, KDB_no_lock));
    char text[kFormValueMax + 1] = "";
    int length = 0;
    if (holder == FormHolder::LineItem)
        JOLV_TRACED_CALL_SHORT(status, FRM_ask_value(form, field.c_str(), kFormValueMax, text, &length));
    else
        JOLV_TRACED_CALL_SHORT(status, JOLV_FRM_ask_value(form, field.c_str(), kFormValueMax, text, &length));
    text[kFormValueMax] = '\0';
    if (is_line_holder(holder))
        JOLV_TRACE("JOLV_BomLineToRevMasterForm2 >%s:%s=%s<\n", m->prop_name ? m->prop_name : "", field.c_str(), text);
    if (text[0]) *value = JOLV_CopyString(text);
    return 0;
}

int getter_frame(const char* name, FormCache& cache, FormHolder holder, const char* prefix, HKS_message_t* m,
                 va_list args) {
    JOLV_FUNCTION_TRACE(name);
    jolv::HpaText found;
    int status = master_form_field(cache, holder, prefix, m, &found.slot());
    char** value = jolv::rtp::TextOutput(args);
    if (value) *value = found.release();
    JOLV_FUNCTION_EXIT();
    return status;
}

int previous_revision_property(HKS_message_t* m, char** value) {
    tag_t previous = NULLTAG;
    int status = jolv::rtp::_JOLV_GetPrevRev(m->object_tag, &previous);
    if (status != 0 || previous == NULLTAG) return status;
    const char* propName = m->prop_name ? m->prop_name : "";
    // Decision D-RTP-058: a leading "prevref_" is required, checked after the previous-revision lookup.
    if (std::strncmp(propName, kPrevRevPrefix, std::strlen(kPrevRevPrefix)) != 0) {
        JOLV_ERROR("Invalid PropName:%s (need prevref_...)\n", propName);
        return 0;
    }
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(previous, false));
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_ask_value(previous, propName + std::strlen(kPrevRevPrefix), value));
    return 0;
}

// ":<integer>" or ":<text>" per argument, read from the list's start; the text is built whole.
std::string arguments_text(VL_argument_list_s* list) {
    std::string text;
    if (!list) return text;
    list->position = 0;
    for (int i = 0; i < list->count && list->entries; ++i) {
        const VL_argument_t& a = list->entries[i];
        if (a.type == KDB_int) text += ":" + std::to_string(a.val_union.int_value);
        else if (a.type == KDB_string && a.val_union.str_value) text += std::string(":") + a.val_union.str_value;
        list->position = i + 1;
    }
    return text;
}

}  // namespace

namespace jolv {
namespace rtp {

std::string FieldOfProperty(const char* propName, const char* prefix) {
    std::string name = propName ? propName : "";
    const size_t length = std::strlen(prefix);
    // Decision D-RTP-058: the prefix is stripped only where it leads the property name.
    return name.compare(0, length, prefix) == 0 ? name.substr(length) : name;
}

int _JOLV_GetPrevRev(tag_t revision, tag_t* previous) {
    *previous = NULLTAG;
    int status = 0, count = 0;
    tag_t item = NULLTAG;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL_SHORT(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACED_CALL_SHORT(status, ART_list_all_revs(item, &count, &revisions.slot()));
    for (int i = count - 1; i >= 0; --i) {
        if (revisions[i] != revision) continue;
        if (i > 0) *previous = revisions[i - 1];
        break;
    }
    return 0;
}

}  // namespace rtp
}  // namespace jolv

JOLV_PROPERTY_DOOR(int JOLV_BomLineToRevMasterForm(HKS_message_t* m, va_list args)) {
    return getter_frame("JOLV_BomLineToRevMasterForm", g_lineRevisionForms, FormHolder::LineRevision, "rp_irm_", m,
                        args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_BomLineToMasterForm(HKS_message_t* m, va_list args)) {
    return getter_frame("JOLV_BomLineToMasterForm", g_lineItemForms, FormHolder::LineItem, "rp_im_", m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_AskStringByMasterForm(HKS_message_t* m, va_list args)) {
    return getter_frame("JOLV_AskStringByMasterForm", g_objectForms, FormHolder::Object, "rp_mf_", m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_AskStringByLastRevMasterForm(HKS_message_t* m, va_list args)) {
    return getter_frame("JOLV_AskStringByLastRevMasterForm", g_latestRevisionForms, FormHolder::LatestRevision,
                        "rp_mf_", m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_PrevRevProp(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_PrevRevProp");
    char** value = jolv::rtp::TextOutput(args);
    jolv::HpaText found;
    int status = previous_revision_property(m, &found.slot());
    if (value) *value = found.release();
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_TestArguments(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_TestArguments");
    char** value = jolv::rtp::TextOutput(args);
    const std::string text = arguments_text(m->user_args);
    if (!text.empty() && value) *value = JOLV_CopyString(text.c_str());
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_PROPERTY_END
