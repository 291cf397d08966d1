// Item lookup and small helpers: item and revision by id, strings in the
// platform allocator, the local time, the temporary directory, the relation
// type between two objects, the replica test and a split at the first separator.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

JOLV_C_API int JOLV_ART_find_item(const char* itemId, tag_t* item);
JOLV_C_API int JOLV_ART_find_rev(const char* itemId, const char* revId, tag_t* revision);
// An HPA copy of the text; null for null or when memory is exhausted.
JOLV_C_API char* JOLV_CopyString(const char* text);
// Appends the tail to the HPA text *text (a copy of the tail when *text is null) and
// answers the new *text. When the text cannot grow it stays as it was and null is answered.
JOLV_C_API char* JOLV_string_append(char** text, const char* tail);
// The host's local time; the month counts from 0.
JOLV_C_API void JOLV_GetTime(date_s* now);
// An HPA copy of the temporary directory (VL_TMP_DIR, TEMP, TMP, $SystemRoot/temp, /tmp).
JOLV_API void getTmpDir(char** directory);
// The default root of the job files, "<temporary directory>/job", as an HPA text in *root. The temporary
// directory is shared, so the root is used only as a folder of the process's own: it is made (mode 0755,
// the umask applies) when it is missing and must then be a real folder, not a link, owned by the process's
// user. 0 when it can be used; 1 with an error line when it cannot (*root is handed out all the same);
// HPA_ERR_NO_MEMORY when no name can be had (*root null).
JOLV_C_API int JOLV_getDefaultJobRoot(char** root);
// The type of the first relation from primary to secondary and its name (buffer of 33); always 0.
JOLV_C_API int JOLV_ask_attachment_type(tag_t primary, tag_t secondary, tag_t* relationType, char* typeName);
JOLV_C_API int JOLV_isItemReplica(tag_t item, bool* isReplica);
// head and tail must have room for the text; always 0.
JOLV_C_API int JOLV_splitToFirstSeparator(const char* text, char separator, char* head, char* tail);

#ifdef __cplusplus
namespace jolv {
namespace item {
// The present time that JOLV_GetTime gives: the source's, or the system clock's again for null. Tests
// hold a time with it.
JOLV_API void set_time_source(void (*source)(date_s* now));
// The default root's folder below the temporary directory (JOLV_getDefaultJobRoot), for a caller that
// needs its name before it is made.
constexpr const char* kDefaultJobFolder = "/job";
}  // namespace item
}  // namespace jolv
#endif
