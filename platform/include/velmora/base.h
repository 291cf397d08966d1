/* Velmora platform stand-in: the types every module header shares. */
#ifndef VELMORA_BASE_H
#define VELMORA_BASE_H

#ifdef __cplusplus
#include <cstdarg>
#else
#include <stdarg.h>
#include <stdbool.h>
#endif

#define VL_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define VL_EXTERN_C_BEGIN extern "C" {
#define VL_EXTERN_C_END }
#else
#define VL_EXTERN_C_BEGIN
#define VL_EXTERN_C_END
#endif

/* Handle of a database object; 0 means no object. */
typedef unsigned int tag_t;
#define NULLTAG ((tag_t)0)

typedef bool logical;

/* The platform's date record; month 0 is January, a null date has day 0. */
typedef struct date_s {
    short year;
    unsigned char month;
    unsigned char day;
    unsigned char hour;
    unsigned char minute;
    unsigned char second;
} date_s;

#define VL_OK 0

#endif
