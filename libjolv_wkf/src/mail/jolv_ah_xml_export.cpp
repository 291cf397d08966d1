// JOLV-AH-xmlExport: one XML file per target or reference attachment of a type, written by a transfer
// mode of the platform's export sessions; items and revisions can have their BOM view written instead.
#include <jolv/jolv_ah_xml_export.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_error_stack.h>
#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/dtx.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>
#include <velmora/xch.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "jolv_ah_handler_args.hpp"
#include "jolv_fct_export_view.hpp"
#include "jolv_xml_export.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_xml_export"

namespace {

constexpr const char* kHandlerName = "JOLV-AH-xmlExport";
constexpr const char* kUsage =
    "-context=<transfer_mode> [-view_type=] [-rev_rule=] [-attach={target|reference}] [-path=<pathname>]\n"
    "[-obj_type={ItemRevision|Item|...}] [-prefix=] [-postfix=[$DATE]] [-date_format=] [-ext=]\n"
    "[-use_attr={$ITEMID_REV|$ITEMID|attr_name}]";
constexpr int kLastSetupAction = 100;
using jolv::code::kMissingArgument;
using jolv::code::kInvalidArgument;
using jolv::code::kGeneralError;
constexpr int kPathTooLong = 1;
constexpr int kFileRefused = 1;  // a file of the temporary directory that cannot be made
constexpr int kPauseMs = 2000;
constexpr size_t kPathMax = 260;
constexpr const char* kDefaultType = "ItemRevision";
constexpr const char* kDateKeyword = "$DATE";
constexpr const char* kItemIdKeyword = "$ITEMID";

void (*g_pause)(int milliseconds) = nullptr;

// The settings of one call, from the handler's arguments and their defaults.
struct Settings {
    std::string context, directory, type, view_type, rev_rule, prefix, postfix, date_format, ext, use_attr;
    int attachment_type = WKF_target_attachment;
    bool has_context = false, context_refused = false, bom_export = false, with_date = false;
    bool shared_directory = false;  // the temporary directory: what stands at a file's name is checked first
};

// One attachment: what it is and its ids.
struct Attachment {
    tag_t object = NULLTAG;
    bool is_revision = false, is_item = false;
    char item_id[ART_id_size + 1] = "";
    char rev_id[ART_id_size + 1] = "";
};

// A text taken from the object names one file in the directory: separators and colons become "_".
std::string kept_in_directory(std::string text) {
    for (char& c : text)
        if (c == '/' || c == '\\' || c == ':') c = '_';
    return text;
}

void trace_missing_arguments() {
    JOLV_TRACE("Missing required argument(s) for handler \"%s\"!", kHandlerName);
    JOLV_TRACE("Usage:\t%s\n", kUsage);
}

void set_postfix(Settings& s, const std::string& value) {
    size_t at = value.find(kDateKeyword);
    s.with_date = at != std::string::npos;
    s.postfix = s.with_date ? value.substr(0, at) : value;
}

int store_argument(Settings& s, const std::string& name, const char* given) {
    if (!given) return 0;
    const std::string value = given;
    if (jolv::iequals(name, "context")) {
        if (value.empty()) {
            JOLV_TRACE("Invalid argument to handler \"%s\": \"%s\"\n", kHandlerName, name.c_str());
            JOLV_TRACE("Usage:\t%s\n", kUsage);
            s.context_refused = true;
            return kInvalidArgument;
        }
        s.context = value;
        s.has_context = true;
    } else if (jolv::iequals(name, "attach")) {
        if (jolv::iequals(value, "target")) s.attachment_type = WKF_target_attachment;
        else if (jolv::iequals(value, "reference")) s.attachment_type = WKF_reference_attachment;
    } else if (jolv::iequals(name, "path")) {
        if (value.empty()) JOLV_TRACE("Empty path given, using ROMB_TMP\n");
        s.directory = value;
    } else if (jolv::iequals(name, "obj_class") || jolv::iequals(name, "obj_type")) {
        if (value.empty()) JOLV_TRACE("Empty object class given, using %s\n", kDefaultType);
        s.type = value;
    } else if (jolv::iequals(name, "view_type") || jolv::iequals(name, "rev_rule")) {
        (jolv::iequals(name, "view_type") ? s.view_type : s.rev_rule) = value;
        s.bom_export = true;
    } else if (jolv::iequals(name, "prefix")) {
        s.prefix = value;
    } else if (jolv::iequals(name, "postfix")) {
        set_postfix(s, value);
    } else if (jolv::iequals(name, "date_format")) {
        s.date_format = jolv::fitting_format(value, "", "-date_format");  // refused: the standard format
    } else if (jolv::iequals(name, "ext")) {
        s.ext = value;
    } else if (jolv::iequals(name, "use_attr")) {
        s.use_attr = value;
    }
    return 0;
}

// Defaults for what the arguments left unset.
int settle(Settings& s) {
    int status = 0;
    if (s.directory.empty()) {
        jolv::HpaBlock<char> temp;  // freed also when the copy cannot be made
        getTmpDir(temp.out());
        s.directory = temp.get() ? temp.get() : "";
        s.shared_directory = true;
    }
    if (s.ext.empty()) s.ext = "xml";
    if (s.view_type.empty()) s.view_type = "view";
    if (s.rev_rule.empty()) {
        jolv::HpaBlock<char> rule;
        // settings: VL_config_rule_name
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue("VL_config_rule_name", rule.out(), "Latest Working"));
        if (status == 0 && !rule.get()) status = HPA_ERR_NO_MEMORY;  // the default could not be copied
        s.rev_rule = rule.get() ? rule.get() : "";
    }
    if (s.type.empty()) s.type = kDefaultType;
    if (s.date_format.empty()) {
        char *environment_format = nullptr, *standard_format = nullptr;
        JOLV_UTIL_DateAskDateFormat(&environment_format, &standard_format);
        s.date_format = standard_format ? standard_format : "";
    }
    return status;
}

