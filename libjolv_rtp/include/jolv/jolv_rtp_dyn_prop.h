// Dynamic properties by configured relation: one attribute of a form, a dataset or a
// dataset's named-reference form that hangs off the item or revision, configured per
// property and type in JOLV_RTP_CONF_<property>_<type>.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/hks.h>

// Text getter (PPY_ask_value_string): the display value of the configured attribute of the
// target object, or null without base object, configuration or target.
JOLV_C_API int JOLV_RTP_dyn_prop_ask(HKS_message_t* m, va_list args);
// Text setter (PPY_set_value_string): writes the display value of the configured attribute of
// the target object (PRV_UIF_set_value; no lock, no save); nothing and 0 without a target.
JOLV_C_API int JOLV_RTP_dyn_prop_set(HKS_message_t* m, va_list args);
