/*
 * Checks how an object's release statuses are judged against a list of conditions, and how one
 * condition is taken apart into sign, name and keyword. The parameter table feeds CheckObjStatus
 * and compares the answer as well as the case number in the log, so a right answer reached through
 * the wrong branch still fails. The remaining tests arm failures in the platform calls and look at
 * what the output arguments hold then. The log wording is part of what is checked.
 */
#include <jolv/jolv_status_conditions.h>

#include <string>
#include <vector>

#include "status_objects.hpp"

namespace {

// The order of attaching matters: in ReleasedObsolete the last status is Obsolete, and that is the
// one looked at when check_all is false.
enum class Statuses { ReleasedObsolete, Released, None };

// One row of the decision table. A condition is a status name with an optional + or -, where -
// makes it a veto, or one of the keywords any and none. check_case is text because the log knows
// branches such as "4a" and "4b".
struct ConditionCase {
    Statuses statuses;
    bool check_all;
    std::vector<const char*> conditions;
    const char* check_case;
    bool expected;
};

// GoogleTest prints the parameter of a failing row through this operator, for example: case 5
// checkAll 1 {Released,-Obsolete,}.
std::ostream& operator<<(std::ostream& os, const ConditionCase& c) {
    os << "case " << c.check_case << " checkAll " << c.check_all << " {";
    for (const char* s : c.conditions) os << s << ",";
    return os << "}";
}

// WithParamInterface adds GetParam to a fixture that already derives from a test class, which is
// what TEST_P needs.
class CheckObjStatusTest : public jolvtest::StatusObjectsTest, public ::testing::WithParamInterface<ConditionCase> {
protected:
    tag_t object_for(Statuses s) {
        switch (s) {
        case Statuses::ReleasedObsolete: return object_with_statuses({"Released", "Obsolete"});
        case Statuses::Released: return object_with_statuses({"Released"});
        case Statuses::None: break;
        }
        return object_with_statuses({});
    }
};

TEST_P(CheckObjStatusTest, DecidesByTheCaseTable) {
    const ConditionCase& c = GetParam();
    tag_t obj = object_for(c.statuses);
    std::vector<char*> list;
    // The function takes non-const pointers, but these lead to string literals, so it must only
    // read them. For a row without conditions the list is empty and data() may be null, with a
    // count of 0.
    for (const char* s : c.conditions) list.push_back(const_cast<char*>(s));
    // Starting from the opposite of the expected value makes the row fail if the answer is never
    // written.
    bool answer = !c.expected;
    EXPECT_EQ(CheckObjStatus(obj, c.check_all, static_cast<int>(list.size()), list.data(), &answer), 0);
    EXPECT_EQ(answer, c.expected);
    // The blank and dash after the case number keep "1" from matching a line for case 10 or 11.
    std::string expected_line = std::string("Check Case ") + c.check_case + " - check " +
                                (c.expected ? "success" : "fails") + "\n";
    // The local variable hides the method of the same name, so the call needs this->.
    std::string log = this->log();
    EXPECT_NE(log.find(expected_line), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("*answer = ") + (c.expected ? "TRUE" : "FALSE") + " \n"), std::string::npos);
}

