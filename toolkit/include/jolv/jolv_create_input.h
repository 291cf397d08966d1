// Creation through the platform's typed create input: find the type, construct
// its create input, set the values, create the object and, on request, save it
// with what was created with it.
//
// Attribute pairs: iAttrCount names and values (entries may be missing), display
// texts set with the property's own type; the caller keeps both arrays. The
// functions return 0 or the platform's status of the first failing step; after a
// failing save the new object is still handed out, unsaved. Nothing is allocated
// for the caller. The export names carry the parameter types.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

JOLV_API int JOLV_ELO_create_ext(const char* szObjName, const char* szObjDesc, const char* szObjClass,
                                 const char* szObjType, int iAttrCount, const char* const* AttrNames,
                                 const char* const* AttrValues, tag_t* p_tNewObj, bool save);
JOLV_API int JOLV_FOLDER_create(const char* name, const char* description, const char* folderType, tag_t* folder,
                                bool save);
JOLV_API int JOLV_FRM_create(const char* name, const char* description, const char* formType, tag_t* form, bool save);
JOLV_API int JOLV_FRM_create_ext(const char* name, const char* description, const char* formType, int iAttrCount,
                                 const char* const* AttrNames, const char* const* AttrValues, tag_t* form, bool save);
