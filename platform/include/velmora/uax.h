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

/* The arguments of the service call now running, read one after another in the
 * order the client sent them. A read past the last argument or of an argument of
 * another kind fails, writes nothing and leaves the position where it was. */
#define UAX_ERR_NO_MORE_ARGUMENTS 515170
#define UAX_ERR_WRONG_ARGUMENT_TYPE 515171

VL_EXTERN_C_BEGIN
VL_API int UAX_get_int_argument(int* value);
/* The text is a new HPA block that the service frees. */
VL_API int UAX_get_string_argument(char** value);
VL_API int UAX_get_tag_argument(tag_t* value);
/* The tags are a new HPA block that the service frees (null for none). */
VL_API int UAX_get_tag_array_argument(int* count, tag_t** values);
VL_EXTERN_C_END

#endif
