// The write-back and the classification read of the extended properties short of memory: for every N,
// the N-th allocation made inside one property call fails (failing_allocation.hpp). Whatever the call
// answers, it gives back what it took: the target's lock and the application bypass of the write
// (decision D-RTP-082), the classification attributes and every block of the read (D-RTP-084). And a write
// that a later platform call unwinds gives back its lock and bypass all the same (D-RTP-082).
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_dyn_prop_ext.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <string>

#include "allocation_sweep.hpp"
#include "../getter_runs.hpp"
#include "test_env.hpp"

namespace {

// The longest texts of the set-up: each copy of one is an allocation of its own.
const std::string kOldValue(40, 'o');
const std::string kNewValue(40, 'n');
const std::string kRawKey(40, 'k');
const std::string kShownValue(40, 'K');

// The revision written and read through, and the object its row reaches.
struct Target {
    tag_t rev = NULLTAG;
    tag_t object = NULLTAG;
};

// A form (v kOldValue, not modifiable for the user, owned by the group owners, which may write) over
// ROMB_specification of a revision, and a writable row for "p" with the bypass group writers (the user's
// group): writing "p" locks the form and switches the application bypass on.
Target writable_form() {
    Target t;
    t.rev = VT_build_item("Item", "A/1", "Part", "B").revs[0];
    tag_t owners = VT_add_group("owners");
    VT_add_group("writers");
    VT_add_user("anna", "Anna", nullptr, false, "writers");
    VT_login("anna", "writers");
    const char* v[] = {"v"};
    VT_define_form_type("F1", 1, v, nullptr);
    t.object = VT_create_workspace_object("F1", "old");
    VT_set_prop_string(t.object, "v", kOldValue.c_str());
    VT_set_prop_tag(t.object, "owning_group", owners);
    VT_set_modifiable(t.object, false);
    VT_grant_privilege(t.object, owners, "WRITE");
    VT_relate(t.rev, t.object, "ROMB_specification");
    const char* sources[] = {"p;PRIM2SEC:ROMB_specification->FINALPROP:v;;;;Y;writers"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 1, sources);
    return t;
}

// A classification object over ROMB_reference of a revision: attribute 1001 holds kRawKey, which its
// list format shows as kShownValue; "p" reads it.
Target classified_revision() {
    Target t;
    t.rev = VT_build_item("Item", "A/1", "Part", "B").revs[0];
    t.object = VT_create_classification_object("C-1");
    const char* raw[] = {kRawKey.c_str()};
    const char* shown[] = {kShownValue.c_str()};
    VT_set_classification_values(t.object, 1001, 1, raw);
    VT_set_unct_format(1001, -3);
    VT_set_popup_definition(-3, 1, raw, shown);
    VT_relate(t.rev, t.object, "ROMB_reference");
    const char* sources[] = {"p;PRIM2SEC:ROMB_reference->FINALPROP:1001"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 1, sources);
    return t;
}

int write_new_value(const Target& t) {
    return rtptest::call_method(JOLV_RTP_dyn_prop_ext_set, t.rev, "ItemRevision", "p", "PPY_set_value_string",
                                NULLTAG, kNewValue.c_str());
}

// The getter's status; its text is given back here.
int read_value(const Target& t, std::string* shown) {
    char* value = nullptr;
    int status = rtptest::call_method(JOLV_RTP_dyn_prop_ext_ask, t.rev, "ItemRevision", "p", "PPY_ask_value_string",
                                      NULLTAG, &value);
    *shown = value ? value : "";
    HPA_free(value);
    return status;
}

class UnwoundWriteBack : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::use_own_directories(dir_);
        JOLV_SetDisableLocPrefCache(true);
    }
    void TearDown() override { JOLV_SetDisableLocPrefCache(false); }

    // Builds the world anew with MAKE and reads "p" once (what the process keeps of the first call is
    // kept); the HPA blocks live before the call.
    template <class Make>
    Target fresh(Make make, long* live) {
        VT_reset();
        VT_define_standard_model();
        Target t = make();
        std::string shown;
        EXPECT_EQ(read_value(t, &shown), 0) << "the read before the call";
        *live = VT_live_hpa_blocks();
        return t;
    }

    jolvtest::TempDir dir_;
};

