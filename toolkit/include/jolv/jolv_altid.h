// Alternate identifiers: an identifier of an item within an identifier context
// and, for a given revision, a revision identifier (type name + "Rev") whose
// "suppl_context" is the new identifier. Id, name and description are set when
// given and not empty; with the save flag both are saved. Returns 0 or the
// platform's status of the first failing step; nothing is rolled back. The export
// name carries the parameter types.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

JOLV_API int JOLV_AID_create(const char* szIdfrId, const char* szIdfrRev, const char* szIdfrName,
                             const char* szIdfrDesc, const char* szIdentifierType, tag_t tItem, tag_t tItemRev,
                             tag_t tIdfrContext, tag_t* p_tNewAltId, tag_t* p_tNewAltRev, bool save);
