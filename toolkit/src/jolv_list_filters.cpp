// Filters over the list files of the assembly-clone support.
#include <jolv/jolv_list_filters.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <string>
#include <vector>

#include "clone_list_text.hpp"

using jolv::clone::FileCloser;
using jolv::clone::kLineReadSize;

namespace {

typedef char Line[kLineReadSize];

// Opens the input for reading and creates the output; traces the path that fails.
bool open_copy(const char* input_path, const char* output_path, FileCloser* input, FileCloser* output) {
    input->file = jolv::clone::open_file(input_path, "r");
    if (!input->file) {
        JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", input_path ? input_path : "", JOLV_FILE, __LINE__);
        return false;
    }
    output->file = jolv::clone::open_file(output_path, "w");
    if (!output->file) {
        JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", output_path ? output_path : "", JOLV_FILE, __LINE__);
        input->close();
        return false;
    }
    return true;
}

// Closes the output; a failed write ends the function as incomplete (1).
int finish_copy(FileCloser* output, const char* output_path) {
    if (output->close_written()) return 0;
    JOLV_ERROR("Error from writing file:<%s>! File:%s [Line:%d]\n", output_path, JOLV_FILE, __LINE__);
    return 1;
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

}  // namespace

extern "C" {

int JOLV_scan_usage(const char* input_path, const char* output_path, int word_count, const char* const* words) {
    JOLV_FUNCTION_TRACE(__func__);
    FileCloser input(nullptr), output(nullptr);
    if (!open_copy(input_path, output_path, &input, &output)) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_scan_usage");
        return 1;
    }
    bool in_block = false;
    Line line;
    while (jolv::clone::read_line(input.file, line)) {
        if (is_block_start(line)) in_block = true;
        if (is_block_end(line)) {
            in_block = false;
            jolv::clone::write_text(output.file, line);
        } else if (!in_block || !names_any_word(line, word_count, words)) {
            jolv::clone::write_text(output.file, line);
        }
    }
    int status = finish_copy(&output, output_path);
    if (status) JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_scan_usage");
    else JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_clean_list(const char* input_path, const char* output_path) {
    JOLV_FUNCTION_TRACE(__func__);
    FileCloser input(nullptr), output(nullptr);
    if (!open_copy(input_path, output_path, &input, &output)) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_clean_list");
        return 1;
    }
    Line line, next;
    while (jolv::clone::read_line(input.file, line)) {
        if (!is_block_start(line)) {
            jolv::clone::write_text(output.file, line);
            continue;
        }
        JOLV_TRACE("Found Where block");
        if (!jolv::clone::read_line(input.file, next)) {
            jolv::clone::write_text(output.file, line);
            break;
        }
        if (is_block_end(next)) {
            JOLV_TRACE("Where block end found at start");
            continue;
        }
        JOLV_TRACE("Other line(s) found");
        JOLV_TRACE("%s", next);
        jolv::clone::write_text(output.file, line);
        jolv::clone::write_text(output.file, next);
    }
    int status = finish_copy(&output, output_path);
    if (status) JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_clean_list");
    else JOLV_FUNCTION_EXIT();
    return status;
}

int JOLV_remove_doubles_from_list(const char* input_path, const char* output_path) {
    JOLV_FUNCTION_TRACE(__func__);
    FileCloser input(nullptr), output(nullptr);
    if (!open_copy(input_path, output_path, &input, &output)) {
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_remove_doubles_from_list");
        return 1;
    }
    Line line;
    bool have_line = false;
    while ((have_line = jolv::clone::read_line(input.file, line))) {
        JOLV_TRACE("Header");
        if (is_item_line(line)) break;
        jolv::clone::write_text(output.file, line);
    }
    std::vector<std::string> keys;
    while (have_line) {
        bool repeated = seen_before(&keys, item_key(line));
        if (!repeated) {
            JOLV_TRACE("In new item line output ");
            jolv::clone::write_text(output.file, line);
        }
        while ((have_line = jolv::clone::read_line(input.file, line)) && !is_item_line(line)) {
            JOLV_TRACE("In copy bottom of item stuff");
            JOLV_TRACE("%s", line);
            if (repeated) continue;
            JOLV_TRACE("write line to os_file_new");
            jolv::clone::write_text(output.file, line);
        }
    }
    int status = finish_copy(&output, output_path);
    if (status) JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_remove_doubles_from_list");
    else JOLV_FUNCTION_EXIT();
    return status;
}

}  // extern "C"
