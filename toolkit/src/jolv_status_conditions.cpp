// Status conditions: parsing one condition and deciding a list of them against
// an object's release statuses by counting matches and failures per kind.
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_status_conditions.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/stu.h>
#include <velmora/svt.h>

#include <cstring>
#include <string>

namespace {

const char* yes_no(bool value) { return value ? "TRUE" : "FALSE"; }

// The two keyword counters are signed and go down when a keyword is not met, whereas the four
// named counters only grow. Within one call the object either has a status or has none, so the
// steps of one keyword counter share a sign and zero means that keyword was not counted.
struct Counters {
    int none_match = 0;      // iNoneConditionMatchCount
    int any_match = 0;       // iAnyConditionMatchCount
    int positive_match = 0;  // iPositiveConditionMatchCount
    // Read by decide only through no_named_counts, like negative_match: both show that a named
    // condition was compared, but neither makes a verdict fail by itself.
    int positive_fail = 0;   // iPositiveConditionFailCount
    int negative_match = 0;  // iNegativeConditionMatchCount
    int negative_fail = 0;   // iNegativeConditionFailCount

    bool no_named_counts() const {
        return positive_match == 0 && positive_fail == 0 && negative_match == 0 && negative_fail == 0;
    }
    void trace() const {
        JOLV_TRACE("results until now:\n");
        JOLV_TRACE("iNoneConditionMatchCount     = %d\n", none_match);
        JOLV_TRACE("iAnyConditionMatchCount      = %d\n", any_match);
        JOLV_TRACE("iPositiveConditionMatchCount = %d\n", positive_match);
        JOLV_TRACE("iPositiveConditionFailCount  = %d\n", positive_fail);
        JOLV_TRACE("iNegativeConditionMatchCount = %d\n", negative_match);
        JOLV_TRACE("iNegativeConditionFailCount  = %d\n", negative_fail);
    }
};

// The object's release statuses, latest last, and the part that named
// conditions look at.
struct ObjectStatuses {
    int count = 0;
    jolv::HpaBlock<tag_t> tags;
    // Index of the oldest status looked at: 0 covers them all, count - 1 only the latest.
    int first_examined = 0;
};

int ask_status_type_name(tag_t status_object, std::string* name) {
    char type_name[SVT_name_size + 1] = "";
    int status = 0;
    JOLV_TRACED_CALL(status, SVT_ask_release_status_type(status_object, type_name));
    // Forces a terminator into the last slot, so building the string stops inside the buffer even
    // when a name fills it.
    type_name[SVT_name_size] = '\0';
    *name = type_name;
    return status;
}

// A named condition compared with each examined status, latest first.
int count_named_condition(const ObjectStatuses& statuses, const char* bare, bool positive, Counters* c) {
    if (statuses.count == 0) {
        ++(positive ? c->negative_match : c->positive_match);
        return 0;
    }
    // With three statuses and first_examined 2 the loop runs once, for k = 2. Each round adds one
    // count, so "A" against the statuses A and B gives one positive_match and one positive_fail.
    for (int k = statuses.count - 1; k >= statuses.first_examined; --k) {
        std::string type_name;
        if (int status = ask_status_type_name(statuses.tags[k], &type_name)) return status;
        JOLV_TRACE("check against object status %d of %d = <%s>\n", k + 1, statuses.count, type_name.c_str());
        // Letter case counts here, unlike for the keywords, which ValidateSingleStatus compares
        // with iequals.
        bool equal = type_name == bare;
        if (positive)
            ++(equal ? c->positive_match : c->positive_fail);
        else
            ++(equal ? c->negative_fail : c->negative_match);
    }
    return 0;
}

// First pass: without a positive condition an object with a status counts as
// an implicit "any".
int count_implicit_any(int count, char** conditions, int status_count, Counters* c) {
    // Stays false for an empty list as well as for one holding only "-" conditions. Names without
    // a sign, and the unsigned keywords, come back as positive and rule out the implicit "any".
    bool any_positive = false;
    for (int i = 0; i < count; ++i) {
        const char* bare = nullptr;
        bool positive = true, valid = false;
        if (int status = ValidateSingleStatus(conditions[i], &bare, &positive, &valid, nullptr, nullptr)) return status;
        any_positive = any_positive || positive;
    }
    if (!any_positive) {
        JOLV_TRACE("implizit AnyCondition found\n");
        if (status_count > 0) {
            JOLV_TRACE("iObjectStatusCount = %d => implizit AnyConditionMatch\n", status_count);
            // An assignment, so this pass has to run before count_conditions, which adds to the
            // same counter. For the single condition "-A" on an object with only status B,
            // any_match becomes 1 here, negative_match follows in the second pass, and decide ends
            // in case 11, success.
            c->any_match = 1;
        }
    }
    return 0;
}

// Second pass: every condition counted by its kind.
int count_conditions(int count, char** conditions, const ObjectStatuses& statuses, Counters* c) {
    for (int i = 0; i < count; ++i) {
        const char* bare = nullptr;
        bool positive = true, valid = false, any = false, none = false;
        if (int status = ValidateSingleStatus(conditions[i], &bare, &positive, &valid, &any, &none)) return status;
        JOLV_TRACE("check %d of %d for Status = <%s> is set = %s\n", i + 1, count, bare, yes_no(positive));
        int status = 0;
        if (none || any) {
            JOLV_TRACE("iObjectStatusCount = %d\n", statuses.count);
            bool has_status = statuses.count > 0;
            // Only the presence of a status matters, not how many there are or how many are
            // examined: "none" on an object with two statuses adds -1, not -2.
            if (none) c->none_match += has_status ? -1 : 1;
            if (any) c->any_match += has_status ? 1 : -1;
        } else {
            status = count_named_condition(statuses, bare, positive, c);
        }
        // Logged before the status is tested, so the counts reached up to a failing comparison
        // still appear in the trace.
        c->trace();
        if (status != 0) return status;
    }
    return 0;
}

struct Verdict {
    const char* label;
    bool success;
};

// The first test that applies wins, so the order of the tests is part of the result: a positive n,
// for example, settles the list before the named counts are weighed. The label only goes into the
// trace.
Verdict decide(const Counters& c, bool has_status) {
    const int n = c.none_match, a = c.any_match;
    // Nothing but keywords was counted. An empty list on an object without a status leaves both at
    // 0, case 1; "any" on such an object gives a = -1, case 3.
    if (c.no_named_counts()) {
        if (n == 0 && a == 0) return {"1", false};
        if (a > 0 || n > 0) return {"2", true};
        return {"3", false};
    }
    if (n > 0) return {"6", true};
    if (n == 0 && a == 0) {
        if (c.positive_match > 0 && c.negative_fail == 0) {
            if (has_status) return {"4a", true};
            JOLV_TRACE("implizit none\n");
            return {"4b", false};
        }
        return {"5", false};
    }
    if (a < 0) return {"7", false};
    // The conditions "A" and "none" on an object with status A give n = -1 and one positive_match,
    // case 8; with only status B there is no match, case 9.
    if (n < 0) return c.positive_match > 0 ? Verdict{"8", true} : Verdict{"9", false};
    // Only n = 0 with a above 0 gets here, so a single negative_fail decides and positive matches
    // are not needed.
    return c.negative_fail > 0 ? Verdict{"10", false} : Verdict{"11", true};
}

}  // namespace

