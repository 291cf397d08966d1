// The object-path engine's exported interface: the settings of a path step and
// the three entry points. Every library built with the engine exports them; the
// runtime-property and server-exit libraries build its reduced form
// (JOLV_OBJPATH_REDUCED: no LOCALE and FORCE keywords, no READ test, name and type
// filters as plain patterns).
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Where a step finds its objects.
typedef enum jolv_dyn_attr_source_e {
    DYN_ATTR_SRC_ITEM = 10,
    DYN_ATTR_SRC_REV = 11,
    DYN_ATTR_SRC_IM = 12,
    DYN_ATTR_SRC_OBJ = 13,
    DYN_ATTR_SRC_IRM = 14,
    DYN_ATTR_SRC_NAMEDREF = 15,
    DYN_ATTR_SRC_PRIM2SEC = 16,
    DYN_ATTR_SRC_SEC2PRIM = 17,
    DYN_ATTR_SRC_PROP = 18,
    DYN_ATTR_SRC_PROJOBJS = 19,
    DYN_ATTR_SRC_REFBY = 20,
    DYN_ATTR_SRC_PREVIOUS = 21,
    DYN_ATTR_SRC_FINAL = 50
} jolv_dyn_attr_source_e;

// Which of the objects found a step keeps.
typedef enum jolv_dyn_attr_flags_e {
    DYN_ATTR_MOD_FIRST = 0,
    DYN_ATTR_MOD_LATEST = 1,
    DYN_ATTR_MOD_ALL = 2,
    DYN_ATTR_MOD_THIS = 3,  // no keyword: the start revision itself (revision lookup)
    DYN_ATTR_MOD_INDEX = 4,
    DYN_ATTR_MOD_LAST = 5,
    DYN_ATTR_MOD_DEFAULT = 6
} jolv_dyn_attr_flags_e;

// Reads one keyword token (up to the end of its step) into the outputs it names; the
// others keep what the caller put there. Texts and the status list are HPA, the caller's.
#ifndef JOLV_OBJPATH_REDUCED
JOLV_C_API void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source,
                                       jolv_dyn_attr_flags_e* modifier, bool* relationObjects, bool* property,
                                       bool* reverse, bool* active, bool* force, int* maxCount, int* length,
                                       int* index, char** separator, char** locale, int* statusCapacity,
                                       int* statusCount, char*** statuses);
#else
JOLV_C_API void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source,
                                       jolv_dyn_attr_flags_e* modifier, bool* relationObjects, bool* property,
                                       bool* reverse, bool* active, int* maxCount, int* length, int* index,
                                       char** separator, int* statusCapacity, int* statusCount, char*** statuses);
#endif

// Object-path rows ("name;path;name filter;type filter;status filter;writable;group;..."), parsed into
// eight parallel HPA arrays of the caller (texts freed one by one, then the arrays), with the prefix
// word as every row's name when one is given.
JOLV_C_API int ParsePreferenceEntries(bool lPrimaries, int rowCount, char** rows, int* iValidRelations,
                                      char*** ConfigNames, char*** RelOrPropPath, char*** NameFilters,
                                      char*** TypeFilters, char*** StatusFilters, bool** WritableFlags,
                                      int** BypassGroupCounts, tag_t*** BypassGroupsList, const char* prefix);
// The filtered objects that the rows of the configuration name reach from the start object, each with
// the index of its row (HPA arrays of the caller). With *lInit false the rows are read from
// JOLV_RTP_PRIMARIES (lPrimaries) or JOLV_RTP_DYN_PROP_SOURCES first. A failure gives no objects.
JOLV_C_API int ProcessAndReturnObjects(bool lPrimaries, bool* lInit, int* iValidRelations, char*** ConfigNames,
                                       char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters,
                                       char*** StatusFilters, bool** WritableFlags, int** BypassGroupCounts,
                                       tag_t*** BypassGroupsList, bool* lFilterOnLastStatus, tag_t startObject,
                                       const char* configName, int* count, tag_t** objects, int** rowIndexes);
