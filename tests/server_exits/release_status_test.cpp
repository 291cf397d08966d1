// Release statuses: the status object CJOLV_Status1 and the operations of CJOLV_Status.
#include <jolv/jolv_item.h>
#include <jolv/jolv_se_status.h>

#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>

#include <string>
#include <vector>

#include "objects_fixture.hpp"

namespace {

// The present time held for a test, on the last second of a year.
const date_s kHeldTime{2016, 11, 31, 23, 59, 59};
// Handed to set_time_source in place of the clock. Months count from 0 in date_s, so the 11 in the
// held time is December.
void held_time(date_s* now) { *now = kHeldTime; }

// Runs the status operations on small objects and then reads back what they left: the status list,
// the names, the release date and the lock. Failures are armed by call name and number, and
// cleared before the next object is used. Statuses made on the way are found by comparing tags
// with a probe object made just before. A test that swaps the time source puts it back itself.
class ReleaseStatusTest : public jolvtest::ObjectsTest {
protected:
    // Returns a copy, so a list taken before an operation can be compared after it. An object
    // without statuses gives an empty vector.
    static std::vector<tag_t> statuses(tag_t object) {
        const tag_t* tags = nullptr;
        int n = VT_get_prop_tags(object, "release_status_list", &tags);
        return std::vector<tag_t>(tags, tags + n);
    }
    static std::string name_of(tag_t status) {
        const char* n = VT_get_prop_string(status, "name");
        return n ? n : "<none>";
    }
    // The record starts zeroed, and the tests read a year of 0 as "no release date".
    static date_s released(tag_t object) {
        date_s d{};
        PRV_ask_value_date(object, "date_released", &d);
        return d;
    }
    // The release date is set even when no names are given, so that a test can see whether an
    // operation on an object without statuses leaves it alone. Month 5 is June.
    static tag_t object_with(std::vector<const char*> names) {
        tag_t o = VT_create_workspace_object("Folder", "f");
        for (const char* n : names) VT_add_release_status(o, n, date_s{2016, 5, 1, 0, 0, 0});
        VT_set_prop_date(o, "date_released", date_s{2016, 5, 1, 0, 0, 0});
        return o;
    }
    // The objects made since the probe was (the stand-in hands out tags in order), the probe's end left out.
    static std::vector<tag_t> made_since(tag_t probe) {
        tag_t end = VT_create_workspace_object("Folder", "probe end");
        std::vector<tag_t> out;
        // Both ends are left out. With the probe at 10, a status made as 11 and the end at 12,
        // only 11 is looked at, and it drops out if it was deleted. An empty result thus means
        // that nothing was made or that all of it is gone again.
        for (tag_t t = probe + 1; t < end; ++t)
            if (VT_object_exists(t)) out.push_back(t);
        return out;
    }
    static bool same_date(const date_s& a, const date_s& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
               a.minute == b.minute && a.second == b.second;
    }
};

TEST_F(ReleaseStatusTest, NamesDecideWhetherAStatusObjectIsMade) {
    // 32 characters is the longest name that is accepted; the 33 below are one too many.
    const std::string name32(32, 'n');
    {
        CJOLV_Status1 s(name32.c_str());
        ASSERT_NE(s.RelStateTag(), 0u);
        EXPECT_EQ(name_of(s.RelStateTag()), name32);
    }
    tag_t object = object_with({"Old"});
    {
        // A name that is too long gives a marker text and no status object. Set then answers 0 and
        // leaves the object as it is, so only the log tells the caller.
        CJOLV_Status1 s(std::string(33, 'n').c_str());
        EXPECT_STREQ(s.State(), "JOLV_TO_LONG_STATE_DEF");
        EXPECT_EQ(s.RelStateTag(), 0u);
        EXPECT_EQ(s.Set(object), 0);
        EXPECT_EQ(statuses(object).size(), 1u) << "the object is untouched";
    }
    EXPECT_EQ(count_in_log("CJOLV_Status1::Init Status to long:" + std::string(33, 'n') + "\n"), 1);
    EXPECT_EQ(count_in_log("CJOLV_Status1::Set _tagRelState==NULLTAG (not init)\n"), 1);
    // Starts the count anew, so the zero below speaks for the empty name alone: the constructor
    // ends before it looks up any attribute.
    VT_reset_call_counts();
    {
        CJOLV_Status1 s("");
        EXPECT_STREQ(s.State(), "JOLV_UNDEF_OR_EMPTY_STATE_DEF");
        EXPECT_EQ(VT_call_count("KDB_attr_id_of_attr"), 0);
    }
    EXPECT_EQ(count_in_log("CJOLV_Status1::Init empty Status\n"), 1);
    {
        // "none" has no status object either, but here Set does act: it takes the old statuses off
        // and clears the release date. A missing tag alone therefore does not tell the two cases
        // apart.
        CJOLV_Status1 none("none");
        EXPECT_EQ(none.RelStateTag(), 0u);
        EXPECT_EQ(none.Set(object), 0);
        EXPECT_TRUE(statuses(object).empty());
        EXPECT_EQ(released(object).year, 0) << "the release date is cleared";
        CJOLV_Status1 other("None");
        EXPECT_NE(other.RelStateTag(), 0u) << "only \"none\" stands for no status";
    }
}

TEST_F(ReleaseStatusTest, DatesOfTheThreeConstructors) {
    // December is month 11, so "31.12.2015" has to come out as {2015, 11, 31}, with the time at
    // zero.
    const date_s lastOfYear{2015, 11, 31, 0, 0, 0};
    for (const char* text : {"31.12.2015", "31.12.2015 10:11", "31.12.2015 23:59:59"}) {
        CJOLV_Status1 s("R", text);
        EXPECT_TRUE(same_date(s.ReleaseDate(), lastOfYear)) << text << ": a time behind the date is not read";
        ASSERT_NE(s.RelStateTag(), 0u) << text;
        // The date is also written to the status object, not just kept in s.
        EXPECT_TRUE(same_date(released(s.RelStateTag()), lastOfYear)) << text;
    }
    EXPECT_EQ(count_in_log("CJOLV_Status1 invalid date:"), 0);
    tag_t kept = object_with({"Old"});
    // A month of 13, a text that is no date and an empty text. Each must be refused before a
    // status object is made.
    for (const char* bad : {"31.13.2015", "x", ""}) {
        tag_t probe = VT_create_workspace_object("Folder", "probe");
        CJOLV_Status1 rejected("R", bad);
        EXPECT_EQ(rejected.RelStateTag(), 0u) << bad << ": no status dated 1 February 1970";
        EXPECT_TRUE(made_since(probe).empty()) << bad;
        EXPECT_EQ(count_in_log(std::string("CJOLV_Status1 invalid date:") + bad + "\n"), 1) << log();
        // Unlike a name that is too long, a bad date makes Set fail.
        EXPECT_NE(rejected.Set(kept), 0) << bad << ": a status never made is no success";
        EXPECT_EQ(statuses(kept).size(), 1u) << bad << ": the object keeps its status";
    }
    const date_s record{2017, 2, 3, 4, 5, 6};
    CJOLV_Status1 copied("R", &record);
    EXPECT_TRUE(same_date(copied.ReleaseDate(), record));
    // The held time covers the constructor alone. The date is read after the clock is back, which
    // shows that it was fixed when the status was made.
    jolv::item::set_time_source(held_time);
    CJOLV_Status1 now("R");
    jolv::item::set_time_source(nullptr);
    EXPECT_TRUE(same_date(now.ReleaseDate(), kHeldTime)) << "dated now";
    tag_t object = object_with({});
    EXPECT_EQ(copied.Set(object), 0);
    // Set carries the status's own date over to the object, time included.
    EXPECT_TRUE(same_date(released(object), record));
}

TEST_F(ReleaseStatusTest, StatusObjectLivesAsLongAsSomethingReferencesIt) {
    tag_t unused = 0;
    {
        CJOLV_Status1 s("R");
        // The tag is kept outside the block because the destructor runs at its end, and the
        // question is what became of the status object then.
        unused = s.RelStateTag();
    }
    EXPECT_FALSE(VT_object_exists(unused));
    EXPECT_EQ(count_in_log("Delete StausObject\n"), 1);

    tag_t a = object_with({"Old"}), b = object_with({});
    tag_t shared = 0;
    {
        CJOLV_Status1 s("R");
        shared = s.RelStateTag();
        EXPECT_EQ(s.Set(a), 0);
        EXPECT_EQ(s.Set(b), 0);
        // Set takes the old statuses off first, and here the old one is the status being set. It
        // must survive that and end up in the list once, not twice.
        EXPECT_EQ(s.Set(a), 0) << "set again on an object that carries it";
        EXPECT_EQ(statuses(a), std::vector<tag_t>{shared});
        EXPECT_TRUE(VT_object_exists(shared));
    }
    // The destructor has run by now. It leaves the status object alone because a and b still
    // reference it.
    EXPECT_TRUE(VT_object_exists(shared));
    EXPECT_EQ(statuses(b), std::vector<tag_t>{shared});
    CJOLV_Status1 none("none");
    // Taking the status off a must not delete it, as b is a second referencer. The lock on a has
    // to be gone afterwards.
    EXPECT_EQ(none.DelAllState(a), 0);
    EXPECT_TRUE(statuses(a).empty());
    EXPECT_TRUE(VT_object_exists(shared)) << "b still carries it";
    EXPECT_EQ(VT_lock_holder(a), 0);
}

TEST_F(ReleaseStatusTest, UnloadableEntriesStayWhereTheyStand) {
    tag_t object = object_with({"U", "S1"});
    tag_t u = statuses(object)[0];
    // From here on the first entry stands for a status that cannot be loaded.
    VT_set_stub(u, true);
    CJOLV_Status1 s("R");
    EXPECT_EQ(s.DelAllState(object), 0);
    // S1 goes, while the unloadable entry keeps its place. The Set below appends behind it, so the
    // order is the old entry, then the new status.
    EXPECT_EQ(statuses(object), std::vector<tag_t>{u});
    EXPECT_EQ(s.Set(object), 0);
    EXPECT_EQ(statuses(object), (std::vector<tag_t>{u, s.RelStateTag()}));

    tag_t other = object_with({"U", "S1"});
    tag_t s1 = statuses(other)[1];
    VT_set_stub(statuses(other)[0], true);
    tag_t sharer = object_with({});
    // A second object now references S1, so DelReleaseStatusObj may take it off the first one but
    // must not delete it.
    VT_set_prop_tags(sharer, "release_status_list", 1, &s1);
    EXPECT_EQ(CJOLV_Status::DelReleaseStatusObj(other, true), 0);
    EXPECT_EQ(statuses(other).size(), 1u);
    EXPECT_TRUE(VT_object_exists(s1)) << "another object carries it";

    tag_t plain = object_with({});
    // With no status to take off, the date given by object_with stays at 2016.
    EXPECT_EQ(s.DelAllState(plain), 0);
    EXPECT_EQ(released(plain).year, 2016) << "without statuses the date stays";
}

TEST_F(ReleaseStatusTest, NotModifiableObjectsAndFailuresLeaveNoLockBehind) {
    tag_t object = object_with({"Old"});
    VT_set_modifiable(object, false);
    CJOLV_Status1 s("R");
    EXPECT_EQ(s.Set(object), 919401);
    EXPECT_EQ(s.DelAllState(object), 919401);
    EXPECT_EQ(statuses(object).size(), 1u);
    EXPECT_EQ(count_in_log("CJOLV_Status1::Set Object not modifiable\n"), 1);
    // Two lines from one Set and one DelAllState: Set goes through DelAllState, so its refusal is
    // logged by both.
    EXPECT_EQ(count_in_log("CJOLV_Status1::DelAllState Object not modifiable\n"), 2);

    const struct {
        const char* function;
        int which;  // 0 Set, 1 DelAllState, 2 SetRelDate with the flag
    } cases[] = {{"KDB_append_attr_tags", 0}, {"KDB_remove_from_attr", 1}, {"PRV_save", 2}};
    for (const auto& c : cases) {
        // Every round gets a new object, as the failed call may have changed the one before.
        tag_t o = object_with({"Old"});
        VT_fail_call(c.function, 1, 919999);
        // All three operations lock the object, fail at a different step and must still give the
        // lock back.
        int rc = c.which == 0 ? s.Set(o) : c.which == 1 ? s.DelAllState(o) : CJOLV_Status::SetRelDate(o, true);
        EXPECT_EQ(rc, 919999) << c.function;
        EXPECT_EQ(VT_lock_holder(o), 0) << c.function;
        // Keeps a failure that is still armed from reaching the next round.
        VT_clear_failures();
    }
}

// A status that cannot be made whole (looked up, created, named, dated, saved and released) leaves no
// status object behind, and every Set and DelAllState with it answers the failure and changes nothing.
TEST_F(ReleaseStatusTest, AStatusNotMadeWholeIsDeletedAndRefusedEveryTime) {
    // These follow the making of a status from the attribute lookups to the last refresh, so each
    // row stops it at a later point or at another lookup.
    const struct {
        const char* function;
        long nth;
    } failing[] = {{"KDB_attr_id_of_attr", 1},      {"KDB_attr_id_of_attr", 3}, {"STU_create_release_status", 1},
                   {"KDB_set_attr_string", 1},      {"KDB_set_attr_date", 1},   {"KDB_save_instances", 1},
                   {"KDB_refresh_instances_any_class", 1}};
    for (const auto& f : failing) {
        const std::string what = std::string(f.function) + "#" + std::to_string(f.nth);
        for (const char* name : {"R", "none"}) {
            tag_t object = object_with({"Old"});
            tag_t old = statuses(object)[0];
            tag_t probe = VT_create_workspace_object("Folder", "probe");
            VT_fail_call(f.function, f.nth, 919999);
            CJOLV_Status1 s(name);
            // Cleared before Set and DelAllState run, so the 919999 they answer is the one the
            // status object remembered from its constructor.
            VT_clear_failures();
            // With "none" only the attribute lookups take place in the constructor. The other
            // failures would never be met, so there is nothing to check.
            if (std::string(name) == "none" && std::string(f.function) != "KDB_attr_id_of_attr") continue;
            EXPECT_EQ(s.RelStateTag(), 0u) << what;
            EXPECT_TRUE(made_since(probe).empty()) << what << ": the half-made status is deleted";
            // The second round shows that the failure stays with the status object and is not used
            // up by the first answer.
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(s.Set(object), 919999) << what << " " << name;
                EXPECT_EQ(s.DelAllState(object), 919999) << what << " " << name;
            }
            EXPECT_EQ(statuses(object), std::vector<tag_t>{old}) << what << " " << name;
            EXPECT_EQ(name_of(old), "Old");
            EXPECT_EQ(VT_lock_holder(object), 0) << what;
        }
    }
    EXPECT_EQ(count_in_log("CJOLV_Status1::Init Status R not made (919999)\n"), 4) << "naming, dating, saving, releasing";
    // Seven failures with the name "R", each answered by Set in two rounds, give 14 lines. Those
    // for "none" carry that name and are not counted here.
    EXPECT_EQ(count_in_log("CJOLV_Status1::Set Status R not made (919999)\n"), 14);
}

