// Fields of master forms shown on other objects, a property of the previous revision, and the
// registration-time arguments of a property (text getters, PPY_ask_value_string). The field or
// property read is named by the property's name after its prefix.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// "rp_irm_<field>" on a BOM line: the field of its revision's master form.
JOLV_C_API int JOLV_BomLineToRevMasterForm(HKS_message_t* m, va_list args);
// "rp_im_<field>" on a BOM line: the field of its item's master form.
JOLV_C_API int JOLV_BomLineToMasterForm(HKS_message_t* m, va_list args);
// "rp_mf_<field>" on an item or revision: the field of its own master form.
JOLV_C_API int JOLV_AskStringByMasterForm(HKS_message_t* m, va_list args);
// "rp_mf_<field>" on an item: the field of its latest revision's master form.
JOLV_C_API int JOLV_AskStringByLastRevMasterForm(HKS_message_t* m, va_list args);
// "prevref_<property>" on a revision: the display value of the property on the previous revision.
JOLV_C_API int JOLV_PrevRevProp(HKS_message_t* m, va_list args);
// Any property: its registration-time arguments as ":<value>" each.
JOLV_C_API int JOLV_TestArguments(HKS_message_t* m, va_list args);
