/* VL: the system log, string-array release, the text catalogue, constants and argument lists. */
#ifndef VELMORA_VL_H
#define VELMORA_VL_H
#include <velmora/base.h>

/* Preference scope; the preference calls read by name alone. */
#define VL_preference_user 1
#define VL_preference_role 2
#define VL_preference_group 3
#define VL_preference_site 4

/* Relation type of an item's or revision's master form. */
#define VL_master_form_rtype "ROMB_master_form"

/* One argument of a handler, method or property registration: its value type
 * (KDB_int or KDB_string), the number of values (1 for a single value) and the value. */
typedef struct VL_argument_s {
    int type;
    int array_size;
    union {
        int int_value;
        char* str_value;
    } val_union;
} VL_argument_t;

/* A list of arguments read one after the other: position is the index of the
 * entry the next read returns. */
typedef struct VL_argument_list_s {
    int position;
    int count;
    VL_argument_t* entries;
} VL_argument_list_s;

VL_EXTERN_C_BEGIN
/* Appends the formatted text to the system log file; 0 or a status. */
VL_API int VL_write_syslog(const char* format, ...) __attribute__((format(printf, 1, 2)));
/* Frees every set entry within the array's allocated block, then the array (null allowed). */
VL_API void VL_free_strings(char** array);
/* Text of a catalogue key (the key itself when the catalogue has none); owned by the platform. */
VL_API const char* VL_text(const char* key);
/* The next-argument step: the text of the entry at the read position, and the
 * position moves on by one; null at or past the count (or for an int entry). */
VL_API const char* VL_ask_next_argument(VL_argument_list_s* list);
VL_EXTERN_C_END
/* ---- Links to objects ----
 * The platform's own link of an object for a client kind: 0 rich client
 * "velmora://object/<uid>", 1 web client "http://velmora.local/vl/webclient?argument=<uid>", 3 newest
 * web client "http://velmora.local/vlx/#/object/<uid>" (HPA text); another kind fails with 33080. */
#define VL_url_rich_client 0
#define VL_url_web_client 1
#define VL_url_newest_web_client 3
VL_EXTERN_C_BEGIN
VL_API int VL_tag_to_url(tag_t object, int kind, char** url);
VL_EXTERN_C_END

#endif

/* ---- string helpers ---- */
VL_EXTERN_C_BEGIN
/* Compares two texts without regard to the case of ASCII letters: <0, 0 or >0 as strcmp does. */
VL_API int vl_strcasecmp(const char* a, const char* b);
VL_EXTERN_C_END

/* ---- batch process: the multisite cleanup ---- */
VL_EXTERN_C_BEGIN
/* Hands the platform's multisite cleanup function to the program's store function (which keeps it to
 * call when the process ends); the store's answer. The cleanup throws KFault when it fails. */
VL_API int VL__register_ms_main_atexit(int (*store)(void (*cleanup)(void)));
VL_EXTERN_C_END
