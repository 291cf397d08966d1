/* UAX: user-service arguments and their type numbers. */
#ifndef VELMORA_UAX_H
#define VELMORA_UAX_H
#include <velmora/base.h>

#define UAX_VOID_TYPE 0
#define UAX_CHAR_TYPE 1
#define UAX_DATE_TYPE 2
#define UAX_DOUBLE_TYPE 3
#define UAX_FLOAT_TYPE 4
#define UAX_INT_TYPE 5
#define UAX_LOGICAL_TYPE 6
#define UAX_SHORT_TYPE 7
#define UAX_STRING_TYPE 8
#define UAX_TAG_TYPE 9
#define UAX_ARRAY_TYPE 100
#define UAX_CHAR_ARRAY_TYPE 101
#define UAX_DATE_ARRAY_TYPE 102
#define UAX_DOUBLE_ARRAY_TYPE 103
#define UAX_FLOAT_ARRAY_TYPE 104
#define UAX_INT_ARRAY_TYPE 105
#define UAX_LOGICAL_ARRAY_TYPE 106
#define UAX_SHORT_ARRAY_TYPE 107
#define UAX_STRING_ARRAY_TYPE 108
#define UAX_TAG_ARRAY_TYPE 109

#endif
