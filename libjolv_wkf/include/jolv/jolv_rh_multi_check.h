// JOLV-RH-MultiCheck: runs the rule functions configured for a keyword and sums their messages up on
// the error stack; JOLV_RH_DummyTest emits the messages and the decision its arguments ask for.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_MultiCheck(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t JOLV_RH_DummyTest(WKF_rule_message_t msg);
