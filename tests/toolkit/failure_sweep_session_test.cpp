// The failure sweep of the batch log-in, the user and preference queries, the class
// and type tests, the item look-up, the tag arrays, the date conversions and the
// extended logger (the harness is in failure_sweep.hpp).
#include <jolv/jolv_arrays.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_session.h>
#include <jolv/jolv_users.h>

#include <velmora/dsk.h>  // for failure_sweep.hpp
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>  // for failure_sweep.hpp
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// Tags a setup finds for its run beside those of the World.
struct Found {
    // A run lambda is given only the World, so extra tags reach it through this one object.
    // Nothing here resets it between rows, so a run may rely only on what its own setup assigned:
    // with_owner fills user and group, with_workspace_class fills class_id.
    tag_t user = NULLTAG, group = NULLTAG, class_id = NULLTAG;
} found;

// The status, else 1 when the call answered 0 without the result it was asked for.
int status_or_missing(int status, bool result_there) { return status != 0 ? status : (result_there ? 0 : 1); }

// A bool answer as a status: 0 for true.
int as_status(bool answer) { return answer ? 0 : 1; }

// The first value of the preference handed out and equal to the text (the value is freed).
bool handed_out(char* value, const char* text) {
    // The null test must come first, because strcmp may not be given a null pointer. A call that
    // left its output at nullptr makes this false, and status_or_missing then turns a status of 0
    // into 1.
    bool same = value && std::strcmp(value, text) == 0;
    // The block is released only after the comparison, and the caller must not touch the value
    // again.
    HPA_free(value);
    return same;
}

// Sets a preference of two values, of which the tests expect the first. The filler "b" makes a
// wrong pick visible: for "P" with "a" and "b", handing out the second value fails the comparison
// in handed_out.
void with_preference(const char* name, const char* value) {
    const char* values[] = {value, "b"};
    VT_set_preference(name, 2, values);
}

// A batch program's command line for "alice" (an ordinary user) in the group "qa"; nobody
// to log in automatically.
void with_command_line(World&) {
    VT_add_user("alice", "Alice", "pw", false, "eng");
    // Alice is added with "eng" and joins "qa" as well, because the command line below asks for
    // "qa". If that option is not answered, the log-in still has a group to fall back on, which is
    // what the row's text relies on.
    VT_add_user_to_group("alice", "qa");
    const char* args[] = {"-u=alice", "-p=pw", "-g=qa"};
    // The count has to match the length of the array above; change both together.
    VT_set_command_line(3, args);
}

// No command line; "batch" is logged in automatically.
void with_automatic_login(World&) {
    VT_add_user("batch", "Batch", "pw", false, "eng");
    // The user is added first, so that the automatic log-in names one that exists.
    VT_set_auto_login_user("batch");
}

// "root", a system administrator, logged in without the bypass.
void with_administrator(World&) {
    VT_add_user("root", "Root", "pw", true, "dba");
    VT_login("root", nullptr);
}

// "anna" of "dba" logged in, owner of the item's revision with the right to change it.
void with_owner(World& w) {
    // The tags of the group and the user are kept because the ownership properties, the grants and
    // later the JOLV_check_access runs need them. The group comes first, since the user is added
    // to it by name.
    found.group = VT_add_group("dba");
    found.user = VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    // This has to run before the lines below, which all use w.rev.
    with_item(w);
    VT_set_prop_tag(w.rev, "owning_user", found.user);
    VT_set_prop_tag(w.rev, "owning_group", found.group);
    // The user gets WRITE, the group READ, and nobody gets DELETE here. The READ query of
    // JOLV_check_access can therefore succeed, while the DELETE query yields the refusal with
    // status 1 that its second row expects. Granting DELETE would break that row.
    VT_grant_privilege(w.rev, found.user, "WRITE");
    VT_grant_privilege(w.rev, found.group, "READ");
}

void with_checked_out_revision(World& w) {
    with_owner(w);
    // Ownership and grants stay as with_owner made them, so the check-out alone turns the answer
    // to false, which as_status reports as 1.
    VT_set_checked_out(w.rev, true);
}

void with_workspace_class(World& w) {
    with_item(w);
    // The look-up is done in the setup so that the run consists of the tested call alone.
    KDB_class_id_of_class("WorkspaceObject", &found.class_id);
}

// The slot w.folder carries the tag of the new type here, not that of a folder; the run passes it
// to JOLV_KND_ask_name as the type to be named.
void with_gear_type(World& w) { w.folder = VT_define_type("Gear", "Folder", "Folder"); }

