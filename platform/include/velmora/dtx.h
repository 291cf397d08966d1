/* DTX: dates as text. Formats use %d %m %Y %H %M %S %b (parsing), any strftime
 * conversion for output (the C locale's names and compositions, whatever the process's locale); month 0 is January. */
#ifndef VELMORA_DTX_H
#define VELMORA_DTX_H
#include <velmora/base.h>

#define DTX_invalid_date 33092

VL_EXTERN_C_BEGIN
/* The whole text must follow the format; fields the format lacks are 0. */
VL_API int DTX_string_to_date(const char* text, const char* format, int* month, int* day, int* year, int* hour,
                              int* minute, int* second);
/* The date (a valid one: the null date is refused) as an HPA text. */
VL_API int DTX_date_to_string(date_s date, const char* format, char** text);
VL_EXTERN_C_END
#endif
