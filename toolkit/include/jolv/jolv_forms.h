// Forms: one field through its display text, the master form of an item or
// revision, the form a dataset keeps as a named reference (created on request),
// the description of the release-information form, and the creation of an
// initialised, saved form.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

// Own status: no single master form, or no master-form relation type.
#define JOLV_NO_SINGLE_MASTER_FORM 919499

// The field's text, cut to maxChars characters, into buffer (maxChars + 1
// characters; zero-padded up to maxChars); *charsCopied is its length.
JOLV_C_API int JOLV_FRM_ask_value(tag_t form, const char* field, int maxChars, char* buffer, int* charsCopied);
// Sets the field in memory; the caller locks the form before and saves it after.
JOLV_C_API int JOLV_FRM_set_value(tag_t form, const char* field, const char* value);
// The one master form of an item or revision; 919499 (logged only) for none or several.
JOLV_C_API int JOLV_GetMasterForm(tag_t object, tag_t* masterForm);
// The form the dataset keeps under the reference name; a missing reference gives
// 0 and no form. With create on, a missing one is created (of the form type, or
// of a type named like the reference when none is given), saved and added to the
// dataset; the dataset's lock is released afterwards.
JOLV_C_API int JOLV_GetNamedRefForm(tag_t tagObj, const char* cNamedRef, tag_t* ptagForm, logical create,
                                    const char* cFormType = nullptr);
// The release-information form "FreigabeInfo": 13 field names (in two arrays of
// their own copies), the values and their lengths. Every output is HPA and the
// caller's: each text, then each array, freed with HPA_free. The status is that of
// the last field read; a failed read leaves an empty value of length 0.
JOLV_C_API int JOLV_FRM_describe(tag_t form, char** formName, int* fieldCount, char*** fieldNames,
                                 char*** fieldNames2, int** valueLengths, char*** values);
// Creates, initialises and saves a form.
JOLV_C_API int JOLV_createForm(const char* formName, const char* formType, const char* description, tag_t* form);