JOLV_TOOLKIT_DOOR(int ValidateSingleStatus(const char* condition, const char** bareName, bool* positive, bool* valid,
                         bool* anyKeyword, bool* noneKeyword)) {
    // The bare name is a pointer into the caller's text, or to a literal for null, so it lives no
    // longer than that text and must not be freed.
    const char* bare = condition ? condition : "";
    *positive = true;
    *valid = false;
    if (anyKeyword) *anyKeyword = false;
    if (noneKeyword) *noneKeyword = false;
    // At most one sign is removed: "+A" and "A" both give a positive A, while "--A" gives a
    // negative condition with the name "-A".
    if (*bare == '+') {
        ++bare;
    } else if (*bare == '-') {
        ++bare;
        *positive = false;
    }
    *bareName = bare;
    int status = 0;
    bool any = jolv::iequals(bare, "any");
    bool none = jolv::iequals(bare, "none");
    if (any || none) {
        *valid = true;
        if (any && anyKeyword) *anyKeyword = true;
        if (none && noneKeyword) *noneKeyword = true;
    } else {
        // Validity follows from the tag alone, while the return value carries the status of the
        // lookup; the counting passes act only on the latter.
        tag_t type = NULLTAG;
        JOLV_TRACED_CALL(status, STU_find_status_type(bare, &type));
        *valid = type != NULLTAG;
    }
    JOLV_TRACE("szStatusString = <%s>; szJustStatus = <%s>, lPositiveCheck = %s, lValidStatus = %s\n",
               condition ? condition : "", bare, yes_no(*positive), yes_no(*valid));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int CheckObjStatus(tag_t object, bool checkAll, int count, char** conditions, bool* answer)) {
    *answer = false;
    JOLV_TRACE("checkAll = <%d> \n", checkAll ? 1 : 0);
    // A null list or a negative count is treated as an empty list, for which the answer is whether
    // the object has any status.
    if (conditions == nullptr || count < 0) count = 0;
    Counters counters;
    ObjectStatuses statuses;
    int status = 0;
    JOLV_TRACED_CALL(status, ELM_ask_release_status_list(object, &statuses.count, statuses.tags.out()));
    if (status == 0) {
        JOLV_TRACE("Statuses of Revision count =<%d>\n", statuses.count);
        if (!checkAll) {
            // Becomes -1 for an object without statuses, which is never used as an index because
            // count_named_condition returns before its loop.
            statuses.first_examined = statuses.count - 1;
            JOLV_TRACE("checkAll is false. Look only at the last status of the object.\n");
        }
        JOLV_TRACE("iObjectStatusCount = <%d> --- iStatusCountList = <%d> \n", statuses.count, count);
        status = count_implicit_any(count, conditions, statuses.count, &counters);
        if (status == 0) status = count_conditions(count, conditions, statuses, &counters);
    }
    JOLV_TRACE("\n");
    // Also reached after a failure. If the status list could not be read, all counters are still 0
    // and the verdict is case 1, false.
    Verdict verdict = decide(counters, statuses.count > 0);
    JOLV_TRACE("Check Case %s - check %s\n", verdict.label, verdict.success ? "success" : "fails");
    *answer = verdict.success;
    JOLV_TRACE("*answer = %s \n", yes_no(*answer));
    return status;
} JOLV_TOOLKIT_END_STATUS
