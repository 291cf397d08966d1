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
#include "allocation_sweep.hpp"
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
    // The clean run counts the allocations from the switch-on to the end of the call; then each
    // allocation from there on fails in turn (400 points over a long call), on a fresh revision each.
    jolvtest::AllocationSweep sweep(400);
    int unwound = 0;
    for (long nth; sweep.next(&nth);) {
        const tag_t object = revision("S-" + std::to_string(nth));
        VT_set_application_bypass(false);
        VT_before_call("GRD__set_application_bypass", 1, arm_allocation, &nth);
        const int status = JOLV_StatusManager_ManageStatus(object, "ItemRevision", "Release");
        sweep.disarm();
        if (nth == 0) {
            ASSERT_EQ(status, 0);
            ASSERT_GT(sweep.total(), 0);
            EXPECT_STREQ(VT_application_bypass_calls(), "10");
            continue;
        }
        if (sweep.failed() && status == HPA_ERR_NO_MEMORY) ++unwound;
        EXPECT_FALSE(VT_application_bypass()) << "the allocation N=" << nth << " of " << sweep.total() << " failed";
        DGN_clear_errors();
    }
    EXPECT_GT(unwound, 0) << "a failed allocation unwound the call";
}

}  // namespace
