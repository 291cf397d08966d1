// The stand-in's instance calls of KDB (listing, creation, attributes by id, save,
// delete, refresh of any class) and the hook that runs before a call.
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks creating, listing, writing, saving, locking and deleting single instances by tag and
// attribute id, and the hooks that fire before a counted call. SetUp starts from a fresh model and
// resolves one class and two of its attributes into cls_, name_ and next_, which the tests pass to
// the KDB calls. A change needs this session's modify lock, so the tests move through create or
// lock, write, save and release, and check the status at each step. VT_lock_holder tells who has
// the lock: 0 for nobody, 1 for this session, 2 for another one.
class KdbInstances : public ::testing::Test {
protected:
    // The tags are looked up after the reset and the model definition, since they must belong to
    // the model the test runs on. A failed ASSERT here keeps the test body from running with zero
    // tags.
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        ASSERT_EQ(KDB_class_id_of_class("RombNextId", &cls_), 0);
        ASSERT_EQ(KDB_attr_id_of_attr("RombNextId", "name", &name_), 0);
        ASSERT_EQ(KDB_attr_id_of_attr("RombNextId", "next_id", &next_), 0);
    }
    // Copies the tags before giving the block back, so callers own nothing. It uses EXPECT because
    // ASSERT returns without a value, which a function returning a vector cannot do.
    std::vector<tag_t> listed() {
        int n = 0;
        tag_t* all = nullptr;
        EXPECT_EQ(KDB_instances_of_class(cls_, false, &n, &all), 0);
        std::vector<tag_t> v(all, all + n);
        HPA_free(all);
        return v;
    }
    tag_t cls_ = 0, name_ = 0, next_ = 0;
};

TEST_F(KdbInstances, ANewInstanceIsListedOnceSavedAndKeepsItsLockOnlyWhenAsked) {
    tag_t c = 0;
    ASSERT_EQ(KDB_create_instance(cls_, &c), 0);
    EXPECT_TRUE(listed().empty()) << "unsaved instances are not in the database";
    EXPECT_EQ(KDB_set_attr_string(1, &c, name_, "A"), 0);
    EXPECT_EQ(KDB_set_attr_int(1, &c, next_, 1), 0);
    // With true the save keeps the lock, so the holder is still 1 below; the later save with false
    // drops it to 0.
    EXPECT_EQ(KDB_save_instances(1, &c, true), 0);
    EXPECT_EQ(listed(), std::vector<tag_t>{c});
    EXPECT_EQ(VT_lock_holder(c), 1);
    // Refreshing with KDB_no_lock gives up the lock, which is why the write and the delete that
    // follow are both refused.
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &c, KDB_no_lock), 0);
    EXPECT_EQ(VT_lock_holder(c), 0);
    EXPECT_EQ(KDB_set_attr_int(1, &c, next_, 2), KDB_not_locked_for_change);
    EXPECT_EQ(KDB_delete_instances(1, &c), KDB_not_locked_for_change);
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &c, KDB_modify_lock), 0);
    EXPECT_EQ(KDB_set_attr_int(1, &c, next_, 2), 0);
    EXPECT_EQ(KDB_save_instances(1, &c, false), 0);
    EXPECT_EQ(VT_lock_holder(c), 0);
    int v = 0;
    EXPECT_EQ(KDB_ask_attr_int(c, next_, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 2);
    // The save with false released the lock, so it has to be taken again before the delete.
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &c, KDB_modify_lock), 0);
    EXPECT_EQ(KDB_delete_instances(1, &c), 0);
    EXPECT_TRUE(listed().empty());
}