// Set ends with a failure of taking the old statuses off, before the new one is appended.
TEST_F(ReleaseStatusTest, SetStopsWhenTheOldStatusesCannotGo) {
    const struct {
        const char* function;
        long nth;
        size_t left;  // statuses the object then carries
    } failing[] = {{"KDB_length_of_attr", 1, 1},  {"KDB_ask_attr_tags", 1, 1},
                   {"KDB_remove_from_attr", 1, 1}, {"KDB_save_instances", 1, 1}};
    // One status serves all rounds. It is made before any failure is armed, so its own calls
    // cannot meet one.
    CJOLV_Status1 s("R");
    for (const auto& f : failing) {
        tag_t object = object_with({"Old"});
        VT_fail_call(f.function, f.nth, 919999);
        EXPECT_EQ(s.Set(object), 919999) << f.function;
        VT_clear_failures();
        // An ASSERT, because the next check reads the first entry and needs it to be there.
        ASSERT_EQ(statuses(object).size(), f.left) << f.function << ": the new status is never appended";
        if (f.left == 1) {
            EXPECT_EQ(name_of(statuses(object)[0]), "Old") << f.function;
        }
        EXPECT_EQ(VT_lock_holder(object), 0) << f.function;
    }
    // After four failed calls the same status can still be set: a failure on the object's side
    // does not spoil it.
    tag_t object = object_with({"Old"});
    EXPECT_EQ(s.Set(object), 0) << "the status stays usable";
    EXPECT_EQ(statuses(object), std::vector<tag_t>{s.RelStateTag()});
}

