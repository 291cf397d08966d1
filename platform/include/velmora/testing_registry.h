/* Test control of the stand-in: registered handlers, exits, methods, properties and services, and calling them back. */
#ifndef VELMORA_TESTING_REGISTRY_H
#define VELMORA_TESTING_REGISTRY_H
#include <velmora/base.h>
#include <velmora/hks.h>
#include <velmora/knd.h>
#include <velmora/rsv.h>
#include <velmora/wkf.h>
#include <velmora/xtn.h>

/* Every list is in call order; an index out of range gives null. The texts
 * belong to the stand-in and stay valid until the next reset. */

typedef struct VT_exit_record_s {
    const char* library;
    const char* exit_name;
    XTN_exit_function_t function;
} VT_exit_record;

typedef struct VT_handler_record_s {
    const char* name;
    const char* description;
    WKF_action_handler_t action;  /* set for an action handler */
    WKF_rule_handler_t rule;      /* set for a rule handler */
} VT_handler_record;

typedef struct VT_method_record_s {
    HKS_method_t id;
    const char* type_name;
    const char* prop_name;        /* empty for a method of the type */
    const char* message_name;
    HKS_function_t function;      /* null for a method the platform has itself */
    const VL_argument_list_s* arguments;
} VT_method_record;

typedef struct VT_action_record_s {
    HKS_method_t method;
    int kind;
    HKS_function_t function;
} VT_action_record;

typedef struct VT_canned_function_record_s {
    const char* name;
    HKS_function_t function;
} VT_canned_function_record;

typedef struct VT_canned_method_record_s {
    const char* type_name;
    const char* message_name;
    int kind;
    const char* function_name;
    const char* user_data_template;
    const char* mandatory_template;
    const char* user_data_query_detail;
} VT_canned_method_record;

typedef struct VT_service_record_s {
    const char* name;
    RSV_service_function_t function;
    int argument_count;
    const int* argument_types;    /* argument_count entries, null when none */
    int return_type;
} VT_service_record;

typedef struct VT_property_type_record_s {
    const char* type_name;
    HKS_function_t callback;
    tag_t type;                   /* the type's tag now, 0 when the type is unknown */
} VT_property_type_record;

VL_EXTERN_C_BEGIN
VL_API int VT_exit_count(void);
VL_API const VT_exit_record* VT_exit(int index);
/* The function bound to the exit now (the last registration), or null. */
VL_API XTN_exit_function_t VT_find_exit(const char* exit_name);

VL_API int VT_handler_count(void);
VL_API const VT_handler_record* VT_handler(int index);
VL_API WKF_action_handler_t VT_find_action_handler(const char* name);
VL_API WKF_rule_handler_t VT_find_rule_handler(const char* name);

/* A method the platform has for a type (or a property of it) without any
 * registration, as its own methods are; answers the identifier. */
VL_API HKS_method_t VT_define_method(const char* type_name, const char* prop_name, const char* message_name);
VL_API int VT_method_count(void);
VL_API const VT_method_record* VT_method(int index);
VL_API const VT_method_record* VT_find_method(const char* type_name, const char* prop_name, const char* message_name);
VL_API int VT_action_count(void);
VL_API const VT_action_record* VT_action(int index);
VL_API int VT_canned_function_count(void);
VL_API const VT_canned_function_record* VT_canned_function(int index);
VL_API int VT_canned_method_count(void);
VL_API const VT_canned_method_record* VT_canned_method(int index);

VL_API int VT_service_count(void);
VL_API const VT_service_record* VT_service(int index);
VL_API const VT_service_record* VT_find_service(const char* name);

VL_API int VT_property_type_count(void);
VL_API const VT_property_type_record* VT_property_type(int index);
VL_EXTERN_C_END

#endif

/* ---- canned methods as the host runs them, the platform's own delete method ---- */
VL_EXTERN_C_BEGIN
/* The function registered under the name with HKS_CM_register_function; null when none. */
VL_API HKS_function_t VT_find_canned_function(const char* name);
/* True when the type is the ancestor type or one of its subtypes. */
VL_API bool VT_type_is_a(const char* type_name, const char* ancestor);
/* The platform's own method of the delete message: a relation is deleted; any other object is deleted
 * with the relations it is primary or secondary of, unless something else still holds it
 * (KDB_instance_referenced; the relations then stay). */
VL_API int VT_delete_method(tag_t object);
VL_EXTERN_C_END
