/* NRG: the item-id registry shared between sites: a set of (item id, site id). */
#ifndef VELMORA_NRG_H
#define VELMORA_NRG_H
#include <velmora/base.h>

#define NRG_id_registered 100304
#define NRG_registry_not_available 100309

VL_EXTERN_C_BEGIN
/* *registered 1 when the id is registered for the site, else 0. */
VL_API int NRG_is_item_id_registered(const char* item_id, int* registered, int site_id);
/* 100304 when the id is registered for the site already. */
VL_API int NRG_register_item_id(const char* item_id, int site_id);
/* An id that is not registered is no failure. */
VL_API int NRG_unregister_item_id(const char* item_id, int site_id);
VL_EXTERN_C_END

#endif