// An old status object that is off the object but cannot be deleted (its referencers unknown, its lock
// held by another session, its deletion refused) is left and logged: Set appends the new status all the
// same, while DelAllState alone answers the failure.
TEST_F(ReleaseStatusTest, AnOldStatusThatCannotBeDeletedIsLeftAndSetGoesOn) {
    const struct {
        const char* what;
        const char* function;  // failing with 919999, or none: another session holds the old status's lock
        int failure;
    } cases[] = {{"referencers", "KDB_referencers_of_instance", 919999},
                 {"deletion", "KDB_delete_instances", 919999},
                 {"lock of another session", nullptr, 33030}};
    CJOLV_Status1 s("R");
    for (const auto& c : cases) {
        for (bool alone : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (alone ? ", DelAllState" : ", Set"));
            tag_t object = object_with({"Old"});
            const tag_t old = statuses(object)[0];
            // Where no function is named, nothing is armed; the old status's lock is held by
            // another session instead, and 33030 is the code expected from that.
            if (c.function) VT_fail_call(c.function, 1, c.failure);
            else VT_lock_by_other_session(old, "bob", "node7");
            // The same failure gives two answers: DelAllState alone returns it, while Set logs it,
            // goes on and answers 0.
            EXPECT_EQ(alone ? s.DelAllState(object) : s.Set(object), alone ? c.failure : 0);
            VT_clear_failures();
            // Lifts the other session's lock again; in the rounds that never set it there is
            // nothing to lift.
            VT_lock_by_other_session(old, nullptr, nullptr);
            EXPECT_EQ(statuses(object), alone ? std::vector<tag_t>{} : std::vector<tag_t>{s.RelStateTag()});
            // The old date goes in both cases. After DelAllState none is left, after Set it is
            // that of the new status.
            EXPECT_EQ(released(object).year, alone ? 0 : s.ReleaseDate().year);
            EXPECT_TRUE(VT_object_exists(old)) << "left for a later clean-up";
            // The line names the old status's tag, which differs in each round, so the count stays
            // 1 although the log grows over the whole test.
            EXPECT_EQ(count_in_log("CJOLV_Status1::DelAllState status object " + std::to_string(old) +
                                   " left for a later clean-up (" + std::to_string(c.failure) + ")\n"),
                      1);
            EXPECT_EQ(VT_lock_holder(object), 0);
        }
    }
}

