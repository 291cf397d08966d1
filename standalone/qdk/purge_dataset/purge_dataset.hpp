// jolv_purge_dataset: purges the older versions of the datasets an input file names
// ("<item id>@<revision id>@<dataset name>@<dataset type>" per line), all of them or all but the newest
// -k= ones, and writes a result log.
#pragma once
#include <velmora/base.h>

#include <jolv/jolv_whole_file.hpp>

#include "batch_console.hpp"
#include "batch_input.hpp"

#include <cstdio>
#include <string>

namespace jolv::purge {

constexpr const char* kProgramName = "jolv_purge_dataset";
constexpr const char* kProgramVersion = "V11.2.2.1";
// In the current directory: the administrator's record lies under no fixed name in a shared directory.
constexpr const char* kDefaultLogFile = "JOLV_purge_dataset.log";

// An input line holds four fields of at most 128 characters and their three "@".
constexpr size_t kMaxField = 128;
constexpr size_t kMaxLine = 4 * kMaxField + 3;

// One read of the input file: a whole line, however long.
struct InputLine {
    std::string read;       // what the line holds as a C text (up to a NUL), its line feed included
    std::string text;       // the same without its line feed
    size_t length = 0;      // the length of `read`: a read shorter than 2 ends the input
    size_t characters = 0;  // every character of the line, its line feed not counted
    bool line_feed = false; // the line ended in a line feed (not at the end of the file)
    bool too_long = false;  // more than kMaxLine characters: `read` and `text` keep their first kMaxLine,
                            // cut at a whole UTF-8 character
};

// Reads the next line whole, up to its line feed or the end of the file (at the end: an empty read). A
// byte-order mark at the start of the input and the carriage returns at a line's end are no part of it;
// its text ends at its first NUL.
void read_input_line(jolv::batch::InputText& input, InputLine* line);

struct PurgeLine {
    std::string item_id;
    std::string rev_id;
    std::string dataset_name;
    std::string dataset_type;  // the rest of the line, further "@" included
};

// Splits an input line at its first three "@"; missing fields stay empty. Always 0.
int split_purge_line(const std::string& line, PurgeLine* fields);
// The keep limit of -k=: the leading decimal digits after an optional sign; no digits give 0.
int keep_limit_of(const char* text);
// Purges all but the newest keep_limit versions of the dataset; 0 or the failing call's status.
int purge_dataset_revs_keep_limit(int keep_limit, tag_t dataset);

// The result log, written through line by line. A line it cannot take goes to the console (the record of
// the purge is not lost), and the first failure is reported once with the file's name and the reason. A
// console that cannot be written is noted once, before the next line (jolv::batch::kConsoleLostNote).
class ResultLog {
public:
    // Creates the log anew where it stands (jolv::open_named_output); false when it cannot be opened.
    bool open(const char* path);
    // The text to the log; to the console as well when the log could not take it.
    void write(const std::string& text, bool to_console_when_lost = true);
    // The note of a lost console, once, with what the console still holds handed on first: before the
    // log's last lines.
    void note_lost_console();
    // True when the log was written whole.
    bool close();

private:
    void report_failure();
    void note_if_console_lost(bool flush);

    std::string path_;
    jolv::WholeFile file_;
    bool reported_ = false;
    jolv::batch::ConsoleLoss console_;
};

void print_usage();
void print_general_log_information(ResultLog& log, const char* input_file, const char* log_file);

// The program (QDK_user_main): ends the process itself at its normal end.
int run(int argc, char** argv);

}  // namespace jolv::purge