// Three objects of which the second is deleted.
void with_deleted_object(World& w) {
    // The World's slots serve only to carry three tags to remove_invalid_tags; all three objects
    // are folders, whatever the slot is called.
    w.folder = VT_create_workspace_object("Folder", "a");
    w.dataset = VT_create_workspace_object("Folder", "gone");
    w.item = VT_create_workspace_object("Folder", "c");
    // The middle object is deleted, so w.dataset keeps a tag without a living object. Removing it
    // means closing a gap and not just cutting off the end: a, gone, c must become a, c.
    VT_delete_object(w.dataset);
}

// Runs JOLV_removeInvalidTags on the three tags of with_deleted_object and checks count, content
// and order of what is left. Count and array are passed by address because the call may change
// both.
int remove_invalid_tags(World& w) {
    int count = 3;
    // The array comes from HPA_alloc and not from the stack, because the call may shrink the block
    // and it is released afterwards.
    auto* tags = static_cast<tag_t*>(HPA_alloc(3 * sizeof(tag_t)));
    // This allocation is part of the run, so it can fail too; the run then answers 1 before
    // anything is written through the null pointer.
    if (!tags) return 1;
    tags[0] = w.folder;
    tags[1] = w.dataset;
    tags[2] = w.item;
    int rc = JOLV_removeInvalidTags(&count, &tags);
    // The verdict is an argument of free_tags and so is worked out before the block is released.
    // Two tags left in the order a, c give 0; a count still at 3 gives 1 even when the call
    // answered 0. Testing the count first keeps the comparison to the entries that remain.
    return free_tags(status_or_missing(rc, count == 2 && tags[0] == w.folder && tags[1] == w.item), tags);
}

// vJOLV_LOG_EXT takes a va_list, which has to be started inside a variadic function; this wrapper
// exists to supply one. The format must match the arguments, as with printf.
void log_ext_through_list(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vJOLV_LOG_EXT(level, false, format, args);
    // Each va_start needs its va_end in the same function, so no return may be put between the
    // two.
    va_end(args);
}

// For rows whose call needs no objects, users or preferences; the setup column still has to name a
// function.
void no_world(World&) {}

// Shared by the rows of log_cases. Their lambdas return a fixed 0, so the status cannot show a
// lost line, and the rule there is GoesOn.
const char* const kLogLine = "a log line has no result; a failing system-log write is only lost";

// Each row gives a name, a setup, a run and a rule. Where needed, a text giving the reason, the
// status of the undisturbed run and the platform calls that the text excuses follow. A number
// after "#" narrows such an entry to one call of that name.
std::vector<SweepCase> session_cases() {
    return {
        {"JOLV_startup_qdk", with_command_line, [](World&) { return JOLV_startup_qdk(false); }, Rule::Fails,
         "an option the platform does not answer counts as absent: without \"-g=\" the default group is taken", 0,
         "QDK_ask_cli_argument#3 "},
        {"JOLV_startup_qdk (preserve modification)", with_command_line,
         [](World&) {
             // googletest allows only one capture of stderr at a time, so each run has to end the
             // capture it starts.
             testing::internal::CaptureStderr();  // the refusal's message
             int rc = JOLV_startup_qdk(true);
             // The text is thrown away; the call is made to end the capture, and has to stay ahead
             // of the return.
             testing::internal::GetCapturedStderr();
             return rc;
         },
         Rule::Fails, "the refusal of the mode right after the log-in is the clean run's status", 515144},
        {"JOLV_startup_qdk (automatic log-in)", with_automatic_login, [](World&) { return JOLV_startup_qdk(false); },
         Rule::Fails, "an option the platform does not answer counts as absent, as it is here", 0,
         "QDK_ask_cli_argument "},
        {"JOLV_exit_qdk", with_login, [](World&) { return JOLV_exit_qdk(); }, Rule::Fails},
        {"JOLV_set_qdk_bypass", with_administrator, [](World&) { return as_status(JOLV_set_qdk_bypass(true)); },
         Rule::Fails, "an unanswered bypass query counts as off, and the bypass is switched on for the administrator", 0,
         "QDK_ask_bypass "},
    };
}

