// What an object is: its database class (with descendants), its business-object
// type (with subtypes), type and class names, and all attribute ids of a class.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

// The object's class is the class or one of its descendants.
JOLV_C_API int JOLV_isObjectOfClass(tag_t object, const char* className, bool* answer);
JOLV_C_API int JOLV_isObjectOfClassId(tag_t object, tag_t classId, bool* answer);
JOLV_C_API int JOLV_isWorkspaceObject(tag_t object, bool* answer);
// Only the exact type counts.
JOLV_C_API int JOLV_isObjectOfType(tag_t object, const char* typeName, bool* answer);
JOLV_C_API int JOLV_isObjectOfTypeExt(tag_t object, const char* typeName, bool* answer, bool includeSubtypes);
// At most 32 characters of the type's name into a buffer of at least 33.
JOLV_C_API int JOLV_KND_ask_name(tag_t type, char* name);
// The class name of the object's type into a buffer of the platform's class-name size; always 0.
JOLV_C_API int JOLV_kdb_ask_class_name_of_instance(tag_t object, char* className);
// Appends the attribute ids of the class and of its first-parent chain, nearest
// first, to the caller's HPA array (created with 100 slots when capacity < 1,
// grown to the exact size needed); always 0.
JOLV_C_API int ListAllClassAttributes(tag_t classId, int* count, tag_t** attributeIds, int* capacity);
