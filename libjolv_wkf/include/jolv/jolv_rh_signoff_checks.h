// The rule handlers that keep one person from signing off in two places:
// JOLV-RH-checkApprover compares two sets of users (review levels, a named user, the job
// owner); JOLV-RH-checkSignoff compares the reviewers of the current level with another's.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_check_approver(WKF_rule_message_t msg);
JOLV_C_API WKF_decision_t JOLV_RH_check_signoff(WKF_rule_message_t msg);
