/* AIC: identifier contexts and their alternate-id rules. */
#ifndef VELMORA_AIC_H
#define VELMORA_AIC_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The saved identifier context of that name ("object_name"); 0 and status 0 when there is none. */
VL_API int AIC_find_idcontext(const char* name, tag_t* context);
/* The alternate-id rules, four parallel HPA arrays with one entry per rule in the order they were
 * defined: identifier context, object type, identifier type (0 when the rule has none), rule name
 * (one packed block). All null with a count of 0 when there are no rules. */
VL_API int AIC_rule_list_altid_rules(int* count, tag_t** contexts, tag_t** object_types, tag_t** identifier_types,
                                     char*** rule_names);
VL_EXTERN_C_END

#endif
