// Forms: field values, master forms, named-reference forms, the release-information
// description and initialised forms.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>

#include <jolv/jolv_create_input.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/frm.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>

#include <cstring>

namespace {

// The master-form relation type, once a lookup has yielded it.
tag_t g_masterFormRelationType = NULLTAG;

// JOLV_FRM_describe reports this name and the field list below for whatever form it is given; they
// are fixed here and not read from the form.
const char* const kReleaseInfoFormName = "FreigabeInfo";
constexpr int kReleaseInfoFieldCount = 13;
// The order counts: index i means the same field in the names, lengths and values handed out. A
// list longer than the count does not compile, and a shorter one leaves null pointers at its end.
const char* const kReleaseInfoFields[kReleaseInfoFieldCount] = {
    "UrRevision", "UGezPerson", "UGezDate", "UGepPerson", "UGepDate", "UGesPerson", "UGesDate",
    "UBauPerson", "UBauDate", "UEndPerson", "UEndDate", "UFreiPerson", "UFreiDate"};
constexpr int kFieldValueMax = 4000;
using jolv::code::kNamedRefNotFound;

// Decision D-TK-082: a missing text in a trace line shows as "(null)".
const char* shown(const char* text) { return text ? text : "(null)"; }

// A block of count entries of T from the platform allocator, zeroed.
template <class T> T* zeroed_block(int count) {
    // A refused allocation comes back as null for the caller to check. The zeroing makes pointer
    // entries null, so an array given up half filled holds no stray addresses.
    void* block = HPA_alloc(sizeof(T) * static_cast<size_t>(count));
    if (block) std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
    return static_cast<T*>(block);
}

// Own copies of the release-information field names.
char** field_name_copies() {
    char** names = zeroed_block<char*>(kReleaseInfoFieldCount);
    for (int i = 0; names && i < kReleaseInfoFieldCount; ++i) names[i] = JOLV_CopyString(kReleaseInfoFields[i]);
    return names;
}

// Catches a refused array as well as a single refused text, since field_name_copies reports
// neither itself.
bool all_copied(char** names) {
    if (!names) return false;
    for (int i = 0; i < kReleaseInfoFieldCount; ++i)
        if (!names[i]) return false;
    return true;
}

}  // namespace

// The buffer needs room for maxChars + 1 bytes, because the tail is zeroed too: with maxChars 5
// and the value "ABC", six bytes are written and *charsCopied is 3. The count is taken from the
// buffer after the copy, so it gives the bytes stored, not the length of the full value.
JOLV_TOOLKIT_DOOR(int JOLV_FRM_ask_value(tag_t form, const char* field, int maxChars, char* buffer, int* charsCopied)) {
    int status = 0;
    jolv::HpaBlock<char> text;
    // Decision D-TK-082: a negative maximum counts as 0, so nothing is written before the buffer.
    size_t max = maxChars > 0 ? static_cast<size_t>(maxChars) : 0;
    *charsCopied = 0;
    buffer[0] = '\0';
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_ask_value(form, field, text.out()));
    if (text.get()) {
        std::memset(buffer, 0, max + 1);  // zeros behind the text up to the end of the field
        jolv::copy_bounded(buffer, max + 1, text.get());
    }
    *charsCopied = static_cast<int>(std::strlen(buffer));
    JOLV_TRACE("get form field \"%s\" to value \"%s\"\n", shown(field), buffer);
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_FRM_set_value(tag_t form, const char* field, const char* value)) {
    int status = 0;
    // Sets the value alone; this function does not itself lock or save the form.
    JOLV_TRACED_CALL_SHORT(status, PRV_UIF_set_value(form, field, value));
    JOLV_TRACE("set form field \"%s\" to value \"%s\"\n", shown(field), shown(value));
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetMasterForm(tag_t object, tag_t* masterForm)) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> forms;
    *masterForm = NULLTAG;
    // The relation type is looked up once and kept for later calls; a lookup that finds nothing is
    // not kept, so the next call tries again.
    if (!g_masterFormRelationType) {
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL_SHORT(status, KND_find_type("ROMB_master_form", nullptr, &type));
        if (!type) {
            JOLV_ERROR("JOLV_GetMasterForm VL_master_form_rtype not found\n");
            return JOLV_NO_SINGLE_MASTER_FORM;
        }
        g_masterFormRelationType = type;
    }
    JOLV_TRACED_CALL_SHORT(status,
                           LNK_list_secondary_objects_only(object, g_masterFormRelationType, &count, forms.out()));
    // Exactly one form is accepted: with none or with two, the call fails and *masterForm stays
    // NULLTAG.
    if (count != 1) {
        JOLV_ERROR("JOLV_GetMasterForm LNK_list_secondary_objects_only return %d Objects\n", count);
        return JOLV_NO_SINGLE_MASTER_FORM;
    }
    *masterForm = forms[0];
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_GetNamedRefForm(tag_t tagObj, const char* cNamedRef, tag_t* ptagForm, logical create, const char* cFormType)) {
    int refType = 0;
    *ptagForm = NULLTAG;
    int status = DSK_ask_dataset_named_ref(tagObj, cNamedRef, &refType, ptagForm);
    // A missing reference is an ordinary answer here, so its error is cleared and the status
    // becomes 0, which lets the creation below go ahead.
    if (status == kNamedRefNotFound) {
        DGN_clear_last_error(kNamedRefNotFound);
        status = 0;
        *ptagForm = NULLTAG;
    }
    if (!create || *ptagForm) return status;
    JOLV_TRACE("Create NamedRefForm-Form:%s\n", shown(cNamedRef));
    // Without a type, the reference name serves as form type as well as form name.
    const char* formType = cFormType && *cFormType ? cFormType : cNamedRef;
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_FRM_create(cNamedRef, "", formType, ptagForm, false));
    // The new form is saved before the dataset is locked and linked to it, and each step runs only
    // while the earlier ones succeeded. A failure from here on still leaves the new form's tag in
    // *ptagForm, so the caller must check the status.
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(*ptagForm));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_lock(tagObj));
    if (status == 0) JOLV_TRACED_CALL(status, DSK_add_dataset_named_ref(tagObj, cNamedRef, DSK_PART_OF, *ptagForm));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_save(tagObj));
    // Both refreshes stand outside the status checks, so they run after a failed step as well, and
    // their own results are not passed on.
    PRV_refresh(tagObj, false);
    if (*ptagForm) PRV_refresh(*ptagForm, false);
    return status;
} JOLV_TOOLKIT_END_STATUS

