// Find numbers for new occurrences: the next free number under a parent, the
// numbers children already have there, and the two exit functions.
#include "jolv_seqno.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>
#include <jolv/jolv_ue.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/occ.h>
#include <velmora/vl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Works out find numbers for new occurrences under a parent. The first number and the increment
// come from preferences, and a mode preference then decides between counting on from the highest
// number, reusing the number a child's item already has, and giving none. The single and the list
// function share these helpers, but each keeps its own flag for the warning about an unknown mode.
// Texts handed out are HPA memory that passes to the caller, while intermediate lists and texts
// are held by owners until the function returns.
constexpr const char* kFirstPreference = "JOLV_SEQUENCE_NUMBER_FIRST";
constexpr const char* kIncrementPreference = "JOLV_SEQUENCE_NUMBER_INCREMENT";
constexpr int kDefaultIncrement = 10;
enum Mode { kNew = 0, kExisting = 1, kNone = 2 };

using jolv::HpaText;

// A find number or preference text as a number: leading decimal integer, else 0 (capped at the int range).
int number_of(const char* text) {
    // Text after the leading digits is ignored, so "12A" counts as 12, and a null or purely
    // alphabetic text counts as 0.
    if (!text) return 0;
    long long value = std::strtoll(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The increment as a number: 10, with a warning, for one that reads as 0 or less.
int increment_of(const char* text) {
    // The result is always above 0, which next_above and ask_existing_seq_numbers rely on because
    // they divide by it.
    int increment = number_of(text);
    if (increment > 0) return increment;
    JOLV_WARNING("Increment <%s> of the find numbers is not above 0; 10 is used\n", text ? text : "");
    return kDefaultIncrement;
}

char* number_text(long long number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", number);
    char* text = static_cast<char*>(HPA_alloc(15));
    if (text) std::snprintf(text, 15, "%.14s", digits);  // the find number's field: 14 characters at most
    return text;
}

// The next number above the highest one m.
long long next_above(long long m, long long first, long long increment) {
    // Below first the result is the next multiple of the increment: highest 25, first 100,
    // increment 10 gives 30. From first on, the steps are counted from first: highest 27, first 5,
    // increment 10 gives (22 / 10 + 1) * 10 + 5 = 35. Either way an exact hit moves on a full
    // step.
    return m < first ? (m / increment + 1) * increment : ((m - first) / increment + 1) * increment + first;
}

// The mode of PS_new_seqno_mode; another value is "new", with one system-log line per flag.
int read_mode(bool* warned, int* status) {
    HpaText value;
    JOLV_TRACED_CALL(*status, JOLV_GetPreferenceValue("PS_new_seqno_mode", &value.slot(), "new"));
    // A missing value counts as "new" and so causes no warning.
    const char* mode = value.get() ? value.get() : "new";
    if (jolv::iequals(mode, "existing")) return kExisting;
    if (jolv::iequals(mode, "none")) return kNone;
    if (!jolv::iequals(mode, "new") && !*warned) {
        *warned = true;
        VL_write_syslog("****Preference PS_new_seqno_mode was set to '%s', it should be new/existing/none; assuming new ***\n",
                        mode);
    }
    return kNew;
}

// The item of a child: the child when it is an item, else its revision's item.
int item_of(tag_t child, tag_t* item) {
    *item = child;
    int status = 0;
    bool is_item = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(child, "Item", &is_item));
    if (status == 0 && !is_item) JOLV_TRACED_CALL(status, ART_ask_item_of_rev(child, item));
    return status;
}

// The item that an occurrence's child stands for (a revision's item in a precise parent).
int occurrence_item(tag_t parent, tag_t occurrence, bool precise, tag_t* item) {
    int status = 0;
    tag_t child = NULLTAG;
    JOLV_TRACED_CALL(status, OCC_ask_occurrence_child(parent, occurrence, &child, nullptr));
    *item = child;
    // Comparing by item lets an occurrence match whichever revision of the item it holds.
    if (status == 0 && precise) JOLV_TRACED_CALL(status, ART_ask_item_of_rev(child, item));
    return status;
}

std::vector<tag_t> take_tags(int count, const jolv::HpaBlock<tag_t>& tags) {
    // A null list counts as empty whatever the count says. The vector is a copy, and the block
    // still owns the original.
    std::vector<tag_t> out(tags.get(), tags.get() + (tags.get() ? count : 0));
    return out;
}

}  // namespace

