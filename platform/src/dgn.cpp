// DGN: the error stack, protect marks, the texts of error codes and the system log path.
#include "store.hpp"

#include <velmora/dgn.h>

#include <cstdio>
#include <map>
#include <string>

namespace vstub {

// Reads and edits the error stack kept in the store and turns error codes into text. Other calls
// push entries as they fail; DGN_ask_errors shows the stack through arrays owned here, and the
// clear calls shorten it. Protect marks are stack sizes remembered in the store: DGN_clear_errors
// cuts back to the newest mark, so entries stored before it survive. Calls that fail here push an
// entry themselves, and so change the very stack they work on.
std::string error_text(int code) {
    // Built once, at the first call. Codes are looked up by key, so the order of the entries does
    // not matter, but a code given twice would keep its first text.
    static const std::map<int, std::string> catalogue = {
        {1700, "The preference is not set."},
        {1701, "The preference value is not of the asked type."},
        {2002, "Memory allocation failed."},
        {2010, "The value is too long."},
        {7001, "The instance is not loaded."},
        {7003, "The instance is new and has not been saved."},
        {7005, "The object must be locked by this session before it is changed."},
        {7007, "The tag does not denote an existing object."},
        {7009, "The class was not found."},
        {7011, "The attribute was not found."},
        {7013, "The object is a stub of an object held at another site and cannot be loaded."},
        {7017, "The object is not a workspace object."},
        {7031, "An enquiry of that name exists already."},
        {7032, "The enquiry or its expression was not found."},
        {7035, "The object is still referenced by other objects and cannot be deleted."},
        {7036, "The user has no write access to the object."},
        {9037, "The named reference was not found."},
        {9112, "The dataset has no previous version."},
        {1104, "End of file."},
        {14135, "The end of the file was reached."},
        {9113, "The file could not be imported."},
        {33030, "The object is locked by another session."},
        {33080, "The argument is invalid."},
        {33092, "The date could not be converted."},
        {38011, "You have no write access to the object."},
        {38015, "The property was not found."},
        {38017, "The type was not found."},
        {38020, "The value does not fit the type of the property."},
        {38021, "The index lies beyond the end of the list."},
        {39014, "The dataset type is unknown."},
        {43023, "The occurrence has no sequence number."},
        {43031, "The object is not a view type."},
        {43032, "The object is not a BOM view."},
        {43033, "The object is not a BOM view revision."},
        {43034, "The occurrence is not one of the BOM view revision."},
        {43035, "The object is not a note type."},
        {43036, "The occurrence has no note of this type."},
        {43037, "The parent does not fit the BOM view or view revision."},
        {45001, "The object is not a revision rule."},
        {45002, "The object is not an item."},
        {46001, "The object is not a BOM window."},
        {46002, "The object is not a BOM line."},
        {46003, "The BOM line attribute is unknown."},
        {46004, "The BOM line attribute does not hold an object."},
        {47001, "The object is not an export session."},
        {47002, "The export session has no file."},
        {47003, "The export session has no transfer mode."},
        {47004, "The export file cannot be written."},
        {515140, "Invalid user id or password."},
        {515141, "The user is not a member of the group."},
        {515142, "No user is logged in."},
        {515143, "No user is set up for the automatic log-in."},
        {515144, "This setting needs a system administrator with bypass on."},
        {515145, "Only a system administrator can switch the bypass on."},
        {515146, "The tag is not valid."},
        {515147, "The system log file could not be written."},
        {515148, "The password file may be read by others than its owner."},
        {515190, "The storage volume is not valid."},
        {515191, "The user or group is not valid for a volume."},
        {515180, "The reference name is not one of the dataset type's reference names."},
        {515181, "The file exists already."},
        {515182, "The file could not be read."},
        {515183, "The file could not be written."},
        {71001, "The object is not a classification object."},
        {71002, "The classification object has no id."},
        {72001, "The identifier context has no id generator."},
        {48053, "The item has no revision of that id."},
        {100304, "The item id is registered already."},
        {100309, "The item id registry is not available."},
        {710041, "The BOM view type was not found."},
        {32001, "The object to check out is not valid."},
        {32011, "The object cannot be modified."},
        {515001, "The user is not valid."},
        {515002, "The group is not valid."},
        {515003, "The role is not valid."},
        {515004, "The group member is not valid."},
        {515005, "The session has no group member."},
        {515006, "The session has no role."},
        {515007, "The person is not valid."},
        {515008, "The person has no attribute of that name."},
        {525001, "The object for the access check is not valid."},
    };
    auto it = catalogue.find(code);
    if (it != catalogue.end()) return it->second;
    // A code outside the catalogue still gets a text: 12 gives "Platform error 12.". The longest
    // int takes 11 characters, so 64 bytes are ample.
    char buf[64];
    std::snprintf(buf, sizeof buf, "Platform error %d.", code);
    return buf;
}

// The arrays handed out by DGN_ask_errors; rebuilt at every query.
static std::vector<int> g_severities, g_codes;
// Pointers into the strings of the stack entries, not copies. They hold until the stack is
// changed, which may be sooner than the next query.
static std::vector<const char*> g_texts;

}  // namespace vstub

