// The helpers of the approver check.
#pragma once
#include <velmora/base.h>

// The index of the review level that the level text names: a level name (byte for byte), or
// "$PREVIOUS" / "$NEXT" relative to the current level. 0, or 919110 when it cannot be resolved
// (*index is then -1 or out of range). Pushes nothing onto the error stack.
int get_level_number(const char* level, int levelCount, char* const* levelNames, const char* currentLevelName,
                     int* index);

// One user set, in this order: the job owner, the named user, the users of the group-member
// signoffs of the level's signoff team. The set is an HPA array for the caller; on a failure
// nothing is handed out and the failing call's status is returned.
int fill_pool(bool levelFlag, const char* levelName, const char* userId, bool userFlag, bool jobOwnerFlag,
              tag_t job, tag_t task, int* count, tag_t** users);
