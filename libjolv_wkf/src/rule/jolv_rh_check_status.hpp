// The helpers of the release status check.
#pragma once
#include <velmora/base.h>

// The earlier revisions (nearest first) and the later revisions (nearest first) of the revision's
// item, each side only when wanted and only the nearest one when asked; HPA arrays for the caller
// (null with count 0 when there are none). Returns 0 or the failing call's status.
int GetPreviousAndOrLaterRevs(tag_t revision, bool wantPrevious, bool wantLater, bool onlyNearest, int* previousCount,
                              tag_t** previous, int* laterCount, tag_t** later);

// 0 when every condition names "any", "none" or a known release-status type; else the usage
// message ending in the entry is stored and 22116 returned.
int ValidateStatusList(int count, char** entries);

// Stores the usage message (cut at 1024 characters) ending in the offending text as error 22116,
// prints it on standard output and returns 22116.
int PrintCheckStatusUsage(const char* offending);
