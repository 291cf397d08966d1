// The one holder of an object's modify lock (jolv::ObjectLock) and the one of the application bypass
// (jolv::ApplicationBypass): what the scope says it holds is given back once when the holder ends, also when
// the scope unwinds, and nothing the scope gave back itself, the platform took back, or another owner had.
#include <jolv/jolv_application_bypass.h>
#include <jolv/jolv_object_lock.h>

#include <velmora/grd.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The give-backs of a lock among the recorded platform calls.
int refreshes_without_lock() {
    // The recorded calls are separated by white space, so reading word by word compares whole
    // calls, and a refresh that takes the lock is not counted.
    std::istringstream all(VT_recorded_calls());
    int n = 0;
    for (std::string call; all >> call;)
        if (call == "PRV_refresh(0)") ++n;
    return n;
}

// Starts from a saved, unlocked object, so any lock or refresh seen afterwards comes from the
// scope under test or its holder.
class Holders : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        object = VT_create_workspace_object("Folder", "locked");
        ASSERT_EQ(PRV_refresh(object, true), 0);
        ASSERT_EQ(PRV_save(object), 0);
        ASSERT_EQ(PRV_refresh(object, false), 0);
        ASSERT_EQ(VT_lock_holder(object), 0) << "a saved object nobody holds";
    }
    // Ends the recording so that the refreshes in the next SetUp are not recorded as give-backs.
    void TearDown() override { VT_record_calls(false); }
    // Runs the scope (which may unwind, as a failed allocation does) with the platform's calls recorded.
    void run(const std::function<void()>& scope) {
        VT_record_calls(true);
        // The handler makes sure that the stack unwinds and the holder's destructor has run before
        // the caller looks at the calls and the lock. Only runtime_error is expected; anything
        // else passes through and fails the test.
        try {
            scope();
        } catch (const std::runtime_error&) {
        }
    }
    tag_t object = NULLTAG;
};

// The two expectations complement each other: the holder shows whether the lock was released, and
// the number of refreshes shows that it was not released twice, which the holder alone would not
// reveal.
struct LockCase {
    const char* shape;
    std::function<void(tag_t object)> scope;
    int refreshes;  // PRV_refresh without lock in the whole scope, the scope's own included
    int holder;     // VT_lock_holder of the object after the scope: 0 none, 1 this session (-1: deleted)
};

// Covers the ways to tell the holder about a lock: taken(), the held() flag, hold() with a tag,
// and a pointer to a tag that a call fills. given_back() cancels each of them.
TEST_F(Holders, AnObjectLockIsGivenBackOnceUnlessTheScopeOrThePlatformDid) {
    const LockCase cases[] = {
        {"taken on a known object",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             if (PRV_refresh(o, true) == 0) lock.taken();
         },
         1, 0},
        {"a lock call that failed takes nothing",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             // The refresh of NULLTAG fails, so taken() is not reached and the destructor has
             // nothing to give back.
             if (PRV_refresh(NULLTAG, true) == 0) lock.taken();
         },
         0, 0},
        {"the flag a lock call sets",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             // held() can be assigned to, so the result of the lock call can be stored directly,
             // and a failed call stores false.
             lock.held() = PRV_refresh(o, true) == 0;
         },
         1, 0},
        {"held from the object named when taken",
         [](tag_t o) {
             jolv::ObjectLock lock;
             if (PRV_lock(o) == 0) lock.hold(o);
         },
         1, 0},
        {"no object named holds nothing",
         [](tag_t) {
             jolv::ObjectLock lock;
             lock.hold(NULLTAG);
         },
         0, 0},
        {"a new object's tag filled by the call",
         [](tag_t o) {
             // The holder keeps the address of made and reads it when it ends, so made must be
             // declared first: locals are destroyed in reverse order and the tag has to outlive
             // the holder. A tag other than NULLTAG then means a lock to give back.
             tag_t made = NULLTAG;
             jolv::ObjectLock lock(&made);
             if (PRV_refresh(o, true) == 0) made = o;
         },
         1, 0},
        {"a new object the call did not make",
         [](tag_t) {
             tag_t made = NULLTAG;
             jolv::ObjectLock lock(&made);
         },
         0, 0},
        {"given back by the scope's own call",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             if (PRV_refresh(o, true) == 0) lock.taken();
             if (PRV_refresh(o, false) == 0) lock.given_back();
         },
         1, 0},
        {"a new object's lock given back by the scope",
         [](tag_t o) {
             tag_t made = NULLTAG;
             jolv::ObjectLock lock(&made);
             if (PRV_refresh(o, true) == 0) made = o;
             PRV_refresh(made, false);
             // made still names the object, so without this call the destructor would refresh it
             // again and the count would be 2.
             lock.given_back();
         },
         1, 0},
        {"given back and kept by the scope (another owner's lock now)",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             if (PRV_refresh(o, true) == 0) lock.taken();
             // No refresh comes before this, so the object stays locked by this session:
             // given_back() only makes the holder forget the lock and does not release it.
             lock.given_back();
         },
         0, 1},
        {"the object deleted",
         [](tag_t o) {
             jolv::ObjectLock lock;
             if (PRV_lock(o) == 0) lock.hold(o);
             // Once the object is deleted there is nothing left to unlock; reporting it keeps the
             // destructor from refreshing a tag that no longer exists.
             if (PRV_delete(o) == 0) lock.given_back();
         },
         0, -1},
        {"the scope unwinds while holding the lock",
         [](tag_t o) {
             jolv::ObjectLock lock(o);
             if (PRV_refresh(o, true) == 0) lock.taken();
             throw std::runtime_error("unwinds");
         },
         1, 0},
        {"the scope unwinds while the call fills a new object's tag",
         [](tag_t o) {
             tag_t made = NULLTAG;
             jolv::ObjectLock lock(&made);
             if (PRV_refresh(o, true) == 0) made = o;
             throw std::runtime_error("unwinds");
         },
         1, 0},
    };
    for (const LockCase& c : cases) {
        // GoogleTest calls SetUp and TearDown once for the whole test, so the loop calls them
        // itself to give each case a new, unlocked object.
        SetUp();
        run([&] { c.scope(object); });
        EXPECT_EQ(refreshes_without_lock(), c.refreshes) << c.shape << ": " << VT_recorded_calls();
        // The case that deletes the object has -1 here, and its lock holder is not asked for.
        if (c.holder >= 0) {
            EXPECT_EQ(VT_lock_holder(object), c.holder) << c.shape;
        }
        TearDown();
    }
}

