// Object filters: name, type and release-status patterns matched against one
// object (see jolv_patterns.h for the pattern rules), the older filter by exact
// name and type, and the stub test. An object whose instance cannot be loaded
// never passes a filter. The export names carry the parameter types.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// *match = name, type and status patterns all fit the object; a null or empty
// pattern always fits, and so does an attribute without value. The name and type
// patterns are matched against sNameAttribute and sTypeAttribute ("object_name"
// and "object_type" when null or empty); the status pattern against the names of
// "release_status_list" (only the latest with lUseOnlyLatestStatus). A status
// pattern containing "?!" must fit every examined status, any other at least one.
// With lEscapeGivenRegex the patterns' special characters are taken literally.
JOLV_API int JOLV_ApplyRegExpFilterExt2(tag_t objTag, const char* sFilterName, const char* sFilterType,
                                        const char* sFilterStatus, bool* match, bool lEscapeGivenRegex,
                                        bool lUseOnlyLatestStatus, const char* sNameAttribute,
                                        const char* sTypeAttribute);
// The same on "object_name" and "object_type".
JOLV_API int JOLV_ApplyRegExpFilterExt(tag_t objTag, const char* sFilterName, const char* sFilterType,
                                       const char* sFilterStatus, bool* match, bool lEscapeGivenRegex,
                                       bool lUseOnlyLatestStatus);
// Name and type patterns only, taken literally.
JOLV_API int JOLV_ApplyRegExpFilter(tag_t objTag, const char* sFilterName, const char* sFilterType, bool* match);

// *match = the object's name and type equal name and type exactly (an empty one
// is no condition). When the description cannot be read, *match is true and the
// failing status is returned. The flag is accepted and has no effect.
JOLV_API int JOLV_ApplyFilter(tag_t objTag, const char* name, const char* type, bool* match, bool flag);

// *notStub = the platform can load the object's instance. Always returns 0.
JOLV_API int EnsureNotStub(tag_t objTag, bool* notStub);
