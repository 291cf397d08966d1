/* CFG: preferences, each a name with zero or more text values numbered from 0.
 * A preference nobody defined reads like one without values in the count and
 * list calls; the single-value calls answer 1700 for it and for an index past
 * the values. */
#ifndef VELMORA_CFG_H
#define VELMORA_CFG_H
#include <velmora/base.h>

#define CFG_preference_not_set 1700
#define CFG_wrong_value_type 1701

VL_EXTERN_C_BEGIN
VL_API int CFG_initialize(void);
VL_API int CFG_ask_value_count(const char* name, int* count);
/* All values in one HPA block (array and texts), freed by one HPA_free; entries may be null;
 * null and count 0 without values. */
VL_API int CFG_ask_char_values(const char* name, int* count, char*** values);
/* The value as an HPA text for the caller (null for a null value). */
VL_API int CFG_ask_char_value(const char* name, int index, char** value);
/* 1701 when the text is no decimal integer (or no logical: true/false, 1/0, any case). */
VL_API int CFG_ask_int_value(const char* name, int index, int* value);
VL_API int CFG_ask_logical_value(const char* name, int index, logical* value);
VL_EXTERN_C_END
#endif
