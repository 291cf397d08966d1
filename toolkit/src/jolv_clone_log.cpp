// The clone log: header and item and dataset blocks expanded from site templates.
#include <jolv/jolv_clone_log.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <cstring>
#include <string>

#include "clone_list_text.hpp"

using jolv::clone::FileCloser;
using jolv::clone::kLineReadSize;
using jolv::clone::kTextSize;

namespace {

// An expanded template line has room for 500 characters.
constexpr size_t kExpandedSize = 501;
typedef char ExpandedLine[kExpandedSize];

// Both pointers are borrowed and must outlive the expansion. An entry replaces one occurrence per
// line, and a null value counts as empty text.
struct Placeholder {
    const char* name;
    const char* value;
};

// Replaces the first occurrence of the place-holder by the value; 1 (line unchanged) when the result
// would not fit.
int replace_string(ExpandedLine& line, const char* placeholder, const char* value) {
    // A line without the place-holder is a success, since no line has to carry every name.
    JOLV_FUNCTION_TRACE(__func__);
    char* at = std::strstr(line, placeholder);
    if (at) {
        size_t head = static_cast<size_t>(at - line);
        size_t name_length = std::strlen(placeholder);
        size_t value_length = std::strlen(value);
        size_t tail = std::strlen(at + name_length);
        // For "ID=%%ITEM_ID%%;" and the value "A1" the parts are head 3, value 2 and tail 1, so
        // the result takes 6 characters. A sum of 500 still fits with the terminator; 501 is
        // refused before anything has been changed.
        if (head + value_length + tail >= kExpandedSize) {
            JOLV_ERROR("Line does not fit in %d characters after replacing %s: %s\n", static_cast<int>(kExpandedSize - 1),
                       placeholder, line);
            JOLV_FUNCTION_EXIT();
            return 1;
        }
        // The tail moves first, with its terminator, because a value longer than the name would
        // otherwise overwrite it. The two ranges can overlap, which memmove allows and memcpy does
        // not.
        std::memmove(at + value_length, at + name_length, tail + 1);
        std::memcpy(at, value, value_length);
        JOLV_TRACE("OUTSTRING:%s\n", line);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
}

// Expands every template line and writes it; 1 when a line does not fit or cannot be written, with
// the lines before it written.
template <class Write>
int expand_template(std::FILE* templ, Write write, const Placeholder* list, size_t count) {
    // Each template line is expanded in a fresh copy and handed to write. The callers differ in
    // that step: item and dataset blocks go to a caller's stream, the header goes to the new clone
    // log. An empty template gives 0 and writes nothing.
    char line[kLineReadSize];
    while (jolv::clone::read_line(templ, line)) {
        ExpandedLine expanded;
        std::memcpy(expanded, line, std::strlen(line) + 1);
        // The order of the list matters: a text put in by an earlier entry is searched for the
        // later names too.
        for (size_t i = 0; i < count; ++i) {
            if (replace_string(expanded, list[i].name, list[i].value ? list[i].value : "") != 0) return 1;
        }
        if (!write(expanded)) {
            JOLV_ERROR("Error from writing the clone log line: %s\n", expanded);
            return 1;
        }
    }
    return 0;
}

// Selects the text of the trace lines and nothing else; the expansion and the result are the same
// for both.
enum class Wording { Item, Dataset };

// Template path from the preference, traced as the writers do.
int template_path(const char* preference, Wording wording, std::string* path) {
    int status = jolv::clone::initialize_preferences();
    if (status == 0) status = jolv::clone::first_preference_value(preference, path);
    if (status != 0) return status;
    if (wording == Wording::Dataset) JOLV_TRACE("preference:%s = %s\n", preference, path->c_str());
    else JOLV_TRACE("mode:%s = %s\n", preference, path->c_str());
    return 0;
}

// Expands the template into the caller's stream: 0, or 1 when the template cannot be opened or a line
// does not fit.
int write_block(FILE** stream, const std::string& path, Wording wording, const Placeholder* list, size_t count) {
    FileCloser templ(jolv::clone::open_file(path.c_str(), "r"));
    if (!templ.file) {
        JOLV_TRACE("ERROR: Unable to open cloneitem template %s! File:%s [Line:%d]\n", path.c_str(), JOLV_FILE, __LINE__);
        return 1;
    }
    // The stream stays the caller's: it is written to but not closed here, so several blocks can
    // follow one another in the same log.
    std::FILE* out = stream ? *stream : nullptr;
    int status = expand_template(
        templ.file, [out](const char* text) { return jolv::clone::write_text(out, text); }, list, count);
    templ.close();
    if (wording == Wording::Dataset) JOLV_TRACE("%s geschlossen", path.c_str());
    else JOLV_TRACE("%s closed", path.c_str());
    return status;
}

// Writes one block of the given template preference; platform failures return before the exit line.
int write_template_block(jolv::wrap::FunctionTrace& trace, FILE** stream, const char* preference, Wording wording,
                         const Placeholder* list, size_t count) {
    std::string path;
    // Without a template path nothing is opened. A failure in write_block, unlike one here, still
    // reaches the leave call.
    int status = template_path(preference, wording, &path);
    if (status != 0) return status;
    status = write_block(stream, path, wording, list, count);
    trace.leave(__LINE__);
    return status;
}

// --- Header ----------------------------------------------------------------------------------------

struct HeaderValues {
    std::string container;
    std::string new_name;
    // Fixed buffers, since read_item_basic_data fills plain char pointers. They start empty, so a
    // list without item lines puts empty texts into the header.
    char item_id[kTextSize] = "";
    char item_rev[kTextSize] = "";
    char new_id[kTextSize] = "";
    char new_rev[kTextSize] = "";
};

// For the user "u1" mode "1" gives "u1:Newstuff" and mode "2" gives "u1"; every other mode, an
// empty one included, leaves the container empty.
std::string default_container(const std::string& mode, const std::string& user_id) {
    if (mode == "1") return user_id + ":" + "Newstuff";
    if (mode == "2") return user_id;
    return std::string();
}

// The values of the first item line of the release list; empty when it has none.
void read_top_assembly(std::FILE* list, const std::string& separator, const std::string& mode,
                       const std::string& user_id, HeaderValues* values) {
    char line[kLineReadSize];
    while (jolv::clone::read_line(list, line)) {
        // Lines without a positive level are passed over. The first one that has it is taken as
        // the top assembly, whatever its level number is.
        if (jolv::clone::line_level(line) <= 0) continue;
        JOLV_TRACE("Top level assembly in RL found");
        values->container = default_container(mode, user_id);
        values->new_name = jolv::clone::window_text(line, jolv::clone::offsets().new_name);
        read_item_basic_data(line, separator.c_str(), values->item_id, values->item_rev, values->new_id,
                             values->new_rev);
        return;
    }
}

int logged_in_user_id(std::string* user_id) {
    int status = 0;
    jolv::HpaText id;
    JOLV_TRACED_CALL_SHORT(status, KDB_get_user_id(&id.slot()));
    user_id->assign(id.c_str());
    return status;
}

// Collected in full before a file is opened, so a failed lookup ends the header call with no clone
// log started.
struct HeaderSettings {
    std::string separator;
    std::string container_mode;
    std::string template_path;
    std::string user_id;
};

// Each step runs only while the status is still 0, so the first failure stops the chain and is the
// one returned. The user id comes last and is asked for only when all preferences could be read.
int read_header_settings(const char* header_preference, HeaderSettings* settings) {
    int status = jolv::clone::initialize_preferences();
    if (status == 0) status = jolv::clone::first_preference_value("FLColumnCatIVFSeparatorPref", &settings->separator);
    if (status == 0) status = jolv::clone::first_preference_value("EloInsertNoSelectionsPref", &settings->container_mode);
    if (status == 0) status = jolv::clone::first_preference_value(header_preference, &settings->template_path);
    if (status != 0) return status;
    JOLV_TRACE("headerpref:%s template_file_name:%s\n", header_preference, settings->template_path.c_str());
    return logged_in_user_id(&settings->user_id);
}

void trace_open_failure(const char* path) {
    JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", path ? path : "", JOLV_FILE, __LINE__);
}

// --- Walking the records ---------------------------------------------------------------------------

void trace_record(const JOLV_assylist_entry* record) {
    JOLV_TRACE("\n");
    JOLV_TRACE("ID %s\n", record->item_id);
    JOLV_TRACE("REV %s\n", record->item_rev);
    JOLV_TRACE("NID %s\n", record->new_id);
    JOLV_TRACE("NREV %s\n", record->new_rev);
    JOLV_TRACE("ACTION %s\n", record->action);
    JOLV_TRACE("TYPE %s\n", record->type);
    JOLV_TRACE("DATASET %s\n", record->dataset_name);
    JOLV_TRACE("LEVEL %d\n", record->level);
}

// The record's own block: clone or retain template for item records, nothing for the others.
int write_record_block(FILE** stream, const JOLV_assylist_entry* record) {
    // Dataset records end here with 0: they add no block of their own, yet the walk goes on past
    // them.
    if (std::strcmp(record->type, "ItemRev") != 0) return 0;
    // The two action words are the ones that action_of sets when the release list is read. A
    // record with another action is passed over without an error.
    if (std::strcmp(record->action, "CLONE") == 0) {
        int status = JOLV_write_replace_and_cloneitem(stream, record->item_id, record->item_rev, record->new_id,
                                                      record->new_rev, record->new_name, "KRX_clone_itemtemplate");
        if (status != 0) JOLV_TRACE("Error from JOLV_write_replace_and_cloneitem! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        return status;
    }
    if (std::strcmp(record->action, "RETAIN") == 0) {
        int status = JOLV_write_item(stream, record->item_id, record->item_rev, "KRX_retain_itemtemplate");
        if (status != 0) JOLV_TRACE("Error from JOLV_write_item - mode: RETAIN! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
        return status;
    }
    return 0;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_write_item(FILE** stream, const char* item_id, const char* item_rev, const char* template_preference)) {
    jolv::wrap::FunctionTrace trace(__func__, JOLV_FILE, __LINE__);
    // The count passed below has to match the length of this list: a larger one would read past
    // the array, a smaller one would leave place-holders unexpanded.
    const Placeholder list[] = {{"%%ITEM_ID%%", item_id}, {"%%ITEM_REV%%", item_rev}};
    return write_template_block(trace, stream, template_preference, Wording::Item, list, 2);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_write_replace_and_cloneitem(FILE** stream, const char* item_id, const char* item_rev, const char* new_id,
                                     const char* new_rev, const char* new_name, const char* template_preference)) {
    jolv::wrap::FunctionTrace trace(__func__, JOLV_FILE, __LINE__);
    const Placeholder list[] = {{"%%ITEM_ID%%", item_id}, {"%%ITEM_REV%%", item_rev}, {"%%NEW_REV%%", new_rev},
                                {"%%NEW_ID%%", new_id},   {"%%NEW_NAME%%", new_name}};
    return write_template_block(trace, stream, template_preference, Wording::Item, list, 5);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_write_clonedataset(FILE** stream, const char* item_id, const char* item_rev, const char* dataset_name,
                            const char* relation, const char* new_id, const char* new_rev, const char* new_name)) {
    jolv::wrap::FunctionTrace trace(__func__, JOLV_FILE, __LINE__);
    // With %%NEW_NAME%% listed twice, a template line can carry the new name twice; each entry
    // replaces one occurrence, and a third would stay unexpanded.
    const Placeholder list[] = {{"%%ITEM_ID%%", item_id},   {"%%ITEM_REV%%", item_rev},
                                {"%%RELATION%%", relation}, {"%%DATASET_NAME%%", dataset_name},
                                {"%%NEW_NAME%%", new_name}, {"%%NEW_REV%%", new_rev},
                                {"%%NEW_ID%%", new_id},     {"%%NEW_NAME%%", new_name}};
    return write_template_block(trace, stream, "KRX_clone_datasettemplate", Wording::Dataset, list, 8);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_write_retaindataset(FILE** stream, const char* item_id, const char* item_rev, const char* relation_name,
                             const char* part_name)) {
    jolv::wrap::FunctionTrace trace(__func__, JOLV_FILE, __LINE__);
    const Placeholder list[] = {{"%%ITEM_ID%%", item_id},
                                {"%%NQPARTNAME%%", part_name},
                                {"%%RELATIONNAME%%", relation_name},
                                {"%%ITEM_REV%%", item_rev}};
    return write_template_block(trace, stream, "KRX_retain_datasettemplate", Wording::Item, list, 4);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_create_clonelogheader(const char* releaselist_path, const char* clonelog_path,
                               const char* header_template_preference)) {
    JOLV_FUNCTION_TRACE(__func__);
    HeaderSettings settings;
    int status = read_header_settings(header_template_preference ? header_template_preference : "", &settings);
    if (status != 0) return status;
    // Has its place before read_top_assembly, which finds its columns through the offsets.
    jolv::clone::get_format_positions();

    FileCloser list(jolv::clone::open_file(releaselist_path, "r"));
    // The list is opened and read before the clone log is opened, so a missing list leaves an
    // existing log file untouched.
    if (!list.file) {
        trace_open_failure(releaselist_path);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_create_clonelogheader");
        return 1;
    }
    // The place-holder list further down points into these values, so they have to live until the
    // template is expanded.
    HeaderValues values;
    read_top_assembly(list.file, settings.separator, settings.container_mode, settings.user_id, &values);
    list.close();

    jolv::clone::WrittenFile log(clonelog_path);
    if (!log.is_open()) {
        trace_open_failure(clonelog_path);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_create_clonelogheader");
        return 1;
    }
    FileCloser templ(jolv::clone::open_file(settings.template_path.c_str(), "r"));
    if (!templ.file) {
        JOLV_TRACE("ERROR: Unable to open headertemplate %s! File:%s [Line:%d]", settings.template_path.c_str(),
                   JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT();
        return 1;
    }
    const Placeholder placeholders[] = {{"%%DEFAULT_CONTAINER%%", values.container.c_str()},
                                        {"%%INPUTASSY_ID%%", values.item_id},
                                        {"%%INPUTASSY_REV%%", values.item_rev},
                                        {"%%OUTPUTASSY_REV%%", values.new_rev},
                                        {"%%OUTPUTASSY_ID%%", values.new_id},
                                        {"%%NEW_NAME%%", values.new_name.c_str()}};
    // The lines go to the log through put, and a refused line ends the expansion with 1. finish is
    // called even then, because it stands first in the condition below, and the earlier status is
    // kept.
    status = expand_template(
        templ.file, [&log](const char* text) { return log.put(text); }, placeholders, 6);
    templ.close();
    JOLV_TRACE("%s closed", settings.template_path.c_str());
    // A clone log that could not be written whole counts as one that could not be created (and is removed).
    if (!log.finish() && status == 0) status = 1;
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_write_assylist(FILE* stream, JOLV_assylist_entry* record)) {
    // Walks depth first: the record's block, then its children, then its next sibling with all
    // that follows. For A with child B and sibling C the order is A, B, C. Records before or above
    // the one given are not visited, while JOLV_read_assylist hands back the last item, so a
    // caller who wants the whole structure has to go to its first record before writing.
    JOLV_FUNCTION_TRACE(__func__);
    // An empty structure is a success that writes nothing.
    if (!record) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    trace_record(record);
    // The block writers take a pointer to the stream; here it is the address of the local
    // parameter, and they only read through it.
    int status = write_record_block(&stream, record);
    if (status != 0) return status;
    if (record->child) {
        JOLV_TRACE("---> One Level down\n");
        status = JOLV_write_assylist(stream, record->child);
        // A failure below is passed up unchanged through all the calls and stops the walk; blocks
        // written before it stay in the stream.
        if (status != 0) {
            JOLV_TRACE("Error from JOLV_write_assylist! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
            return status;
        }
        JOLV_TRACE("<--- One Level up\n");
    }
    if (record->next) {
        JOLV_TRACE("Next knot\n");
        status = JOLV_write_assylist(stream, record->next);
        if (status != 0) {
            JOLV_TRACE("Error from JOLV_write_assylist! File:%s [Line:%d]\n", JOLV_FILE, __LINE__);
            return status;
        }
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