TEST_F(UnwoundWriteBack, TheWriteGivesBackTheLockAndTheBypassAtEveryFailedAllocation) {
    long live = 0;
    Target clean = fresh(writable_form, &live);
    VT_record_calls(true);
    ASSERT_EQ(write_new_value(clean), 0);
    const std::string calls = VT_recorded_calls();
    VT_record_calls(false);
    ASSERT_NE(calls.find("PRV_refresh(1)"), std::string::npos) << "the write locked the form: " << calls;
    ASSERT_STREQ(VT_get_saved_prop_string(clean.object, "v"), kNewValue.c_str()) << "the write took place";
    ASSERT_NE(std::string(VT_application_bypass_calls()).find("1"), std::string::npos)
        << "the write switched the bypass on: " << VT_application_bypass_calls();
    jolvtest::AllocationSweep sweep;
    for (long n; sweep.next(&n) && !HasFailure();) {
        Target t = fresh(writable_form, &live);
        sweep.arm();
        int status = write_new_value(t);
        sweep.disarm();
        EXPECT_EQ(VT_lock_holder(t.object), 0) << "the form stayed locked at allocation " << n << " (" << status << ")";
        EXPECT_FALSE(VT_application_bypass()) << "the bypass stayed on at allocation " << n << " (" << status << ")";
        EXPECT_EQ(VT_live_hpa_blocks(), live) << "blocks kept at allocation " << n;
    }
    EXPECT_GT(sweep.total(), 0) << "the write made no allocation to fail";
}

// A platform call after the write switched the bypass on unwinds it: a test's hook throws just before the
// call does its work (velmora/testing.h), as a call that could not go on would leave its caller.
struct CallUnwound {};

TEST_F(UnwoundWriteBack, AnUnwoundWriteGivesBackTheLockAndTheBypass) {
    struct Case {
        const char* call;  // its first call after the bypass went on throws
        bool locked;       // whether the form is locked by then
    };
    const Case cases[] = {{"PRV_refresh", false}, {"PRV_UIF_set_value", true}, {"PRV_save", true}};
    for (const Case& c : cases) {
        long live = 0;
        Target t = fresh(writable_form, &live);
        static bool reached;
        static tag_t form;
        reached = false;
        form = t.object;
        VT_before_call(c.call, 1, [](void* locked) {
            reached = true;
            EXPECT_EQ(VT_lock_holder(form) == 1, *static_cast<bool*>(locked)) << "the form's lock before the throw";
            EXPECT_TRUE(VT_application_bypass()) << "the bypass is on before the throw";
            throw CallUnwound();
        }, const_cast<bool*>(&c.locked));
        VT_record_calls(true);
        int status = write_new_value(t);
        const std::string calls = VT_recorded_calls();
        VT_record_calls(false);
        ASSERT_TRUE(reached) << c.call << " was not called: " << status << " " << calls;
        EXPECT_EQ(status, HPA_ERR_NO_MEMORY) << c.call << ": the setter's guard answers the unwound write";
        EXPECT_EQ(VT_lock_holder(t.object), 0) << c.call << ": the form stayed locked";
        EXPECT_FALSE(VT_application_bypass()) << c.call << ": the bypass stayed on";
        EXPECT_STREQ(VT_get_saved_prop_string(t.object, "v"), kOldValue.c_str()) << c.call;
        EXPECT_EQ(VT_live_hpa_blocks(), live) << c.call;
    }
}

TEST_F(UnwoundWriteBack, TheClassificationReadFreesItsAttributesAtEveryFailedAllocation) {
    long live = 0;
    Target clean = fresh(classified_revision, &live);
    std::string shown;
    ASSERT_EQ(read_value(clean, &shown), 0);
    ASSERT_EQ(shown, kShownValue);
    jolvtest::AllocationSweep sweep;
    for (long n; sweep.next(&n) && !HasFailure();) {
        Target t = fresh(classified_revision, &live);
        sweep.arm();
        int status = read_value(t, &shown);
        sweep.disarm();
        EXPECT_EQ(VT_live_hpa_blocks(), live) << "blocks kept at allocation " << n << " (" << status << ")";
    }
    EXPECT_GT(sweep.total(), 0) << "the read made no allocation to fail";
}

}  // namespace