// The present local time by the date format, kept in the directory like the object's texts.
int date_part(const Settings& s, std::string* date) {
    int status = 0;
    date_s now = KDB_null_date();
    JOLV_GetTime(&now);
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, DTX_date_to_string(now, s.date_format.c_str(), &text.slot()));
    if (status == 0) *date = kept_in_directory(text.c_str());
    return status;
}

int ask_ids(const Settings& s, Attachment* a) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(a->object, "ItemRevision", &a->is_revision));
    if (status == 0) JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(a->object, "Item", &a->is_item));
    if (status != 0) return status;
    if (a->is_revision) {
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL(status, ART_ask_rev_id(a->object, a->rev_id));
        if (status == 0) JOLV_TRACED_CALL(status, ART_ask_item_of_rev(a->object, &item));
        if (status == 0) JOLV_TRACED_CALL(status, ART_ask_id(item, a->item_id));
    } else if (a->is_item) {
        JOLV_TRACED_CALL(status, ART_ask_id(a->object, a->item_id));
        tag_t latest = NULLTAG;
        if (status == 0 && s.bom_export) JOLV_TRACED_CALL(status, ART_ask_latest_rev(a->object, &latest));
        if (status == 0 && s.bom_export) JOLV_TRACED_CALL(status, ART_ask_rev_id(latest, a->rev_id));
    }
    return status;
}

// The display value of the named attribute (not asked for names beginning with "$ITEMID"), else of
// "object_name".
int display_name(const Settings& s, tag_t object, std::string* name) {
    int status = 0;
    jolv::HpaText value;
    if (!s.use_attr.empty() && !jolv::istarts_with(s.use_attr.c_str(), kItemIdKeyword))
        JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, s.use_attr.c_str(), value.out()));
    if (status == 0 && (!value || !*value.get()))
        JOLV_TRACED_CALL(status, PRV_UIF_ask_value(object, "object_name", value.out()));
    if (status == 0) *name = kept_in_directory(value.c_str());
    return status;
}

