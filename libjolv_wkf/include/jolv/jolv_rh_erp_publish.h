// The rule handlers about a target's presence in outside systems: the ERP status check
// (JOLV-RH-checkErpStatus) and the item publication (JOLV-RH-publishItemOfRev, also under its
// lower-case entry).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_check_erp_status(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t JOLV_RH_publish_item_of_rev(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t jolv_rh_publish_item_of_rev(WKF_rule_message_t msg);
