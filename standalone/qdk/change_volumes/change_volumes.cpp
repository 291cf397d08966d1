// jolv_change_volumes: the start checks, the log-in (dba members get the bypass), then the listing of
// volume data or access lists into the output file, or the changes an input file asks for, line by line.
// Option values and input fields are held whole: an over-long one fails the check it meets, it is never
// cut (a cut path could move a volume to another directory).
#include "change_volumes.hpp"

#include "batch_input.hpp"
#include "batch_text.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/fsx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/stu.h>
#include <velmora/urg.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_set>

namespace jolv::volumes {
namespace {

constexpr const char* kStars = "***************************************************************";

using jolv::batch::format;

// A copy of a text the platform handed out (its block stays with its owner), or "" after a failed call.
std::string taken(const jolv::HpaText& text) { return text.c_str(); }

std::string error_text(int status) {
    jolv::HpaText text;
    DGN_ask_error_text(status, &text.slot());
    return taken(text);
}

// A flag option given exactly (the argument query matches by prefix).
bool flag_given(const char* option) {
    const char* rest = QDK_ask_cli_argument(option);
    return rest && *rest == '\0';
}

std::string option(const char* name) {
    const char* value = QDK_ask_cli_argument(name);
    return value ? value : "";
}

struct Options {
    bool user_given, password_given, group_given, mode_given, file_given, log_given;
    std::string user, password, group, mode, file, log;
    bool access, dryrun, help;
};

Options read_options() {
    Options o{};
    o.user_given = QDK_ask_cli_argument("-u=") != nullptr;
    o.password_given = QDK_ask_cli_argument("-p=") != nullptr;
    o.group_given = QDK_ask_cli_argument("-g=") != nullptr;
    o.mode_given = QDK_ask_cli_argument("-mode=") != nullptr;
    o.file_given = QDK_ask_cli_argument("-file=") != nullptr;
    o.log_given = QDK_ask_cli_argument("-log=") != nullptr;
    o.user = option("-u=");
    o.password = option("-p=");
    o.group = option("-g=");
    o.mode = o.mode_given ? option("-mode=") : "list";
    std::transform(o.mode.begin(), o.mode.end(), o.mode.begin(),
                   [](char c) { return jolv::ascii_lower(c); });
    o.file = option("-file=");
    o.log = option("-log=");
    o.access = flag_given("-access");
    o.dryrun = flag_given("-dryrun");
    o.help = flag_given("-help");
    return o;
}

void print_banner(const Options& o) {
    std::printf("%s\n", kStars);
    std::printf("** %s  ", kProgram);
    if (o.user_given) std::printf("-u=%s ", o.user.c_str());
    if (o.group_given) std::printf("-g=%s ", o.group.c_str());
    if (o.password_given) std::printf("-p=***** ");
    if (o.dryrun) std::printf("-dryrun ");
    if (o.mode_given) std::printf("-mode=%s ", o.mode.c_str());
    if (o.access) std::printf("-access ");
    if (o.file_given) std::printf("-file=%s ", o.file.c_str());
    if (o.log_given) std::printf("-log=%s ", o.log.c_str());
    if (o.help) std::printf("-help ");
    std::printf("\n%s\n", kStars);
}

// One read of an input line as fgets reads it: up to its line feed (kept) or kLineBuffer - 1 characters;
// false when nothing was left to read.
bool read_piece(jolv::batch::InputText& in, char (&piece)[kLineBuffer]) {
    size_t n = 0;
    for (int c; n + 1 < static_cast<size_t>(kLineBuffer) && (c = in.get()) != EOF;) {
        piece[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    piece[n] = '\0';
    return n > 0;
}

// Creates the log anew (empty) where it stands (a link followed, a device or a pipe opened as it is);
// false when it cannot be opened or closed.
bool truncate_file(const std::string& path) {
    jolv::WholeFile file(jolv::open_named_output(path, O_TRUNC, 0666, "w"));
    return file.close();
}

// Whether the list can be written under its name, without touching an earlier list there (a run that
// ends before its list is renamed into place leaves the earlier one whole): what stands at the name (or
// at the end of its links) is writable for this process, and a private file made beside it, and removed
// again, proves that its folder takes the new list. A device, a pipe or a socket is not opened here (a
// pipe's reader would take the close for the end).
bool list_can_be_written(const std::string& path) {
    jolv::OutputTarget target;
    if (!jolv::resolve_output(path, jolv::AtFinalName::Follow, &target)) return false;
    if ((target.in_place || target.replaces) && !jolv::output_writable(target)) return false;
    // Decision D-BT-018: a device, pipe or socket is not opened by the check (a pipe's reader would take the close).
    if (target.in_place) return true;
    // Decision D-BT-018: a private file beside the list proves the folder takes it; the earlier list is untouched.
    jolv::StagedName proof;
    return proof.create(path, 0666, nullptr, jolv::AtFinalName::Follow);
}

// Steps 4 to 7: the log, output or input file and the mode; 0 or the code that ends the run.
int check_start(const Options& o, Report* report) {
    if (o.log_given && !truncate_file(o.log)) {
        print_usage();
        std::printf("  ERROR -10: Log file <%s> could not be opened!\n", o.log.c_str());
        return -10;
    }
    if (o.file_given && o.mode == "list" && !list_can_be_written(o.file)) {
        print_usage();
        std::printf("  ERROR -20: Output file <%s> could not be opened!\n", o.file.c_str());
        return -20;
    }
    if (o.file_given && o.mode == "modify") {
        FILE* in = std::fopen(o.file.c_str(), "r");
        if (!in) {
            print_usage();
            std::printf("  ERROR -40: Input file <%s> could not be opened!\n", o.file.c_str());
            return -40;
        }
        char first[kLineBuffer];
        jolv::batch::InputText text(in);
        bool empty = !read_piece(text, first);
        std::fclose(in);
        if (empty) {
            print_usage();
            std::printf("  ERROR -30: Input file <%s> is empty!\n", o.file.c_str());
            return -30;
        }
    }
    if (o.mode != "list" && o.mode != "modify") {
        print_usage();
        report->indented("ERROR -50: Parameter -mode should be list or modify!\n");
        return -50;
    }
    if (!o.file_given) {
        print_usage();
        report->indented("ERROR -60: Parameter -file must be given!\n");
        return -60;
    }
    return 0;
}

int log_in(const Options& o, Report* report) {
    QDK_set_journalling(true);
    int status = 0;
    if (o.user.size() < 3) {
        std::printf("QDK-Auto-Login.\n");
        status = QDK_auto_login();
    } else {
        std::printf("QDK-Init-Module.\n");
        status = QDK_init_module(o.user.c_str(), o.password.c_str(), o.group.c_str());
    }
    if (status != 0) {
        report->message(format("ERROR -100: Login was not successful. Pleas check username and password. \"%d\", \"%s\"\n",
                               status, error_text(status).c_str()));
        return -100;
    }
    std::printf("Login successful.\n\n");
    return 0;
}

void start_modules() {
    int status = 0;
    JOLV_TRACED_CALL(status, QDK_set_journalling(true));
    JOLV_TRACED_CALL(status, URG_init_module());
    JOLV_TRACED_CALL(status, PRV_init_module());
    JOLV_TRACED_CALL(status, STU_init_module());
    JOLV_TRACED_CALL(status, KND_init_module());
}

void leave() {
    int status = 0;
    JOLV_TRACED_CALL(status, QDK_exit_module(true));
    JOLV_TRACED_CALL(status, PRV_exit_module());
}

// Step 12 and 13: the user and group; true for a member of the group dba (who gets the bypass).
bool in_group_dba(Report* report) {
    int status = 0;
    jolv::HpaText group_name;
    jolv::HpaText user_name;
    tag_t group = NULLTAG, user = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_ask_group(&group_name.slot(), &group));
    JOLV_TRACED_CALL(status, KDB_get_user(&user_name.slot(), &user));
    report->message(format("Current user : %s\n", user_name.c_str()));
    bool dba = group_name.get() && std::strcmp(group_name.get(), "dba") == 0;
    if (dba) JOLV_TRACED_CALL(status, QDK_set_bypass(true));
    report->message(format("Current group: %s%s\n", group_name.c_str(), dba ? " (bypass)" : ""));
    return dba;
}

// Step 14: the site; false when its id cannot be read.
bool report_site(Report* report) {
    int status = 0;
    int site_id = 0;
    JOLV_TRACED_CALL(status, KDB_site_id(&site_id));
    if (status != 0) {
        report->indented("ERROR: Could not get Site-Id!\n");
        return false;
    }
    tag_t site = NULLTAG;
    jolv::HpaText name;
    int id = 0;
    JOLV_TRACED_CALL(status, URG_find_site_by_id(site_id, &site));
    JOLV_TRACED_CALL(status, URG_ask_site_info(site, &name.slot(), &id));
    std::printf("Site-ID      : %d\n", site_id);
    std::printf("Site-Name    : %s\n", name.c_str());
    char date[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    report->message(format("Date         : %s\n\n", date));
    return true;
}

void list_volume_data(int count, const tag_t* volumes, const std::string& output, Report* report) {
    JOLV_TRACE("No access_flag\n");
    for (int i = 0; i < count; ++i) {
        int status = 0;
        jolv::HpaText name, node, unix_path, windows_path;
        int kind = -1;
        JOLV_TRACED_CALL(status, FSX_ask_name(volumes[i], &name.slot()));
        if (status == 0) JOLV_TRACED_CALL(status, FSX_ask_node_name(volumes[i], &node.slot()));
        if (status == 0) JOLV_TRACED_CALL(status, FSX_ask_machine_type(volumes[i], &kind));
        if (status == 0) JOLV_TRACED_CALL(status, FSX_ask_path(volumes[i], FSX_machine_unix, &unix_path.slot()));
        if (status == 0) JOLV_TRACED_CALL(status, FSX_ask_path(volumes[i], FSX_machine_windows, &windows_path.slot()));
        std::string n = taken(name), d = taken(node), u = taken(unix_path), w = taken(windows_path);
        if (status != 0) {
            report->to_file(output, format("ERROR while getting infos about volume: \"%d\", \"%s\"\n\n", status,
                                           error_text(status).c_str()));
            report->set_result(status);
            continue;
        }
        report->to_file(output, n + ";" + d + ";" + machine_text(kind) + ";" + u + ";" + w + "\n");
    }
}

struct AccessClasses {
    tag_t user = NULLTAG;
    tag_t group = NULLTAG;
};

// The access entries of one volume; the status of the first entry whose class or name cannot be read
// (the entries after it are skipped), or 0.
int list_access_entries(const std::string& volume, int count, const tag_t* entries, const AccessClasses& classes,
                        const std::string& output, Report* report) {
    for (int j = 0; j < count; ++j) {
        int status = 0;
        tag_t class_id = NULLTAG;
        JOLV_TRACED_CALL(status, KDB_class_of_instance(entries[j], &class_id));
        if (status != 0) return status;
        if (class_id == classes.user) {
            JOLV_TRACE(" User found ...\n");
            char id[URG_user_id_size_c + 1] = "";
            JOLV_TRACED_CALL(status, URG_ask_user_identifier(entries[j], id));
            if (status != 0) return status;
            report->to_file(output, volume + ";USER;" + id + ";grant\n");
        } else if (class_id == classes.group) {
            JOLV_TRACE(" Group found ...\n");
            char name[URG_group_name_size_c + 1] = "";
            JOLV_TRACED_CALL(status, URG_ask_group_name(entries[j], name));
            if (status != 0) return status;
            report->to_file(output, volume + ";GROUP;" + name + ";grant\n");
        } else {
            std::string text = format("ERROR  : Unknown class of access-tag <%d>!\n", static_cast<int>(entries[j]));
            report->to_log(text);
            report->print(text);
        }
    }
    return 0;
}

// The groups without access to the volume; the status of the group list, or 0.
int list_revoked_groups(const std::string& volume, int count, const tag_t* entries, const std::string& output,
                        Report* report) {
    int n = 0;
    jolv::HpaBlock<tag_t> groups;
    void* reserved = nullptr;
    char** names = nullptr;
    int status = URG_list_h_groups(&n, &groups.slot(), &reserved, &names);
    JOLV_TRACE("Number of groups: %d \n", n);
    // Decision D-QDK-542: a group list that cannot be read is said, with the volume whose lines it leaves out.
    if (status != 0)
        report->message(format("ERROR while listing the groups for the revoke lines of volume <%s>: \"%d\", \"%s\"\n\n",
                               volume.c_str(), status, error_text(status).c_str()));
    const std::unordered_set<tag_t> granted(entries, entries + count);
    for (int j = 0; j < n; ++j) {
        JOLV_TRACE("group_tags[j]= %d  group_names[j]= %s\n", static_cast<int>(groups[j]), names[j]);
        if (granted.count(groups[j]) == 0)
            report->to_file(output, volume + ";GROUP;" + names[j] + ";revoke\n");
    }
    jolv::free_text_array(n, names);
    HPA_free(reserved);
    return status;
}

// A query of the access listing that fails leaves its lines out, and its status becomes the run's result
// (a listing with lines missing is no success).
void list_access(int count, const tag_t* volumes, const std::string& output, Report* report) {
    JOLV_TRACE("Case of access flag  -mode=list\n");
    JOLV_TRACE("n_volumes = %d\n", count);
    int status = 0;
    AccessClasses classes;
    JOLV_TRACED_CALL(status, KDB_class_id_of_class("Group", &classes.group));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_class_id_of_class("User", &classes.user));
    if (status != 0) {
        report->set_result(status);
        return;
    }
    for (int i = 0; i < count; ++i) {
        jolv::HpaText name;
        int n = 0;
        jolv::HpaBlock<tag_t> entries;
        JOLV_TRACED_CALL(status, FSX_ask_name(volumes[i], &name.slot()));
        std::string volume = taken(name);
        if (status == 0) JOLV_TRACED_CALL(status, FSX_ask_access_list(volumes[i], &n, &entries.slot()));
        JOLV_TRACE("access_count = %d\n", n);
        if (status == 0) status = list_access_entries(volume, n, entries.get(), classes, output, report);
        if (status == 0) status = list_revoked_groups(volume, n, entries.get(), output, report);
        // Decision D-QDK-018: a query that fails becomes the run's result: a listing with lines missing is no success.
        if (status != 0) report->set_result(status);
    }
}

// A piece that filled the buffer up to the end of its line leaves the line feed in the file; it is taken
// with the piece, so that a line of exactly 255 characters is no line and an empty one.
// Decision D-QDK-021: a line of exactly 255 characters is one line, not one and an empty one.
void take_line_end(const char* piece, jolv::batch::InputText& in) {
    size_t n = std::strlen(piece);
    if (n + 1 < static_cast<size_t>(kLineBuffer) || piece[n - 1] == '\n') return;
    int next = in.get();
    if (next != '\n' && next != EOF) in.unget(next);
}

// Each line of the input file, read 255 characters at a time, with its number (the first is 1).
template <typename Visit>
void for_each_line(const std::string& path, Visit visit) {
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return;
    // Decision D-QDK-540: a byte-order mark and the returns at a line's end are no part of a line.
    jolv::batch::InputText text(in);
    char buffer[kLineBuffer];
    for (int line = 1; read_piece(text, buffer); ++line) {
        take_line_end(buffer, text);
        visit(line, buffer);
    }
    std::fclose(in);
}

std::string joined(const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) text += (i ? ";" : "") + fields[i];
    return text;
}

// Step 6 or 7 of a volume line that passed its checks: the change or the move (nothing in a dry run).
void change_volume(tag_t volume, const std::vector<std::string>& f, int kind, bool dryrun, Report* report) {
    bool move = f[5] == "Y" || f[5] == "y";
    report->message(format(move ? "Start moving volume <%s>...\n" : "Start modifying volume <%s>...\n", f[0].c_str()));
    if (dryrun) {
        report->message("  DRYRUN: " + joined(f) + ";SUCCESS\n");
    } else {
        std::string windows = f[4], vms, unix_path = f[3];
        char* paths[FSX_machine_kinds] = {windows.data(), vms.data(), unix_path.data()};
        int status = 0;
        if (move) JOLV_TRACED_CALL(status, FSX_moveEx(volume, f[1].c_str(), paths, kind));
        else JOLV_TRACED_CALL(status, FSX_modifyEx(volume, f[0].c_str(), f[1].c_str(), paths, kind));
        if (status == 0) {
            report->message("  " + joined(f) + ";SUCCESS\n");
        } else {
            report->message("  " + joined(f) + ";ERROR;" + std::to_string(status) + ": " + error_text(status) + "\n");
            report->set_result(-290);
        }
    }
    report->message(format(move ? "Finished moving volume <%s>.\n\n" : "Finished modifying volume <%s>.\n\n", f[0].c_str()));
}

// The volume of the line's name; 0 after the not-found message (a pattern of the line number and the name)
// and -260.
tag_t find_volume(int line, const std::string& name, const char* not_found, Report* report) {
    int status = 0;
    tag_t volume = NULLTAG;
    JOLV_TRACED_CALL(status, FSX_find(name.c_str(), &volume));
    if (volume == NULLTAG) report->fail(-260, format(not_found, line, name.c_str()));
    return volume;
}

void modify_volume_line(int line, const char* text, bool dryrun, Report* report) {
    if (text[0] == '#') return;
    std::vector<std::string> fields = split_line(text);
    if (fields.size() != 6) {
        report->fail(-200, format("ERROR -200 in line %d of input file: Not enough fields in line!\n", line));
        return;
    }
    int kind = -1;
    bool passed = check_volume_fields(line, fields, &kind, report);
    tag_t volume = find_volume(line, fields[0], "ERROR -260 in line %d of input file: Volume <%s> could not be found in Marvost!\n",
                               report);
    if (volume == NULLTAG || !passed) return;
    JOLV_TRACE("Input-Line is ok and volume found: %s\n", text);
    change_volume(volume, fields, kind, dryrun, report);
}

// The user or group of an access line; 0 (reported) when there is none.
tag_t find_accessor(int line, const std::vector<std::string>& f, Report* report) {
    int status = 0;
    tag_t accessor = NULLTAG;
    if (f[1] == "USER") {
        JOLV_TRACED_CALL(status, URG_find_user(f[2].c_str(), &accessor));
        if (status != 0 || accessor == NULLTAG)
            report->fail(-260, format("ERROR in line %d of input file: User <%s> could not be found in Marvost!\n", line,
                                      f[2].c_str()));
    } else if (f[1] == "GROUP") {
        JOLV_TRACED_CALL(status, URG_find_group(f[2].c_str(), &accessor));
        if (status != 0 || accessor == NULLTAG)
            report->fail(-260, format("ERROR in line %d of input file: Group <%s> could not be found in Marvost!\n", line,
                                      f[2].c_str()));
    }
    return status == 0 ? accessor : NULLTAG;
}

void modify_access_line(int line, const char* text, bool dryrun, Report* report) {
    if (text[0] == '#') return;
    std::vector<std::string> fields = split_line(text);
    bool passed = fields.size() == 4;
    if (!passed) {
        report->fail(-200, format("ERROR in line %d of input file: Number of fields in line wrong!\n", line));
        fields.assign(4, std::string());  // the later checks still run and report
    }
    passed = check_access_words(line, fields, report) && passed;
    tag_t volume = find_volume(line, fields[0], "ERROR in line %d of input file: Volume <%s> could not be found in Marvost!\n",
                               report);
    passed = volume != NULLTAG && passed;
    tag_t accessor = find_accessor(line, fields, report);
    if (!passed || accessor == NULLTAG) return;
    JOLV_TRACE("Input-Line is ok and volume and group/user found: %s\n", text);
    int status = 0;
    report->message(format("Start modifying access to volume <%s> for <%s> and <%s> it.\n", fields[0].c_str(),
                           fields[2].c_str(), fields[3].c_str()));
    if (dryrun) {
        report->message("DRYRUN-MODE! No access to volumes will be modified!!\n");
    } else if (fields[3] == "revoke") {
        JOLV_TRACED_CALL(status, FSX_revoke_access(volume, accessor));
        JOLV_TRACE("After revoke access: iRetcode = %d\n", status);
    } else {
        JOLV_TRACED_CALL(status, FSX_grant_access(volume, accessor));
        JOLV_TRACE("After grant access: iRetcode = %d\n", status);
    }
    if (status != 0) {
        report->fail(status, format("ERROR while modifying access to volumes: \"%d\", \"%s\"\n\n", status,
                                    error_text(status).c_str()));
        return;
    }
    report->message(format("Finished modifying access to volume <%s> for <%s> and <%s> it.\n\n", fields[0].c_str(),
                           fields[2].c_str(), fields[3].c_str()));
}

}  // namespace

void Report::to_file(const std::string& path, const std::string& text) {
    if (output_path_.empty()) {
        output_path_ = path;
        if (!output_.open(path, 0666, jolv::AtFinalName::Follow)) output_open_error_ = errno;
    }
    output_.file().put(text);  // a failed output takes no further line; close_output() says so
    print(text);
}

bool Report::close_output() {
    if (output_path_.empty()) return true;
    const bool whole = output_open_error_ == 0 && output_.commit();
    if (!whole) {
        const int reason = output_open_error_ != 0 ? output_open_error_ : output_.error();
        jolv::remove_cut_output(output_path_);  // no list of an earlier run either; a device or a pipe stays
        jolv::log_file_not_written(output_path_, reason);
        to_log(jolv::batch::file_not_written_text(output_path_, reason));
        output_whole_ = false;
    }
    output_path_.clear();
    output_open_error_ = 0;
    return whole;
}

void Report::print(const std::string& text) const { std::fputs(text.c_str(), out_); }

void Report::to_log(const std::string& text) {
    note_if_console_lost(false);
    append_to_log(text);
}

void Report::note_lost_console() { note_if_console_lost(true); }

// Decision D-QDK-541: a console that cannot be written is noted once in the log; the run goes on.
void Report::note_if_console_lost(bool flush) {
    if (console_.first_seen(out_, flush)) append_to_log(jolv::batch::kConsoleLostNote);
}

void Report::append_to_log(const std::string& text) {
    if (log_file_.empty()) return;
    jolv::WholeFile log(jolv::open_named_output(log_file_, O_APPEND, 0666, "a"));
    const int open_error = log.is_open() ? 0 : errno;
    if (log.put(text) && log.close()) return;
    if (!log_whole_) return;  // reported once
    log_whole_ = false;
    jolv::log_file_not_written(log_file_, open_error != 0 ? open_error : log.error());
}

void Report::message(const std::string& text) {
    to_log(text);
    print(text);
}

void Report::indented(const std::string& text) {
    to_log(text);
    std::fprintf(out_, "  %s", text.c_str());
}

void Report::fail(int code, const std::string& text) {
    message(text);
    result_ = code;
}

void list_volumes(const std::string& output, bool access, Report* report) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> volumes;
    JOLV_TRACED_CALL(status, FSX_extent(&count, &volumes.slot()));
    if (status != 0) {
        report->fail(status, format("ERROR while listing volumes: \"%d\", \"%s\"\n\n", status, error_text(status).c_str()));
        return;
    }
    if (access) list_access(count, volumes.get(), output, report);
    else list_volume_data(count, volumes.get(), output, report);
    if (!report->close_output()) report->set_result(1);
}