// Decision D-TK-114: a failed copy of a value text fails the call.
JOLV_TOOLKIT_DOOR(int JOLV_FRM_describe(tag_t form, char** formName, int* fieldCount, char*** fieldNames, char*** fieldNames2,
                      int** valueLengths, char*** values)) {
    JOLV_FUNCTION_TRACE("JOLV_FRM_describe");
    int status = 0;
    *formName = nullptr;
    *fieldCount = 0;
    *fieldNames = *fieldNames2 = *values = nullptr;
    *valueLengths = nullptr;
    jolv::HpaText name(JOLV_CopyString(kReleaseInfoFormName));
    jolv::HpaTexts names, names2, texts;
    names.texts = field_name_copies();
    names.count = kReleaseInfoFieldCount;
    // A second set of copies, since the caller receives two arrays of names that share no text.
    names2.texts = field_name_copies();
    names2.count = kReleaseInfoFieldCount;
    jolv::HpaBlock<int> lengths(zeroed_block<int>(kReleaseInfoFieldCount));
    texts.texts = zeroed_block<char*>(kReleaseInfoFieldCount);
    texts.count = kReleaseInfoFieldCount;
    auto no_memory = [] {
        JOLV_ERROR("JOLV_FRM_describe alloc Memory\n");
        return HPA_ERR_NO_MEMORY;
    };
    // Everything the caller will receive, apart from the value texts, is allocated and checked
    // before the form is read; on failure the outputs keep the null and 0 set above.
    if (!name.get() || !all_copied(names.texts) || !all_copied(names2.texts) || !lengths.get() || !texts.texts)
        return no_memory();
    char buffer[kFieldValueMax + 1];
    for (int i = 0; i < kReleaseInfoFieldCount; ++i) {
        int length = 0;
        JOLV_TRACE("szFieldName = (%s)", names.texts[i]);
        // A failed read does not end the loop, so the caller receives the arrays, and has to free
        // them, even when the returned status is not 0.
        JOLV_TRACED_CALL(status, JOLV_FRM_ask_value(form, names2.texts[i], kFieldValueMax, buffer, &length));
        JOLV_TRACE("iRetcode = (%d)", status);
        texts.texts[i] = JOLV_CopyString(buffer);
        lengths[i] = length;
        // A value that could not be copied would reach the caller as a null text.
        if (!texts.texts[i]) return no_memory();
    }
    *formName = name.release();
    *fieldCount = kReleaseInfoFieldCount;
    *fieldNames = names.release();
    *fieldNames2 = names2.release();
    *valueLengths = lengths.release();
    *values = texts.release();
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_createForm(const char* formName, const char* formType, const char* description, tag_t* form)) {
    JOLV_FUNCTION_TRACE("JOLV_createForm");
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, FRM_create(formName, description, formType, form));
    // Initialising and saving work on the tag that FRM_create has just written, so the order is
    // fixed.
    JOLV_TRACED_CALL_SHORT(status, FRM_initialize(*form, formName, nullptr, formType));
    JOLV_TRACED_CALL_SHORT(status, PRV_save(*form));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS
