// The BOM child status check (JOLV-RH-checkBomChildStatusList): go when every component below the job's view
// revisions, to a depth under a revision rule, has a valid release status or counts as valid; on no-go the
// components are listed in the report dataset "RH-check-bom-child" of the job.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/wkf.h>

JOLV_C_API WKF_decision_t JOLV_RH_checkBomChildStatusList(WKF_rule_message_t msg);