// Reads the preference with the default into *value (replacing what it held); a text that could not
// be copied is a failure.
int read_default(const std::string& name, char** value, const char* fallback) {
    int status = 0;
    // Read into a local first, so that the old text is released only once a replacement exists. If
    // nothing was read, *value keeps what it held.
    char* read = nullptr;
    // settings: caller
    JOLV_TRACED_CALL(status, JOLV_get_string_pref(0, name.c_str(), &read, fallback));
    if (read) {
        HPA_free(*value);
        *value = read;
    }
    return status == 0 && !read ? HPA_ERR_NO_MEMORY : status;
}

// Reads in two rounds: the general preferences with "10" as default, then those prefixed with the
// parent's view type, such as "T.JOLV_SEQUENCE_NUMBER_FIRST", with the general values as default.
// Both pointers are set to null on entry without being freed, so they must not own a text yet.
int get_seqno_defaults(tag_t parent, char** first, char** increment) {
    *first = *increment = nullptr;
    int status = read_default(kFirstPreference, first, "10");
    if (status == 0) status = read_default(kIncrementPreference, increment, "10");
    // Without a parent there is no view type, and the general values stand.
    if (status != 0 || parent == NULLTAG) return status;
    tag_t view = NULLTAG, type = NULLTAG;
    JOLV_TRACED_CALL(status, OCC_ask_bom_view_of_bvr(parent, &view));
    if (status == 0 && view) JOLV_TRACED_CALL(status, OCC_ask_bom_view_type(view, &type));
    HpaText type_name;
    if (status == 0 && type) JOLV_TRACED_CALL(status, OCC_ask_view_type_name(type, &type_name.slot()));
    if (status != 0 || !type_name.get()) return status;
    const std::string prefix = std::string(type_name.get()) + ".";
    // Both texts are non-null at this point, since read_default reports a null text as a failure.
    std::string general_increment = *increment;
    status = read_default(prefix + kFirstPreference, first, std::string(*first).c_str());
    if (status == 0) status = read_default(prefix + kIncrementPreference, increment, general_increment.c_str());
    return status;
}

int next_free_seqno(tag_t parent, char** number) {
    JOLV_FUNCTION_TRACE("JOLV_ask_for_new_sequence_no");
    *number = nullptr;
    HpaText first;
    HpaText increment;
    // The status is not passed on: a first number that is missing becomes "10", and increment_of
    // turns a missing increment into 10.
    get_seqno_defaults(parent, &first.slot(), &increment.slot());
    const std::string first_text = first.get() ? first.get() : "10";
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> listed;
    if (parent != NULLTAG) JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(parent, &count, &listed.slot()));
    std::vector<tag_t> occurrences = take_tags(count, listed);
    // With no occurrences the first number is handed out as its text stands, without passing
    // through a number, so "010" keeps its leading zero.
    if (status == 0 && occurrences.empty()) *number = JOLV_CopyString(first_text.c_str());
    if (status != 0 || occurrences.empty()) {
        JOLV_FUNCTION_EXIT();
        return status;
    }
    DGN_clear_errors();
    long long highest = 0;
    for (tag_t occurrence : occurrences) {
        HpaText seq;
        int rc = 0;
        JOLV_TRACED_CALL(rc, OCC_ask_seq_no(parent, occurrence, &seq.slot()));
        // An occurrence without a find number is normal. Its error is taken off the store and the
        // scan goes on.
        if (rc == OCC_no_seq_no) {
            DGN_clear_last_error(OCC_no_seq_no);
            continue;
        }
        if (rc != 0) break;
        // Numbers 10, 20 and 35 leave 35 here, and with first and increment both 10 the next one
        // is 40.
        if (number_of(seq.get()) > highest) highest = number_of(seq.get());
    }
    *number = number_text(next_above(highest, number_of(first_text.c_str()), increment_of(increment.get())));
    JOLV_FUNCTION_EXIT();
    return 0;
}

// The status is dropped here, so a caller recognises a failure only by the null result.
JOLV_TOOLKIT_DOOR(char* JOLV_ask_for_new_sequence_no(tag_t parent)) {
    char* number = nullptr;
    next_free_seqno(parent, &number);
    return number;
} JOLV_TOOLKIT_END(nullptr)

