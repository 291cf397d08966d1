// The named counters shared by the rename handler and the naming rules: search,
// creation with duplicate detection, the draw under the modify lock and the id
// formats, each behaviour run with both callers' rules.
#include "jolv_named_counter.hpp"

#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "objects_fixture.hpp"
#include "named_counters.hpp"

namespace {

using jolvtest::counters_named;
using jolvtest::make_counter;
using jolvtest::next_id_of;

using jolv::counter::Counter;
using jolv::counter::Rules;

// Sends names through the counter code once with the rename handler's rules and once with the
// naming rules, so what differs between the callers stands as a field of the rule set. A test
// seeds counters in the test store, lets find_or_create fill in a Counter and hands it to draw,
// then reads back the stored next id, the lock holder and the call counts. Locks of another
// session, failing calls and a hook before a call come from the VT_ functions. The format tests at
// the end need neither store nor rules.
struct RuleSet {
    const char* label;
    Rules rules;
    bool one_counter_for_both_cases;  // "partno" and "PartNo"
    long locking_refreshes;           // tried against a lock held elsewhere
};

void PrintTo(const RuleSet& set, std::ostream* os) { *os << set.label << " rules"; }

const RuleSet kSets[] = {
    {"handler", jolv::counter::kHandlerRules, false, 1},
    {"naming", jolv::counter::kNamingRules, true, 10},
};

class NamedCounter : public jolvtest::ObjectsTest, public ::testing::WithParamInterface<RuleSet> {
protected:
    const Rules& rules() const { return GetParam().rules; }
    // Chains the two calls in the order they need, as draw works on the Counter that
    // find_or_create fills in. The number starts at -1, so a draw that writes nothing cannot pass
    // for an id.
    int draw_from(const char* name, Counter* used = nullptr) {
        Counter c;
        EXPECT_EQ(jolv::counter::find_or_create(rules(), name, &c), 0) << name;
        if (used) *used = c;
        int number = -1;
        EXPECT_EQ(jolv::counter::draw(rules(), c, &number), 0) << name;
        return number;
    }
};

// The stored value is the next id to hand out, not the last one given: the first draw returns 1
// and leaves 2, which the second returns.
TEST_P(NamedCounter, ANewNameStartsAtOneAndHoldsTwoAfterTheFirstDraw) {
    Counter c;
    EXPECT_EQ(draw_from("PartNo", &c), 1);
    ASSERT_EQ(counters_named("PartNo").size(), 1u);
    EXPECT_EQ(counters_named("PartNo")[0], c.instance);
    EXPECT_EQ(next_id_of(c.instance), 2);
    EXPECT_EQ(VT_lock_holder(c.instance), 0) << "the draw gives its lock up";
    EXPECT_TRUE(VT_is_saved(c.instance));
    EXPECT_EQ(draw_from("PartNo"), 2);
    EXPECT_NE(log().find("SeedCounter not found; Build new SeedCounter:PartNo\n"), std::string::npos);
    EXPECT_EQ(log().find("Search for counter:PartNo\n") != std::string::npos, rules().search_trace);
}

// With the naming rules the draw takes 40 from "partno" and leaves 41; with the handler's it
// creates "PartNo" at 1 and leaves the 40 untouched. counters_named compares case exactly, hence
// the empty list in the first branch.
TEST_P(NamedCounter, LetterCaseMakesAnotherCounterOnlyWithTheHandlersRules) {
    tag_t lower = make_counter("partno", 40);
    int drawn = draw_from("PartNo");
    if (GetParam().one_counter_for_both_cases) {
        EXPECT_EQ(drawn, 40);
        EXPECT_EQ(next_id_of(lower), 41);
        EXPECT_TRUE(counters_named("PartNo").empty());
    } else {
        EXPECT_EQ(drawn, 1);
        EXPECT_EQ(next_id_of(lower), 40);
        EXPECT_EQ(counters_named("PartNo").size(), 1u);
    }
}

TEST_P(NamedCounter, EmptyNamesAreNeverChosenAndNeverSearchedFor) {
    tag_t unnamed = make_counter(nullptr, 7);
    tag_t empty = make_counter("", 8);
    EXPECT_EQ(draw_from("A"), 1);
    EXPECT_EQ(next_id_of(unnamed), 7);
    EXPECT_EQ(next_id_of(empty), 8);
    Counter c;
    EXPECT_NE(jolv::counter::find_or_create(rules(), "", &c), 0);
    EXPECT_EQ(c.instance, NULLTAG);
    EXPECT_EQ(counters_named("").size(), 1u) << "nothing created for the empty name";
}

TEST_P(NamedCounter, OfTwoCountersOfOneNameTheFirstListedServes) {
    tag_t first = make_counter("PartNo", 5);
    tag_t second = make_counter("PartNo", 50);
    EXPECT_EQ(draw_from("PartNo"), 5);
    EXPECT_EQ(draw_from("PartNo"), 6);
    EXPECT_EQ(next_id_of(first), 7);
    EXPECT_EQ(next_id_of(second), 50);
}

TEST_P(NamedCounter, ALockHeldElsewhereFailsTheDrawAndTheUnlockIsStillIssued) {
    tag_t held = make_counter("PartNo", 3);
    VT_lock_by_other_session(held, "bob", "node2");
    Counter c;
    ASSERT_EQ(jolv::counter::find_or_create(rules(), "PartNo", &c), 0);
    VT_reset_call_counts();
    int number = 99;
    EXPECT_EQ(jolv::counter::draw(rules(), c, &number), KDB_locked_by_other);
    EXPECT_EQ(number, -1);
    // The tries for the lock plus the refresh that unlocks: 1 + 1 = 2 calls for the handler, 10 +
    // 1 = 11 for naming. The id is not read at all, because two sessions could draw the same value
    // if it were read without the lock.
    EXPECT_EQ(VT_call_count("KDB_refresh_instances_any_class"), GetParam().locking_refreshes + 1);
    EXPECT_EQ(VT_call_count("KDB_ask_attr_int"), 0);
    EXPECT_EQ(VT_lock_holder(held), 2);
    EXPECT_EQ(next_id_of(held), 3);
}

// The draw sets number before it saves, so a plausible 1 can stand beside a failing status and the
// caller must go by the status. The raised value did not reach the store, so the next draw gives 1
// again.
TEST_P(NamedCounter, TheUnlockFollowsAFailingSave) {
    Counter c;
    ASSERT_EQ(jolv::counter::find_or_create(rules(), "PartNo", &c), 0);
    VT_fail_call("KDB_save_instances", 1, 515999);
    int number = -1;
    EXPECT_EQ(jolv::counter::draw(rules(), c, &number), 515999);
    EXPECT_EQ(number, 1) << "read before the save failed";
    EXPECT_EQ(VT_lock_holder(c.instance), 0);
    EXPECT_EQ(draw_from("PartNo"), 1) << "the failed draw used nothing up";
}

// Another session creates "PartNo" between the search and this session's creation.
void made_elsewhere(void*) { make_counter("PartNo", 20); }

// The search finds nothing, the other session's counter appears, and then this session's is
// created. The check after the creation sees the duplicate, deletes the new counter and draws 20
// from the other, leaving 21. Without it two counters would hand out ids for one name.
TEST_P(NamedCounter, ACounterMadeElsewhereMeanwhileServesAndTheNewOneIsDeleted) {
    VT_before_call("KDB_create_instance", 1, made_elsewhere, nullptr);
    Counter c;
    EXPECT_EQ(draw_from("PartNo", &c), 20);
    std::vector<tag_t> left = counters_named("PartNo");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], c.instance);
    EXPECT_EQ(next_id_of(c.instance), 21);
    EXPECT_EQ(VT_call_count("KDB_delete_instances"), 1);
}

