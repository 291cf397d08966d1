// Files of the server's file system turned into datasets: a new dataset holding
// an imported file, report files put into workflow jobs, and "Text" datasets.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Imports sFileName (unless tFile is given) and creates a dataset of the type
// holding it under the reference name. sFormatName null or "TEXT" imports as
// text, anything else as binary. 39014 for an unknown type, 9113 for a type
// without a default tool (both pushed). A file object imported here is deleted
// again on failure; one given by the caller never is.
JOLV_C_API int JOLV_ImportFileToNewDataset(const char* sDatasetType, const char* sDatasetName,
                                           const char* sDatasetDesc, const char* sNameReferenceType,
                                           const char* sFormatName, const char* sFileName, tag_t tFile,
                                           tag_t* p_tDataset);
// Puts the file into the job of the root task: with bReplace, into the attached
// dataset of that type (or a subtype) and name (any letter case) in place of its
// reference; otherwise, or when there is none, as a new dataset attached under
// iAttType. A new dataset whose attaching fails is deleted.
JOLV_C_API int JOLV_AddDatasetToJob(tag_t tRootTask, const char* szFileName, tag_t tFile, const char* szDatasetName,
                                    const char* szDatasetDesc, const char* szDatasetType, const char* szRefName,
                                    int iAttType, logical bReplace);
// Stores the text file as a "Text" dataset related to destObject by "ROMB_reference".
JOLV_C_API int JOLV_fct_import_text_dataset_desc(tag_t destObject, const char* szDatasetName,
                                                 const char* szDatasetDesc, const char* szOsPath,
                                                 const char* szBaseName);
JOLV_C_API int JOLV_fct_import_text_dataset(tag_t destObject, const char* szDatasetName, const char* szOsPath,
                                            const char* szBaseName);
// Stores the text file as a "Text" dataset; 1 when the final unlock fails.
JOLV_C_API int JOLV_importTextDataset(tag_t unused, const char* dataset_name, const char* path, tag_t* dataset);
