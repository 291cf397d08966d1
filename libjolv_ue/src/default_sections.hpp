// The default-value sections of the revision actions: "JOLV_SetDefault_<type>_<action>" of a revision
// and of its item, converted into the preference profile and applied to the object or its master form.
#pragma once
#include <velmora/base.h>

// Converts the sections of the revision and of its item for the action ("Revise", "NewItem",
// "SaveAs"); a failing call is logged and the result stays 0.
int _JOLV_findSetDefaultPreferences(tag_t revision, const char* action);
// The defaults of the revision's item (without source revision and copied objects), then of the
// revision. 0 or the first failing status.
int _JOLV_SetDefaultValues(const char* action, tag_t revision, tag_t sourceRevision, tag_t** copied, int* count);
// The object's section applied to its master form (JOLV_BusinessObjectType "S..." or no row) or to
// the object itself; in "SaveAs" the revision's master form is the last copied object of its type.
int _JOLV_SetDefaultValue2(const char* action, tag_t object, tag_t sourceRevision, tag_t** copied, int* count);
// One section on one destination: the source revision's status test, the lock, the ten kind passes,
// the save and the release of a lock it took. 0 or the first failing status.
int JOLV_SetDefaultValues_ByIniSection(const char* section, tag_t destination, tag_t object, tag_t sourceRevision);