TEST_F(ReleaseStatusTest, SetReleaseStatusObjGivesExactlyOneStatus) {
    tag_t object = object_with({"A", "B"});
    // Held during the call only, so the release date can be compared exactly.
    jolv::item::set_time_source(held_time);
    EXPECT_EQ(CJOLV_Status::SetReleaseStatusObj(object, "Folder", "R1"), 0);
    jolv::item::set_time_source(nullptr);
    ASSERT_EQ(statuses(object).size(), 1u);
    EXPECT_EQ(name_of(statuses(object)[0]), "R1");
    EXPECT_TRUE(same_date(released(object), kHeldTime)) << "released now";
    EXPECT_EQ(VT_lock_holder(object), 0);

    // A dataset type of a subclass, to tell it apart from the plain dataset type in the saving
    // check below.
    VT_define_class("SubDataset", "Dataset");
    VT_define_type("SubDS", "Dataset", "SubDataset");
    const struct {
        const char* type;
        long dsk_saves;
    } kinds[] = {{"Text", 1}, {"SubDS", 0}};
    for (const auto& k : kinds) {
        tag_t ds = VT_create_workspace_object(k.type, "d");
        VT_reset_call_counts();
        EXPECT_EQ(CJOLV_Status::SetReleaseStatusObj(ds, "R1"), 0) << k.type;
        EXPECT_EQ(VT_call_count("DSK_save_myself"), k.dsk_saves) << k.type;
        // Exactly one of the two save calls is made. Text has one DSK_save_myself, so 1 - 1 = 0
        // PRV_save calls; SubDS has none, so 1 - 0 = 1.
        EXPECT_EQ(VT_call_count("PRV_save"), 1 - k.dsk_saves) << k.type;
    }

    // "none" takes the statuses and the release date off without putting a new status on.
    EXPECT_EQ(CJOLV_Status::SetReleaseStatusObj(object, "none"), 0);
    EXPECT_TRUE(statuses(object).empty());
    EXPECT_EQ(released(object).year, 0);
    EXPECT_EQ(VT_lock_holder(object), 0);

    tag_t created = 0;
    // With the flag false the object comes back locked, and the caller has to release it, as the
    // refresh at the end does. The status is already saved and still has the name it was created
    // with.
    EXPECT_EQ(CJOLV_Status::CreateReleaseStatus(object, &created, false), 0);
    EXPECT_EQ(VT_lock_holder(object), 1) << "left locked for the caller";
    EXPECT_EQ(statuses(object), std::vector<tag_t>{created});
    EXPECT_TRUE(VT_is_saved(created));
    EXPECT_EQ(name_of(created), "Release Status");
    PRV_refresh(object, false);
}