void modify_volumes(const std::string& input, bool access, bool dryrun, Report* report) {
    if (access) JOLV_TRACE("\n\nCase of access flag    mode modify\n");
    for_each_line(input, [&](int line, const char* text) {
        if (access) modify_access_line(line, text, dryrun, report);
        else modify_volume_line(line, text, dryrun, report);
    });
}

int machine_kind(const std::string& text) {
    if (text == "Unix") return FSX_machine_unix;
    if (text == "Windows") return FSX_machine_windows;
    if (text == "VMS") return FSX_machine_vms;
    return -1;
}

std::string machine_text(int kind) {
    switch (kind) {
        case FSX_machine_windows: return "Windows";
        case FSX_machine_vms: return "VMS";
        case FSX_machine_unix: return "Unix";
        default: return std::string();
    }
}

std::vector<std::string> split_line(const char* line) {
    jolv::HpaTexts words;  // freed also when a field's copy unwinds
    std::vector<std::string> fields;
    if (JOLV_splitItemString(line, ";", &words.count, &words.texts) != 0) return fields;
    for (int i = 0; i < words.count; ++i) fields.emplace_back(words.texts[i] ? words.texts[i] : "");
    return fields;
}

bool check_volume_fields(int line, const std::vector<std::string>& f, int* kind, Report* report) {
    bool passed = true;
    auto failed = [&](int code, const std::string& text) {
        report->fail(code, text);
        passed = false;
    };
    *kind = machine_kind(f[2]);
    if (*kind < 0)
        failed(-210, format("ERROR -210 in line %d of input file: Unknown machine-type <%d>!\n", line, -1));
    if (f[0].empty() || f[1].empty() || (f[3].empty() && f[4].empty()) || f[5].empty())
        failed(-220, format("ERROR -220 in line %d of input file: Empty value for volume-name, node-name, machine-type, "
                            "volume-pathes or move-mode!\n",
                            line));
    if (f[5] != "Y" && f[5] != "y" && f[5] != "N" && f[5] != "n")
        failed(-230, format("ERROR -230 in line %d of input file: Invalid value for move-mode (Y|y|N|n)!\n", line));
    if (f[4].find('/') != std::string::npos)
        failed(-240, format("ERROR -240 in line %d of input file: <%s> seems to be no windows-path!\n", line, f[4].c_str()));
    if (f[3].find('\\') != std::string::npos)
        failed(-250, format("ERROR -250 in line %d of input file: <%s> seems to be no unix-path!\n", line, f[3].c_str()));
    return passed;
}

