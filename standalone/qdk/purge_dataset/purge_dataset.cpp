// jolv_purge_dataset: logs in with bypass, reads the input file line by line (each line whole; one
// longer than its four fields can be is refused), finds each line's revision and purges the matching datasets attached to it. Warnings and
// errors go to the console and the result log, the steps to the suite's trace log.
#include "purge_dataset.hpp"

#include "batch_text.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_text.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_session.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace jolv::purge {
namespace {

// A flag option given exactly (the query matches by prefix).
bool flag_given(const char* option) {
    const char* rest = QDK_ask_cli_argument(option);
    return rest && *rest == '\0';
}

bool help_asked() {
    for (const char* option : {"-h", "-he", "-hel", "-help"})
        if (flag_given(option)) return true;
    return false;
}

// The result log, created anew where it stands: the administrator's link is followed (not one in a shared
// folder), a device or a pipe is written as it is.
// Decision D-BT-023: the administrator's link is followed as -file= does, never one in a shared folder.
FILE* open_log(const char* path) { return jolv::open_named_output(path, O_TRUNC, 0644, "w"); }

void write_end_lines(ResultLog& log) {
    log.note_lost_console();
    log.write("\n======================================================\n");
    log.write(std::string("End of ") + kProgramName + "\n");
    log.write("======================================================\n");
}

// A text to the console and the result log.
void print_and_log(ResultLog& log, const std::string& text) {
    std::fputs(text.c_str(), stdout);
    log.write(text, false);
}

using jolv::batch::format;

// Whether the attached object is a dataset of the line's name and type (both compared byte for byte).
bool matches_line(tag_t object, const PurgeLine& fields) {
    int status = 0;
    bool is_dataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "Dataset", &is_dataset));
    if (status != 0 || !is_dataset) return false;
    ELM_description_t description{};
    JOLV_TRACED_CALL(status, ELM_describe(object, &description));
    return status == 0 && fields.dataset_type == description.type && fields.dataset_name == description.name;
}

// Purges the matching datasets of the revision; the first failure leaves the rest unexamined.
void purge_revision(ResultLog& log, int counter, int keep_limit, tag_t revision, const PurgeLine& fields) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<ART_attachment_t> attachments;
    JOLV_TRACED_CALL(status, ART_list_all_rev_attachments(revision, &count, &attachments.slot()));
    JOLV_TRACE("%d Attachments found \n", count);
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t object = attachments[i].object;
        if (!matches_line(object, fields)) continue;
        JOLV_TRACE("correct object found, now we'll purge it ...\n");
        if (keep_limit < 2) {
            JOLV_TRACED_CALL(status, DSK_purge_dataset_revs(object));
        } else {
            JOLV_TRACE("keep limit > 1\n");
            JOLV_TRACED_CALL(status, purge_dataset_revs_keep_limit(keep_limit, object));
        }
        if (status == 0) {
            log.write(format("%d.) ItemId [%s] RevId [%s] Name [%s] purged.\n", counter, fields.item_id.c_str(),
                             fields.rev_id.c_str(), fields.dataset_name.c_str()));
            continue;
        }
        JOLV_TRACE("ERROR: Purging was NOT successful !!");
        print_and_log(log, format("ERROR: %d.) ItemId [%s] RevId [%s] Name [%s] Problem during purge!\n", counter,
                                  fields.item_id.c_str(), fields.rev_id.c_str(), fields.dataset_name.c_str()));
    }
}

// One input line: its item, its revision and the purge of its datasets.
void process_line(ResultLog& log, int counter, int keep_limit, const std::string& line) {
    PurgeLine fields;
    split_purge_line(line, &fields);
    std::string read = format("ItemId [%s], RevId [%s], Name[%s], Type[%s]\n", fields.item_id.c_str(),
                              fields.rev_id.c_str(), fields.dataset_name.c_str(), fields.dataset_type.c_str());
    log.write(read);
    JOLV_TRACE("%s", read.c_str());
    int status = 0;
    tag_t item = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_ART_find_item(fields.item_id.c_str(), &item));
    JOLV_TRACE("Result of JOLV_Art_find_item: ItemId = %s Tag = %d\n", fields.item_id.c_str(), static_cast<int>(item));
    if (item == NULLTAG) {
        JOLV_TRACE("Item NOT found ...\n");
        print_and_log(log, format("WARNING: %d.) Item [%s] not found in database !\n", counter, fields.item_id.c_str()));
        return;
    }
    JOLV_TRACE("Item found ...\n");
    tag_t revision = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_ART_find_rev(fields.item_id.c_str(), fields.rev_id.c_str(), &revision));
    if (revision == NULLTAG) {
        JOLV_TRACE("ItemRev NOT found ...\n");
        print_and_log(log, format("WARNING: %d.) RevId [%s] of Item [%s] not found in database !\n", counter,
                                  fields.rev_id.c_str(), fields.item_id.c_str()));
        return;
    }
    JOLV_TRACE("ItemRev found ...\n");
    purge_revision(log, counter, keep_limit, revision, fields);
}