// SetReleaseStatusObj makes a status "Release Status" and names it: when a step fails, the failure is the
// result, the object never carries that status or two, and the status made on the way is deleted.
TEST_F(ReleaseStatusTest, SetReleaseStatusObjLeavesNoHalfMadeStatus) {
    // KDB_set_attr_date appears twice because the call writes more than one date, and each write
    // can fail by itself.
    const struct {
        const char* function;
        long nth;
    } failing[] = {{"KDB_length_of_attr", 1},  {"KDB_delete_instances", 1}, {"STU_create_release_status", 1},
                   {"KDB_append_attr_tags", 1}, {"KDB_set_attr_string", 1}, {"KDB_set_attr_date", 1},
                   {"KDB_set_attr_date", 2},    {"PRV_save", 1}};
    for (const auto& f : failing) {
        const std::string what = std::string(f.function) + "#" + std::to_string(f.nth);
        tag_t object = object_with({"Old"});
        // Made after the object and its old status, so that neither of them counts as made on the
        // way.
        tag_t probe = VT_create_workspace_object("Folder", "probe");
        VT_fail_call(f.function, f.nth, 919999);
        EXPECT_EQ(CJOLV_Status::SetReleaseStatusObj(object, "R1"), 919999) << what;
        VT_clear_failures();
        std::vector<tag_t> carried = statuses(object);
        // Depending on the step that failed, the old status is still there or already gone. Both
        // are allowed, but not a second status or one with another name.
        EXPECT_LE(carried.size(), 1u) << what;
        for (tag_t t : carried) EXPECT_EQ(name_of(t), "Old") << what;
        EXPECT_TRUE(made_since(probe).empty()) << what << ": the status made on the way is deleted";
        EXPECT_EQ(VT_lock_holder(object), 0) << what;
    }
}

