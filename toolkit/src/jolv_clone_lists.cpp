// Release lists and item-revision lists of the assembly-clone support.
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clone_list_text.hpp"

using jolv::clone::FileCloser;
using jolv::clone::kLineReadSize;

namespace {

typedef char Line[kLineReadSize];
constexpr const char* kItemType = "ItemRev";
constexpr const char* kNoRevision = "----";

bool is_item_record(const JOLV_assylist_entry* record) { return jolv::clone::contains(record->type, kItemType); }

const char* action_of(const char* line) { return jolv::clone::contains(line, "Released") ? "RETAIN" : "CLONE"; }

// Id and revision of an id column: split at the first separator, else the whole column and "----".
void split_id(const std::string& column, const std::string& separator, char* id, char* revision) {
    // An empty separator must not reach find, which would match it at position 0 and leave the id
    // empty. With "/" the column "A100/B/C" gives the id "A100" and the revision "B/C".
    size_t at = separator.empty() ? std::string::npos : column.find(separator);
    if (at == std::string::npos) {
        jolv::clone::copy_text(id, column);
        jolv::clone::copy_text(revision, kNoRevision);
        return;
    }
    jolv::clone::copy_text(id, column.substr(0, at));
    jolv::clone::copy_text(revision, column.substr(at + separator.size()));
}

// The zeroed memory matters: links start as null, and attach_child and link_item leave the links
// they do not set as they are. Records come from calloc and go back through free.
JOLV_assylist_entry* new_record() {
    return static_cast<JOLV_assylist_entry*>(std::calloc(1, sizeof(JOLV_assylist_entry)));
}

// --- Linking records -------------------------------------------------------------------------------

bool chain_holds_item(const JOLV_assylist_entry* first) {
    for (const JOLV_assylist_entry* r = first; r; r = r->next) {
        if (is_item_record(r)) return true;
    }
    return false;
}

// Frees one chain of siblings and not what hangs below them, so it suits chains without item
// records. The next link is read before its record is freed.
void release_chain(JOLV_assylist_entry* first) {
    while (first) {
        JOLV_assylist_entry* next = first->next;
        std::free(first);
        first = next;
    }
}

// The record becomes a child of the parent. Dataset records linked there are replaced and released
// (nothing else reaches them); item children are kept and the record follows them.
void attach_child(JOLV_assylist_entry* parent, JOLV_assylist_entry* record) {
    record->parent = parent;
    JOLV_assylist_entry* first = parent->child;
    // Levels 1, 3, 2 show the keeping case: the third record climbs from level 3 to level 1, finds
    // the level 3 item as child there and is put behind it.
    if (!chain_holds_item(first)) {
        release_chain(first);
        parent->child = record;
        record->prev = nullptr;
        return;
    }
    JOLV_assylist_entry* last = first;
    while (last->next) last = last->next;
    last->next = record;
    record->prev = last;
}

// The record becomes the next sibling of `before`; siblings that followed it follow the record.
void attach_next(JOLV_assylist_entry* before, JOLV_assylist_entry* record) {
    record->prev = before;
    record->parent = before->parent;
    record->next = before->next;
    if (record->next) record->next->prev = record;
    before->next = record;
}

// Walks up from the previous record to the nearest record at or below the new record's level: at the
// same level the new record is its next sibling, at a lower one its child; with none, a top-level sibling.
void link_item(JOLV_assylist_entry* previous, JOLV_assylist_entry* record) {
    if (!previous) return;
    JOLV_assylist_entry* at = previous;
    while (at->level > record->level && at->parent) at = at->parent;
    // For levels 1, 2, 3, 2 the last record climbs from 3 to the earlier 2 and becomes its
    // sibling. For levels 2, 1 there is no parent to climb to, so the second record becomes a
    // sibling although its level is lower.
    if (at->level < record->level) attach_child(at, record);
    else attach_next(at, record);
}

// --- Reading the release list ----------------------------------------------------------------------

JOLV_assylist_entry* add_item_record(const char* line, const std::string& separator, JOLV_assylist_entry* current) {
    // Fills the record completely and links it last: link_item chooses the place by the level, and
    // a refused allocation returns null with the existing structure unchanged.
    JOLV_TRACE("Item in RL found");
    JOLV_TRACE("%s\n", line);
    JOLV_assylist_entry* record = new_record();
    if (!record) return nullptr;
    read_item_basic_data(line, separator.c_str(), record->item_id, record->item_rev, record->new_id, record->new_rev);
    jolv::clone::copy_text(record->new_name, jolv::clone::column_text(line, jolv::clone::offsets().new_name));
    JOLV_TRACE("Input  Assy:%s:\n", record->item_id);
    JOLV_TRACE("Input  Assyrev:%s:\n", record->item_rev);
    JOLV_TRACE("Output  Assy:%s:\n", record->new_id);
    JOLV_TRACE("Output  Assyrev:%s:\n", record->new_rev);
    JOLV_TRACE("Output  Assyname:%s:\n", record->new_name);
    record->level = jolv::clone::line_level(line);
    jolv::clone::copy_text(record->type, kItemType);
    jolv::clone::copy_text(record->action, action_of(line));
    link_item(current, record);
    return record;
}

// Only the first 15 characters of the type column count: "ALTREP" starting at index 9 ends at
// index 14 and is found, while one starting at index 10 is cut off and missed.
bool type_column_names_altrep(const char* line) {
    std::string type = jolv::clone::column_text(line, jolv::clone::offsets().type);
    return type.substr(0, 15).find("ALTREP") != std::string::npos;
}

// Up to three dataset records for one line, each added behind the current record.
int add_dataset_records(const char* line, bool at_end, JOLV_assylist_entry* current) {
    if (!current) {
        if (jolv::clone::contains(line, "NQMASTER") || jolv::clone::contains(line, "NQPART") ||
            type_column_names_altrep(line))
            JOLV_TRACE("Dataset line without an item record before it passed over\n");
        return 0;
    }
    // The three tests do not exclude one another. A failure in one call does not stop the next but
    // stays in the combined status.
    int status = 0;
    if (!at_end && jolv::clone::contains(line, "NQMASTER")) status |= read_dataset_basic_data(line, "NQMASTER", 0, current);
    if (!at_end && jolv::clone::contains(line, "NQPART")) status |= read_dataset_basic_data(line, "NQPART", 0, current);
    if (type_column_names_altrep(line)) status |= read_dataset_basic_data(line, "ALTREP", 0, current);
    return status;
}

bool ends_with_dashes(const char* line) {
    return jolv::clone::contains(line, "-----------\n") || jolv::clone::contains(line, "-----------\r\n");
}

// Passes over the where-used section that begins with the line in hand; false when no line is left.
bool skip_where_used(std::FILE* file, Line& line) {
    // Goes on while the line in hand ends in dashes. Running out of lines returns false, which
    // ends the caller's reading without an error.
    while (ends_with_dashes(line) && !std::feof(file)) {
        if (!jolv::clone::read_line(file, line)) return false;
        JOLV_TRACE("Where used Section\n");
    }
    return true;
}

// --- Item-revision list ----------------------------------------------------------------------------

struct ItemRevList {
    // The first count slots of items and levels hold complete entries; counts has no valid numbers
    // before settle_counts. A successful JOLV_read_itemrevlist hands arrays and texts to its
    // caller, so no destructor frees them.
    int count = 0;
    int capacity = 0;
    char** items = nullptr;
    char** levels = nullptr;
    int* counts = nullptr;
    // How often each item text stands in the list so far (the texts are the list's own copies), and for
    // each entry the count of its text.
    std::unordered_map<std::string_view, int> occurrences;
    // These point at the numbers inside the map. An unordered_map keeps its elements in place when
    // it rehashes, so the pointers hold while more texts are added.
    std::vector<const int*> occurrences_of_entry;