bool check_access_words(int line, const std::vector<std::string>& f, Report* report) {
    bool passed = true;
    if (f[1] != "GROUP" && f[1] != "USER") {
        report->fail(-210, format("ERROR in line %d of input file: Unknown reserved word <%s>!\n", line, f[1].c_str()));
        passed = false;
    }
    if (f[3] != "revoke" && f[3] != "grant") {
        report->fail(-210, format("ERROR in line %d of input file: Unknown reserved word <%s>!\n", line, f[3].c_str()));
        passed = false;
    }
    return passed;
}

void print_usage() {
    static const char* const lines[] = {
        "\nUsage: jolv_change_volumes [-u=] [-p=] [-g=] <-mode=list|modify> <-file=> [-log=]  [-access] [-help] [-dryrun]\n\n",
        nullptr,  // name and version
        "-u              = Login User (needs -u/-p/-g or none)\n",
        "-p              = Login Password (needs -u/-p/-g or none)\n",
        "-g              = Login Group (needs -u/-p/-g or none)\n",
        "-mode           = list: writing infos about available volumes to -file\n",
        "                  modify: modifying volumes according to -file\n",
        "                  Default is -mode=list\n",
        "-file           = Output-file when using -mode=list, input-file when using -mode=modify\n",
        "-log            = Log-File\n",
        "-dryrun           No action will be performed\n",
        "-access           List (modify) access to volumes.\n",
        "                  In -mode=list users granted access to volumes and groups granted or revoked are listed.\n",
        "-help             Prints out this message\n\n",
        "Input file format -access NOT given:\n\n",
        "<volume_name>;<node_name>;<node_type: Unix|Windows>;<unix_path>;<winnt_path>;<move_volume: Y|y|N|n>\n\n",
        "  -> Raw input file could be generated by using this program with -mode=list\n",
        "  -> move_volume could be N|n for modify volume-data or Y|y for move volume\n",
        "  -> First character # in input-line marks comment-lines\n\n",
        "Input file format -access given:\n\n",
        "<volume_name>;[GROUP|USER];[<groupname>|<userId>];[grant|revoke]\n",
        "  -> Example: volume1;USER;velmadm;grant\n",
        "  -> First character # in input-line marks comment-lines\n\n",
        "Notes:\n\n",
        "The group of the executing user has to be dba!\n",
        "For modifying volumes (move_volume N|n) the (new) volume directory must exist!\n",
        "For moving volumes (move_volume Y|y) the new volume directory should not exist!\n",
        "The volume-name could not be modified!\n\n",
        "Log Out all users before starting in -mode=modify!\n\n",
    };
    for (const char* line : lines) {
        if (line) std::fputs(line, stdout);
        else std::printf("%s\n\n", kProgram);
    }
}

