// Typed default values: one call writes one kind of value into the listed properties of a form or
// object. Built into libjolv_ue and libjolv_se from one source; both export it.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// The fields (";"-separated, at most 1024 characters read, up to the first empty field) of the kind
// "Value", "Prop", "PropMF", "UserId", "UserName", "Group", "Str_Date", "Date_Date" or "Del_Date" into
// the destination; "Prop" reads the source object. With onlyIfEmpty a property is written only while
// its display value is empty. Neither locks nor saves. 0, or the first failing platform status.
JOLV_C_API int JOLV_SetFormValue_byType(tag_t destination, tag_t source, const char* fields, const char* kind,
                                        bool onlyIfEmpty);
