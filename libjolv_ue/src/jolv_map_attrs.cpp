// Attribute mapping through lists of values: a target attribute follows a source attribute through a
// list's descriptions and values, by the rows of JOLV_MAP_ATTRS, on the object in memory.
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/chv.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/vl.h>

#include <cstring>

#include "map_attrs.hpp"
#include "message_arguments.hpp"
#include "ue_blocks.hpp"
#include "ue_preferences.hpp"

namespace {

enum Mode { kAlways = 0, kMatchOnly = 1, kSetOnce = 2 };

// The mappings and null values, read once per process (again at every call while the cache is disabled).
struct MappingTable {
    bool read = false;
    int rows = 0;
    char** types = nullptr;
    char** sources = nullptr;
    char** targets = nullptr;
    char** lovs = nullptr;
    char* descToValue = nullptr;  // 1 description to value, 0 value to description
    int* modes = nullptr;
    int nullCount = 0;
    char** nullValues = nullptr;
};

MappingTable g_mappings;

bool empty_text(const char* text) { return !text || !*text; }

using jolv::ue::zeroed_block;

int mode_of(const char* option) {
    if (jolv::iequals(option, "SET_ONCE")) return kSetOnce;
    if (jolv::iequals(option, "MATCH_ONLY")) return kMatchOnly;
    return kAlways;
}

// One row of four to six fields: type, source, target, list, then the direction and mode options. A
// row whose texts cannot be copied is not kept.
int store_row(MappingTable* t, int fields, char** words) {
    jolv::HpaText copies[4];
    bool copied = true;
    for (int i = 0; i < 4; ++i) {
        copies[i].reset(JOLV_CopyString(words[i]));
        copied = copies[i].get() != nullptr && copied;
    }
    if (!copied) return HPA_ERR_NO_MEMORY;
    const int r = t->rows++;
    t->types[r] = copies[0].release();
    t->sources[r] = copies[1].release();
    t->targets[r] = copies[2].release();
    t->lovs[r] = copies[3].release();
    t->descToValue[r] = fields >= 5 && jolv::iequals(words[4], "NAME2DESC") ? 0 : 1;
    t->modes[r] = fields == 5 ? mode_of(words[4]) : fields >= 6 ? mode_of(words[5]) : kAlways;
    return 0;
}

int read_mappings(MappingTable* t) {
    int status = 0;
    // settings: JOLV_MAP_NULL_VALUES
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_PREF_MAPATTRNULLS, &t->nullCount, &t->nullValues));
    if (status != 0) return status;
    jolv::HpaTexts values;
    // settings: JOLV_MAP_ATTRS
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_PREF_MAPATTRVIALOV, &values.count, &values.texts));
    if (status == 0 && values.count > 0) {
        t->types = zeroed_block<char*>(values.count);
        t->sources = zeroed_block<char*>(values.count);
        t->targets = zeroed_block<char*>(values.count);
        t->lovs = zeroed_block<char*>(values.count);
        t->descToValue = zeroed_block<char>(values.count);
        t->modes = zeroed_block<int>(values.count);
        if (!t->types || !t->sources || !t->targets || !t->lovs || !t->descToValue || !t->modes)
            status = HPA_ERR_NO_MEMORY;
    }
    for (int i = 0; i < values.count && status == 0; ++i) {
        if (!values.texts[i]) continue;
        jolv::HpaTexts words;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(values.texts[i], ";", &words.count, &words.texts));
        // Decision D-UE-604: the splitter's answers of exhausted memory (-1, 1) are 2002 on the error stack
        if (status != 0) status = jolv::ue::no_memory();
        if (status == 0 && words.count >= 4) status = store_row(t, words.count, words.texts);
    }
    return status;
}

void free_mappings(MappingTable* t) {
    VL_free_strings(t->types);
    VL_free_strings(t->sources);
    VL_free_strings(t->targets);
    VL_free_strings(t->lovs);
    VL_free_strings(t->nullValues);
    HPA_free(t->descToValue);
    HPA_free(t->modes);
    *t = MappingTable();
}

// A text property; a property the object lacks (38015) counts as empty and leaves no stack entry.
int read_attribute(tag_t object, const char* name, char** value) {
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(object, name, value));
    if (status == KND_property_not_found) {
        DGN_clear_last_error(KND_property_not_found);
        status = 0;
    }
    return status;
}

// Empties a filled target in mode 0.
void clear_target(tag_t object, const MappingTable& t, int row, bool targetEmpty, int* status) {
    if (!targetEmpty && t.modes[row] == kAlways && *status == 0)
        JOLV_TRACED_CALL(*status, PRV_set_value_string(object, t.targets[row], ""));
}

// Writes the mapped text, cut to the target's longest text; SET_ONCE writes only into an empty target.
void write_mapped(tag_t object, const MappingTable& t, int row, bool targetEmpty, char* text, int* status) {
    int longest = 0;
    JOLV_TRACED_CALL(*status, PRV_ask_max_string_length(object, t.targets[row], &longest));
    if (*status == 0 && longest >= 0) jolv::cut_in_place(text, static_cast<size_t>(longest));
    if ((targetEmpty || t.modes[row] != kSetOnce) && *status == 0)
        JOLV_TRACED_CALL(*status, PRV_set_value_string(object, t.targets[row], text ? text : ""));
}

