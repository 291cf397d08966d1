// The status mapping property. Each value of the property's preference is a row "status:mapping": the
// newest release status of the object picks the first row of its internal name (compared exactly), else the
// "$DEFAULT" row; an item revision without status shows the text of "$UNRELEASED" (its first revision, nothing
// of the item released), "$CHANGE_UNRELEASED" (a later revision, nothing released) or "$CHANGE" (some
// revision released). The rows of each property are loaded once per process into one table (at every call
// while the local preference cache is disabled); whatever fails, the value is "ERROR" and the status 0.
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_map_status.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "jolv_rtp_frame.hpp"

namespace {

constexpr const char* JOLV_MAP_STATUS_PREF = "JOLV_map_status_pref";
constexpr const char* JOLV_MAP_STATUS_PREF_PREFIX = "JOLV_map_status_";
constexpr const char* JOLV_MAP_STATUS_PREF_SEP = ":";
// Decision D-RTP-041: the preference name is built with snprintf into 1024 characters: cut, never overrun.
constexpr size_t kPreferenceNameSize = 1024;
constexpr const char* kError = "ERROR";
constexpr const char* kOriginal = "$ORIGINAL";
constexpr const char* kDisplayName = "$DISPLAYNAME";

// The special rows, by their status word (any case of letters).
enum Keyword { kDefault, kUnreleased, kChangeUnreleased, kChange, kKeywordCount };
constexpr const char* kKeywords[kKeywordCount] = {"$DEFAULT", "$UNRELEASED", "$CHANGE_UNRELEASED", "$CHANGE"};

int keyword_of(const char* word) {
    for (int k = 0; k < kKeywordCount; ++k)
        if (jolv::iequals(word, kKeywords[k])) return k;
    return -1;
}

// The rows of every property loaded in this process, in four parallel arrays (platform allocator), and the
// loaded list "name;name;...".
struct MappingTable {
    bool* special = nullptr;
    char** properties = nullptr;
    char** statuses = nullptr;
    char** mappings = nullptr;
    int rows = 0;
    int capacity = 0;
    char* loaded = nullptr;
};
MappingTable g_table;

void drop_table() {
    for (int i = 0; i < g_table.rows; ++i) {
        HPA_free(g_table.properties[i]);
        HPA_free(g_table.statuses[i]);
        HPA_free(g_table.mappings[i]);
    }
    HPA_free(g_table.special);
    HPA_free(g_table.properties);
    HPA_free(g_table.statuses);
    HPA_free(g_table.mappings);
    HPA_free(g_table.loaded);
    g_table = MappingTable{};
}

// Grows one array of the table to the capacity, new slots zeroed; false when memory is exhausted.
template <class T> bool grow(T** array, int oldCapacity, int newCapacity) {
    size_t size = sizeof(T) * static_cast<size_t>(newCapacity);
    void* grown = *array ? HPA_realloc(*array, size) : HPA_alloc(size);
    if (!grown) return false;
    *array = static_cast<T*>(grown);
    std::memset(*array + oldCapacity, 0, sizeof(T) * static_cast<size_t>(newCapacity - oldCapacity));
    return true;
}

// Room for more rows; false when memory is exhausted (the table stays as it was).
bool make_room(int more) {
    if (g_table.rows + more <= g_table.capacity) return true;
    int capacity = g_table.capacity + more;
    const int old = g_table.capacity;
    bool ok = grow(&g_table.special, old, capacity) && grow(&g_table.properties, old, capacity) &&
              grow(&g_table.statuses, old, capacity) && grow(&g_table.mappings, old, capacity);
    if (ok) g_table.capacity = capacity;
    return ok;
}

// Whether the property is in the loaded list (whole names compared).
bool is_loaded(const char* property) {
    size_t length = std::strlen(property);
    for (const char* p = g_table.loaded; p && *p;) {
        const char* end = std::strchr(p, ';');
        size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (n == length && std::strncmp(p, property, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// Appends the row of the two words; 2002 when its texts cannot be copied (nothing appended).
int append_row(int index, const char* property, char** words) {
    int k = g_table.rows;
    g_table.special[k] = keyword_of(words[0]) >= 0;
    g_table.properties[k] = JOLV_CopyString(property);
    g_table.statuses[k] = JOLV_CopyString(words[0]);
    g_table.mappings[k] = JOLV_CopyString(words[1]);
    if (!g_table.properties[k] || !g_table.statuses[k] || !g_table.mappings[k]) {
        HPA_free(g_table.properties[k]);
        HPA_free(g_table.statuses[k]);
        HPA_free(g_table.mappings[k]);
        g_table.properties[k] = g_table.statuses[k] = g_table.mappings[k] = nullptr;
        return HPA_ERR_NO_MEMORY;
    }
    ++g_table.rows;
    JOLV_TRACE("Mapping[%d]: SPECIAL? %d; RTP:%s; STATUS=%s; MAPPING=%s\n", index, g_table.special[k] ? 1 : 0,
               property, words[0], words[1]);
    return 0;
}

// Appends a row for every value of exactly two words; the status of the split that failed.
int append_rows(const char* property, int count, char** values) {
    if (count > 0 && !make_room(count)) return HPA_ERR_NO_MEMORY;
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i) {
        int n = 0;
        char** words = nullptr;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(values[i], JOLV_MAP_STATUS_PREF_SEP, &n, &words));
        if (status == 0 && n == 2) status = append_row(i, property, words);
        jolv::free_text_array(n, words);
    }
    return status;
}

// Loads the property's rows: its own preference, else (read without values) the general one. The property
// is listed as loaded also when a read fails; the status of the read or split that failed.
int load_rows(const char* property) {
    std::string entry = std::string(property) + ";";
    if (!JOLV_string_append(&g_table.loaded, entry.c_str())) return HPA_ERR_NO_MEMORY;
    char name[kPreferenceNameSize];
    std::snprintf(name, sizeof name, "%s%s", JOLV_MAP_STATUS_PREF_PREFIX, property);
    int status = 0, count = 0;
    char** values = nullptr;
    // settings: JOLV_map_status_<property>
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name, &count, &values));
    if (status == 0 && count == 0)
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_MAP_STATUS_PREF, &count, &values));
    if (status == 0) status = append_rows(property, count, values);
    jolv::free_text_array(count, values);
    return status;
}

