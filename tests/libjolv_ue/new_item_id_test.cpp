// The exit UX_new_item_id through the host: modes per item type, counter mode with
// the rules per group and the id prefix, append mode, the formats, the counters'
// locks and the preference conversion.
#include <jolv/jolv_ng.h>
#include <jolv/jolv_profile.h>

#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ng_internal.hpp"
#include "ue_fixture.hpp"
#include "named_counters.hpp"

namespace {

using jolvtest::counters_named;
using jolvtest::make_counter;
using jolvtest::next_id_of;

using Answer = jolvtest::NamingAnswer;

// Calls the new-item-id exit through the host and checks its result, decision, modifiable flag and
// id, along with the counters and log it leaves. Rows of JOLV_NumberGenerator steer it:
// "Type=mode" picks the mode, where 1 draws from a counter and 2 appends to the old item's id, and
// "Type.group=format;counter;prefix" gives the rule for a draw. Most tests write rows, prepare
// counters or items that occupy ids, and then call this helper with an old item and a type, either
// of which may be 0. Counters persist within a test, so expected numbers depend on the order of
// the calls.
Answer new_item_id(tag_t object, tag_t type) { return jolvtest::call_naming_exit("UX_new_item_id", object, type); }

// Adds no set-up of its own, so the preference cache stays on and the first rows read hold until a
// test calls JOLV_SetDisableLocPrefCache(true).
class NewItemId : public jolvtest::UserExitTest {};

TEST_F(NewItemId, CounterModeWithoutRuleDrawsFromUxItemId) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    Answer first = new_item_id(0, 0);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.decision, 2);
    EXPECT_TRUE(first.modifiable);
    EXPECT_EQ(first.id, "000001");
    // Naming the type Item explicitly leads to the same mode and the same counter as passing no
    // type, hence the next number.
    EXPECT_EQ(new_item_id(0, type_tag("Item")).id, "000002");
    EXPECT_TRUE(logged("SeedCounter not found; Build new SeedCounter:UX_item_id"));
    // Stops the test here if the count is off, since the next line indexes the first element.
    ASSERT_EQ(counters_named("UX_item_id").size(), 1u);
    EXPECT_EQ(next_id_of(counters_named("UX_item_id")[0]), 3);
    EXPECT_TRUE(logged(" ->JOLV_new_item_id "));
    EXPECT_TRUE(logged(" <-JOLV_new_item_id "));
}

// Decision 0 leaves the id to the platform, while 2 comes with modes 1 and 3, of which only mode 1
// makes an id. ItemIdModifiable=0 changes the flag alone. The fifth case is the only one that
// draws, which is why it gets "000001".
TEST_F(NewItemId, ModesAndTheModifiableFlag) {
    struct Case {
        std::vector<const char*> rows;
        int result, decision;
        bool modifiable;
        const char* id;
    } cases[] = {
        {{}, 0, 0, true, "(none)"},
        {{"Item=0"}, 0, 0, true, "(none)"},
        {{"Item=3"}, 0, 2, true, "(none)"},
        {{"Item=0", "ItemIdModifiable=0"}, 0, 0, false, "(none)"},
        {{"Item=1", "ItemIdModifiable=0"}, 0, 2, false, "000001"},
        {{"Part=1"}, 0, 0, true, "(none)"},  // no type and no old item: the mode of "Item"
    };
    JOLV_SetDisableLocPrefCache(true);  // every call reads its rows anew
    for (const Case& c : cases) {
        // The case without rows removes the preference altogether instead of storing an empty
        // list.
        if (c.rows.empty()) VT_remove_preference("JOLV_NumberGenerator");
        else preference("JOLV_NumberGenerator", c.rows);
        Answer a = new_item_id(0, 0);
        std::string rows = c.rows.empty() ? "(no rows)" : c.rows[0];
        EXPECT_EQ(a.result, c.result) << rows;
        EXPECT_EQ(a.decision, c.decision) << rows;
        EXPECT_EQ(a.modifiable, c.modifiable) << rows;
        EXPECT_EQ(a.id, c.id) << rows;
    }
}