// A name that was never set answers the null flag and a null pointer; one set to "" answers the
// empty flag and a real, empty string. The caller needs the flags or the pointer to tell them
// apart.
TEST_F(KdbInstances, StringAttributesTellNullFromEmpty) {
    tag_t none = VT_create_object("RombNextId", "RombNextId");
    tag_t empty = VT_create_object("RombNextId", "RombNextId");
    VT_set_prop_string(empty, "name", "");
    struct Case { tag_t object; bool null, is_empty; } cases[] = {{none, true, false}, {empty, false, true}};
    for (const Case& c : cases) {
        char* value = nullptr;
        logical is_null = false, is_empty = false;
        EXPECT_EQ(KDB_ask_attr_string(c.object, name_, &value, &is_null, &is_empty), 0);
        EXPECT_EQ(is_null, c.null);
        EXPECT_EQ(is_empty, c.is_empty);
        EXPECT_EQ(value == nullptr, c.null);
        HPA_free(value);
    }
    int v = 0;
    EXPECT_EQ(KDB_ask_attr_int(none, name_, &v, nullptr, nullptr), 38020) << "a string attribute";
    tag_t attr = 0;
    // item_id is resolved on Item, but the object asked is a RombNextId, so the valid attribute id
    // is still refused for it.
    ASSERT_EQ(KDB_attr_id_of_attr("Item", "item_id", &attr), 0);
    char* value = nullptr;
    EXPECT_EQ(KDB_ask_attr_string(none, attr, &value, nullptr, nullptr), KDB_attr_not_found);
}

// A revision shows its item's id as the item has it now: after the item's id was written (as a rename
// writes it, by the attribute), its revisions answer the new id, not the one they were made with.
TEST_F(KdbInstances, ARevisionAnswersTheIdItsItemHasNow) {
    VT_item_t item = VT_build_item("Item", "500", "", "A,B");
    tag_t attr = 0;
    ASSERT_EQ(KDB_attr_id_of_attr("Item", "item_id", &attr), 0);
    // The attribute write needs the lock, so the refresh with true comes first; the save stores
    // the id and the refresh with false lets the lock go.
    ASSERT_EQ(PRV_refresh(item.item, true), 0);
    ASSERT_EQ(KDB_set_attr_string(1, &item.item, attr, "NEW-5"), 0);
    ASSERT_EQ(PRV_save(item.item), 0);
    ASSERT_EQ(PRV_refresh(item.item, false), 0);
    for (tag_t object : {item.item, item.revs[0], item.revs[1]}) {
        char* id = nullptr;
        ASSERT_EQ(PRV_ask_value_string(object, "item_id", &id), 0);
        EXPECT_STREQ(id, "NEW-5");
        HPA_free(id);
    }
}

TEST_F(KdbInstances, AModifyLockHeldElsewhereIsRefused) {
    tag_t c = VT_create_object("RombNextId", "RombNextId");
    VT_lock_by_other_session(c, "bob", "node2");
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &c, KDB_modify_lock), KDB_locked_by_other);
    // A refresh without a lock succeeds even here, and leaves the other session's lock in place:
    // the holder stays 2.
    EXPECT_EQ(KDB_refresh_instances_any_class(1, &c, KDB_no_lock), 0);
    EXPECT_EQ(VT_lock_holder(c), 2);
}

void count_up(void* data) { ++*static_cast<int*>(data); }

// The count starts when the hook is set: the call made before it does not count, so with 2 the
// next call leaves runs at 0 and the one after makes it 1. A further call does not fire it again.
TEST_F(KdbInstances, AHookRunsOnceBeforeTheNthCallCountedFromNow) {
    tag_t c = 0;
    KDB_create_instance(cls_, &c);
    int runs = 0;
    VT_before_call("KDB_create_instance", 2, count_up, &runs);
    KDB_create_instance(cls_, &c);
    EXPECT_EQ(runs, 0);
    KDB_create_instance(cls_, &c);
    EXPECT_EQ(runs, 1);
    KDB_create_instance(cls_, &c);
    EXPECT_EQ(runs, 1);
    // With 1 this hook would fire on the very next call, so runs staying at 1 shows that the reset
    // removed it.
    VT_before_call("KDB_create_instance", 1, count_up, &runs);
    VT_reset_call_counts();
    KDB_create_instance(cls_, &c);
    EXPECT_EQ(runs, 1) << "a count reset drops the hooks";
}

}  // namespace
