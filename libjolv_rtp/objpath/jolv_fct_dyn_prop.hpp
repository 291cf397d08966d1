// The object-path engine inside a library that is built with it: the hidden
// functions behind the exported entries, for the library's own callers and tests.
#pragma once
#include <jolv/jolv_fct_dyn_prop.h>

#include <velmora/base.h>

#include <string>

namespace jolv {
namespace objpath {

// The settings of one path step, reset to the defaults for every step. Texts and the
// status list are HPA; release() frees them.
struct StepSettings {
    jolv_dyn_attr_source_e source = DYN_ATTR_SRC_OBJ;
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_ALL;
    bool relationObjects = false;
    bool property = false;
    bool reverse = false;
    bool active = false;
    bool force = false;
    int maxCount = 0;
    int length = 0;
    int index = 0;
    char* separator = nullptr;
    char* locale = nullptr;
    int statusCapacity = 0;
    int statusCount = 0;
    char** statuses = nullptr;

    StepSettings() = default;
    StepSettings(const StepSettings&) = delete;
    StepSettings& operator=(const StepSettings&) = delete;
    ~StepSettings() { release(); }
    void release();
};

// One step read from the front of a path.
struct PathStep {
    StepSettings settings;
    std::string name;        // relation, property or named reference
    std::string objectType;  // after the name's first "."; empty for none
    bool hasObjectType = false;
    const char* remaining = nullptr;  // the path after this step's "->" (points into the path read)
    bool last = false;
};

#ifndef JOLV_OBJPATH_REDUCED
void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, bool* force,
                            int* maxCount, int* length, int* index, char** separator, char** locale,
                            int* statusCapacity, int* statusCount, char*** statuses);
#else
void ParseKeywordOrModifier(const char* token, jolv_dyn_attr_source_e* source, jolv_dyn_attr_flags_e* modifier,
                            bool* relationObjects, bool* property, bool* reverse, bool* active, int* maxCount,
                            int* length, int* index, char** separator, int* statusCapacity, int* statusCount,
                            char*** statuses);
#endif
// Reads one keyword token into the step's settings.
void ParseToken(const char* token, StepSettings* settings);
// Reads the first step of the path into step (the settings start from their defaults).
void ReadPathStep(const char* path, PathStep* step);

// Keyword steps for one input object: processed false for a source that is no keyword source.
int FindSourceObjectsWithKeywords(tag_t tTopMostObj, tag_t input, const char* name, const char* objectType,
                                  jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, int maxCount,
                                  int index, int statusCount, char** statuses, bool* processed, int* count,
                                  tag_t** objects);
int FindItemAndRevFromObj(tag_t object, jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, int maxCount,
                          int index, int statusCount, char** statuses, tag_t* item, tag_t* itemMaster,
                          int* revCount, tag_t** revisions, tag_t** revisionMasters);
int GetMatchingObjectsInProject(tag_t project, const char* typeName, int* count, tag_t** objects, int excludeCount,
                                const tag_t* excluded);
int GetReferencingObjects(tag_t object, const char* typeName, const char* attrName, int* count, tag_t** objects);

// The objects at the end of the path from each input, added to the output list (count, capacity,
// HPA array) without duplicates, depth first. Objects output before a failure stay.
int OutputObjsUsingPath(tag_t tTopMostObj, int inputCount, const tag_t* inputs, const char* szProcessType,
                        const char* path, int* outCount, int* outCapacity, tag_t** outObjects);

// Object-path rows: parsed into the eight parallel arrays (HPA, the caller's), and evaluated for one
// configuration name.
int ParsePreferenceEntries(bool lPrimaries, int rowCount, char** rows, int* iValidRelations, char*** ConfigNames,
                           char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                           bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                           const char* prefix);
int ProcessAndReturnObjects(bool lPrimaries, bool* lInit, int* iValidRelations, char*** ConfigNames,
                            char*** RelOrPropPath, char*** NameFilters, char*** TypeFilters, char*** StatusFilters,
                            bool** WritableFlags, int** BypassGroupCounts, tag_t*** BypassGroupsList,
                            bool* lFilterOnLastStatus, tag_t startObject, const char* configName, int* count,
                            tag_t** objects, int** rowIndexes);
// Frees the parsed rows (every text, every group list and the arrays) and sets them null, the count 0.
void FreeObjectPathRows(int* iValidRelations, char*** ConfigNames, char*** RelOrPropPath, char*** NameFilters,
                        char*** TypeFilters, char*** StatusFilters, bool** WritableFlags, int** BypassGroupCounts,
                        tag_t*** BypassGroupsList);

// List helpers: the list is replaced by the filtered or turned one (the old array freed).
int FilterTagArrayByActive(int* count, tag_t** list);
int FilterTagArrayByStatus(int* count, tag_t** list, int statusCount, char** statuses, bool checkAll);
tag_t ApplyIndexModifier(int index, int count, const tag_t* list);
int ReverseTagArray(int count, tag_t** list);  // 2002 when the new array cannot be had

}  // namespace objpath
}  // namespace jolv
