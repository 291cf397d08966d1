// The release status check (JOLV-RH-checkStatus): go or no-go by the release statuses of the
// job's targets (or references) of a type and of their earlier and later revisions.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_checkStatus(WKF_rule_message_t msg);
