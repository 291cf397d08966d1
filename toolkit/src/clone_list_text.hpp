// Text handling shared by the readers and writers of the assembly-clone lists: line reads, the
// column offsets of the release-list layout, levels, columns and windows, preference values and
// bounded texts.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include <jolv/jolv_whole_file.hpp>

namespace jolv {
namespace clone {

// One read takes at most 499 characters.
constexpr size_t kLineReadSize = 500;
// Every record text and window holds up to 128 characters.
constexpr size_t kTextSize = 129;
constexpr size_t kWindowLength = 128;

struct ColumnOffsets {
    int level = 0;
    int item_revision = 0;
    int datasets = 0;
    int type = 0;
    int new_item_id = 0;
    int new_name = 0;
    int bom_mode = 0;
    int rel_status = 0;
    int torvik_info = 0;
    int pf_info = 0;
};

constexpr size_t kLevelWidth = 6;
constexpr size_t kColumnWidth = 32;

// Derives the offsets from the header line of the layout. offsets() derives them on its first use, so
// every reader works with them before it takes a column.
void get_format_positions();
const ColumnOffsets& offsets();

// Reads the next chunk of a line (at most 499 characters) into the buffer; false at the end or on error.
bool read_line(std::FILE* file, char (&line)[kLineReadSize]);

// The number at the start of the level column, 0 when there is none.
int line_level(const char* line);

// The column at its own width, ended by its ";" or the line end, trimmed of blanks.
std::string column_text(const char* line, int offset, size_t width = kColumnWidth);
// The 128 characters from the offset as they stand (fewer where the line ends, its line end included).
std::string window_text(const char* line, int offset);

// Bounded copy into a record field or caller buffer of kTextSize bytes.
void copy_text(char* out, const std::string& text);

bool contains(const char* text, const char* part);
bool starts_with(const char* text, const char* prefix);

// CFG_initialize and the first value of a preference, in the short form of the call-check wrapper;
// a value that is not there reads as empty text. The platform status is returned.
int initialize_preferences();
int first_preference_value(const char* name, std::string* value);

// Opens a file of the lists; null when the path is missing or the file cannot be opened.
std::FILE* open_file(const char* path, const char* mode);

// Writes text to the stream; false when the stream is missing or the write fails.
bool write_text(std::FILE* stream, const char* text);

// A file this module writes (the clone log, the start batch file, a filtered list): a later step of the
// clone support or the clone program reads it under its name. finish() answers whether it was written
// whole; when not, the error line names the file and the system's reason, and the cut file is removed (a
// device or a pipe at the name is left, a link stays: jolv::remove_cut_output).
// A file given up on another path is closed without an answer, as it stands.
class WrittenFile {
public:
    explicit WrittenFile(const char* path);
    bool is_open() const { return file_.is_open(); }
    bool put(const char* text) { return file_.put(text); }
    bool finish();

private:
    std::string path_;
    jolv::WholeFile file_;
};

// Closes a file of this module if it is open.
struct FileCloser {
    std::FILE* file = nullptr;
    explicit FileCloser(std::FILE* f) : file(f) {}
    ~FileCloser() { close(); }
    void close() {
        if (file) std::fclose(file);
        file = nullptr;
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
};

}  // namespace clone
}  // namespace jolv
