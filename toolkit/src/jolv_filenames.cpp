// File names, paths and string splitting.
#include "text_copy.hpp"
#include "unit_allg_utilities.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Builds file names from an item revision's ids plus a time stamp or a counter, expands %NAME%
// references in paths from the environment, and cleans, lowers and splits text. The two name
// builders compose in a std::string and give it out through hand_out_name, which refuses more than
// 255 characters before it touches the caller's buffer. Path expansion also works on its own copy,
// replacing references from left to right. The splitter alone returns memory it allocates, which
// then belongs to the caller.
constexpr size_t kMaxFileName = 255;
constexpr int kFileNameBuffer = 256;
constexpr char kPathSeparator = '/';

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool ends_variable_name(char c) { return c == '/' || c == '\\'; }

void report_path_too_long() {
    char message[64];
    std::snprintf(message, sizeof message, "Maximum path length [%d] exceeded.\n", JOLV_MAX_PATH_LEN);
    JOLV_ERROR("%s", message);
    DGN_store_error_s1(DGN_severity_error, JOLV_PATH_TOO_LONG, message);
}

// Expands the references of the text; JOLV_PATH_TOO_LONG leaves the text ending with the failing "%" and name.
int substitute_references(std::string* text) {
    // The search resumes one character behind each handled "%", so a "%" that opens an inserted
    // value is not expanded, while one further inside it is found on a later round.
    size_t from = 0;
    while (true) {
        size_t percent = text->find('%', from);
        if (percent == std::string::npos) return 0;
        size_t end = percent + 1;
        while (end < text->size() && !ends_variable_name((*text)[end])) ++end;
        // For "%HOME%/x", percent is 0 and end is 6, so stretch is 5, the name is "HOME" and the
        // rest is "/x"; with the value "/u" the text becomes "/u/x".
        size_t stretch = end - percent - 1;  // its last character stands for the closing "%"
        // A name needs at least two characters: "%A%" has a stretch of 2 and stays as it is.
        if (stretch < 3) {
            from = percent + 1;
            continue;
        }
        std::string name = text->substr(percent + 1, stretch - 1);
        std::string prefix = text->substr(0, percent);
        std::string rest = text->substr(end);
        JOLV_TRACE("Pathvar name is >%s<\n", name.c_str());
        // settings: <NAME>
        const char* value = std::getenv(name.c_str());
        // The length is checked before the text is changed. A result of exactly JOLV_MAX_PATH_LEN
        // still passes, and an unset variable needs no check because it shortens the text.
        if (value && prefix.size() + std::strlen(value) + rest.size() > JOLV_MAX_PATH_LEN) {
            report_path_too_long();
            *text = prefix + "%" + name;
            return JOLV_PATH_TOO_LONG;
        }
        *text = prefix + (value ? value : "") + rest;
        from = percent + 1;
    }
}

// Local time as day, month, four-digit year, hour, minute, second (14 digits).
std::string time_text() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d%m%Y%H%M%S", &local);
    return buf;
}

// Processor time used by this process, not clock time; it tells apart names made within one
// second, provided it has advanced between them.
std::string cpu_ticks() { return std::to_string(static_cast<long long>(std::clock())); }

// "<item id>_<revision id>_"; a failed query leaves that id empty. With clean, each id loses its
// special characters.
std::string item_part(tag_t revision, bool clean) {
    int status = 0;
    tag_t item = NULLTAG;
    char itemId[ART_id_size + 1] = "";
    char revId[ART_id_size + 1] = "";
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    JOLV_TRACED_CALL(status, ART_ask_id(item, itemId));
    JOLV_TRACED_CALL(status, ART_ask_rev_id(revision, revId));
    if (clean) {
        JOLV_RepSpecialChar(itemId);
        JOLV_RepSpecialChar(revId);
    }
    return std::string(itemId) + "_" + revId + "_";
}

// Time, "_" and processor time with their trace lines.
void append_time_and_ticks(std::string* name) {
    std::string now = time_text();
    JOLV_TRACE("pid:<%s>\n", now.c_str());
    *name += now + "_";
    JOLV_TRACE("szFileName <%s>\n", name->c_str());
    std::string ticks = cpu_ticks();
    JOLV_TRACE("cpu_time:<%s>\n", ticks.c_str());
    *name += ticks;
}

// Copies a composed name into the caller's buffer of 256; false (and the message) when it is too long.
bool hand_out_name(const std::string& name, char* output) {
    // 255 characters and the terminator just fill the 256 bytes; with a longer name the output
    // keeps its former content.
    if (name.size() > kMaxFileName) {
        JOLV_ERROR("File Name exceeds allowed file length of %d.\n", kFileNameBuffer);
        return false;
    }
    JOLV_TRACE("before strcpy filename");
    jolv::copy_bounded(output, kMaxFileName + 1, name.c_str());
    JOLV_TRACE("fileName:<%s>\n", output);
    return true;
}

