// The state rows of the dispatcher continuation (JOLV_DISPATCHER_STATE_POST_ACTION) and the state lists of
// the platform (TS_unsuccessful_states, TS_successful_states), parsed once per process and kept on the
// process heap; the caller gets HPA copies.
#include "dispatcher_internal.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include <string>
#include <utility>
#include <vector>

#include "ue_blocks.hpp"

namespace {

constexpr const char* kDirect = "_DIRECT_";
using jolv::code::kNoMemory;

// An HPA copy of the text; a copy that cannot be made is a failure (2002), not a missing value.
void copy_text(const std::string& text, char** out, int* status) {
    *out = JOLV_CopyString(text.c_str());
    if (!*out) *status = kNoMemory;
}

// One stored row: a direct row keeps its action on error as the service and has no arguments.
struct StateRow {
    std::string state, provider, service, arguments;
};

struct DispatcherConfig {
    std::vector<StateRow> rows;
    std::vector<std::string> errorStates, successStates;
};

DispatcherConfig& config() {
    static DispatcherConfig* c = new DispatcherConfig();
    return *c;
}

// The row of the split fields; false for a value that makes no row.
bool row_of(int count, char** fields, StateRow* row) {
    if (count >= 2 && jolv::iequals(fields[1], kDirect)) {
        *row = StateRow{fields[0], fields[1], count >= 3 ? fields[2] : "no", ""};
        return true;
    }
    if (count < 3) return false;
    *row = StateRow{fields[0], fields[1], fields[2], count >= 4 ? fields[3] : ""};
    return true;
}

int build_table() {
    int status = 0;
    jolv::HpaTexts values;  // the values and each row's fields freed also when a row's copy unwinds
    // settings: JOLV_DISPATCHER_STATE_POST_ACTION
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(JOLV_PREF_DISPATCHER_CONFIG, &values.count, &values.texts));
    // Decision D-UE-581: the table is kept only when every row could be copied
    std::vector<StateRow> rows;
    for (int i = 0; status == 0 && i < values.count; ++i) {
        if (!values.texts[i] || !*values.texts[i]) continue;
        jolv::HpaTexts fields;
        JOLV_TRACED_CALL(status, JOLV_splitItemString(values.texts[i], ";", &fields.count, &fields.texts));
        StateRow row;
        if (status == 0 && row_of(fields.count, fields.texts, &row)) rows.push_back(row);
    }
    config().rows = std::move(rows);
    return status;
}

const StateRow* row_of_state(const char* state) {
    for (const StateRow& r : config().rows)
        if (jolv::iequals(r.state.c_str(), state)) return &r;
    return nullptr;
}

// The row's arguments ("|"-separated; empty words count) as HPA copies.
int hand_out_arguments(const StateRow& row, const char* state, int* argCount, char*** argList) {
    int status = 0;
    jolv::HpaTexts words;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(row.arguments.c_str(), "|", &words.count, &words.texts));
    if (status == 0 && words.count > 0) {
        *argList = jolv::ue::zeroed_block<char*>(words.count);
        if (!*argList) status = kNoMemory;
    }
    JOLV_TRACE("For state=%s using provider=%s service=%s arguments=\n", state, row.provider.c_str(),
               row.service.c_str());
    for (int i = 0; status == 0 && *argList && i < words.count; ++i) {
        if (!words.texts[i]) continue;
        JOLV_TRACE("\t[%d]\t%s\n", *argCount, words.texts[i]);
        copy_text(words.texts[i], &(*argList)[*argCount], &status);
        if (status == 0) ++*argCount;
    }
    return status;
}

int read_list(const char* name, std::vector<std::string>* list) {
    int status = 0;
    jolv::HpaTexts values;  // freed also when the list's copy unwinds
    // settings: TS_unsuccessful_states TS_successful_states
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name, &values.count, &values.texts));
    if (status == 0) list->assign(values.texts, values.texts + values.count);
    return status;
}

bool listed(const std::vector<std::string>& list, const char* state) {
    for (const std::string& s : list)
        if (jolv::iequals(s.c_str(), state)) return true;
    return false;
}

}  // namespace

int ClassifyState(const char* szState, int* stateType) {
    *stateType = kStatePending;
    int status = 0;
    if (config().errorStates.empty()) {
        status = read_list("TS_unsuccessful_states", &config().errorStates);
        if (status == 0) status = read_list("TS_successful_states", &config().successStates);
    }
    if (szState && listed(config().errorStates, szState)) *stateType = kStateError;
    if (szState && *stateType == kStatePending && listed(config().successStates, szState))
        *stateType = kStateSuccessful;
    if (*stateType == kStatePending)
        JOLV_TRACE("State %s is considered PENDING\n", szState ? szState : "(null)");
    else
        JOLV_TRACE("State %s is considered %s\n", szState, *stateType == kStateError ? "ERROR" : "SUCCESSFUL");
    if (JOLV_IsLocPrefCacheDisabled()) {
        config().errorStates.clear();
        config().successStates.clear();
    }
    return status;
}

int GetConfigFromPref(const char* szState, char** provider, char** service, char** actionOnError, int* argCount,
                      char*** argList, bool* direct, bool* found, bool* errorState) {
    *provider = *service = *actionOnError = nullptr;
    *argCount = 0;
    *argList = nullptr;
    *direct = *found = *errorState = false;
    int status = 0;
    if (config().rows.empty()) status = build_table();
    const StateRow* row = szState ? row_of_state(szState) : nullptr;
    if (row) {
        *direct = jolv::iequals(row->provider.c_str(), kDirect);
        if (*direct) {
            JOLV_TRACE("For state=%s using direct processing\n", szState);
            copy_text(row->service, actionOnError, &status);
        } else {
            int copied = 0;
            copy_text(row->provider, provider, &copied);
            if (copied == 0) copy_text(row->service, service, &copied);
            if (copied == 0) copied = hand_out_arguments(*row, szState, argCount, argList);
            if (copied != 0) status = copied;
        }
        int type = kStatePending;
        int classified = 0;
        if (status == 0) JOLV_TRACED_CALL(classified, ClassifyState(szState, &type));
        if (classified != 0) status = classified;
        *errorState = type == kStateError;
        *found = true;
    }
    if (JOLV_IsLocPrefCacheDisabled()) config().rows.clear();
    return status;
}
