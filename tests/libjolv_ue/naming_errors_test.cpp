// The error paths of the new-item-id exit through the host: the type's name that cannot be read, a named
// counter that cannot hand out a next number, and the ten locking attempts of a draw at their edge.
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "named_counters.hpp"
#include "ue_fixture.hpp"

namespace {

using jolvtest::make_counter;
using jolvtest::next_id_of;

constexpr int kInjected = 515999;

using Answer = jolvtest::NamingAnswer;

Answer new_item_id(tag_t object, tag_t type) { return jolvtest::call_naming_exit("UX_new_item_id", object, type); }

// The rows are read anew at every call.
class NamingErrors : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        JOLV_SetDisableLocPrefCache(true);
    }
};

// The given type's name cannot be read: no mode is known, so whatever the type's row (or the row of Item, the
// name taken when no type is given) says, the case is left to the platform, and no id is made or number drawn.
TEST_F(NamingErrors, ATypeNameThatCannotBeReadLeavesTheCaseToThePlatform) {
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    VT_item_t old_item = VT_build_item("Design", "4711-03", "old", "A");
    tag_t counter = make_counter("UX_item_id", 1);
    const struct {
        const char* mode;
        int result, decision;  // as the host hands them on
    } cases[] = {{"Design=1", 0, 0}, {"Design=2", 0, 0}, {"Design=0", 0, 0}};
    for (const auto& c : cases) {
        preference("JOLV_NumberGenerator", {c.mode, "Item=1", "Design.Pattern1=^[0-9]+-"});
        VT_fail_call("KND_ask_name2", 1, kInjected);
        Answer a = new_item_id(old_item.item, type_tag("Design"));
        EXPECT_EQ(a.result, c.result) << c.mode;
        EXPECT_EQ(a.decision, c.decision) << c.mode;
        EXPECT_EQ(a.id, "(none)") << c.mode;
        EXPECT_EQ(next_id_of(counter), 1) << c.mode << ": no number drawn";
        VT_clear_failures();
    }
    preference("JOLV_NumberGenerator", {"Design=1"});
    EXPECT_EQ(new_item_id(old_item.item, type_tag("Design")).id, "000001") << "the same call without the failure";
}

// A counter at the largest number has none after it: no id, the counter unchanged and free.
TEST_F(NamingErrors, ACounterThatCannotHandOutANextNumberGivesNoId) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    tag_t full = make_counter("UX_item_id", INT_MAX);
    Answer a = new_item_id(0, 0);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.id, "(none)");
    EXPECT_EQ(next_id_of(full), INT_MAX);
    EXPECT_EQ(VT_lock_holder(full), 0);
    EXPECT_TRUE(logged("cannot hand out a number after 2147483647\n")) << log();

    tag_t last = make_counter("Last", INT_MAX - 1);
    preference("JOLV_NumberGenerator", {"Item=1", "Item.*=%d;Last"});
    EXPECT_EQ(new_item_id(0, 0).id, "2147483646") << "the number before it is handed out";
    EXPECT_EQ(next_id_of(last), INT_MAX);
    EXPECT_EQ(new_item_id(0, 0).result, 1);
}

// A lock that is given up before the tenth locking attempt lets the draw succeed; one held through all ten
// fails it.
TEST_F(NamingErrors, TheTenthLockingAttemptStillDraws) {
    preference("JOLV_NumberGenerator", {"Item=1"});
    tag_t counter = make_counter("UX_item_id", 1);
    VT_reset_call_counts();
    ASSERT_EQ(new_item_id(0, 0).id, "000001");
    // The search's refreshes, the locking one and the unlock: the lock is the last but one.
    const long first_lock = VT_call_count("KDB_refresh_instances_any_class") - 1;
    for (int refused : {9, 10}) {
        SCOPED_TRACE(std::to_string(refused) + " attempts refused");
        for (int k = 0; k < refused; ++k)
            VT_fail_call("KDB_refresh_instances_any_class", first_lock + k, KDB_locked_by_other);
        int before = next_id_of(counter);
        Answer a = new_item_id(0, 0);
        if (refused == 9) {
            EXPECT_EQ(a.result, 0);
            EXPECT_EQ(a.id, "00000" + std::to_string(before));
            EXPECT_EQ(next_id_of(counter), before + 1);
        } else {
            EXPECT_EQ(a.result, KDB_locked_by_other);
            EXPECT_EQ(a.id, "(none)");
            EXPECT_EQ(next_id_of(counter), before);
        }
        EXPECT_EQ(VT_lock_holder(counter), 0);
        VT_clear_failures();
    }
}

}  // namespace