// "<directory>/<prefix><name part><postfix><date>.<ext>"; longer than 260 characters is refused with 1.
int file_path(const Settings& s, const Attachment& a, const std::string& date, std::string* path) {
    const bool by_id_and_rev = s.use_attr.empty() || jolv::iequals(s.use_attr, "$ITEMID_REV");
    const bool by_id = jolv::iequals(s.use_attr, kItemIdKeyword);
    std::string name;
    int status = 0;
    if (a.is_revision && by_id_and_rev)
        name = kept_in_directory(a.item_id) + "_" + kept_in_directory(a.rev_id);
    else if ((a.is_revision && by_id) || (a.is_item && (s.use_attr.empty() || by_id)))
        name = kept_in_directory(a.item_id);
    else
        status = display_name(s, a.object, &name);
    if (status != 0) return status;
    *path = s.directory + "/" + s.prefix + name + s.postfix + date + "." + s.ext;
    // Decision D-WKF-137: a path over 260 characters is refused with 1; that attachment is not exported.
    if (path->size() > kPathMax) {
        JOLV_ERROR("The export file path %s is longer than %zu characters\n", path->c_str(), kPathMax);
        return kPathTooLong;
    }
    return 0;
}

// The message and code of an export file that cannot be made or brought in under its name: in the
// temporary directory the refusal (1); in a -path folder the line of a file not written and the platform's
// code for a file that the export cannot write, which the handler answered there before it made the file
// itself. One error line either way.
int cannot_create(const Settings& s, const std::string& path, int reason) {
    if (!s.shared_directory) {
        jolv::log_file_not_written(path, reason);
        return XCH_cannot_write_file;
    }
    JOLV_ERROR("The export file %s cannot be created in the temporary directory: %s\n", path.c_str(),
               jolv::file_error_text(reason));
    return kFileRefused;
}

// The temporary directory is shared and its names foreseeable: what stands at the file's name is nothing
// or a regular file of the process's user with one name (the export of a peer or of an earlier call);
// a link (to a file or to nowhere), a folder, a FIFO or another user's file refuses the attachment. The
// rename that brings the export in replaces a name, it never follows one.
int refused_in_temporary_directory(const Settings& s, const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : cannot_create(s, path, errno);
    int reason = 0;
    if (S_ISLNK(st.st_mode)) reason = ELOOP;
    else if (!S_ISREG(st.st_mode)) reason = EINVAL;
    // a file of no name (0 links) is one a peer's export has just replaced: lstat found it before the rename
    else if (st.st_uid != geteuid() || st.st_nlink > 1) reason = EPERM;
    return reason == 0 ? 0 : cannot_create(s, path, reason);
}

// The export answered that it could not write its file: the line of a file not written names the file
// under its final name, with the platform's reason.
void report_not_written(const std::string& path, int status) {
    jolv::log_file_not_written(path, jolv::platform_reason(status).c_str());
}

// The folders the exports of one call brought files into, each with the last file brought in there (the
// file a failed sync of the folder names).
using BroughtIn = std::map<std::string, std::string>;

// Brings the export's private file in under its name when the export wrote it: one that found no mode or
// rule wrote nothing and leaves the name as it was. The rename is the only change of the name, so a peer
// exporting the same object never finds it cut or removed: the last whole export wins. The folder is
// synced once for the call, after its last file (sync_brought_in).
int bring_in(const Settings& s, jolv::StagedName& file, BroughtIn* brought) {
    struct stat st;
    if (lstat(file.path().c_str(), &st) != 0) return cannot_create(s, file.final_path(), errno);
    // Decision D-WKF-147: an export that wrote nothing leaves an earlier export's file as it was.
    if (S_ISREG(st.st_mode) && st.st_size == 0) return 0;
    std::string folder;
    if (!file.commit_leaving_folder(&folder)) return cannot_create(s, file.final_path(), errno);
    if (!folder.empty()) (*brought)[folder] = file.final_path();
    return 0;
}

