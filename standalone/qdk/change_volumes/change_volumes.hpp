// jolv_change_volumes: lists the platform's storage volumes (or who may use them) into a file, or changes,
// moves and grants or revokes access from an input file, with a dry run; only members of the group dba
// may run it.
#pragma once
#include <jolv/jolv_whole_file.hpp>

#include "batch_console.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace jolv::volumes {

constexpr const char* kProgram = "jolv_change_volumes V10.1.1.0";
constexpr int kLineBuffer = 256;  // input lines are read at most 255 characters at a time

// One run's reporting: a message goes to the log file (when -log= is given) and to standard output (or
// the stream given). The log is appended to for each message; the output file is opened once for the
// listing, under a private name beside its own, and takes the output's name only when it was written whole
// (a later -mode=modify reads it). A file that could not be written whole is reported once with the
// system's reason, and the run then ends with 1 (files_whole()).
class Report {
public:
    explicit Report(std::string log_file, std::FILE* out = stdout) : log_file_(std::move(log_file)), out_(out) {}
    void message(const std::string& text);
    // The message, printed with two blanks in front.
    void indented(const std::string& text);
    // The message, and the run's result becomes the code.
    void fail(int code, const std::string& text);
    // Appends the text to the output file and prints it. The first line opens the output.
    void to_file(const std::string& path, const std::string& text);
    // Ends the output: true when every line reached it (or none was written); otherwise the error line,
    // and no file is left under the output's name.
    bool close_output();
    void to_log(const std::string& text);
    // The note of a console that could not be written, once, with what the console still holds handed on
    // first (at the end of a run); a lost console is otherwise noted before the next message.
    void note_lost_console();
    // Prints the text only.
    void print(const std::string& text) const;
    int result() const { return result_; }
    void set_result(int code) { result_ = code; }
    // Whether the log and the output took every text.
    bool files_whole() const { return log_whole_ && output_whole_; }

private:
    void append_to_log(const std::string& text);
    void note_if_console_lost(bool flush);

    std::string log_file_;  // "": no log
    std::FILE* out_;
    int result_ = 0;
    bool log_whole_ = true;
    bool output_whole_ = true;
    std::string output_path_;  // the output being written, "" while none is open
    int output_open_error_ = 0;
    jolv::StagedFile output_;
    jolv::batch::ConsoleLoss console_;
};

// The checks of a volume line of the input file (the six fields split at ";"): each failing check reports
// its message and code; true when every check passed. The machine kind of the type text goes to *kind.
bool check_volume_fields(int line, const std::vector<std::string>& fields, int* kind, Report* report);
// The checks of an access line's words (the four fields, empty when the line had another count).
bool check_access_words(int line, const std::vector<std::string>& fields, Report* report);
// The fields of a line split at ";" (JOLV_splitItemString), held whole.
std::vector<std::string> split_line(const char* line);
// "Windows", "VMS", "Unix" as the machine kinds 0, 1, 2; -1 for another text (and back, "" for another kind).
int machine_kind(const std::string& text);
std::string machine_text(int kind);

// The listing of volume data (or with access the access lists) into the output file, and the changes of
// the input file's lines (volume data, or access); the run's result is the report's.
void list_volumes(const std::string& output, bool access, Report* report);
void modify_volumes(const std::string& input, bool access, bool dryrun, Report* report);

void print_usage();
// The program (QDK_user_main).
int run(int argc, char** argv);

}  // namespace jolv::volumes