// One matching name is enough: Released passes in 4a although Obsolete does not match. A veto that
// hits wins over a match, as in {"Released", "-Obsolete"}. Vetoes alone imply any, so "-Frozen"
// passes in 11 on an object with statuses, while "-Released" fails in 4b on one without. An empty
// list also asks for some status: case 2 with one, case 1 without. Status names are case
// sensitive, keywords are not: "released" fails, "ANY" passes. With check_all false, only Obsolete
// counts.
INSTANTIATE_TEST_SUITE_P(
    Conditions, CheckObjStatusTest,
    ::testing::Values(
        ConditionCase{Statuses::ReleasedObsolete, true, {"Released"}, "4a", true},
        ConditionCase{Statuses::ReleasedObsolete, true, {"Released", "-Obsolete"}, "5", false},
        ConditionCase{Statuses::ReleasedObsolete, true, {"-Obsolete"}, "10", false},
        ConditionCase{Statuses::ReleasedObsolete, true, {"-Frozen"}, "11", true},
        ConditionCase{Statuses::ReleasedObsolete, true, {"+Released"}, "4a", true},
        ConditionCase{Statuses::ReleasedObsolete, true, {"released"}, "5", false},
        ConditionCase{Statuses::ReleasedObsolete, true, {"Frozen", "Obsolete"}, "4a", true},
        ConditionCase{Statuses::ReleasedObsolete, false, {"Released"}, "5", false},
        ConditionCase{Statuses::ReleasedObsolete, false, {"Obsolete"}, "4a", true},
        ConditionCase{Statuses::ReleasedObsolete, false, {"-Released"}, "11", true},
        ConditionCase{Statuses::ReleasedObsolete, false, {"ANY"}, "2", true},
        ConditionCase{Statuses::None, true, {"none"}, "2", true},
        ConditionCase{Statuses::None, true, {"any"}, "3", false},
        ConditionCase{Statuses::None, true, {"Released"}, "5", false},
        ConditionCase{Statuses::None, true, {"-Released"}, "4b", false},
        ConditionCase{Statuses::None, true, {"none", "Released"}, "6", true},
        ConditionCase{Statuses::None, true, {"none", "any", "Released"}, "6", true},  // "none" decides before "any"
        ConditionCase{Statuses::None, true, {"any", "Released"}, "7", false},
        ConditionCase{Statuses::None, false, {"any", "-Released"}, "7", false},
        ConditionCase{Statuses::None, true, {}, "1", false},
        ConditionCase{Statuses::None, false, {"None"}, "2", true},
        ConditionCase{Statuses::Released, true, {"none"}, "3", false},
        ConditionCase{Statuses::Released, true, {"none", "Released"}, "8", true},
        ConditionCase{Statuses::Released, true, {"none", "Frozen"}, "9", false},
        ConditionCase{Statuses::Released, true, {"any", "-Released"}, "10", false},
        ConditionCase{Statuses::Released, true, {}, "2", true},
        ConditionCase{Statuses::Released, true, {"-any", "Released"}, "11", true}));

using StatusConditionTest = jolvtest::StatusObjectsTest;

