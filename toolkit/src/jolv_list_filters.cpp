// Filters over the list files of the assembly-clone support.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_list_filters.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <string>
#include <vector>

#include "clone_list_text.hpp"

using jolv::clone::FileCloser;
using jolv::clone::WrittenFile;
using jolv::clone::kLineReadSize;

namespace {

typedef char Line[kLineReadSize];

// Opens the input for reading; traces the path that fails.
bool open_input(const char* input_path, FileCloser* input) {
    input->file = jolv::clone::open_file(input_path, "r");
    if (input->file) return true;
    JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", input_path ? input_path : "", JOLV_FILE, __LINE__);
    return false;
}

// Whether the output was created; traces its path when not.
bool output_created(const WrittenFile& output, const char* output_path) {
    if (output.is_open()) return true;
    JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", output_path ? output_path : "", JOLV_FILE, __LINE__);
    return false;
}

bool is_block_start(const char* line) { return jolv::clone::contains(line, "Where"); }
bool is_block_end(const char* line) { return jolv::clone::starts_with(line, "----"); }

bool names_any_word(const char* line, int word_count, const char* const* words) {
    for (int i = 0; words && i < word_count; ++i) {
        if (words[i] && jolv::clone::contains(line, words[i])) return true;
    }
    return false;
}

bool is_item_line(const char* line) { return jolv::clone::line_level(line) > 0; }

std::string item_key(const char* line) {
    return jolv::clone::window_text(line, jolv::clone::offsets().item_revision);
}

// True when the key is in the list; otherwise it is appended. The key is compared with every key.
bool seen_before(std::vector<std::string>* keys, const std::string& key) {
    bool seen = false;
    for (const std::string& known : *keys) {
        JOLV_TRACE("IN test itemlist");
        if (known == key) {
            JOLV_TRACE("itemlist[i] = item_id(");
            JOLV_TRACE("%s)\n", key.c_str());
            seen = true;
        }
    }
    if (!seen) keys->push_back(key);
    return seen;
}

// The lines of the input but those of a "Where" block that name one of the words; a block ends at a
// line that starts with "----", which is kept.
void copy_usage(std::FILE* input, WrittenFile& output, int word_count, const char* const* words) {
    bool in_block = false;
    Line line;
    while (jolv::clone::read_line(input, line)) {
        if (is_block_start(line)) in_block = true;
        if (is_block_end(line)) {
            in_block = false;
            output.put(line);
        } else if (!in_block || !names_any_word(line, word_count, words)) {
            output.put(line);
        }
    }
}

// The lines of the input but the empty "Where" blocks (a block start followed at once by its end).
void copy_cleaned(std::FILE* input, WrittenFile& output) {
    Line line, next;
    while (jolv::clone::read_line(input, line)) {
        if (!is_block_start(line)) {
            output.put(line);
            continue;
        }
        JOLV_TRACE("Found Where block");
        if (!jolv::clone::read_line(input, next)) {
            output.put(line);
            break;
        }
        if (is_block_end(next)) {
            JOLV_TRACE("Where block end found at start");
            continue;
        }
        JOLV_TRACE("Other line(s) found");
        JOLV_TRACE("%s", next);
        output.put(line);
        output.put(next);
    }
}

// The header lines, then each item line with the lines below it, but an item met before with its lines.
void copy_without_doubles(std::FILE* input, WrittenFile& output) {
    Line line;
    bool have_line = false;
    while ((have_line = jolv::clone::read_line(input, line))) {
        JOLV_TRACE("Header");
        if (is_item_line(line)) break;
        output.put(line);
    }
    std::vector<std::string> keys;
    while (have_line) {
        bool repeated = seen_before(&keys, item_key(line));
        if (!repeated) {
            JOLV_TRACE("In new item line output ");
            output.put(line);
        }
        while ((have_line = jolv::clone::read_line(input, line)) && !is_item_line(line)) {
            JOLV_TRACE("In copy bottom of item stuff");
            JOLV_TRACE("%s", line);
            if (repeated) continue;
            JOLV_TRACE("write line to os_file_new");
            output.put(line);
        }
    }
}

// The frame of every list filter: its trace lines (the exit line "ERROR: <filter>" on a failure), the
// input opened and the output created, the filter's copy from one to the other, and the output closed.
// 1 when a file cannot be opened or the output is incomplete, else 0.
template <class Copy>
int filter_list(const char* filter, const char* input_path, const char* output_path, Copy copy) {
    JOLV_FUNCTION_TRACE(filter);
    const std::string failed = std::string("ERROR: ") + filter;
    FileCloser input(nullptr);
    if (!open_input(input_path, &input)) {
        JOLV_FUNCTION_EXIT_AS(failed.c_str());
        return 1;
    }
    WrittenFile output(output_path);
    if (!output_created(output, output_path)) {
        JOLV_FUNCTION_EXIT_AS(failed.c_str());
        return 1;
    }
    copy(input.file, output);
    // An output that could not be written whole counts as one that could not be created (and is removed).
    const int status = output.finish() ? 0 : 1;
    if (status) JOLV_FUNCTION_EXIT_AS(failed.c_str());
    else JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_scan_usage(const char* input_path, const char* output_path, int word_count, const char* const* words)) {
    return filter_list(__func__, input_path, output_path, [&](std::FILE* input, WrittenFile& output) {
        copy_usage(input, output, word_count, words);
    });
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_clean_list(const char* input_path, const char* output_path)) {
    return filter_list(__func__, input_path, output_path, copy_cleaned);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_remove_doubles_from_list(const char* input_path, const char* output_path)) {
    return filter_list(__func__, input_path, output_path, copy_without_doubles);
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
