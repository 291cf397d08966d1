// The config entries of the signoff data handler and the values each gives per source.
// arguments: JOLV-AH-storeSignoffData
#include "jolv_signoff_entries.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/qdk.h>
#include <velmora/urg.h>
#include <velmora/vl.h>

#include <cstring>
#include <string>

namespace {

// Turns the arguments of the signoff data handler into typed entries and works out a text and a
// reference object per source for each entry. AddConfigEntry splits an argument into input and
// output fields, and ParseConfigInput finds its kind in a name table. ApplyPersonOverride can then
// turn a user entry into a person entry before ComputeEntryValues runs the entry over parallel
// source arrays. AllocConfigEntries makes the entry arrays and FreeConfigEntries releases them,
// going by the entry count for their contents.
struct KindOfName {
    const char* name;
    int kind;
    const char* defaultInput;  // null: an input is required
};

// The date's default is an empty text, not null, so a date without input is accepted and later
// takes the platform's date text. Only person has no default.
const KindOfName kKinds[] = {
    {"name", kSignoffEntryUser, "user_id"}, {"user", kSignoffEntryUser, "user_id"},
    {"date", kSignoffEntryDate, ""},        {"group", kSignoffEntryGroup, "group"},
    {"role", kSignoffEntryRole, "role"},    {"signoff", kSignoffEntrySignoff, "comments"},
    {"person", kSignoffEntryPerson, nullptr},
};

const KindOfName* kind_of(const char* argName) {
    for (const KindOfName& k : kKinds)
        if (argName && jolv::iequals(argName, k.name)) return &k;
    return nullptr;
}

bool is_person_attribute(const char* input) {
    if (std::strcmp(input, "user_name") == 0) return true;
    // PA1 to PA10 are accepted; PA0, PA01 and PA11 are not. Unlike the kind names, these are
    // compared with case.
    for (int i = 1; i <= 10; ++i)
        if (std::string(input) == "PA" + std::to_string(i)) return true;
    return false;
}

template <class T> bool alloc_zeroed(T** list, int size) {
    // Room for at least one element is requested, so a size of 0 still gives a block and null can
    // only mean a failed allocation.
    size_t bytes = sizeof(T) * static_cast<size_t>(size > 0 ? size : 1);
    *list = static_cast<T*>(HPA_alloc(bytes));
    if (*list) std::memset(static_cast<void*>(*list), 0, bytes);
    return *list != nullptr;
}

// The text of a source's date: with the input as format, else (also for a refused format) the platform's
// date text.
// A source without date has no text.
int date_text(const date_s& date, const char* format, char** text) {
    int status = 0;
    // Day 0 marks a date that is not set; the text stays null as source_value left it, with status
    // 0.
    if (date.day == 0) return 0;
    const bool own = format && *format && !jolv::fitting_format(format, "", "the signoff date").empty();
    if (own) {
        JOLV_TRACED_CALL(status, DTX_date_to_string(date, format, text));
    } else {
        JOLV_TRACED_CALL(status, QDK_date_to_string(date, text));
    }
    return status;
}

int person_text(tag_t user, const char* input, bool referenceFlag, char** text) {
    int status = 0;
    tag_t person = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_user_person(user, &person));
    // A user without a person is no error: the status is 0 and there is no text.
    if (status != 0 || !person) return status;
    // With the reference flag set, the input is the word "tag" or "ref" and no attribute name, so
    // the person's name is read instead. "PA3" without the flag reads that attribute.
    if (!referenceFlag && input && *input && std::strcmp(input, "user_name") != 0) {
        JOLV_TRACED_CALL(status, URG_ask_person_attr2(person, input, text));
    } else {
        JOLV_TRACED_CALL(status, URG_ask_person_name2(person, text));
    }
    return status;
}

// The value of source k: its text (or none) and its reference object (the user unless the kind names another).
int source_value(int kind, const char* input, bool referenceFlag, int k, const tag_t* users, const tag_t* groups,
                 const tag_t* roles, const tag_t* signoffs, const date_s* dates, char** text, tag_t* ref) {
    int status = 0;
    *text = nullptr;
    *ref = users[k];
    // Every kind needs the user: a source without one gives neither text nor reference, even if
    // its group or role is set.
    if (!users[k]) return 0;
    switch (kind) {
        case kSignoffEntryPerson: return person_text(users[k], input, referenceFlag, text);
        case kSignoffEntryUser: JOLV_TRACED_CALL(status, URG_ask_user_identifier2(users[k], text)); return status;
        case kSignoffEntryDate: return date_text(dates[k], input, text);
        case kSignoffEntryGroup:
            // Without a group there is no text, but the reference stays the user set above; the
            // role and signoff cases do the same.
            if (!groups[k]) return 0;
            *ref = groups[k];
            JOLV_TRACED_CALL(status, URG_ask_group_name2(groups[k], text));
            return status;
        case kSignoffEntryRole:
            if (!roles[k]) return 0;
            *ref = roles[k];
            JOLV_TRACED_CALL(status, URG_ask_role_name2(roles[k], text));
            return status;
        case kSignoffEntrySignoff:
            // The signoffs array may be null as a whole, while the groups, roles and dates arrays
            // must exist when their kind is asked for.
            if (!signoffs || !signoffs[k]) return 0;
            *ref = signoffs[k];
            JOLV_TRACED_CALL(status, PRV_ask_value_string(signoffs[k], "comments", text));
            return status;
        default: return 0;
    }
}

}  // namespace

