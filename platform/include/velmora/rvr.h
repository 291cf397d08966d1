/* RVR: revision rules that configure one revision of an item. */
#ifndef VELMORA_RVR_H
#define VELMORA_RVR_H
#include <velmora/base.h>

#define RVR_not_a_rule 45001
#define RVR_not_an_item 45002

VL_EXTERN_C_BEGIN
/* The rule of that name; 0 and rule 0 when there is none. */
VL_API int RVR_find(const char* name, tag_t* rule);
/* The revision the rule configures for the item (0 when none fits) and why, as an HPA text. */
VL_API int RVR_item_ask_configured(tag_t rule, tag_t item, tag_t* revision, char** reason);
VL_EXTERN_C_END
#endif
