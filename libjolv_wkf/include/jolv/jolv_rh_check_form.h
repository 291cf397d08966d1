// The form and object field check handlers (JOLV-RH-checkForm, JOLV-RH-checkObject): fields of the
// job's targets, or of forms attached to them, must be filled in or match patterns.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_check_form(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t JOLV_RH_check_object(WKF_rule_message_t msg);