// The texts of the property's special rows; a later row overrides an earlier one, a keyword without row is "".
void special_texts(const char* property, std::string texts[kKeywordCount]) {
    for (int i = 0; i < g_table.rows; ++i) {
        if (!g_table.special[i] || !jolv::iequals(g_table.properties[i], property)) continue;
        texts[keyword_of(g_table.statuses[i])] = g_table.mappings[i];
    }
}

// The mapping word of the property's first row for the status name, else null.
const char* row_mapping(const char* property, const char* statusName) {
    for (int i = 0; i < g_table.rows; ++i)
        if (jolv::iequals(g_table.properties[i], property) && std::strcmp(g_table.statuses[i], statusName) == 0)
            return g_table.special[i] ? nullptr : g_table.mappings[i];
    return nullptr;
}

// The object's newest release status: its internal name and display value (HPA, null without status) and
// the length of the list; the status of the last call.
struct NewestStatus {
    int count = 0;
    char* name = nullptr;
    char* display = nullptr;
    NewestStatus() = default;
    NewestStatus(const NewestStatus&) = delete;
    NewestStatus& operator=(const NewestStatus&) = delete;
    ~NewestStatus() {
        HPA_free(name);
        HPA_free(display);
    }
};

int read_newest_status(tag_t object, NewestStatus* newest) {
    int status = 0;
    jolv::HpaBlock<tag_t> statuses;
    JOLV_TRACED_CALL(status, ELM_ask_release_status_list(object, &newest->count, &statuses.slot()));
    if (status == 0 && newest->count > 0) {
        tag_t last = statuses[newest->count - 1];
        JOLV_TRACED_CALL(status, PRV_ask_name(last, &newest->name));
        if (status == 0) JOLV_TRACED_CALL(status, PRV_UIF_ask_value(last, "name", &newest->display));
    }
    return status;
}

// The value of a status that a row maps; null when the mapping gives none.
char* mapped_value(const char* property, const NewestStatus& newest, const std::string& defaultText) {
    if (const char* mapping = row_mapping(property, newest.name)) {
        if (jolv::iequals(mapping, kOriginal)) return JOLV_CopyString(newest.name);
        if (jolv::iequals(mapping, kDisplayName)) {
            if (newest.display) return JOLV_CopyString(newest.display);
        } else {
            return JOLV_CopyString(mapping);
        }
    }
    // "$DEFAULT" decides; its keywords only as written so.
    if (defaultText == kOriginal) return JOLV_CopyString(newest.name);
    if (defaultText == kDisplayName) return newest.display ? JOLV_CopyString(newest.display) : nullptr;
    return JOLV_CopyString(defaultText.c_str());
}

// Which keyword tells the state of a revision without status; the status of the last call.
int unreleased_state(tag_t revision, Keyword* state) {
    int status = 0, count = 0;
    tag_t item = NULLTAG;
    jolv::HpaBlock<tag_t> revisions;
    JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
    if (status == 0) JOLV_TRACED_CALL(status, ART_list_all_revs(item, &count, &revisions.slot()));
    bool first = status == 0 && count > 0 && revisions[0] == revision;
    bool released = false;
    for (int i = 0; status == 0 && i < count && !released; ++i) {
        int statusCount = 0;
        jolv::HpaBlock<tag_t> statuses;
        JOLV_TRACED_CALL(status, ELM_ask_release_status_list(revisions[i], &statusCount, &statuses.slot()));
        released = status == 0 && statusCount > 0;
    }
    *state = released ? kChange : (first ? kUnreleased : kChangeUnreleased);
    return status;
}

// The mapped text of the object, null when a read fails.
char* map_object(const char* property, tag_t object) {
    std::string texts[kKeywordCount];
    special_texts(property, texts);
    NewestStatus newest;
    if (read_newest_status(object, &newest) != 0) return nullptr;
    if (newest.count > 0) return mapped_value(property, newest, texts[kDefault]);
    Keyword state = kChange;
    if (unreleased_state(object, &state) != 0) return nullptr;
    return JOLV_CopyString(texts[state].c_str());
}

}  // namespace

JOLV_PROPERTY_DOOR(int JOLV_RTP_map_status(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_map_status\n");
    char** value = jolv::rtp::TextOutput(args);
    const char* property = m->prop_name ? m->prop_name : "";
    int status = is_loaded(property) ? 0 : load_rows(property);
    jolv::HpaText text(status == 0 ? map_object(property, m->object_tag) : nullptr);
    if (!text.get()) text.reset(JOLV_CopyString(kError));
    if (value) *value = text.release();
    if (JOLV_IsLocPrefCacheDisabled()) drop_table();
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_PROPERTY_END