    void release() {
        // The map's keys are views into the item texts, so the map is emptied before those texts
        // are freed.
        occurrences.clear();
        occurrences_of_entry.clear();
        for (int i = 0; i < count; ++i) {
            std::free(items[i]);
            std::free(levels[i]);
        }
        std::free(items);
        std::free(levels);
        std::free(counts);
        *this = ItemRevList();
    }
};

// realloc leaves the old block alone when it fails, so the result is checked before *array is
// replaced; otherwise the old block would be lost.
template <class T>
bool grow(T** array, int capacity) {
    T* grown = static_cast<T*>(std::realloc(*array, sizeof(T) * capacity));
    if (!grown) return false;
    *array = grown;
    return true;
}

// Capacity runs 0, 51, 102, 204, the last as max(102 + 51, 2 * 102). It is raised only after all
// three arrays have grown, so after a partial failure it still fits the smallest one.
bool make_room(ItemRevList* list) {
    if (list->count < list->capacity) return true;
    int capacity = std::max(list->count + 51, 2 * list->capacity);  // doubling, so a long list copies little
    if (!grow(&list->items, capacity) || !grow(&list->levels, capacity) || !grow(&list->counts, capacity)) return false;
    list->capacity = capacity;
    return true;
}

char* heap_copy(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Counts the item text of a new entry; false (nothing counted) when memory is refused.
bool count_entry(ItemRevList* list, const char* item) {
    // The vector slot is made first, so that it can be taken back if the map refuses memory. The
    // map keeps a view of the item text, so the text must be the list's own copy and not a read
    // buffer.
    try {
        list->occurrences_of_entry.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    try {
        int& occurrences = list->occurrences[std::string_view(item)];
        list->occurrences_of_entry.back() = &++occurrences;
        return true;
    } catch (const std::bad_alloc&) {
        list->occurrences_of_entry.pop_back();
        return false;
    }
}

bool append_entry(ItemRevList* list, const char* line) {
    size_t length = std::strlen(line);
    // A line shorter than kLevelWidth goes wholly into the level text and gets an empty item text,
    // so the subtraction cannot wrap below zero.
    size_t level_length = length < jolv::clone::kLevelWidth ? length : jolv::clone::kLevelWidth;
    size_t item_length = length - level_length;
    if (item_length > jolv::clone::kWindowLength) item_length = jolv::clone::kWindowLength;
    if (!make_room(list)) return false;
    char* item = heap_copy(line + level_length, item_length);
    char* level = heap_copy(line, level_length);
    if (!item || !level) {
        std::free(item);
        std::free(level);
        return false;
    }
    if (!count_entry(list, item)) {
        std::free(item);
        std::free(level);
        return false;
    }
    list->items[list->count] = item;
    list->levels[list->count] = level;
    // Raised last, so release never meets a half-made entry.
    ++list->count;
    return true;
}

// Every entry's count: how often its item text stands in the whole list.
void settle_counts(ItemRevList* list) {
    // Runs after the last line, since a number can still rise with each further entry. For the
    // texts A, B, A entries 0 and 2 share one number, and the counts become 2, 1, 2.
    for (int i = 0; i < list->count; ++i) list->counts[i] = *list->occurrences_of_entry[static_cast<size_t>(i)];
}

}  // namespace

extern "C" {

// Fills two pairs of id and revision, one from the input item's column and one from the new
// item's, with the same separator. Returns 1 with nothing written when a needed pointer is null.
JOLV_TOOLKIT_DOOR(int read_item_basic_data(const char* line, const char* separator, char* item_id, char* item_rev, char* new_id,
                         char* new_rev)) {
    JOLV_FUNCTION_TRACE(__func__);
    if (!line || !item_id || !item_rev || !new_id || !new_rev) return 1;
    const jolv::clone::ColumnOffsets& at = jolv::clone::offsets();
    // A null separator is taken as empty, which makes split_id use the whole column as the id;
    // building a string from null would be undefined.
    std::string sep = separator ? separator : "";
    split_id(jolv::clone::column_text(line, at.item_revision), sep, item_id, item_rev);
    split_id(jolv::clone::column_text(line, at.new_item_id), sep, new_id, new_rev);
    JOLV_TRACE("Input  Assy:%s:\n", item_id);
    JOLV_TRACE("Input  Assyrev:%s:\n", item_rev);
    JOLV_TRACE("Output  Assy:%s:\n", new_id);
    JOLV_TRACE("Output  Assyrev:%s:\n", new_rev);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int read_dataset_basic_data(const char* line, const char* dataset_type, void* reserved, JOLV_assylist_entry* previous)) {
    (void)reserved;
    JOLV_FUNCTION_TRACE(__func__);
    if (!line || !dataset_type || !previous) return 1;
    JOLV_assylist_entry* record = new_record();
    if (!record) {
        JOLV_ERROR("No memory for a dataset record of %s\n", dataset_type);
        JOLV_FUNCTION_EXIT_AS("ERROR: read_dataset_basic_data");
        return 1;
    }
    JOLV_TRACE("nach malloc in %s\n", dataset_type);
    const jolv::clone::ColumnOffsets& at = jolv::clone::offsets();
    jolv::clone::copy_text(record->dataset_name, jolv::clone::column_text(line, at.datasets));
    JOLV_TRACE("datasetname: %s\n", record->dataset_name);
    jolv::clone::copy_text(record->new_name, jolv::clone::column_text(line, at.new_name));
    JOLV_TRACE("datasetname: %s\n", record->new_name);
    JOLV_TRACE("net-item %s\n", previous->item_id);
    JOLV_TRACE("net-type %s\n", previous->type);
    jolv::clone::copy_text(record->item_id, previous->item_id);
    jolv::clone::copy_text(record->item_rev, previous->item_rev);
    jolv::clone::copy_text(record->type, dataset_type);
    const JOLV_assylist_entry* item = previous;
    // Behind an item record of level 2 the dataset becomes a child of level 3. Behind another
    // dataset it becomes the next sibling at the same level, and the new id and revision then come
    // from the parent item, if there is one.
    if (is_item_record(previous)) {
        record->level = previous->level + 1;
        attach_child(previous, record);
    } else {
        record->level = previous->level;
        attach_next(previous, record);
        if (previous->parent) item = previous->parent;
    }
    jolv::clone::copy_text(record->new_id, item->new_id);
    jolv::clone::copy_text(record->new_rev, item->new_rev);
    jolv::clone::copy_text(record->action, action_of(line));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_read_assylist(const char* releaselist_path, JOLV_assylist_entry** last)) {
    JOLV_FUNCTION_TRACE(__func__);
    if (!last) {
        JOLV_ERROR("No record link given to read %s into\n", releaselist_path ? releaselist_path : "");
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_read_assylist");
        return 1;
    }
    std::string separator;
    int status = jolv::clone::initialize_preferences();
    if (status != 0) return status;
    status = jolv::clone::first_preference_value("FLColumnCatIVFSeparatorPref", &separator);
    if (status != 0) return status;

    FileCloser file(jolv::clone::open_file(releaselist_path, "r"));
    if (!file.file) {
        JOLV_TRACE("Error from opening file:%s! File:%s [Line:%d]\n", releaselist_path ? releaselist_path : "",
                   JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_read_assylist");
        return 1;
    }
    // Reading goes on from the record the caller passes in: a null *last starts a new structure,
    // any other is continued.
    JOLV_assylist_entry* current = *last;
    Line line;
    while (jolv::clone::read_line(file.file, line)) {
        bool at_end = std::feof(file.file) != 0;
        if (jolv::clone::line_level(line) > 0) {
            JOLV_assylist_entry* item = add_item_record(line, separator, current);
            if (!item) {
                status = 1;
                break;
            }
            current = item;
        }
        // Item lines are checked for datasets too. current already points to the new item then, so
        // its datasets hang on it and not on the item before.
        if (add_dataset_records(line, at_end, current) != 0) {
            status = 1;
            break;
        }
        if (!at_end && jolv::clone::contains(line, "Where used:") && !skip_where_used(file.file, line)) break;
    }
    *last = current;
    // *last is set before this test, so records read before a failure stay reachable for the
    // caller. It is the last item record, not the first; the top is reached through parent and
    // prev.
    if (status != 0) {
        JOLV_ERROR("No memory for the records of %s\n", releaselist_path);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_read_assylist");
        return status;
    }
    JOLV_TRACE("Error / Warning from reading releaselist_file, file is empty! File:%s [%d]\n", JOLV_FILE, __LINE__);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_read_itemrevlist(const char* itemrevlist_path, int* count, char*** item_texts, char*** level_texts,
                          int** occurrence_counts)) {
    JOLV_FUNCTION_TRACE(__func__);
    // With an output pointer missing no file is opened, and the call ends like a failed open.
    bool outputs = count && item_texts && level_texts && occurrence_counts;
    FileCloser file(outputs ? jolv::clone::open_file(itemrevlist_path, "r") : nullptr);
    if (!file.file) {
        JOLV_TRACE("Error from open file:<%s>! File:%s [Line:%d]\n", itemrevlist_path ? itemrevlist_path : "",
                   JOLV_FILE, __LINE__);
        JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_read_itemrevlist");
        return 1;
    }
    // Everything stays in this local list until reading is done. The outputs are written only on
    // success, and the caller then owns the arrays and texts. A file without entries gives count 0
    // and null arrays.
    ItemRevList list;
    Line line;
    while (jolv::clone::read_line(file.file, line)) {
        int level = jolv::clone::line_level(line);
        if (level <= 0) continue;
        JOLV_TRACE("level %d, item_id %s\n", level, std::strlen(line) > jolv::clone::kLevelWidth ? line + jolv::clone::kLevelWidth : "");
        if (!append_entry(&list, line)) {
            JOLV_ERROR("No memory for the entries of %s\n", itemrevlist_path);
            list.release();
            JOLV_FUNCTION_EXIT_AS("ERROR: JOLV_read_itemrevlist");
            return 1;
        }
    }
    settle_counts(&list);
    *count = list.count;
    *item_texts = list.items;
    *level_texts = list.levels;
    *occurrence_counts = list.counts;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