std::vector<SweepCase> user_cases() {
    return {
        {"JOLV_get_current_user_and_group", with_login,
         [](World&) {
             // Both tags start as NULLTAG, so an output that was never set is noticed: status 0
             // with a user but no group gives 1.
             tag_t user = NULLTAG, group = NULLTAG;
             int rc = JOLV_get_current_user_and_group(&user, &group);
             return status_or_missing(rc, user != NULLTAG && group != NULLTAG);
         },
         Rule::Fails, "always 0; the run answers 1 when a tag is missing"},
        {"JOLV_ask_ownership_names", with_owner,
         [](World& w) {
             // The call writes into these buffers, so there is nothing to free; the extra
             // character holds the terminating zero. The names are not compared, only the status
             // counts.
             char user[URG_user_id_size_c + 1], group[URG_group_name_size_c + 1];
             return JOLV_ask_ownership_names(w.rev, user, group);
         },
         Rule::Fails},
        {"JOLV_check_access", with_owner,
         [](World& w) { return JOLV_check_access(found.user, found.group, w.rev, "READ"); }, Rule::Fails},
        {"JOLV_check_access (refused)", with_owner,
         [](World& w) { return JOLV_check_access(found.user, found.group, w.rev, "DELETE"); }, Rule::SameAsClean,
         "a refusal, and a failed privilege query counts as one", 1},
        {"JOLV_TestModifiableAndNotCheckout", with_owner,
         [](World& w) { return as_status(JOLV_TestModifiableAndNotCheckout(w.rev)); }, Rule::Fails},
        {"JOLV_TestModifiableAndNotCheckout (checked out)", with_checked_out_revision,
         [](World& w) { return as_status(JOLV_TestModifiableAndNotCheckout(w.rev)); }, Rule::SameAsClean,
         "a checked-out object is never found changeable, whichever query fails", 1},
    };
}

std::vector<SweepCase> preference_cases() {
    return {
        {"JOLV_check_preference", [](World&) { with_preference("P", "a"); },
         [](World&) { return as_status(JOLV_check_preference(VL_preference_site, "P", "a")); }, Rule::Fails},
        {"JOLV_getSitePreference", [](World&) { with_preference("P", "a"); },
         [](World&) {
             char* value = nullptr;
             int rc = JOLV_getSitePreference("P", &value);
             // handed_out is evaluated whatever rc is, so the value is freed after a failing call
             // as well.
             return status_or_missing(rc, handed_out(value, "a"));
         },
         Rule::Fails, "always 0; the run answers 1 when the value is not handed out"},
        {"JOLV_get_pref", [](World&) { with_preference("P", "a"); },
         [](World&) {
             char* value = nullptr;
             int rc = JOLV_get_pref("P", &value);
             return status_or_missing(rc, handed_out(value, "a"));
         },
         Rule::Fails, "always 0; the run answers 1 when the value is not handed out"},
        {"JOLV_get_logical_pref", [](World&) { with_preference("L", "TRUE"); },
         [](World&) {
             // The preference is "TRUE" while the start value and the default are false. Only a
             // value really read gives true, so falling back to the default shows up as status 1.
             bool value = false;
             int rc = JOLV_get_logical_pref(VL_preference_site, "L", &value, false);
             return status_or_missing(rc, value);
         },
         Rule::Fails, "a value that cannot be read gives the default: the run answers 1 for it"},
        {"JOLV_run_modul", [](World&) { with_preference("M", "TRUE"); }, [](World&) { return JOLV_run_modul("M"); },
         Rule::Fails, "a failed initialization does not stop the switch; a value that cannot be read switches off", 0,
         "CFG_initialize "},
    };
}

std::vector<SweepCase> class_and_item_cases() {
    return {
        {"JOLV_KND_ask_name", with_gear_type,
         [](World& w) {
             char name[33];
             return JOLV_KND_ask_name(w.folder, name);
         },
         Rule::Fails},
        {"JOLV_isObjectOfClassId", with_workspace_class,
         [](World& w) {
             // The expected answer is true and the start value false, so a call that answers 0
             // without deciding is reported as 1. The two rows after this one work the same way.
             bool answer = false;
             int rc = JOLV_isObjectOfClassId(w.rev, found.class_id, &answer);
             return status_or_missing(rc, answer);
         },
         Rule::Fails},
        {"JOLV_isObjectOfType", with_item,
         [](World& w) {
             bool answer = false;
             int rc = JOLV_isObjectOfType(w.rev, "ItemRevision", &answer);
             return status_or_missing(rc, answer);
         },
         Rule::Fails},
        {"JOLV_isWorkspaceObject", with_item,
         [](World& w) {
             bool answer = false;
             int rc = JOLV_isWorkspaceObject(w.rev, &answer);
             return status_or_missing(rc, answer);
         },
         Rule::Fails},
        {"JOLV_ART_find_item", with_item,
         [](World& w) {
             tag_t item = NULLTAG;
             int rc = JOLV_ART_find_item("A/1", &item);
             // The very item of the World must be found; NULLTAG or the tag of another object
             // counts as a missing result.
             return status_or_missing(rc, item == w.item);
         },
         Rule::Fails},
        {"JOLV_removeInvalidTags", with_deleted_object, remove_invalid_tags, Rule::GoesOn,
         "always 0: a tag whose validity query fails counts as invalid, a block that cannot shrink stays as it is"},
    };
}

