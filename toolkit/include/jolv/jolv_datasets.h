// Datasets and named references: creation with the type's default tool, format
// and the site's revision limit, attaching files under a reference name,
// relations by name, and the object behind a named reference.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Creates a saved, unlocked dataset of the named type, after checking that the
// type allows the reference name. A null format takes the default tool's first
// output format; a format is cut at 32 characters; a null description is empty.
// 919207-919210 are pushed and returned for an unknown type, a tool that cannot
// be asked, a tool without formats and a reference name the type does not allow.
JOLV_C_API int JOLV_createDataset(const char* datasettype, const char* dataset_name, const char* reference,
                                  const char* dataset_format, const char* description, tag_t* dataset_tag);
// Puts the object into the dataset under the reference name, replacing the
// reference of that name when there is one; the dataset ends saved, unlocked, unloaded.
JOLV_C_API int JOLV_attachNamedReference(tag_t dataset, tag_t file_tag, const char* reference);
// Relates the two objects by the relation type of that name (saved, unlocked).
JOLV_C_API int JOLV_createRelation(tag_t destObject, tag_t tDataset, const char* relation_type);
// The object behind the named reference of the dataset of that name: 0 found, 1 not found or failed.
JOLV_C_API int JOLV_findDatasetNamedRef(const char* dataset_name, const char* ref_name, tag_t* ref_tag);