int AllocConfigEntries(int capacity, SignoffConfigEntries* entries) {
    *entries = SignoffConfigEntries();
    entries->capacity = capacity > 0 ? capacity : 0;
    int n = entries->capacity;
    // The chain stops at the first failed allocation, and the arrays made so far are released
    // below. Zeroed slots let a partly filled entry be freed later.
    if (alloc_zeroed(&entries->kinds, n) && alloc_zeroed(&entries->inputs, n) &&
        alloc_zeroed(&entries->referenceFlags, n) && alloc_zeroed(&entries->outputCounts, n) &&
        alloc_zeroed(&entries->outputLists, n))
        return 0;
    FreeConfigEntries(entries);
    JOLV_ERROR("ERROR: not enough memory available");
    return HPA_ERR_NO_MEMORY;
}

// Inputs and output lists go before the arrays that hold their pointers. Only the first count
// slots are visited, so count must cover every filled slot; the final reset keeps no pointer to
// freed memory.
void FreeConfigEntries(SignoffConfigEntries* entries) {
    for (int i = 0; entries->inputs && i < entries->count; ++i) HPA_free(entries->inputs[i]);
    for (int i = 0; entries->outputLists && i < entries->count; ++i) VL_free_strings(entries->outputLists[i]);
    HPA_free(entries->kinds);
    HPA_free(entries->inputs);
    HPA_free(entries->referenceFlags);
    HPA_free(entries->outputCounts);
    HPA_free(entries->outputLists);
    *entries = SignoffConfigEntries();
}

int ParseConfigInput(const char* argName, int* kind, char** input, bool* referenceFlag, const char* inputText) {
    *kind = kSignoffEntryNone;
    *input = nullptr;
    *referenceFlag = false;
    bool given = inputText && *inputText;
    // An empty input counts as not given. "tag" and "ref", in either case, set the flag and are
    // also kept as the input text.
    if (given) {
        *input = JOLV_CopyString(inputText);
        *referenceFlag = jolv::iequals(inputText, "tag") || jolv::iequals(inputText, "ref");
    }
    const KindOfName* k = kind_of(argName);
    // An unknown name is not refused here: the result is 0 with kind kSignoffEntryNone, and a
    // given input is still handed over.
    if (!k) return 0;
    *kind = k->kind;
    if (k->defaultInput) {
        if (!given) *input = JOLV_CopyString(k->defaultInput);
        return 0;
    }
    // Person needs "user_name" or PA1 to PA10. Otherwise the copy is freed and 1 returned, though
    // the kind already says person.
    if (given && is_person_attribute(inputText)) return 0;
    HPA_free(*input);
    *input = nullptr;
    return 1;
}

// Decision D-WKF-008: a failed split or copy is the call's status.
int AddConfigEntry(const char* argName, const char* argValue, int* entryCount, int* kind, char** input,
                   bool* referenceFlag, int* outputCount, char*** outputList) {
    std::string value = argValue ? argValue : "";
    // Only the first bar separates: "PA3|a;b" gives input "PA3" and fields "a;b", while "a;b" has
    // no input and is all fields.
    size_t bar = value.find('|');
    bool hasInput = bar != std::string::npos;
    std::string inputText = hasInput ? value.substr(0, bar) : std::string();
    std::string fields = hasInput ? value.substr(bar + 1) : value;
    // The result is held back so that the split below still runs and the output count and list are
    // set for a refused input too.
    int result = ParseConfigInput(argName, kind, input, referenceFlag, hasInput ? inputText.c_str() : nullptr);
    *outputCount = 0;
    *outputList = nullptr;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(fields.c_str(), ";", outputCount, outputList));
    if (status != 0) {
        *outputCount = 0;
        *outputList = nullptr;
    }
    // For a known kind, result 0 promises an input, given or default, so a null one means that its
    // copy failed.
    bool inputLost = result == 0 && !*input && (*kind != kSignoffEntryNone || hasInput);
    // The count rises on failure too, so a caller passing the entries' own count has this slot
    // covered by FreeConfigEntries.
    ++*entryCount;
    JOLV_TRACE("We now have %d config entries\n", *entryCount);
    if (status == 0 && inputLost) status = HPA_ERR_NO_MEMORY;
    // A failed split or copy takes precedence over the 1 of a refused input.
    return status != 0 ? status : result;
}

void ApplyPersonOverride(const char* personAttribute, SignoffConfigEntries* entries) {
    if (!personAttribute) return;
    for (int i = 0; i < entries->count; ++i) {
        // Only the first user entry is changed; later ones stay users. Its reference flag is kept,
        // so an entry read with "tag" gives the person's name despite the new attribute.
        if (entries->kinds[i] != kSignoffEntryUser) continue;
        entries->kinds[i] = kSignoffEntryPerson;
        HPA_free(entries->inputs[i]);
        entries->inputs[i] = JOLV_CopyString(personAttribute);
        return;
    }
}

int ComputeEntryValues(int kind, const char* input, bool referenceFlag, int sourceCount, const tag_t* users,
                       const tag_t* groups, const tag_t* roles, const tag_t* signoffs, const date_s* dates,
                       char** outputValues, tag_t* refObjs) {
    int status = 0;
    // All outputs are preset before any value is computed, because the next loop stops at the
    // first failure. If source 0 of 3 fails, sources 1 and 2 still hold a null text and their
    // user.
    for (int k = 0; k < sourceCount; ++k) {
        outputValues[k] = nullptr;
        refObjs[k] = users[k];
    }
    for (int k = 0; status == 0 && k < sourceCount; ++k)
        status = source_value(kind, input, referenceFlag, k, users, groups, roles, signoffs, dates, &outputValues[k],
                              &refObjs[k]);
    return status;
}