// Takes an unsigned byte because a negative char would not equal a table entry above 0x7F.
bool is_special(unsigned char c) {
    static const unsigned char table[] = {0x20, 0x22, 0x23, 0x24, 0x26, 0x27, 0x2A, 0x2C, 0x2F, 0x3A, 0x3B, 0x3C, 0x3D,
                                          0x3E, 0x3F, 0x40, 0x5B, 0x5C, 0x5D, 0x60, 0x7B, 0x7C, 0x7D, 0x7E, 0xB4};
    for (unsigned char t : table)
        if (c == t) return true;
    return false;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_ExtendPathVar(const char* path, char* output)) {
    JOLV_FUNCTION_TRACE("JOLV_ExtendPathVar");
    const char* start = jolv::or_empty(path);
    while (*start && is_blank(*start)) ++start;
    // A path of blanks alone counts as success and leaves the output unwritten.
    if (!*start) return 0;
    std::string text(start);
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    int result = 0;
    // Decision D-TK-016: a long input holding "%" is refused as a too long result (2010).
    if (text.size() > JOLV_MAX_PATH_LEN && text.find('%') != std::string::npos) {
        report_path_too_long();
        result = JOLV_PATH_TOO_LONG;
    } else {
        result = substitute_references(&text);
    }
    // Runs after a failure too. Since text is a separate string, path and output may be the same
    // buffer.
    std::memmove(output, text.c_str(), text.size() + 1);
    JOLV_TRACE("Substituted Path is >%s<\n", output);
    JOLV_FUNCTION_EXIT();
    return result;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_RepSpecialChar(char* text)) {
    JOLV_FUNCTION_TRACE("JOLV_RepSpecialChar");
    // Replaces byte for byte in place, so the length stays the same and a std::string's own buffer
    // can be passed; a null text is accepted.
    for (char* p = text; p && *p; ++p)
        if (is_special(static_cast<unsigned char>(*p))) *p = '_';
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_buildFileName(tag_t revision, const char* directory, char* output, const char* extension)) {
    JOLV_FUNCTION_TRACE("JOLV_buildFileName");
    const char* dir = jolv::or_empty(directory);
    JOLV_TRACE("file_path: <%s>\n", dir);
    // The ids are cleaned, but the directory goes in as given: "/tmp", item "100" and revision "A"
    // start the name with "/tmp/100_A_", and time, ticks and extension follow.
    std::string name = std::string(dir) + kPathSeparator + item_part(revision, true);
    append_time_and_ticks(&name);
    name += std::string(".") + jolv::or_empty(extension);
    JOLV_TRACE("fileName:<%s>\n", name.c_str());
    if (!hand_out_name(name, output)) return 1;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_buildFileNameNew(tag_t revision, const char* directory, char* output, const char* extension,
                          bool withoutItemPart, int counter)) {
    JOLV_FUNCTION_TRACE("JOLV_buildFileNameNew");
    const char* dir = jolv::or_empty(directory);
    JOLV_TRACE("file_path: <%s>\n", dir);
    std::string name = withoutItemPart ? std::string() : item_part(revision, false);
    if (counter > 0) {
        char number[16];
        // A counter takes the place of time and ticks: 7 gives "007" and 1234 gives "1234", while
        // zero or less falls back to the time.
        std::snprintf(number, sizeof number, "%03d", counter);
        name += number;
    } else {
        append_time_and_ticks(&name);
    }
    name += std::string(".") + jolv::or_empty(extension);
    JOLV_TRACE("fileName:<%s>\n", name.c_str());
    // Cleans ids and extension in one go, before the directory is put in front, so that the
    // directory stays as given.
    JOLV_RepSpecialChar(&name[0]);
    if (!hand_out_name(std::string(dir) + kPathSeparator + name, output)) return 1;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_splitItemString(const char* text, const char* separators, int* count, char*** words)) {
    *count = 0;
    *words = nullptr;
    const char* seps = separators ? separators : "~";
    if (!text || !*text) return 0;
    jolv::HpaText copy(JOLV_CopyString(text));
    if (!copy.get()) return -1;
    // Text behind the first line feed is dropped; a text that starts with one still yields one
    // empty word.
    if (char* lf = std::strchr(copy.get(), '\n')) *lf = '\0';
    // A double quote only switches quoting, even when it is among the separators.
    // Decision D-TK-109: count and walk split at the same characters, so no word is written past the array.
    auto is_separator = [seps](char c) { return c != '\0' && c != '"' && std::strchr(seps, c) != nullptr; };

    // There is one word more than there are unquoted separators: a; "b;c"; split at ";" gives
    // three words, namely a, "b;c" with its quotes, and an empty last one.
    int n = 1;
    bool quoted = false;
    for (const char* p = copy.get(); *p; ++p) {
        if (*p == '"') quoted = !quoted;
        else if (!quoted && is_separator(*p)) ++n;
    }
    jolv::HpaTexts out;
    out.texts = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(n)));
    if (!out.texts) return -1;
    for (int i = 0; i < n; ++i) out.texts[i] = nullptr;
    jolv::HpaText word(static_cast<char*>(HPA_alloc(std::strlen(copy.get()) + 1)));
    if (!word.get()) return 1;

    size_t length = 0;
    bool ok = true;
    // Copies the finished word out and empties the buffer; a refused copy clears ok, which stops
    // the walk and returns -1 with *count still 0.
    auto end_word = [&]() {
        word[length] = '\0';
        out.texts[out.count] = JOLV_CopyString(word.get());
        ok = ok && out.texts[out.count] != nullptr;
        ++out.count;
        length = 0;
    };
    quoted = false;
    for (const char* p = copy.get(); *p && ok; ++p) {
        // The quote itself falls through and is kept in the word; without a closing quote, the
        // rest of the line joins the current word.
        if (*p == '"') quoted = !quoted;
        if (!quoted && is_separator(*p)) {
            end_word();
            continue;
        }
        // Drops spaces before a word's first character; those inside or behind it stay.
        if (*p == ' ' && length == 0) continue;
        word[length++] = *p;
    }
    // The last word has no separator behind it and must be ended here, or the array would hold n -
    // 1 words.
    if (ok) end_word();
    if (!ok) return -1;
    *count = n;
    *words = out.release();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int string_to_lower(char* text)) {
    JOLV_FUNCTION_TRACE("string_to_lower");
    // Changes the ASCII letters alone, whatever the locale; a null text is accepted.
    for (char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