void apply_mapping(tag_t object, const MappingTable& t, int row, int* status) {
    bool of_type = false;
    JOLV_TRACED_CALL(*status, JOLV_isObjectOfTypeExt(object, t.types[row], &of_type, true));
    if (*status != 0 || !of_type) return;
    // Decision D-UE-092: the texts read are held by owners, freed also when a step unwinds
    jolv::HpaText source, target;
    *status = read_attribute(object, t.sources[row], &source.slot());
    if (*status == 0) *status = read_attribute(object, t.targets[row], &target.slot());
    const bool targetEmpty = empty_text(target.get());
    bool isNull = false;
    if (*status == 0 && !empty_text(source.get()))
        JOLV_TRACED_CALL(*status, ValueInList(source.get(), t.nullCount, t.nullValues, &isNull));
    if (*status == 0) {
        if (empty_text(source.get()) || isNull) {
            clear_target(object, t, row, targetEmpty, status);
        } else {
            bool found = false;
            bool newValue = false;
            JOLV_TRACED_CALL(*status, FindMatchInLOV(t.descToValue[row] != 0, source.get(), t.lovs[row], &target.slot(),
                                                     &found, &newValue));
            if (found && newValue) write_mapped(object, t, row, targetEmpty, target.get(), status);
            else if (!found) clear_target(object, t, row, targetEmpty, status);
        }
    }
}

// The entry whose mapped text equals the target, else the first matching entry; -1 without a match.
int chosen_entry(bool descToValue, const char* source, int count, char** values, char** descriptions,
                 const char* target) {
    int taken = -1;
    for (int i = 0; i < count; ++i) {
        const char* key = descToValue ? descriptions[i] : values[i];
        const char* mapped = descToValue ? values[i] : descriptions[i];
        if (!key || std::strcmp(key, source) != 0) continue;
        JOLV_TRACE("Matched [%s] - using [%s]\n", key, mapped ? mapped : "");
        if (!empty_text(mapped) && !empty_text(target) && std::strcmp(mapped, target) == 0) {
            JOLV_TRACE("exact match - no change needed\n");
            return i;
        }
        if (taken < 0) {
            JOLV_TRACE("Storing first match: %s\n", mapped ? mapped : "");
            taken = i;
        }
    }
    return taken;
}

// The target after the chosen text: *changed when it changed; a copy that cannot be had fails.
int take_candidate(const char* candidate, char** target, bool* changed) {
    *changed = false;
    if (empty_text(candidate)) {
        if (empty_text(*target)) return 0;
        HPA_free(*target);
        *target = nullptr;
        *changed = true;
        return 0;
    }
    if (!empty_text(*target) && std::strcmp(*target, candidate) == 0) return 0;
    char* copy = JOLV_CopyString(candidate);
    if (!copy) return HPA_ERR_NO_MEMORY;
    HPA_free(*target);
    *target = copy;
    *changed = true;
    return 0;
}

}  // namespace

int ValueInList(const char* value, int count, char** list, bool* found) {
    *found = false;
    if (count < 1 || empty_text(value)) return 0;
    for (int i = 0; i < count && !*found; ++i) *found = list[i] && std::strcmp(list[i], value) == 0;
    return 0;
}

int FindMatchInLOV(bool descToValue, const char* source, const char* lovName, char** target, bool* matchFound,
                   bool* newValue) {
    *matchFound = *newValue = false;
    if (empty_text(lovName) || empty_text(source)) return 0;
    int status = 0;
    int lists = 0;
    // Decision D-UE-092: the list's blocks are held by owners, freed also when a step unwinds
    jolv::HpaBlock<tag_t> lov;
    jolv::HpaBlock<char*> value_texts, description_texts;
    jolv::HpaBlock<logical> is_null, is_empty;
    JOLV_TRACED_CALL(status, CHV_find(lovName, &lists, &lov.slot()));
    int type = 0;
    if (status == 0 && lists > 0) JOLV_TRACED_CALL(status, CHV_ask_value_type(lov[0], &type));
    int values = 0, descriptions = 0, usage = 0;
    if (status == 0 && lists > 0 && type == CHV_string_type) {
        JOLV_TRACED_CALL(status, CHV_ask_values_string(lov[0], &values, &value_texts.slot()));
        if (status == 0)
            JOLV_TRACED_CALL(status, CHV_ask_value_descriptions(lov[0], &descriptions, &description_texts.slot(),
                                                                &usage, &is_null.slot(), &is_empty.slot()));
        if (status == 0 && descriptions == values) {
            int entry = chosen_entry(descToValue, source, values, value_texts.get(), description_texts.get(), *target);
            if (entry >= 0) {
                *matchFound = true;
                status = take_candidate(descToValue ? value_texts[entry] : description_texts[entry], target, newValue);
            }
        }
    }
    return status;
}

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_MapAttrViaLOV(HKS_message_s* /*message*/, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_UE_MapAttrViaLOV");
    tag_t object = jolv::ue::first_object(args);
    int status = 0;
    if (!g_mappings.read) {
        g_mappings.read = true;
        status = read_mappings(&g_mappings);
    }
    for (int row = 0; object != NULLTAG && row < g_mappings.rows && status == 0; ++row)
        apply_mapping(object, g_mappings, row, &status);
    if (JOLV_IsLocPrefCacheDisabled()) free_mappings(&g_mappings);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_METHOD_ACTION_END