int as_int(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// A line longer than its four fields can be: no field of it is trusted, nothing is purged for it.
void refuse_line(ResultLog& log, int counter, const InputLine& line) {
    std::string text = format("ERROR: %d.) Line of %d characters is longer than the %d of an input line: "
                              "nothing purged for it !\n",
                              counter, as_int(line.characters), as_int(kMaxLine));
    print_and_log(log, text);
    JOLV_TRACE("%s", text.c_str());
}

// Reads the input line by line until a read shorter than 2 characters.
void process_input(ResultLog& log, jolv::batch::InputText& input, int keep_limit) {
    JOLV_TRACE("Input file opened ...\n");
    for (int counter = 1;; ++counter) {
        InputLine line;
        read_input_line(input, &line);
        JOLV_TRACE("-------- processed line  %d .) <%s> length=%d\n", counter, line.read.c_str(),
                   as_int(line.length));
        if (line.length < 2) break;
        if (line.too_long) refuse_line(log, counter, line);
        else process_line(log, counter, keep_limit, line.text);
    }
}

// How the steps after the log-in ended.
enum class PurgeEnd { kBypassRefused, kInputNotOpened, kDone };

// Steps after the log-in: the bypass, the input and the end lines.
PurgeEnd purge_from_input(ResultLog& log, const char* input_file, int keep_limit) {
    int status = 0;
    JOLV_TRACED_CALL(status, QDK_set_bypass(true));
    if (status != 0) {
        JOLV_TRACE("Unable to set bypass!\n");
        return PurgeEnd::kBypassRefused;
    }
    std::printf("Set bypass for dba user!\n");
    JOLV_TRACE("Input file is set to = %s \n", input_file);
    FILE* input = std::fopen(input_file, "r");
    const bool opened = input != nullptr;
    if (!opened) {
        const char* text = "Error during Input file open !\n";
        print_and_log(log, text);
        JOLV_TRACE("%s", text);
    } else {
        // Decision D-QDK-540: a byte-order mark and the returns at a line's end are no part of a line.
        jolv::batch::InputText text(input);
        process_input(log, text, keep_limit);
        std::fclose(input);
        JOLV_TRACE("Input file was closed ...\n");
    }
    write_end_lines(log);
    return opened ? PurgeEnd::kDone : PurgeEnd::kInputNotOpened;
}

}  // namespace

// Decision D-QDK-009: each line read whole; a longer one is refused, never cut.
void read_input_line(jolv::batch::InputText& input, InputLine* line) {
    *line = InputLine{};
    size_t nul = std::string::npos;  // where the first NUL stands: a C text ends there
    std::string kept;
    for (int c; (c = input.get()) != EOF;) {
        if (c == '\n') {
            line->line_feed = true;
            break;
        }
        if (c == '\0' && nul == std::string::npos) nul = line->characters;
        if (kept.size() <= kMaxLine) kept += static_cast<char>(c);
        ++line->characters;
    }
    line->too_long = line->characters > kMaxLine;
    if (nul != std::string::npos) kept.resize(std::min(nul, kept.size()));
    line->text = jolv::cut_text(kept, kMaxLine);
    line->read = line->text;
    if (line->line_feed && nul == std::string::npos && !line->too_long) line->read += '\n';
    line->length = nul != std::string::npos ? nul : line->characters + (line->line_feed ? 1 : 0);
}

int split_purge_line(const std::string& line, PurgeLine* fields) {
    std::string* parts[] = {&fields->item_id, &fields->rev_id, &fields->dataset_name};
    size_t start = 0;
    for (std::string* part : parts) {
        size_t at = start == std::string::npos ? std::string::npos : line.find('@', start);
        part->assign(start == std::string::npos ? std::string() : line.substr(start, at - start));
        start = at == std::string::npos ? std::string::npos : at + 1;
    }
    fields->dataset_type = start == std::string::npos ? std::string() : line.substr(start);
    return 0;
}

int keep_limit_of(const char* text) {
    if (!text) return 1;
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)) && value <= INT_MAX; ++p) value = value * 10 + (*p - '0');
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

int purge_dataset_revs_keep_limit(int keep_limit, tag_t dataset) {
    int status = 0;
    int versions = 0;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset_num_revs(dataset, &versions));
    JOLV_TRACE("Total number of dataset revs: %d\n", versions);
    if (keep_limit >= versions) return 0;
    int position = versions - keep_limit + 1;
    JOLV_TRACE("Start purge at position: %d\n", position);
    tag_t version = NULLTAG;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset_at(dataset, position, &version));
    JOLV_TRACED_CALL_SHORT(status, DSK_purge_dataset_revs(version));
    return 0;
}