int run(int, char**) {
    // Decision D-QDK-541: a console that cannot be written (a reader gone, a full disk) never ends the run.
    jolv::batch::keep_running_without_console();
    JOLV_SetApplName("jolv_change_volumes");
    JOLV_FUNCTION_TRACE("jolv_change_volumes");
    Options o = read_options();
    print_banner(o);
    if (o.help) {
        print_usage();
        return 0;
    }
    Report report(o.log_given ? o.log : std::string());
    // Every end of the run after this point: the console's last lines handed on, a lost console noted.
    auto end_run = [&report](int code) {
        report.note_lost_console();
        return code;
    };
    if (int code = check_start(o, &report)) return end_run(code);
    if (int code = log_in(o, &report)) return end_run(code);
    start_modules();
    report.to_log(format("+++ %s -mode=%s -file=%s +++\n\n", kProgram, o.mode.c_str(), o.file.c_str()));
    if (!in_group_dba(&report)) {
        print_usage();
        report.indented("ERROR -110: The user must be in group dba for running the program!\n");
        leave();
        JOLV_FUNCTION_EXIT();
        return end_run(-110);
    }
    if (!report_site(&report)) {
        leave();
        JOLV_FUNCTION_EXIT();
        return end_run(1);
    }
    if (o.mode == "list") list_volumes(o.file, o.access, &report);
    else modify_volumes(o.file, o.access, o.dryrun, &report);
    leave();
    std::printf("\nQDK-Logout.\n");
    JOLV_FUNCTION_EXIT();
    // A list or log that could not be written whole fails the run, whatever the lines gave.
    return end_run(report.files_whole() ? report.result() : 1);
}

}  // namespace jolv::volumes
