// Status conditions: "+" (the default) or "-" followed by a release-status type
// name or one of the keywords "any" and "none" (without regard to case), and the
// evaluation of a list of them against an object's release statuses.
// The export names carry the parameter types.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Parses one condition: *bareName points into condition behind its sign,
// *positive is false for "-", *valid tells whether the name is a keyword or a
// known status type; anyKeyword and noneKeyword may be null. Returns the status
// of the status-type lookup (0 for a keyword).
JOLV_API int ValidateSingleStatus(const char* condition, const char** bareName, bool* positive, bool* valid,
                                  bool* anyKeyword, bool* noneKeyword);

// *answer = whether the release statuses of object satisfy the count conditions.
// With checkAll false only the latest status is compared with named conditions.
// A failing platform call ends the counting; the answer is then decided on the
// counts so far and the failing status returned.
JOLV_API int CheckObjStatus(tag_t object, bool checkAll, int count, char** conditions, bool* answer);
