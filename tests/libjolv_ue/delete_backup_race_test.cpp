// Many server processes deleting datasets of one name at the same moment, through the platform's delete and the
// pre-action bound to it: each keeps its own numbered backup file in the backup folder they share, and none is
// refused because another took a name first.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>

#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/vlhost.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "delete_race.hpp"
#include "file_tree.hpp"
#include "ue_fixture.hpp"

namespace {

constexpr int kProcesses = 16;
constexpr int kRounds = 10;
// Rounds of one test case (the rounds from its parameter on), so that no case runs near ctest's limit on a
// busy machine.
constexpr int kRoundsPerCase = 5;

// The pre-action bound to the delete message of datasets; anna logged in; the clock held, so that every process
// of a round backs up into the same folder.
class DeleteBackupRaceTest : public jolvtest::UserExitTest, public ::testing::WithParamInterface<int> {
protected:
    std::string global_section() const override {
        return UserExitTest::global_section() +
               "[CannedHKS_add_action_1]\nObjType=Dataset\nName=JOLV_UE_DelDeluxePreAction\nModule=libjolv_ue\n"
               "Function=JOLV_UE_DelDeluxePreAction\nMessage=delete\nMethode=pre\n";
    }
    void SetUp() override {
        UserExitTest::SetUp();
        ASSERT_EQ(VLH_run_registration_exits(), 0) << log();
        const char* refs[] = {"file"};
        VT_define_dataset_type("X", nullptr, 0, 1, refs);
        jolv::item::set_time_source(jolvtest::held_delete_time);
    }
    void TearDown() override { jolv::item::set_time_source(nullptr); }

    // All delete their own dataset at once: true when the delete answered 0 and the dataset is gone.
    static std::vector<int> delete_at_once(const std::vector<tag_t>& datasets) {
        return jolvtest::delete_at_once(datasets, [](tag_t ds) {
            return VLH_call_method("X", nullptr, "delete", ds, ds) == 0 && !VT_is_saved(ds);
        });
    }
};

TEST_P(DeleteBackupRaceTest, SameNamedDatasetsDeletedAtOnceEachKeepTheirOwnNumberedFile) {
    for (int round = GetParam(); round < GetParam() + kRoundsPerCase && round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        jolvtest::TempDir backups;
        const std::string backup = backups.path() + "/B";
        jolvtest::set_delete_backup_directory(backup.c_str());
        JOLV_SetDisableLocPrefCache(true);  // every round reads its own backup directory
        std::set<std::string> contents;
        const std::vector<tag_t> datasets = jolvtest::same_named_datasets(kProcesses, &contents);

        EXPECT_EQ(delete_at_once(datasets), std::vector<int>(kProcesses, 0))
            << "every dataset backed up and deleted (1: refused)";

        jolvtest::expect_one_numbered_backup_each(backup, "anna", contents);
    }
}

std::string rounds_name(const ::testing::TestParamInfo<int>& info) {
    const int last = std::min(info.param + kRoundsPerCase, kRounds) - 1;
    return "Rounds" + std::to_string(info.param) + "To" + std::to_string(last);
}

INSTANTIATE_TEST_SUITE_P(Rounds, DeleteBackupRaceTest, ::testing::Range(0, kRounds, kRoundsPerCase), rounds_name);

}  // namespace
