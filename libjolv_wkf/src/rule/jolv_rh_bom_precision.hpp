// The worker and the recursive checker of the BOM precision checks.
#pragma once
#include <velmora/base.h>
#include <velmora/wkf.h>

#include <cstdio>

// The run of both handlers; legacy (JOLV-RH-checkBomPrecise) drops the type column, names the report
// dataset "RH-check-bom-precise" and ends with 22115 instead of 919111. Go or no-go.
WKF_decision_t JOLV_RH_checkBomPrecise_internal(WKF_rule_message_t msg, bool legacy);

// Checks one view revision at the depth (targets at 1) against the first configuration entry whose
// type the item is of, writes its row (to the report when toDataset, else onto the error stack after
// the rows of its children) and descends to maxDepth (0: all levels) unless its row is an ERROR.
// Every ERROR row and every occurrence without a configured revision counts in *problems.
// Returns 0 or the status of the first failing call.
int JOLV_fct_checkBomPrecise(tag_t bvr, tag_t rule, int currentDepth, int maxDepth, FILE* report, int configCount,
                             char** types, int* precisions, bool legacy, bool toDataset, int* problems);
