// The workflow start after revision operations: the workflow of an object's type and action, and its start.
#pragma once
#include <velmora/base.h>

// The workflow name of the first row of JOLV_WORKFLOWS_BY_TYPE that matches the object's type (subtypes
// included) and the action (null: only rows without action); *workflow an HPA copy, or null. The rows are read
// once per process (at every call while the local preference cache is disabled); the status of the read, split or
// type test that failed.
int GetWorkflowBasedOnType(tag_t object, char** workflow, const char* action);

// Starts the object's workflow for the action with the object as its one target, named after its
// object_string, and refreshes the new job. 0 without a workflow, for the account "velmadm" and for an object
// already in a running workflow; else the status of the call that failed.
int StartWorkflowForRevision(tag_t object, const char* action);
