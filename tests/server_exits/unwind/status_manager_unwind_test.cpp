// The status manager when its attribute pass unwinds (a failed allocation, caught by the export's guard as
// a server's door catches it): the application bypass that pass runs under is switched off again, so no
// later call of the session passes the access rules. Its own binary: the failing allocator
// (failing_allocation.hpp) takes the place of the process's allocator.
#include <jolv/jolv_se.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dataset_fixture.hpp"
#include "failing_allocation.hpp"

namespace {

using jolvtest::FailingAllocation;

class StatusManagerUnwinding : public jolvtest::DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        setenv("JOLV_CONFIG", dir_.path().c_str(), 1);
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna Smith", "pw", false, "dba");
        VT_login("anna", nullptr);
        for (const char* field : {"f1", "f2"}) VT_define_property("ItemRevision Master", field, PRV_string, false);
        jolvtest::write_file(dir_.file("jolv_statusmanager.ini"),
                             "[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nSetAttributes=MasterForm\n"
                             "SetReleaseState=Released\n[Release_ItemRevision_MasterForm]\nSetDefault=f1=x\n"
                             "SetActUserIdOnEmpty=f2\n");
    }
    void TearDown() override {
        unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
        DatasetTest::TearDown();
    }
    // A fresh revision the user may change, its master form too.
    tag_t revision(const std::string& id) {
        VT_item_t built = VT_build_item("Item", id.c_str(), "Part", "A");
        for (tag_t t : {built.item, built.item_master, built.revs[0], built.rev_masters[0]})
            for (const char* privilege : {"CHANGE", "WRITE"}) VT_grant_privilege(t, user, privilege);
        return built.revs[0];
    }
    tag_t user = 0;
};

// Arms the failing allocator just before the call it is hooked to (the bypass's switch-on).
void arm_allocation(void* nth) { FailingAllocation::arm(*static_cast<long*>(nth)); }

// Decision D-SE-110: the bypass of the attribute pass is switched off also when that pass unwinds
TEST_F(StatusManagerUnwinding, TheBypassIsOffAgainWhereverAnAllocationFailsAfterItsSwitchOn) {
    // The clean run counts the allocations from the switch-on to the end of the call.
    long nth = 0;
    VT_before_call("GRD__set_application_bypass", 1, arm_allocation, &nth);
    ASSERT_EQ(JOLV_StatusManager_ManageStatus(revision("S-0"), "ItemRevision", "Release"), 0);
    const long total = FailingAllocation::disarm();
    ASSERT_GT(total, 0);
    EXPECT_STREQ(VT_application_bypass_calls(), "10");
    // Each allocation from there on fails in turn (a spread over a long call), on a fresh revision each.
    const long step = total > 400 ? total / 400 : 1;
    int unwound = 0;
    for (nth = 1; nth <= total; nth += step) {
        const tag_t object = revision("S-" + std::to_string(nth));
        VT_set_application_bypass(false);
        VT_before_call("GRD__set_application_bypass", 1, arm_allocation, &nth);
        const int status = JOLV_StatusManager_ManageStatus(object, "ItemRevision", "Release");
        FailingAllocation::disarm();
        if (FailingAllocation::failed() && status == HPA_ERR_NO_MEMORY) ++unwound;
        EXPECT_FALSE(VT_application_bypass()) << "the allocation N=" << nth << " of " << total << " failed";
        DGN_clear_errors();
    }
    EXPECT_GT(unwound, 0) << "a failed allocation unwound the call";
}

}  // namespace