TEST_F(NewItemId, TheOldItemsTypeDecidesAndItsFailureCountsOnlyWhenAnIdIsMade) {
    JOLV_SetDisableLocPrefCache(true);
    VT_item_t part = VT_build_item("Part", "P1", "old", "A");
    // Only Part has a row, so an id can come out only if the type was taken from the old item.
    preference("JOLV_NumberGenerator", {"Part=1"});
    EXPECT_EQ(new_item_id(part.item, 0).id, "000001");
    VT_fail_call("KND_ask_object_type", 1, 515999);
    // When the old item's type cannot be read, the mode of Item applies. Mode 1 would make an id,
    // so the read error is returned; mode 0 below makes none, and the same error is dropped.
    preference("JOLV_NumberGenerator", {"Item=1"});
    Answer failed = new_item_id(part.item, 0);
    EXPECT_EQ(failed.result, 515999);
    EXPECT_EQ(failed.id, "(none)");
    VT_fail_call("KND_ask_object_type", 1, 515999);
    preference("JOLV_NumberGenerator", {"Item=0"});
    Answer left = new_item_id(part.item, 0);
    EXPECT_EQ(left.result, 0);
    EXPECT_EQ(left.decision, 0);
}

TEST_F(NewItemId, NumbersOfIdsInUseAreSkippedAndCounterNamesIgnoreCase) {
    preference("JOLV_NumberGenerator", {"Item=1", "Part=1", "Part.*=%06d;UX_ITEM_ID"});
    // The counter stands at 5 but "000005" is taken, so the first draw passes over it, returns 6
    // and leaves 7. Part's rule spells the name in capitals and still draws that 7 from the same
    // counter, without creating a second one.
    tag_t counter = make_counter("UX_item_id", 5);
    VT_build_item("Item", "000005", "in use", "A");
    EXPECT_EQ(new_item_id(0, type_tag("Item")).id, "000006");
    EXPECT_EQ(next_id_of(counter), 7);
    EXPECT_EQ(new_item_id(0, type_tag("Part")).id, "000007");
    EXPECT_EQ(next_id_of(counter), 8);
    EXPECT_TRUE(counters_named("UX_ITEM_ID").empty());
}

TEST_F(NewItemId, OfTwoCountersOfOneNameTheFirstListedServes) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    tag_t first = make_counter("UX_item_id", 10);
    // Differs from the first only in case, so both fit the search; the 50 must stay untouched.
    tag_t second = make_counter("ux_item_id", 50);
    EXPECT_EQ(new_item_id(0, 0).id, "000010");
    EXPECT_EQ(next_id_of(first), 11);
    EXPECT_EQ(next_id_of(second), 50);
    EXPECT_TRUE(logged("Search for counter:UX_item_id\n"));
}

// A rule for the user's own group beats one for the parent group, which beats "*". All ten cases
// draw from counter C, so their numbers run from 1 to 10 and inserting a case shifts those after
// it.
TEST_F(NewItemId, RulesByGroupParentAndPrefix) {
    VT_add_group("dept");
    VT_add_group("lab");
    VT_add_user("ben", "Ben", nullptr, false, "lab");
    VT_set_group_parent("eng", "dept");
    const char* extra_prefix[] = {"X-"};
    VT_set_preference("MY_PREFIX", 1, extra_prefix);
    const char* prefix[] = {"P-"};
    VT_set_preference("ITEM_id_prefix", 1, prefix);
    // The percent sign checks that the prefix is put before the formatted number and not read as
    // part of the format: "A%1" and "000010" give "A%1000010".
    const char* odd_prefix[] = {"A%1"};
    VT_set_preference("ODD_PREFIX", 1, odd_prefix);
    // The third field of a rule selects the prefix: "1" takes it from ITEM_id_prefix, "0" or
    // nothing means none, and another text names the preference to read. In "C;;1" the 1 is in the
    // fourth field and has no effect.
    struct Case {
        const char* user;
        std::vector<const char*> rules;
        const char* id;
    } cases[] = {
        {"anna", {"Item.*=G%06d;C", "Item.dept=D%06d;C", "Item.eng=E%06d;C"}, "E000001"},
        {"anna", {"Item.*=G%06d;C", "Item.dept=D%06d;C"}, "D000002"},
        {"anna", {"Item.*=G%06d;C"}, "G000003"},
        {"ben", {"Item.*=G%06d;C", "Item.dept=D%06d;C"}, "G000004"},  // lab has no parent
        {"anna", {"Item.*=%06d;C;1"}, "P-000005"},
        {"anna", {"Item.*=%06d;C;;1"}, "000006"},
        {"anna", {"Item.*=%06d;C;MY_PREFIX"}, "X-000007"},
        {"anna", {"Item.*=%06d;C;0"}, "000008"},
        {"anna", {"Item.*=%06d;C;EMPTY_PREFIX"}, "000009"},
        {"anna", {"Item.*=%06d;C;ODD_PREFIX"}, "A%1000010"},
    };
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        // The login sets the group whose rules are looked up, so it must come before the draw.
        ASSERT_TRUE(VT_login(c.user, nullptr));
        std::vector<const char*> rows{"Item=1"};
        rows.insert(rows.end(), c.rules.begin(), c.rules.end());
        preference("JOLV_NumberGenerator", rows);
        EXPECT_EQ(new_item_id(0, 0).id, c.id) << c.user << " " << c.rules.back();
    }
    EXPECT_TRUE(logged("USE  ItemId Prefix Preference:EMPTY_PREFIX  Value:undefined\n"));
    EXPECT_TRUE(logged("USE  ItemId Prefix Preference:ITEM_id_prefix  Value:P-\n"));
}