// The failing call reads the name of a listed counter, so one has to exist. A search that broke
// off has not shown that "PartNo" is missing, and creating it then could make a duplicate.
TEST_P(NamedCounter, AFailingListingCreatesNothing) {
    make_counter("Other", 3);
    VT_fail_call("KDB_ask_attr_string", 1, 515999);
    Counter c;
    EXPECT_EQ(jolv::counter::find_or_create(rules(), "PartNo", &c), 515999);
    EXPECT_EQ(c.instance, NULLTAG);
    EXPECT_EQ(VT_call_count("KDB_create_instance"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothCallers, NamedCounter, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<RuleSet>& info) { return std::string(info.param.label); });

struct FormatCase {
    const char* format;
    bool number_only;  // valid without the text flag
    bool text_first;   // valid with it
};

// The text flag permits one %s before the number but does not demand it: "P%06d" passes either
// way, "%s%02d" needs the flag, and "%02d%s" fails because the text comes second. "%%" counts as
// literal text.
TEST(CounterFormat, OneNumberConversionAndLiteralTextOnly) {
    const FormatCase cases[] = {
        {"P%06d", true, true},   {"100%%-%04d", true, true}, {"%d", true, true},     {"%s", false, false},
        {"%n", false, false},    {"%d%d", false, false},     {"%ld", false, false},  {"abc", false, false},
        {"%s%02d", false, true}, {"%02d%s", false, false},   {"%s%s%d", false, false}, {"%-5d", false, false},
        {"%1234d", false, false}, {"P%", false, false},      {"", false, false},
        // A width above 128 is refused before any id is written; up to 128 it is taken.
        {"%2000d", false, false}, {"%999d", false, false},    {"P%0129d", false, false}, {"%s%129d", false, false},
        {"%128d", true, true},    {"P%0128d", true, true},    {"%05d", true, true},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(jolv::counter::format_is_valid(c.format, false), c.number_only) << c.format;
        EXPECT_EQ(jolv::counter::format_is_valid(c.format, true), c.text_first) << c.format << " (text first)";
    }
    EXPECT_FALSE(jolv::counter::format_is_valid(nullptr, true));
}

// The limit leaves out the closing null: 129 characters fail at 128 and fit at 129, filling all
// 130 bytes of the buffer. A refusal empties the buffer, so the id of the call before cannot be
// taken for a new one.
TEST(CounterFormat, IdsAreWrittenWholeOrRefused) {
    char out[130];
    ASSERT_TRUE(jolv::counter::format_id("P%06d", false, nullptr, 1, out, 128));
    EXPECT_STREQ(out, "P000001");
    ASSERT_TRUE(jolv::counter::format_id("100%%-%04d", false, nullptr, 7, out, 128));
    EXPECT_STREQ(out, "100%-0007");
    ASSERT_TRUE(jolv::counter::format_id("%s%02d", true, "4711-", 3, out, 128));
    EXPECT_STREQ(out, "4711-03");
    EXPECT_FALSE(jolv::counter::format_id("%s%02d", false, "4711-", 3, out, 128));
    EXPECT_STREQ(out, "");
    const std::string wide = std::string(120, 'x') + "%09d";  // 129 characters with the number
    EXPECT_FALSE(jolv::counter::format_id(wide.c_str(), false, nullptr, 5, out, 128));
    EXPECT_STREQ(out, "");
    ASSERT_TRUE(jolv::counter::format_id(wide.c_str(), false, nullptr, 5, out, 129));
    EXPECT_EQ(std::string(out).size(), 129u);
}

}  // namespace