using namespace vstub;

extern "C" {

// Hands out parallel arrays: index i in severities, codes and texts is the same entry. The caller
// must not free them, and the next call overwrites them.
int DGN_ask_errors(int* count, const int** severities, const int** codes, const char*** texts) VL_CALL {
    if (int rc = enter("DGN_ask_errors")) return rc;
    const auto& errors = store().errors;
    // Emptied first because the vectors outlive the call; otherwise the entries of the last query
    // would be reported again.
    g_severities.clear(); g_codes.clear(); g_texts.clear();
    for (const auto& e : errors) {
        g_severities.push_back(e.severity);
        g_codes.push_back(e.code);
        // Taking c_str() relies on e being a reference into the store; from a copy the pointer
        // would dangle after this pass of the loop.
        g_texts.push_back(e.text.c_str());
    }
    // Outputs are optional here: a caller that wants the codes alone may pass null for the rest.
    // With an empty stack the count is 0 and the array pointers must not be read.
    if (count) *count = static_cast<int>(errors.size());
    if (severities) *severities = g_severities.data();
    if (codes) *codes = g_codes.data();
    if (texts) *texts = g_texts.data();
    return 0;
} VL_CALL_STATUS

int DGN_ask_error_text(int code, char** text) VL_CALL {
    if (int rc = enter("DGN_ask_error_text")) return rc;
    if (!text) return fail(33080);
    *text = hpa_strdup(error_text(code));
    return *text ? 0 : fail(2002);
} VL_CALL_STATUS

int DGN_store_error(int severity, int code) VL_CALL {
    if (int rc = enter("DGN_store_error")) return rc;
    push_error(severity, code);
    return 0;
} VL_CALL_STATUS

int DGN_store_error_s1(int severity, int code, const char* text) VL_CALL {
    if (int rc = enter("DGN_store_error_s1")) return rc;
    // A null text is passed on as an empty string, since std::string cannot be built from null.
    push_error(severity, code, text ? std::string(text) : std::string());
    return 0;
} VL_CALL_STATUS

int DGN_store_initial_error_s1(int severity, int code, const char* text) VL_CALL {
    if (int rc = enter("DGN_store_initial_error_s1")) return rc;
    push_error(severity, code, text ? std::string(text) : std::string());
    return 0;
} VL_CALL_STATUS

int DGN_clear_last_error(int code) VL_CALL {
    if (int rc = enter("DGN_clear_last_error")) return rc;
    auto& errors = store().errors;
    // Walks from the end so that the newest match goes. The decrement sits in the test because i
    // is unsigned: with three entries it visits 2, 1, 0 and then stops, and an empty stack is not
    // entered.
    for (size_t i = errors.size(); i-- > 0;) {
        // Code 0 matches whatever is on top. With codes 7005, 2002, 7005, asking for 7005 removes
        // the last entry and leaves the first. A code that is not there changes nothing and is
        // still a success.
        if (code == 0 || errors[i].code == code) {
            errors.erase(errors.begin() + static_cast<long>(i));
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int DGN_clear_errors(void) VL_CALL {
    if (int rc = enter("DGN_clear_errors")) return rc;
    auto& s = store();
    // The newest mark holds the stack size at the time it was set. With five entries and a mark at
    // 3, the first three stay; without marks the whole stack goes.
    size_t keep = s.protect_marks.empty() ? 0 : s.protect_marks.back();
    // The size test matters because DGN_clear_last_error may have shortened the stack below the
    // mark, and resize would then fill it up with blank entries.
    if (s.errors.size() > keep) s.errors.resize(keep);
    return 0;
} VL_CALL_STATUS

int DGN_set_protect_mark(int* mark) VL_CALL {
    if (int rc = enter("DGN_set_protect_mark")) return rc;
    auto& s = store();
    s.protect_marks.push_back(s.errors.size());
    // The number handed out is the depth of the mark, counted from 1: the first mark set is 1, one
    // nested in it is 2.
    if (mark) *mark = static_cast<int>(s.protect_marks.size());
    return 0;
} VL_CALL_STATUS

int DGN_clear_protect_mark(int mark) VL_CALL {
    if (int rc = enter("DGN_clear_protect_mark")) return rc;
    auto& s = store();
    // Marks count from 1, so 0 is refused, as is a number above the current depth.
    if (mark < 1 || static_cast<size_t>(mark) > s.protect_marks.size()) return fail(33080);
    // Drops this mark and the ones set after it: with three marks, clearing 2 leaves mark 1. The
    // error entries themselves stay.
    s.protect_marks.resize(static_cast<size_t>(mark) - 1);
    return 0;
} VL_CALL_STATUS

int DGN_ask_system_log(const char** path) VL_CALL {
    if (int rc = enter("DGN_ask_system_log")) return rc;
    if (!path) return fail(33080);
    *path = syslog_file().c_str();
    return 0;
} VL_CALL_STATUS

}  // extern "C"