// Decision D-BT-112: each folder the call brought files into is synced once, after its last file, also when a
// later attachment failed; the call's status, else the failure of the first folder that could not be synced.
int sync_brought_in(const Settings& s, const BroughtIn& brought, int status) {
    for (const auto& entry : brought)
        if (!jolv::sync_folder(entry.first) && status == 0) status = cannot_create(s, entry.second, errno);
    return status;
}

int export_to(const Settings& s, const Attachment& a, const std::string& file) {
    if (s.bom_export && (a.is_revision || a.is_item))
        return JOLV_FCT_ExportView(a.item_id, a.rev_id, s.context.c_str(), s.rev_rule.c_str(), s.view_type.c_str(),
                                   file.c_str());
    return KORVAXExportSimple(a.object, s.context.c_str(), file.c_str());
}

// Many server processes may export one object into one folder at once: each export writes its private
// file beside the file's name and renames it over the name only when it succeeded. A failed export
// removes its own private file and nothing else; the file under the name stays as it was.
int export_attachment(const Settings& s, tag_t object, const std::string& date, BroughtIn* brought) {
    Attachment a;
    a.object = object;
    std::string path;
    int status = ask_ids(s, &a);
    if (status == 0) status = file_path(s, a, date, &path);
    // Decision D-WKF-146: without -path only a regular file of the user with one name (or none) may stand there.
    if (status == 0 && s.shared_directory) status = refused_in_temporary_directory(s, path);
    if (status != 0) return status;
    // the private file: O_EXCL (no link followed) under a name unique to the call, removed as it goes
    // unless commit() brought it in
    jolv::StagedName file;
    // a -path file is the caller's: a device or a pipe there is written in place, a link followed
    // Decision D-WKF-148: a -path file is an output the caller named (Follow): its link, device or pipe stays.
    const jolv::AtFinalName rule = s.shared_directory ? jolv::AtFinalName::NoFollow : jolv::AtFinalName::Follow;
    // Decision D-WKF-146: a private file of the export's own, renamed over the name only when it is whole.
    if (!file.create(path, s.shared_directory ? 0644 : 0666, nullptr, rule)) return cannot_create(s, path, errno);
    status = export_to(s, a, file.path());
    if (status == XCH_cannot_write_file) report_not_written(path, status);
    return status == 0 ? bring_in(s, file, brought) : status;
}

// Steps after the arguments: defaults, the date part and the walk over the attachments of the type,
// each followed by the pause, until one fails.
int export_all(Settings& s, tag_t root) {
    int status = settle(s);
    std::string date;
    if (status == 0 && s.with_date) status = date_part(s, &date);
    if (status != 0) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> attachments;  // freed also when an export unwinds
    JOLV_TRACED_CALL(status, WKF_ask_attachments(root, s.attachment_type, &count, &attachments.slot()));
    BroughtIn brought;
    for (int i = 0; status == 0 && i < count; ++i) {
        bool matches = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(attachments[i], s.type.c_str(), &matches, true));
        if (status != 0 || !matches) continue;
        status = export_attachment(s, attachments[i], date, &brought);
        jolv::xml_export::pause(kPauseMs);
    }
    return sync_brought_in(s, brought, status);
}