TEST_F(ReleaseStatusTest, ListsNamesAndProcessStages) {
    tag_t object = object_with({});
    int count = 7;
    // A pointer that is only compared and never followed. It shows that the call leaves both
    // outputs untouched when there are no statuses, so a caller has to set them beforehand.
    // GetProcessStageTagList differs and sets the count to 0.
    tag_t* list = reinterpret_cast<tag_t*>(&count);
    EXPECT_EQ(CJOLV_Status::GetReleaseStatusTagList(object, &count, &list, 1), 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(list, reinterpret_cast<tag_t*>(&count));
    EXPECT_EQ(CJOLV_Status::GetProcessStageTagList(object, &count, &list), 0);
    EXPECT_EQ(count, 0);

    char name[129] = "untouched";
    EXPECT_EQ(CJOLV_Status::GetProcessStageObj(object, name), 0);
    EXPECT_STREQ(name, "untouched") << "no stage";
    tag_t root = 0;
    VT_create_job("job", &root);
    tag_t task = VT_create_sub_task(root, "review");
    VT_define_class("WKFReviewTask", "WKFTask");
    tag_t sub = VT_create_object("WKFReviewTask", "WKFReviewTask");
    // The order decides the result: the last stage is the one asked for. With the subclass task in
    // last place no name is written, and the buffer keeps its text.
    tag_t stages[] = {task, sub};
    VT_set_prop_tags(object, "process_stage_list", 2, stages);
    EXPECT_EQ(CJOLV_Status::GetProcessStageObj(object, name), 0);
    EXPECT_STREQ(name, "untouched") << "the last stage is of a subclass";
    // The same array with a count of 1, so the plain task is now the last stage and gives its
    // name.
    VT_set_prop_tags(object, "process_stage_list", 1, stages);
    EXPECT_EQ(CJOLV_Status::GetProcessStageObj(object, name), 0);
    EXPECT_STREQ(name, "review");

    // A name of 40 characters comes back cut to its first 32. The buffer has one byte more than
    // the name size, for the ending NUL.
    tag_t status = VT_add_release_status(object, std::string(40, 'x').c_str(), date_s{2016, 1, 1, 0, 0, 0});
    char status_name[JOLV_STATUS_NAME_SIZE + 1];
    EXPECT_EQ(CJOLV_Status::GetReleaseStatusRslTag(status, status_name), 0);
    EXPECT_EQ(std::string(status_name), std::string(32, 'x'));
}

}  // namespace