std::vector<SweepCase> date_cases() {
    return {
        {"ConvertStringToTimeUsingFormat", no_world,
         [](World&) {
             long long time = 0;
             return ConvertStringToTimeUsingFormat("03.07.2016 09:05", "%d.%m.%Y %H:%M", &time);
         },
         Rule::Fails},
        {"JOLV_DateAskCurrentDateAsROMBString", no_world,
         [](World&) {
             // The text depends on the clock, so it is freed without being compared and only the
             // status is judged.
             char* text = nullptr;
             int rc = JOLV_DateAskCurrentDateAsROMBString(&text);
             HPA_free(text);
             return rc;
         },
         Rule::Fails},
        {"JOLV_DateStringROMBDateString", no_world,
         [](World&) {
             char* text = nullptr;
             int rc = JOLV_DateStringROMBDateString("24.12.2020 18:30", &text);
             // The same text is expected back because both formats agree once the test has unset
             // KDB_DATE_FORMAT. With another environment format this comparison could fail in an
             // undisturbed run.
             return status_or_missing(rc, handed_out(text, "24.12.2020 18:30"));
         },
         Rule::Fails,
         "a text the environment format does not read is read with the standard format (here the same)", 0,
         "DTX_string_to_date#1 "},
        {"JOLV_DateStringROMBDateString (today)", no_world,
         [](World&) {
             char* text = nullptr;
             int rc = JOLV_DateStringROMBDateString("", &text);
             HPA_free(text);
             return rc;
         },
         Rule::Fails},
        {"JOLV_UTIL_DateStringToROMBDate", no_world,
         [](World&) {
             date_s date{};
             int rc = JOLV_UTIL_DateStringToROMBDate("2016/07/03", &date, "%Y/%m/%d");
             // Year and day start at zero, so an unfilled date gives 1. The day 3 also differs
             // from the month 7, so a mix-up of the two would be noticed.
             return status_or_missing(rc, date.year == 2016 && date.day == 3);
         },
         Rule::Fails},
        {"JOLV_UTIL_DateStringToROMBDate (known formats)", no_world,
         [](World&) {
             date_s date{};
             // No format is passed, so the text has to be recognized by the formats the call knows
             // itself.
             int rc = JOLV_UTIL_DateStringToROMBDate("24.12.2020 18:30", &date, nullptr);
             return status_or_missing(rc, date.year == 2020 && date.day == 24);
         },
         Rule::Fails,
         "a text the environment format does not read is read with the standard format (here the same)", 0,
         "DTX_string_to_date#1 "},
    };
}

std::vector<SweepCase> log_cases() {
    return {
        {"vJOLV_LOG_EXT", no_world,
         [](World&) {
             log_ext_through_list(JOLV_LEVEL_TRACE, "ext %s\n", "list");
             return 0;
         },
         Rule::GoesOn, kLogLine},
        {"JOLV_LOG_EXT", no_world,
         [](World&) {
             JOLV_LOG_EXT(JOLV_LEVEL_WARNING, true, "ext %d\n", 3);
             return 0;
         },
         Rule::GoesOn, kLogLine},
        {"JOLV_ERROR_EXT", no_world,
         [](World&) {
             JOLV_ERROR_EXT("ext %s\n", "error");
             return 0;
         },
         Rule::GoesOn, kLogLine},
        {"JOLV_WARNING_EXT", no_world,
         [](World&) {
             JOLV_WARNING_EXT("ext %s\n", "warning");
             return 0;
         },
         Rule::GoesOn, kLogLine},
        {"JOLV_TRACE_EXT", no_world,
         [](World&) {
             JOLV_TRACE_EXT("ext %s\n", "trace");
             return 0;
         },
         Rule::GoesOn, kLogLine},
    };
}

std::vector<SweepCase> cases() {
    std::vector<SweepCase> all;
    // The areas are joined in the order listed, which is the order of the rows in the table. A new
    // area has to be added to this list, or its rows are never swept.
    for (auto area : {session_cases(), user_cases(), preference_cases(), class_and_item_cases(), date_cases(),
                      log_cases()})
        all.insert(all.end(), area.begin(), area.end());
    return all;
}

// Both settings act on the whole process and must be made before the sweep: the date rows compare
// texts that hold only for the standard format, and the log rows need their lines to reach the
// system log for its failures to matter.
TEST_F(FailureSweep, SessionAndObjectCallsFailingInTurn) {
    unsetenv("KDB_DATE_FORMAT");   // the environment format is the standard format
    JOLV_SetLogLevelSyslog(JOLV_LEVEL_TRACE);  // every line of the extended logger reaches the system log
    sweep(cases());
}

}  // namespace
