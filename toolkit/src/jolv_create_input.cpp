// Creators over the platform's typed create input: workspace objects, folders, forms.
#include "unit_extra_utilities.hpp"
#include "create_input.hpp"

#include <jolv/jolv_create_input.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/knd.h>
#include <velmora/prv.h>

#include <cstring>

namespace {

// Decision D-TK-082: a null array with a positive count counts as missing entries.
const char* entry(const char* const* texts, int i) { return texts ? texts[i] : nullptr; }

// The property a pair sets under the prefix, or null when the pair is not taken.
const char* routed_property(const char* name, const char* value, const char* prefix, size_t prefix_length) {
    // Under a prefix both name and value must be present, unlike the case without a prefix, where
    // a null value is still handed on.
    if (!name || !value || std::strncmp(name, prefix, prefix_length) != 0) return nullptr;
    // The property is what follows the first point of the name: with prefix "Form", the name
    // "Form.object_desc" sets "object_desc" and "Form.a.b" sets "a.b". A name without a point is
    // not taken.
    const char* point = std::strchr(name, '.');
    return point ? point + 1 : nullptr;
}

// Traces the pair and, while nothing has failed, sets it.
void set_pair(tag_t createInput, const char* property, const char* value, int* status) {
    // Decision D-TK-082: a missing value is traced as "(null)" and still handed on.
    JOLV_TRACE("Set %s=%s\n", property, value ? value : "(null)");
    // After the first failure the remaining pairs are still traced but no longer set, and the
    // status keeps that first failure.
    if (*status == 0) JOLV_TRACED_CALL(*status, PRV_UIF_set_value(createInput, property, value));
}

}  // namespace

void jolv::set_text_if_given(int* status, tag_t object, const char* property, const char* text) {
    // The incoming status is tested first, so calls can be chained without checks between them:
    // after a failure the rest do nothing. A text that is not given leaves both the property and
    // the status unchanged.
    if (*status == 0 && has_text(text)) JOLV_TRACED_CALL(*status, PRV_set_value_string(object, property, text));
}

// Sets the name and value pairs on a create input. Without a prefix each non-null name is used as
// the property itself; with one, routed_property picks the pairs and cuts the property out of the
// name. Pairs that are not taken are passed over without an error.
int SetCreateInputProperties(tag_t createInput, const char* prefix, int count, const char* const* names,
                             const char* const* values) {
    size_t prefix_length = prefix ? std::strlen(prefix) : 0;
    JOLV_TRACE("Have %d attributes to set at creation-time\n", count);
    // With no pairs the arrays are not touched, so callers may pass null for both.
    if (count < 1) return 0;
    int status = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = entry(names, i);
        const char* value = entry(values, i);
        if (prefix_length == 0) {
            if (name) set_pair(createInput, name, value, &status);
        } else if (const char* property = routed_property(name, value, prefix, prefix_length)) {
            set_pair(createInput, property, value, &status);
        }
    }
    return status;
}

// Builds a create input for the type, fills it and creates the object from it. Each step runs only
// while status is 0, and *p_tNewObj stays NULLTAG until the create call.
JOLV_TOOLKIT_DOOR(int JOLV_ELO_create_ext(const char* szObjName, const char* szObjDesc, const char* szObjClass, const char* szObjType,
                        int iAttrCount, const char* const* AttrNames, const char* const* AttrValues, tag_t* p_tNewObj,
                        bool save)) {
    int status = 0;
    tag_t type = NULLTAG;
    tag_t createInput = NULLTAG;
    *p_tNewObj = NULLTAG;
    JOLV_TRACED_CALL(status, KND_find_type(szObjType, szObjClass, &type));
    if (status == 0) JOLV_TRACED_CALL(status, KND_construct_create_input(type, &createInput));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_string(createInput, "object_name", szObjName));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_set_value_string(createInput, "object_desc", szObjDesc));
    // The pairs are set after name and description, so a pair for "object_name" is applied on top
    // of szObjName. The null prefix makes each name count as the property itself.
    if (status == 0)
        JOLV_TRACED_CALL(status, SetCreateInputProperties(createInput, nullptr, iAttrCount, AttrNames, AttrValues));
    if (status == 0) JOLV_TRACED_CALL(status, KND_create_object(createInput, p_tNewObj));
    // When this save fails, the caller gets a failure status although *p_tNewObj already holds the
    // created object. With save false the saving is left to the caller.
    if (status == 0 && save) JOLV_TRACED_CALL(status, PRV_save_with_extensions(*p_tNewObj));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_FOLDER_create(const char* name, const char* description, const char* folderType, tag_t* folder, bool save)) {
    return JOLV_ELO_create_ext(name, description, "Folder", folderType, 0, nullptr, nullptr, folder, save);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_FRM_create(const char* name, const char* description, const char* formType, tag_t* form, bool save)) {
    return JOLV_FRM_create_ext(name, description, formType, 0, nullptr, nullptr, form, save);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_FRM_create_ext(const char* name, const char* description, const char* formType, int iAttrCount,
                        const char* const* AttrNames, const char* const* AttrValues, tag_t* form, bool save)) {
    // "Form" is the class and formType the type looked up within it. JOLV_FRM_create comes through
    // here with no pairs.
    return JOLV_ELO_create_ext(name, description, "Form", formType, iAttrCount, AttrNames, AttrValues, form, save);
} JOLV_TOOLKIT_END_STATUS