TEST_F(NewItemId, AppendModeDerivesTheIdFromTheOldOne) {
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    VT_item_t old_item = VT_build_item("Design", "4711-03", "old", "A");
    VT_build_item("Design", "4711-01", "in use", "A");
    VT_item_t unmatched = VT_build_item("Design", "ABC", "other", "A");
    JOLV_SetDisableLocPrefCache(true);
    // The first pattern is refused and logged, and the second matches "4711-". Counting starts at
    // 1 with the format %s%02d; "4711-01" is in use, so "4711-02" results.
    preference("JOLV_NumberGenerator", {"Design=2", "Design.Pattern1=.*", "Design.Pattern2=^[0-9]+-",
                                        "Design.Format2=%s%02d"});
    EXPECT_EQ(new_item_id(old_item.item, type_tag("Design")).id, "4711-02");
    EXPECT_TRUE(logged("Wrong Pattern for NewItemId_AppendMode:.*\n"));
    EXPECT_EQ(new_item_id(unmatched.item, type_tag("Design")).id, "000001") << "no pattern matches: counter mode";
    EXPECT_EQ(new_item_id(0, type_tag("Design")).id, "000002") << "no old item: counter mode";
    // A pattern that does not compile is logged and counts as no match, so the call falls back to
    // the counter, which has already handed out 1 and 2.
    preference("JOLV_NumberGenerator", {"Design=2", "Design.Pattern1=["});
    EXPECT_EQ(new_item_id(old_item.item, type_tag("Design")).id, "000003");
    EXPECT_TRUE(logged("Error in Pattern:[\n"));
    // Without a Format1 row the number is not padded, and "4711-1" is a different id from the
    // "4711-01" in use.
    preference("JOLV_NumberGenerator", {"Design=2", "Design.Pattern1=^[0-9]+-"});
    EXPECT_EQ(new_item_id(old_item.item, type_tag("Design")).id, "4711-1") << "the default format %s%d";
}

// A counter rule needs exactly one %d, with a width if wanted, and an append format needs %s
// before it. "%%" is allowed as a literal: number 2 in "P%d-%%" gives "P2-%". Refused formats
// return 1 and no id.
TEST_F(NewItemId, FormatsAreCheckedBeforeAnyNumberIsDrawn) {
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    VT_item_t old_item = VT_build_item("Design", "4711-03", "old", "A");
    tag_t counter = make_counter("C", 1);
    struct Case {
        const char* rule;
        bool append;
        const char* id;  // "(none)": refused with 1
    } cases[] = {
        {"Item.*=%06d;C", false, "000001"},
        {"Item.*=P%d-%%;C", false, "P2-%"},
        {"Design.Format1=%s%02d", true, "4711-01"},
        {"Item.*=%s;C", false, "(none)"},
        {"Item.*=%n;C", false, "(none)"},
        {"Item.*=%d%d;C", false, "(none)"},
        {"Item.*=%ld;C", false, "(none)"},
        {"Item.*=ABC;C", false, "(none)"},
        {"Design.Format1=%d%s", true, "(none)"},
        {"Item.*=X%099d;C", false, "(none)"},  // an id of 99 characters and one more
        {"Item.*=%2000d;C", false, "(none)"},   // a width above 128
        {"Item.*=%999d;C", false, "(none)"},
    };
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        int before = next_id_of(counter);
        if (c.append) preference("JOLV_NumberGenerator", {"Design=2", "Design.Pattern1=^[0-9]+-", c.rule});
        else preference("JOLV_NumberGenerator", {"Item=1", c.rule});
        Answer a = c.append ? new_item_id(old_item.item, type_tag("Design")) : new_item_id(0, 0);
        EXPECT_EQ(a.id, c.id) << c.rule;
        if (std::string(c.id) == "(none)") {
            EXPECT_EQ(a.result, 1) << c.rule;
            // This format is well formed and only its result is too long: "X" and 99 digits make
            // 100 characters. The counter is therefore not checked for it.
            if (std::string(c.rule) != "Item.*=X%099d;C") {
                EXPECT_EQ(next_id_of(counter), before) << c.rule;
            }
        }
    }
}

