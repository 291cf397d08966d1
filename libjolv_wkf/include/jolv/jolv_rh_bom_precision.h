// The BOM precision checks (JOLV-RH-checkBomPrecise, JOLV-RH-checkBomPrecision): go or no-go by
// whether the view revisions of the job's targets, and of their children to a depth, are precise
// or imprecise as their item types require.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_checkBomPrecise(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t JOLV_RH_checkBomPrecision(WKF_rule_message_t msg);