// Each condition is compared with each status, starting from the last one attached. Here Obsolete
// differs and Released matches, so one condition yields a fail count of 1 and a match count of 1.
TEST_F(StatusConditionTest, CountersAreTracedPerCondition) {
    tag_t obj = object_with_statuses({"Released", "Obsolete"});
    char released[] = "Released";
    char* list[] = {released};
    bool answer = false;
    ASSERT_EQ(CheckObjStatus(obj, true, 1, list, &answer), 0);
    std::string log = this->log();
    EXPECT_NE(log.find("check 1 of 1 for Status = <Released> is set = TRUE\n"), std::string::npos) << log;
    EXPECT_NE(log.find("check against object status 2 of 2 = <Obsolete>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("check against object status 1 of 2 = <Released>\n"), std::string::npos) << log;
    EXPECT_NE(log.find("iPositiveConditionMatchCount = 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("iPositiveConditionFailCount  = 1\n"), std::string::npos) << log;
}

// Without the status list nothing is counted, and the decision still runs, ending in case 1 as for
// an object without statuses and conditions. The answer starts as true to show that it is
// overwritten even though the call fails.
TEST_F(StatusConditionTest, FailingStatusListDecidesOnEmptyCountersAndReturnsTheStatus) {
    tag_t obj = object_with_statuses({"Released"});
    VT_fail_call("ELM_ask_release_status_list", 1, 515001);
    char released[] = "Released";
    char* list[] = {released};
    bool answer = true;
    EXPECT_EQ(CheckObjStatus(obj, true, 1, list, &answer), 515001);
    EXPECT_FALSE(answer);
    EXPECT_NE(log().find("Check Case 1 - check fails\n"), std::string::npos);
}

// The second type lookup fails, after Obsolete was compared and before Released is. Answer and
// status are independent: the answer is true while 515002 is returned, so a true answer alone does
// not show that all statuses were examined.
TEST_F(StatusConditionTest, FailingTypeNameStopsTheCountingWithTheStatus) {
    tag_t obj = object_with_statuses({"Released", "Obsolete"});
    VT_fail_call("SVT_ask_release_status_type", 2, 515002);
    char frozen[] = "-Frozen";
    char* list[] = {frozen};
    bool answer = false;
    EXPECT_EQ(CheckObjStatus(obj, true, 1, list, &answer), 515002);
    // Implicit any and one examined status (Obsolete) differing from the veto.
    EXPECT_TRUE(answer);
    EXPECT_NE(log().find("Check Case 11 - check success\n"), std::string::npos);
}

struct ValidateCase {
    const char* condition;
    const char* bare;
    bool positive;
    bool valid;
    bool any;
    bool none;
};

// Validity means that the name without its sign is a known status type or a keyword. "-Unknown"
// loses its sign and is invalid, "-None" is valid with the none flag set and still negative, and
// the empty text is invalid but positive.
TEST_F(StatusConditionTest, ValidateSingleStatusStripsTheSignAndKnowsTheKeywords) {
    const ValidateCase cases[] = {
        {"Released", "Released", true, true, false, false},
        {"+Released", "Released", true, true, false, false},
        {"-Obsolete", "Obsolete", false, true, false, false},
        {"-Unknown", "Unknown", false, false, false, false},
        {"released", "released", true, false, false, false},
        {"ANY", "ANY", true, true, true, false},
        {"-None", "None", false, true, false, true},
        {"+nOnE", "nOnE", true, true, false, true},
        {"", "", true, false, false, false},
    };
    for (const ValidateCase& c : cases) {
        const char* bare = nullptr;
        // All four flags start inverted, so each of them has to be written in every row.
        bool positive = !c.positive, valid = !c.valid, any = !c.any, none = !c.none;
        EXPECT_EQ(ValidateSingleStatus(c.condition, &bare, &positive, &valid, &any, &none), 0);
        EXPECT_STREQ(bare, c.bare) << c.condition;
        EXPECT_EQ(positive, c.positive) << c.condition;
        EXPECT_EQ(valid, c.valid) << c.condition;
        EXPECT_EQ(any, c.any) << c.condition;
        EXPECT_EQ(none, c.none) << c.condition;
        if (*c.condition != '\0') {
            // The bare name is not a copy: it points into the caller's text, one character further
            // when there is a sign, since the bool adds 0 or 1. It is usable only as long as that
            // text. The empty text is left out, because there only the content is fixed.
            EXPECT_EQ(bare, c.condition + (c.condition[0] == '+' || c.condition[0] == '-'));
        }
    }
    EXPECT_NE(log().find("szStatusString = <-Obsolete>; szJustStatus = <Obsolete>, lPositiveCheck = FALSE, "
                         "lValidStatus = TRUE\n"),
              std::string::npos);
}

// The sign is evaluated in spite of the failing lookup, so positive becomes true while valid is
// cleared. The null pointers show that the two keyword flags are optional.
TEST_F(StatusConditionTest, ValidateSingleStatusReturnsAFailingLookup) {
    VT_fail_call("STU_find_status_type", 1, 515003);
    const char* bare = nullptr;
    bool positive = false, valid = true;
    EXPECT_EQ(ValidateSingleStatus("Released", &bare, &positive, &valid, nullptr, nullptr), 515003);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(positive);
    EXPECT_EQ(VT_call_count("STU_find_status_type"), 1);
    EXPECT_EQ(ValidateSingleStatus("any", &bare, &positive, &valid, nullptr, nullptr), 0);
    EXPECT_EQ(VT_call_count("STU_find_status_type"), 1) << "a keyword needs no lookup";
}

}  // namespace
