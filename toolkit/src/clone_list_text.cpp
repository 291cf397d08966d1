// Text handling shared by the assembly-clone lists.
#include "clone_list_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_traced_call.h>

#include <cctype>
#include <cstring>

namespace jolv {
namespace clone {
namespace {

// Turns the text lines of the release list into levels, columns and windows, and opens and writes
// the list files. The column offsets sit in one shared g_offsets: get_format_positions measures
// them on a header line printed with the layout's own format, and offsets() runs it on first use.
// A reader takes a chunk with read_line, cuts it at such an offset with column_text or
// window_text, and copy_text bounds the result for a fixed-size field.
ColumnOffsets g_offsets;
bool g_offsets_set = false;

// The first match counts, with letter case respected; a missing title gives 0, the same as a title
// at the line's start.
int title_offset(const char* header, const char* title) {
    const char* at = std::strstr(header, title);
    return at ? static_cast<int>(at - header) : 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void get_format_positions() {
    JOLV_FUNCTION_TRACE(__func__);
    char header[512];
    // The titles must be passed in the order of the format's columns; the lookups below go by
    // title text, so their own order is free.
    std::snprintf(header, sizeof header, JOLV_RELEASE_LIST_LINE_FORMAT, "Level", "Item Revision", "Datasets",
                  "Type", "New Item ID", "New Name", "BOM Mode", "Rel-Status", "Torvik Info", "PF Info");
    g_offsets.level = title_offset(header, "Level");
    g_offsets.item_revision = title_offset(header, "Item Revision");
    g_offsets.datasets = title_offset(header, "Datasets");
    g_offsets.new_item_id = title_offset(header, "New Item ID");
    g_offsets.new_name = title_offset(header, "New Name");
    g_offsets.bom_mode = title_offset(header, "BOM Mode");
    g_offsets.rel_status = title_offset(header, "Rel-Status");
    g_offsets.torvik_info = title_offset(header, "Torvik Info");
    g_offsets.pf_info = title_offset(header, "PF Info");
    g_offsets.type = title_offset(header, "Type");
    g_offsets_set = true;
    JOLV_FUNCTION_EXIT();
}

const ColumnOffsets& offsets() {
    if (!g_offsets_set) get_format_positions();
    return g_offsets;
}

bool read_line(std::FILE* file, char (&line)[kLineReadSize]) {
    return std::fgets(line, sizeof line, file) != nullptr;
}

int line_level(const char* line) {
    size_t i = 0;
    while (i < kLevelWidth && is_blank(line[i])) ++i;
    int level = 0;
    // Blanks and digits share the six characters of the level column, so "  12" gives 12 and no
    // level has more than six digits, which an int holds. The terminator ends both loops on a
    // shorter line.
    while (i < kLevelWidth && std::isdigit(static_cast<unsigned char>(line[i]))) {
        level = level * 10 + (line[i] - '0');
        ++i;
    }
    return level;
}

std::string column_text(const char* line, int offset, size_t width) {
    size_t length = std::strlen(line);
    if (static_cast<size_t>(offset) >= length) return std::string();
    const char* start = line + offset;
    // The cut at ";" comes before the trimming: " A-1  ;x" at offset 0 gives n = 6, then first = 1
    // and n = 4, so "A-1".
    size_t n = std::strcspn(start, ";\r\n");
    if (n > width) n = width;
    size_t first = 0;
    while (first < n && is_blank(start[first])) ++first;
    while (n > first && is_blank(start[n - 1])) --n;
    return std::string(start + first, n - first);
}

std::string window_text(const char* line, int offset) {
    size_t length = std::strlen(line);
    if (static_cast<size_t>(offset) >= length) return std::string();
    size_t n = length - offset;
    if (n > kWindowLength) n = kWindowLength;
    return std::string(line + offset, n);
}

void copy_text(char* out, const std::string& text) {
    size_t n = text.size() < kTextSize - 1 ? text.size() : kTextSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::FILE* open_file(const char* path, const char* mode) { return path ? std::fopen(path, mode) : nullptr; }

bool write_text(std::FILE* stream, const char* text) {
    return stream && std::fputs(text, stream) >= 0;
}

WrittenFile::WrittenFile(const char* path) : path_(path ? path : "") {
    if (path) file_.adopt(jolv::open_named_output(path, O_TRUNC, 0666, "w"));
}

bool WrittenFile::finish() {
    // A write error can surface as late as the close, so only its answer decides whether the file
    // stays.
    if (file_.close_reporting(path_)) return true;
    jolv::remove_cut_output(path_);  // a device or a pipe stays, a link stays and its cut file goes
    return false;
}

}  // namespace clone
}  // namespace jolv