int ask_existing_seq_numbers(tag_t parent, const char* increment, int* count, tag_t** items, char*** numbers,
                             int* next) {
    // All outputs are set before the first call that can fail, so an early return leaves count 0,
    // null arrays and the increment itself as the next number.
    const int step = increment_of(increment);
    *count = 0;
    *items = nullptr;
    *numbers = nullptr;
    *next = step;
    if (parent == NULLTAG) return 0;
    int status = 0;
    bool precise = false;
    JOLV_TRACED_CALL(status, OCC_ask_is_bvr_precise(parent, &precise));
    int n = 0;
    jolv::HpaBlock<tag_t> listed;
    if (status == 0) JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(parent, &n, &listed.slot()));
    std::vector<tag_t> occurrences = take_tags(n, listed);
    if (status != 0 || occurrences.empty()) return status;
    *items = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * occurrences.size()));
    *numbers = static_cast<char**>(HPA_alloc(sizeof(char*) * occurrences.size()));
    // One array without the other is of no use, so both are given up. The count is still 0 at this
    // point.
    if (!*items || !*numbers) {
        HPA_free(*items);
        HPA_free(*numbers);
        *items = nullptr;
        *numbers = nullptr;
        return HPA_ERR_NO_MEMORY;
    }
    *count = static_cast<int>(occurrences.size());
    long long highest = 0;
    // The loop runs to the end even after a failure, because every entry must be set to null
    // before the caller may free the arrays by count.
    for (int i = 0; i < *count; ++i) {
        (*items)[i] = NULLTAG;
        (*numbers)[i] = nullptr;
        if (status == 0) status = occurrence_item(parent, occurrences[static_cast<size_t>(i)], precise, &(*items)[i]);
        if (status == 0) JOLV_TRACED_CALL(status, OCC_ask_seq_no(parent, occurrences[static_cast<size_t>(i)], &(*numbers)[i]));
        // The entry keeps its null text, which JOLV_ask_seq_numbers takes as "not numbered yet".
        if (status == OCC_no_seq_no) {
            DGN_clear_last_error(OCC_no_seq_no);
            status = 0;
        }
        if ((*numbers)[i] && *(*numbers)[i] && number_of((*numbers)[i]) > highest) highest = number_of((*numbers)[i]);
    }
    // On this failure the arrays and the count are already the caller's to free. On success the
    // next number is a plain multiple of the increment, not offset by the first number as in
    // next_above: highest 35 and increment 10 give 40.
    if (status != 0) return status;
    *next = static_cast<int>((highest / step + 1) * step);
    return 0;
}