// The string of switches shows order and number at once: "10" is one switch-on followed by one
// switch-off, and an empty string means the bypass was not touched.
struct BypassCase {
    const char* shape;
    bool onBefore;
    std::function<void()> scope;
    const char* switches;  // the calls of GRD__set_application_bypass, "1" on and "0" off each
    bool onAfter;
};

TEST_F(Holders, TheBypassIsSwitchedOffOnceWhenTheScopeSwitchedItOn) {
    const BypassCase cases[] = {
        {"switched on by the holder", false,
         [] {
             jolv::ApplicationBypass bypass;
             bypass.on();
             EXPECT_TRUE(VT_application_bypass());
         },
         "10", false},
        {"switched on twice by the holder", false,
         [] {
             jolv::ApplicationBypass bypass;
             bypass.on();
             // The second on() must not call the platform again, otherwise the record would be
             // "110".
             bypass.on();
         },
         "10", false},
        {"found on stays on", true,
         [] {
             jolv::ApplicationBypass bypass;
             // The bypass was already on, so on() makes no call and records nothing, and the
             // destructor leaves it on for whoever switched it on.
             bypass.on();
         },
         "", true},
        {"switched on by the scope's own call", false,
         [] {
             jolv::ApplicationBypass bypass;
             if (GRD__set_application_bypass(true) == 0) bypass.taken();
         },
         "10", false},
        {"the flag a call sets", false,
         [] {
             jolv::ApplicationBypass bypass;
             bypass.held() = GRD__set_application_bypass(true) == 0;
         },
         "10", false},
        {"switched off by the scope itself", false,
         [] {
             jolv::ApplicationBypass bypass;
             if (GRD__set_application_bypass(true) == 0) bypass.taken();
             // After given_back() the destructor stays out of it; a second switch-off would give
             // "100".
             if (GRD__set_application_bypass(false) == 0) bypass.given_back();
         },
         "10", false},
        {"nothing recorded switches nothing", true,
         [] { jolv::ApplicationBypass bypass; }, "", true},
        {"the scope unwinds with the bypass on", false,
         [] {
             jolv::ApplicationBypass bypass;
             bypass.on();
             throw std::runtime_error("unwinds");
         },
         "10", false},
        {"the scope unwinds after its own switch-on", false,
         [] {
             jolv::ApplicationBypass bypass;
             if (GRD__set_application_bypass(true) == 0) bypass.taken();
             throw std::runtime_error("unwinds");
         },
         "10", false},
    };
    for (const BypassCase& c : cases) {
        SetUp();
        // Comes after SetUp, whose reset would undo it. It sets the starting state without being
        // recorded as a switch, as the cases that start on and expect an empty record show.
        VT_set_application_bypass(c.onBefore);
        run(c.scope);
        EXPECT_STREQ(VT_application_bypass_calls(), c.switches) << c.shape;
        EXPECT_EQ(VT_application_bypass(), c.onAfter) << c.shape;
        TearDown();
    }
}

}  // namespace