int xml_export(const WKF_action_message_t& msg) {
    if (msg.action > kLastSetupAction) return 0;
    jolv::ah::HandlerArguments arguments;
    int status = jolv::ah::read_arguments(msg, &arguments);
    JOLV_TRACE("Number of AH arguments = [%d]\n", arguments.count);
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_job(msg.task, &arguments.job));
    if (status != 0 || arguments.count == 0) {
        trace_missing_arguments();
        return kMissingArgument;
    }
    Settings s;
    // the trace shows each value as written, before its keywords are substituted
    status = jolv::ah::for_each_argument(
        arguments, [&s](const char* name, const char* value) { return store_argument(s, name, value); },
        jolv::ah::TracedValue::AsGiven);
    if (s.context_refused) return kInvalidArgument;
    if (!s.has_context) {
        trace_missing_arguments();
        return kMissingArgument;
    }
    // A call that failed while the arguments were read ends the handler with its status.
    // Decision D-WKF-139: a half-read argument list never exports as if it had succeeded.
    if (status == 0) status = export_all(s, arguments.root);
    if (status != 0) JOLV_ERROR("Error in JOLV-AH-xmlExport.");
    return status;
}

void print_and_trace(const char* text) {
    JOLV_TRACE("%s", text);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void print_line(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

namespace jolv {
namespace xml_export {
void set_pause(void (*pause_function)(int milliseconds)) { g_pause = pause_function; }
void pause(int milliseconds) {
    if (g_pause) g_pause(milliseconds);
    else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}  // namespace xml_export
}  // namespace jolv

int KORVAXExportSimple(tag_t object, const char* transferMode, const char* filePath) {
    JOLV_FUNCTION_TRACE("KORVAXExportSimple");
    int status = 0, count = 0;
    tag_t session = NULLTAG, mode = NULLTAG;
    // Decision D-BT-113: the export session is released also when the call unwinds (memory running out).
    struct SessionRelease {
        tag_t& session;
        ~SessionRelease() {
            if (session != NULLTAG) XCH_delete_session(session);
        }
    } release{session};
    jolv::HpaBlock<tag_t> modes;
    JOLV_TRACED_CALL(status, XCH_create_session(&session));
    if (status == 0) {
        JOLV_TRACED_CALL(status, XCH_extent_transfer_modes(&count, &modes.slot()));
        if (status == 0) JOLV_TRACE("Got %d transfer modes\n", count);
    }
    for (int i = 0; status == 0 && mode == NULLTAG && i < count; ++i) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(status, ELM_ask_object_id_string(modes[i], &name.slot()));
        // arguments: none (a transfer mode's name)
        if (status == 0 && name.get() && std::strcmp(name.get(), transferMode ? transferMode : "") == 0) {
            mode = modes[i];
            JOLV_TRACE("Got it\n");
        }
    }
    if (mode == NULLTAG) {
        if (session != NULLTAG) XCH_delete_session(session);
        session = NULLTAG;
        JOLV_FUNCTION_EXIT_AS("KORVAXExportSimple -> no transfer mode\n");
        DGN_store_error_s1(DGN_severity_error, kGeneralError, "transfer mode does not exist");
        return kGeneralError;
    }
    JOLV_TRACED_CALL(status, XCH_session_set_file(session, filePath));
    if (status == 0) JOLV_TRACED_CALL(status, XCH_session_set_transfer_mode(session, mode));
    if (status == 0) {
        JOLV_TRACE(" before XCH_session_export_objects \n");
        print_line("before XCH_session_export_objects\n");
        JOLV_TRACED_CALL(status, XCH_session_export_objects(session, 1, &object));
        JOLV_TRACE(" after XCH_session_export_objects \n");
        print_line("after XCH_session_export_objects\n");
        if (status != 0) {
            print_and_trace("XCH_session_export_objects did not work correctly\n");
        } else {
            print_and_trace("after XCH_session_export_objects, QDK_ok \n");
            DGN_clear_errors();
            JOLV_TRACED_CALL(status, XCH_delete_session(session));
            session = NULLTAG;
        }
    }
    // The session is released on the paths that failed too.
    if (session != NULLTAG) XCH_delete_session(session);
    session = NULLTAG;
    JOLV_TRACE("Leaving KORVAXExportSimple with exit code %d\n", status);
    JOLV_FUNCTION_EXIT();
    return status;
}

JOLV_ACTION_HANDLER(JOLV_AH_xml_export, msg) {
    return xml_export(msg);
}