namespace {

// Mode "existing" for one child: the find number of the child item's last occurrence under the parent.
int existing_number(tag_t parent, tag_t item, char** out) {
    int status = 0;
    int n = 0;
    jolv::HpaBlock<tag_t> listed;
    JOLV_TRACED_CALL(status, OCC_list_occurrences_of_bvr(parent, &n, &listed.slot()));
    std::vector<tag_t> occurrences = take_tags(n, listed);
    for (tag_t occurrence : occurrences) {
        // Without an item nothing can match, so *out stays null and the caller goes on to a new
        // number.
        if (status != 0 || item == NULLTAG) break;
        bool precise = false;
        JOLV_TRACED_CALL(status, OCC_ask_is_bvr_precise(parent, &precise));
        tag_t child_item = NULLTAG;
        if (status == 0) status = occurrence_item(parent, occurrence, precise, &child_item);
        if (status != 0 || child_item != item) continue;
        // There is no break after a match, so a later occurrence replaces the text of an earlier
        // one, which has to be freed first.
        HPA_free(*out);
        *out = nullptr;
        JOLV_TRACED_CALL(status, OCC_ask_seq_no(parent, occurrence, out));
        // A match without a number gives the empty text rather than null. The difference matters:
        // JOLV_ask_new_seqno assigns a new number only when it finds null.
        if (status == OCC_no_seq_no) {
            DGN_clear_errors();
            *out = JOLV_CopyString("");
            status = 0;
        }
    }
    return status;
}

// The texts of a list, each copied (HPA).
char* copy_of(const char* text) { return JOLV_CopyString(text ? text : ""); }

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_ask_new_seqno(tag_t parent, tag_t child, char** seqNo)) {
    static bool warned = false;
    HpaText first;
    HpaText increment;
    int status = get_seqno_defaults(parent, &first.slot(), &increment.slot());
    if (!seqNo) return status ? status : 1;
    *seqNo = nullptr;
    tag_t item = NULLTAG;
    if (child != NULLTAG && status == 0) status = item_of(child, &item);
    // After a failure the mode falls back to "new", so a number is still worked out and may reach
    // the caller together with a non-zero status.
    int mode = status == 0 ? read_mode(&warned, &status) : kNew;
    if (mode == kNone) {
        *seqNo = copy_of("");
        return status == 0 && !*seqNo ? HPA_ERR_NO_MEMORY : status;
    }
    if (mode == kExisting && parent != NULLTAG) {
        int rc = existing_number(parent, item, seqNo);
        // The earliest failure is the one reported; later ones do not overwrite it.
        if (status == 0) status = rc;
    }
    // Reached with null in mode "new", without a parent, or when the item has no occurrence there
    // yet.
    if (!*seqNo) {
        int rc = next_free_seqno(parent, seqNo);
        if (status == 0) status = rc;
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_seq_numbers(tag_t parent, int count, tag_t* children, char*** seqNumbers)) {
    static bool warned = false;
    HpaText first;
    HpaText increment;
    int status = get_seqno_defaults(parent, &first.slot(), &increment.slot());
    int mode = status == 0 ? read_mode(&warned, &status) : kNew;
    if (!seqNumbers) return status ? status : 1;
    // In this mode the whole array is null, where the single function gives an empty text.
    if (mode == kNone) {
        *seqNumbers = nullptr;
        return status;
    }
    if (count < 1 || !children) return status;
    const int step = increment_of(increment.get());
    // Each text has an owner until the array is filled, so an early return frees whatever was
    // built.
    std::vector<HpaText> out(static_cast<size_t>(count));
    if (mode == kNew) {
        HpaText start;
        int rc = next_free_seqno(parent, &start.slot());
        if (!start.get()) {
            *seqNumbers = nullptr;
            return status ? status : rc;
        }
        long long number = number_of(start.get());
        // The free number is asked for once and counted on from there, as the new occurrences do
        // not exist yet and a second query would not see them. Start 40 and increment 10 give 40,
        // 50, 60.
        for (int i = 0; i < count; ++i, number += step) out[static_cast<size_t>(i)].reset(number_text(number));
    } else {
        int existing = 0, next = step;
        jolv::HpaBlock<tag_t> items;
        char** numbers = nullptr;
        if (status == 0)
            status = ask_existing_seq_numbers(parent, increment.get(), &existing, &items.slot(), &numbers, &next);
        std::unordered_map<tag_t, const char*> numbered;  // the first existing number of each item
        // emplace ignores a key that is already present, so the first occurrence of an item
        // decides, even when its number is null. existing_number takes the last one instead.
        for (int e = 0; e < existing; ++e) numbered.emplace(items[e], numbers[e]);
        std::unordered_map<tag_t, std::string> given;  // children numbered anew in this call
        for (int i = 0; i < count; ++i) {
            tag_t item = children[i];
            if (status == 0) status = item_of(children[i], &item);
            // If the item cannot be determined, the child itself serves as the key.
            if (status != 0) item = children[i];
            HpaText& slot = out[static_cast<size_t>(i)];
            const char* known = nullptr;
            if (auto at = numbered.find(item); at != numbered.end()) known = at->second;
            // Only asked when the parent has no number for the item. The key is the child as
            // passed in, so the same child listed twice shares one number. With A at 20, highest
            // 30 and increment 10, the children A, B, B get 20, 40, 40.
            if (auto at = given.find(children[i]); !known && at != given.end()) known = at->second.c_str();
            if (known) {
                slot.reset(copy_of(known));
            } else {
                slot.reset(number_text(next));
                given.emplace(children[i], slot.c_str());
                next += step;
            }
        }
        // Must come after the loop, because the map of existing numbers points into these texts.
        jolv::free_text_array(existing, numbers);
    }
    for (const HpaText& text : out)
        if (!text.get() && status == 0) status = HPA_ERR_NO_MEMORY;  // a number that could not be handed out
    *seqNumbers = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(count)));
    if (!*seqNumbers) return HPA_ERR_NO_MEMORY;
    // Ownership of each text moves to the caller along with the array. After a failed allocation
    // an entry can be null, and the status then is not 0.
    for (int i = 0; i < count; ++i) (*seqNumbers)[i] = out[static_cast<size_t>(i)].release();
    return status;
} JOLV_TOOLKIT_END_STATUS
