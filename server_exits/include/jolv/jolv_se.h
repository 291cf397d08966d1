// The server-exits library: user services, rename engine, status manager.
//
// A user service takes the result slot of the call and returns a status; it reads
// the client's arguments with the platform's UAX calls in the order its
// RSV_register_methods_<n> section of libsvhooks.ini lists them, and stores a text
// result as a new HPA block (the platform's to free) or a 32-bit value in the slot.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Logs the library's version block at level 7 on the first call of the process;
// later calls do nothing. Found by name by the custom entry library.
JOLV_C_API void JOLV_Version(void);

// Log control and environment query: type (int), value (int), text (string); a text result.
JOLV_C_API int JOLV_SrvCall(void* return_value);
// Environment query: the variable's name (string); a text result.
JOLV_C_API int JOLV_SrvCallGetEnv(void* return_value);
// Attribute copy: source (tag), destinations (tag array); the status as an int result.
JOLV_C_API int JOLV_CopyAttr(void* return_value);
// Delete check with file backup: the objects about to be deleted (tag array); the int 0 as result, the
// status of the check (919500 a folder with entries, 919502 a CAD dataset used in a structure) returned.
JOLV_C_API int JOLV_DeleteDeluxe(void* return_value);

// Dispatcher requests for clients: provider, service, request type, interval, priority, start time, end time
// (date texts "%d-%b-%Y %H:%M:%S" or empty), path row to the secondary object, arguments joined by "|"
// (strings), the objects (tag array); one request per object. The status as an int result.
JOLV_C_API int JOLV_SrvCallDispatcherFromVantix(void* return_value);
// Pack and resequence of BOM lines for the structure editor: top line (tag), lines (tag array), level and
// sort (ints); the log dataset's tag as result, 0 returned once the operation ran.
JOLV_C_API int JOLV_ZTR_PackAndResequenceBom(void* return_value);
// One job item for clients: type list, queue, job type, status, options, all-types flag, relation (strings),
// targets (tag array); the int 0 as result, the status returned (and stored on the error stack).
JOLV_C_API int JOLV_SrvCallCRIFromVantix(void* return_value);
// Job files for clients: type list, destination (Windows, Unix), job type, state, options, all-types flag,
// relation list, program (strings), targets (tag array); the files below a root of JOLV_CRJ_DESTINATION_ROOTS,
// then a program of JOLV_CRJ_PROGRAMS started on the job directory. The int 0 as result, the status returned.
JOLV_C_API int JOLV_SrvCallCRJFromVantix(void* return_value);

// Rename of an item: new item id, new name, new description (strings), item (tag); the status as an int
// result.
JOLV_C_API int JOLV_ReNameItem(void* return_value);
// Rename of an item and one revision in one pass: new item id, new revision id, new name, new description
// (strings), item, revision (tags), action (int); the status as an int result.
JOLV_C_API int JOLV_ReNameItemExtended(void* return_value);
// The status manager: the named process run on the object, whose type the client names (string, string,
// tag; the run's status in the result, 0 returned), and the same for server code.
JOLV_C_API int JOLV_StatusManager(void* return_value);
JOLV_C_API int JOLV_StatusManager_ManageStatus(tag_t tagObj, const char* cObjType, const char* cProcessName);
