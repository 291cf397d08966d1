// The steps of the configured-relation properties and their process-wide
// configuration cache (entries appended, never removed).
#pragma once
#include <jolv/jolv_codes.h>
#include <velmora/base.h>

// Kinds of the object that holds the value, and of the path's primary object.
enum DynPropSource { DYN_PROP_SRC_FORM = 0, DYN_PROP_SRC_DATASET = 1, DYN_PROP_SRC_DATASET_NR = 2 };
enum DynPropPrimary { DYN_PROP_PRIM_ITEM = 0, DYN_PROP_PRIM_REVISION = 1 };

constexpr int kDynPropCacheSize = 100;
constexpr int kDynPropNameSize = 51;
constexpr int kDynPropNamedRefSize = 32;
constexpr int kDynPropAttrSize = 28;
// Status of a full cache.
using jolv::code::kDynPropCacheFull;

struct DynPropConfig {
    char szPropName[kDynPropNameSize + 1];
    tag_t tObjType;
    int iSrc;
    int iPrim;
    tag_t relTag;
    tag_t secTypeTag;
    char szNR[kDynPropNamedRefSize + 1];
    char szAttrName[kDynPropAttrSize + 1];
};

// The object whose configuration applies: a BOM line's revision (none for a line without one),
// else the object itself.
int JOLV_RTP_dyn_prop_get_base_obj(tag_t object, tag_t* baseObject);
// The cached entry of (property, type), read from the preference when not cached; null without a
// usable configuration (status 0). 1023 when the cache is full, -1 for an unknown keyword.
int JOLV_RTP_dyn_prop_get_config(const char* propName, tag_t objType, DynPropConfig** entry);
// Reads JOLV_RTP_CONF_<property>_<type name> and, with exactly six values, fills cache[*count];
// the count is raised and found set only when the filling succeeds.
int JOLV_RTP_dyn_prop_search_config(const char* propName, tag_t objType, DynPropConfig* cache, int* count,
                                    bool* found);
// Fills the entry from the six values (source, primary, relation, secondary type, named reference,
// attribute).
int JOLV_RTP_dyn_prop_fill_config_cache(const char* propName, tag_t objType, char** values, DynPropConfig* entry);
// The form, dataset or named-reference form of the configuration for the base object; 0 when none.
int JOLV_RTP_dyn_prop_get_target_obj(tag_t baseObject, tag_t baseType, const DynPropConfig* entry, tag_t* target);
