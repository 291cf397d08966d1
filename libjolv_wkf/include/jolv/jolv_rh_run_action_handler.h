// JOLV-RH-runActionHandler: runs an exported action handler of a named module as a rule, its status
// turned into the decision.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_runActionHandler(WKF_rule_message_t msg);