void print_usage() {
    std::printf("%s - version: %s\n", kProgramName, kProgramVersion);
    std::printf("\nUsage: jolv_purge_dataset [-u= -p=|-pf= -g=] [-preserve_modification] [-k=] -input= [-log=] [-h]\n\n");
    std::printf("-u                     = Login User\n");
    std::printf("-p                     = Login Password\n");
    std::printf("-pf                    = Login Password File\n");
    std::printf("-g                     = Login Group\n");
    std::printf("-preserve_modification = Avoid change of last_modified (user & date)\n");
    std::printf("-k                     = Keep Limit\n");
    std::printf("-input                 =<inputfile>\n");
    std::printf("-log                   =<logfile>\n");
    std::printf("-h                     = Prints out this message\n");
    std::printf("\nMust be able to give bypass rights to the User!\n");
    std::printf("\nFormat of input file lines: <Item-ID>@<Rev-ID>@<Dataset-Name>@<Dataset-Type>\n");
    std::printf("                      E.g.:  1-170-31-03-028@00@1-170-31-03-028/00@NQMASTER\n");
    std::printf("For delimiter @ is mandatory!\n");
}

void print_general_log_information(ResultLog& log, const char* input_file, const char* log_file) {
    JOLV_FUNCTION_TRACE("print_general_log_information");
    log.write(format("Logfile: %s - version: %s\n", kProgramName, kProgramVersion));
    log.write(format("INPUT: %s\n", input_file));
    log.write(format("LOGFILE: %s\n", log_file));
    log.write("--------------------------------------------\n\n");
    JOLV_FUNCTION_EXIT();
}

bool ResultLog::open(const char* path) {
    path_ = path;
    file_.adopt(open_log(path));
    return file_.is_open();
}

void ResultLog::write(const std::string& text, bool to_console_when_lost) {
    note_if_console_lost(false);
    if (file_.put(text) && file_.flush()) return;
    report_failure();
    if (to_console_when_lost) std::fputs(text.c_str(), stdout);
}

void ResultLog::note_lost_console() { note_if_console_lost(true); }

// Decision D-QDK-541: a console that cannot be written is noted once in the log; the run goes on.
void ResultLog::note_if_console_lost(bool flush) {
    if (console_.first_seen(stdout, flush)) write(jolv::batch::kConsoleLostNote, false);
}

bool ResultLog::close() {
    note_lost_console();
    if (file_.close()) return true;
    report_failure();
    return false;
}

void ResultLog::report_failure() {
    if (reported_) return;
    reported_ = true;
    jolv::log_file_not_written(path_, file_.error());
}

int run(int, char**) {
    // Decision D-QDK-541: a console that cannot be written (a reader gone, a full disk) never ends the run.
    jolv::batch::keep_running_without_console();
    JOLV_FUNCTION_TRACE("QDK_user_main");
    if (help_asked()) {
        print_usage();
        return 0;
    }
    const char* input_file = QDK_ask_cli_argument("-input=");
    const char* log_option = QDK_ask_cli_argument("-log=");
    bool preserve = flag_given("-preserve_modification");
    int keep_limit = keep_limit_of(QDK_ask_cli_argument("-k="));
    if (!input_file) {
        std::fputs("ERROR: Input file is missing !\n", stderr);
        JOLV_TRACE("ERROR: Input file is missing. \n");
        print_usage();
        return 1;
    }
    const char* log_file = log_option ? log_option : kDefaultLogFile;
    std::printf("%s - version: %s\n", kProgramName, kProgramVersion);
    std::printf("Logfile is set to: %s\n", log_file);
    ResultLog log;
    if (!log.open(log_file)) {
        std::fprintf(stderr, "ERROR: unable to open logfile %s\n", log_file);
        return -1;
    }
    print_general_log_information(log, input_file, log_file);
    int status = JOLV_startup_qdk(preserve);
    // Decision D-QDK-005: a failed log-in ends the run at once (1, the log closed), no bypass tried.
    if (status != 0) {
        // Without a session nothing can be purged: the run ends here (the bypass is not tried).
        std::fputs("ERROR: unable to login\n", stderr);
        std::fputs("ERROR: unable to login\n", stdout);
        log.close();
        return 1;
    }
    PurgeEnd end = purge_from_input(log, input_file, keep_limit);
    const bool log_whole = log.close();
    if (end == PurgeEnd::kBypassRefused) return 1;
    JOLV_TRACED_CALL(status, JOLV_exit_qdk());
    JOLV_FUNCTION_EXIT();
    std::fflush(nullptr);
    // Nothing was purged from an input that could not be read, and a purge whose record is not whole is
    // no success either: a script must not see one.
    std::exit(end == PurgeEnd::kInputNotOpened || !log_whole ? 1 : status);
}

}  // namespace jolv::purge
