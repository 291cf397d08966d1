/* HKS: methods on object types and properties, their pre and post actions,
 * and canned methods. */
#ifndef VELMORA_HKS_H
#define VELMORA_HKS_H
#include <velmora/base.h>
#include <velmora/kdb.h>
#include <velmora/vl.h>

/* The record the platform hands to every method, action and property function. */
typedef struct HKS_message_s {
    tag_t object_tag;
    const char* type_name;
    const char* prop_name;    /* null for a method of the type itself */
    const char* message_name;
    VL_argument_list_s* user_args;  /* the registration-time arguments, read from the position */
} HKS_message_t;

/* A method, action, property method or property-registration callback. */
typedef int (*HKS_function_t)(HKS_message_t* message, va_list args);

/* Identifier of a registered method; 0 means none. */
typedef unsigned int HKS_method_t;
#define HKS_NULL_METHOD ((HKS_method_t)0)

/* Action kinds of HKS_add_action. */
#define HKS_pre_action 0
#define HKS_post_action 1
/* Action kinds of HKS_CM_add_method. */
#define HKS_CM_pre_condition 0
#define HKS_CM_pre_action 1
#define HKS_CM_post_action 3

/* The type name is not a type of the platform. */
#define HKS_ERR_UNKNOWN_TYPE 515170
/* A method for that type, property and message is registered already. */
#define HKS_ERR_METHOD_EXISTS 515171
/* The method identifier is none or unknown. */
#define HKS_ERR_UNKNOWN_METHOD 515172
/* No canned function of that name is registered. */
#define HKS_ERR_UNKNOWN_FUNCTION 515173
/* An argument is missing or out of range. */
#define HKS_ERR_BAD_ARGUMENT 515174

VL_EXTERN_C_BEGIN
/* 0 and HKS_NULL_METHOD in *method when the type has no such method. */
VL_API int HKS_find_method(const char* type_name, const char* message_name, HKS_method_t* method);
VL_API int HKS_find_prop_method(const char* type_name, const char* prop_name, const char* message_name,
                                HKS_method_t* method);
VL_API int HKS_add_action(HKS_method_t method, int kind, HKS_function_t function, void* user_data);
/* The argument list (may be null) is kept by the platform. */
VL_API int HKS_register_method(const char* type_name, const char* message_name, HKS_function_t function,
                               VL_argument_list_s* arguments, HKS_method_t* method);
VL_API int HKS_register_prop_method(const char* type_name, const char* prop_name, const char* message_name,
                                    HKS_function_t function, VL_argument_list_s* arguments, HKS_method_t* method);
/* Makes the function known under the name; the name text (an HPA block) is handed over. */
VL_API int HKS_CM_register_function(char* name, HKS_function_t function);
VL_API int HKS_CM_add_method(const char* type_name, const char* message_name, int kind, const char* function_name,
                             const char* user_data_template, const char* mandatory_template,
                             const char* user_data_query_detail);
VL_EXTERN_C_END
#endif