TEST_F(NewItemId, TheIdLoopEndsAfterItsPassBound) {
    // Three passes meet exactly the three ids in use below. "000004" is free, so a fourth pass
    // would have succeeded.
    jolv::ue::id_pass_limit() = 3;
    JOLV_SetDisableLocPrefCache(true);
    preference("JOLV_NumberGenerator", {"Item=1", "Item.*=%06d;C"});
    tag_t counter = make_counter("C", 1);
    for (const char* id : {"000001", "000002", "000003"}) VT_build_item("Item", id, "in use", "A");
    bool modifiable = false;
    char* id = nullptr;
    EXPECT_EQ(JOLV_new_item_id(0, 0, &modifiable, &id), 1);  // the linked copy, whose bound was lowered
    EXPECT_EQ(id, nullptr);
    // The numbers tried stay used up even though no id came out.
    EXPECT_EQ(next_id_of(counter), 4);
}

TEST_F(NewItemId, ALockHeldElsewhereGivesTenAttemptsAndNoId) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    tag_t counter = make_counter("UX_item_id", 1);
    VT_lock_by_other_session(counter, "bob", "node2");
    // Taken after the counter is made and locked, so the difference covers only the exit's own
    // refreshes.
    long before = VT_call_count("KDB_refresh_instances_any_class");
    Answer a = new_item_id(0, 0);
    EXPECT_EQ(a.result, KDB_locked_by_other);
    EXPECT_EQ(a.id, "(none)");
    // one refresh of the search, ten locking ones and the unlock
    EXPECT_EQ(VT_call_count("KDB_refresh_instances_any_class") - before, 12);
}

TEST_F(NewItemId, AFailingSetOrSaveIsReturnedAndTheCounterIsFreeAfter) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    tag_t counter = make_counter("UX_item_id", 1);
    // The two calls are the steps that store the next number. Whichever fails, its code is
    // returned and the lock is released.
    for (const char* call : {"KDB_set_attr_int", "KDB_save_instances"}) {
        VT_fail_call(call, 1, 515999);
        Answer a = new_item_id(0, 0);
        EXPECT_EQ(a.result, 515999) << call;
        EXPECT_EQ(a.id, "(none)") << call;
        EXPECT_EQ(VT_lock_holder(counter), 0) << call;
    }
    // Neither failure used up a number: a value set before the failed save does not survive it.
    EXPECT_EQ(new_item_id(0, 0).id, "000001");
}

// Stands in for another session that creates the counter first; the signature is the one
// VT_before_call expects, and the argument is not used.
void made_elsewhere(void*) { make_counter("UX_item_id", 40); }

TEST_F(NewItemId, ACounterMadeElsewhereBetweenSearchAndCreationServesBothDraws) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    // The hook fires just before the exit creates its counter, when its search has already found
    // none. The exit must then draw from the other counter, at 40, and leave no second one behind.
    VT_before_call("KDB_create_instance", 1, made_elsewhere, nullptr);
    EXPECT_EQ(new_item_id(0, 0).id, "000040");
    EXPECT_EQ(new_item_id(0, 0).id, "000041");
    ASSERT_EQ(counters_named("UX_item_id").size(), 1u);
    EXPECT_EQ(next_id_of(counters_named("UX_item_id")[0]), 42);
}

TEST_F(NewItemId, ChangedRowsCountAtOnceOnlyWithTheCacheDisabled) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    EXPECT_EQ(new_item_id(0, 0).id, "000001");
    preference("JOLV_NumberGenerator", {"Item=0"});
    EXPECT_EQ(new_item_id(0, 0).id, "000002") << "the cache keeps the first rows for the process";
    // Turning the cache off takes effect at once, even though rows are already cached. The call
    // under "Item=0" draws nothing, so the last id is 3.
    JOLV_SetDisableLocPrefCache(true);
    EXPECT_EQ(new_item_id(0, 0).decision, 0);
    preference("JOLV_NumberGenerator", {"Item=1"});
    EXPECT_EQ(new_item_id(0, 0).id, "000003");
}

}  // namespace
