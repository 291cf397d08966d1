// Object filters by name, type and release-status patterns, the filter by exact
// name and type, and the stub test.
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_filters.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstring>

namespace {

// Decides whether an object passes conditions on its name, type and release statuses. The pattern
// filters end in JOLV_ApplyRegExpFilterExt2, which turns away stubs, then tests type, name and
// statuses through one shared status code, so that a failed query stops the later ones, and joins
// the three answers with "and". JOLV_ApplyFilter compares exact texts from a single description
// instead. In both, a null or empty condition passes, and the answer must be read together with
// the returned status, since a failed query can leave it true.
const char kObjectName[] = "object_name";
const char kObjectType[] = "object_type";

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }
const char* or_default(const char* attribute, const char* fallback) {
    return is_empty(attribute) ? fallback : attribute;
}

// One string attribute against its pattern. The answer stays true when the
// pattern is empty, the attribute has no value (the platform hands back null or
// an empty text for it) or an earlier call failed.
void match_attribute(tag_t object, const char* attribute, const char* pattern, bool escape, int* status,
                     bool* answer) {
    if (is_empty(pattern) || *status != 0) return;
    jolv::HpaText value;
    JOLV_TRACED_CALL(*status, PRV_ask_value_string(object, attribute, &value.slot()));
    if (*status == 0 && !is_empty(value.get()))
        JOLV_TRACED_CALL(*status, ApplyRegexToString(value.get(), pattern, escape, answer));
}

// The names of the release statuses from the latest down. A positive pattern
// stops at the first status it fits, a negative one ("?!") at the first it does
// not fit; with latest only the latest status alone decides.
bool match_statuses(tag_t object, const char* pattern, bool escape, bool latest_only, int* status) {
    // The mark may stand anywhere in the pattern; it turns the question from "does some status
    // fit" into "do all statuses fit".
    bool negative = std::strstr(pattern, "?!") != nullptr;
    bool answer = false;
    int count = 0;
    jolv::HpaBlock<tag_t> statuses;
    if (*status == 0)
        JOLV_TRACED_CALL(*status, PRV_ask_value_tags(object, "release_status_list", &count, &statuses.slot()));
    // An object without release statuses is tested once as an empty text, so the pattern itself
    // decides whether such an object passes.
    if (*status == 0 && count == 0) JOLV_TRACED_CALL(*status, ApplyRegexToString("", pattern, escape, &answer));
    for (int i = count - 1; i >= 0 && *status == 0; --i) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(*status, PRV_ask_value_string(statuses[i], "name", &name.slot()));
        if (*status == 0 && name.get() != nullptr) {
            JOLV_TRACED_CALL(*status, ApplyRegexToString(name.get(), pattern, escape, &answer));
            JOLV_TRACE("inx=%d, status=%s\n", i, name.get());
        }
        // Take the list "A", "B" without latest_only. A positive pattern that fits "A" alone gets
        // false for "B" and goes on, then true for "A" and stops. A negative one that rejects "A"
        // alone gets true for "B", goes on, and ends with false.
        if (latest_only || answer != negative) break;
    }
    JOLV_TRACE("%sMatch for %sstatus <%s> (%d statuses)\n", answer ? "" : (negative ? "NOT ALL " : "NO "),
               latest_only ? "latest " : "", pattern, latest_only ? 1 : count);
    return answer;
}

bool is_stub(tag_t object) {
    // Starting from false makes the object count as a stub unless the query clears it.
    bool not_stub = false;
    int status = 0;
    JOLV_TRACED_CALL(status, EnsureNotStub(object, &not_stub));
    return !not_stub;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int EnsureNotStub(tag_t objTag, bool* notStub)) {
    // The count starts at 0 and the query's return code is dropped, so the object passes only when
    // at least one instance is reported as loadable.
    int count = 0;
    jolv::HpaBlock<tag_t> loadable;
    (void)KDB_load_instances_possible(1, &objTag, &count, &loadable.slot());
    *notStub = count > 0;
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ApplyRegExpFilterExt2(tag_t objTag, const char* sFilterName, const char* sFilterType,
                               const char* sFilterStatus, bool* match, bool lEscapeGivenRegex,
                               bool lUseOnlyLatestStatus, const char* sNameAttribute, const char* sTypeAttribute)) {
    *match = false;
    if (is_stub(objTag)) return 0;
    int status = 0;
    // The tests begin as passed, so a condition that was not given does not count against the
    // object.
    bool type_fits = true, name_fits = true, status_fits = true;
    match_attribute(objTag, or_default(sTypeAttribute, kObjectType), sFilterType, lEscapeGivenRegex, &status,
                    &type_fits);
    match_attribute(objTag, or_default(sNameAttribute, kObjectName), sFilterName, lEscapeGivenRegex, &status,
                    &name_fits);
    // Once an earlier query has failed, match_statuses asks nothing and answers false.
    if (!is_empty(sFilterStatus))
        status_fits = match_statuses(objTag, sFilterStatus, lEscapeGivenRegex, lUseOnlyLatestStatus, &status);
    *match = name_fits && type_fits && status_fits;
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ApplyRegExpFilterExt(tag_t objTag, const char* sFilterName, const char* sFilterType,
                              const char* sFilterStatus, bool* match, bool lEscapeGivenRegex,
                              bool lUseOnlyLatestStatus)) {
    return JOLV_ApplyRegExpFilterExt2(objTag, sFilterName, sFilterType, sFilterStatus, match, lEscapeGivenRegex,
                                      lUseOnlyLatestStatus, kObjectName, kObjectType);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ApplyRegExpFilter(tag_t objTag, const char* sFilterName, const char* sFilterType, bool* match)) {
    // The null status pattern skips the status test, so the second true, which asks for the latest
    // status alone, has no effect here.
    return JOLV_ApplyRegExpFilterExt2(objTag, sFilterName, sFilterType, nullptr, match, true, true, kObjectName,
                                      kObjectType);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ApplyFilter(tag_t objTag, const char* name, const char* type, bool* match, bool /*flag*/)) {
    *match = false;
    if (is_stub(objTag)) return 0;
    ELM_description_t description;
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_describe(objTag, &description));
    // A description that cannot be read counts as a match, with the error returned beside it.
    if (status != 0) {
        *match = true;
        return status;
    }
    bool type_fits = true;
    // A wrong type does not end the call, so that a wrong name is traced too. Both comparisons are
    // case-sensitive and cover the full text.
    if (!is_empty(type) && std::strcmp(type, description.type) != 0) {
        JOLV_TRACE("No Match for type <%s>.\n", type);
        type_fits = false;
    }
    if (!is_empty(name) && std::strcmp(name, description.name) != 0) {
        JOLV_TRACE("No Match for name <%s>.\n", name);
        return 0;
    }
    *match = type_fits;
    return 0;
} JOLV_TOOLKIT_END_STATUS
