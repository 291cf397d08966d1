// The worker behind the attach handlers and the status expression of its rows; not exported.
#pragma once
#include <velmora/wkf.h>

#include <string>

enum AttachMode { kAttachRelatedObjects = 0, kAttachPrimaryObjects = 1, kAttachPartfamilyMembers = 2 };

// Builds the object-path rows of the mode, evaluates them from every input attachment and adds what
// is not attached yet to the root task in one call. The status of the first failing call, else 0.
int AttachObjectsToJob(WKF_action_message_t msg, int mode);

// Appends to *regex the expression that accepts the allowed statuses ("any": some status, "none" or
// "$none": no status) and rejects the disallowed ones; empty and null entries are skipped. Returns 0.
int CreateRegexForStatusAllowAndDisallow(int allowCount, char** allowed, int disallowCount, char** disallowed,
                                         std::string* regex);
