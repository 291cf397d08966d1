// Many server processes deleting datasets of one name at the same moment, through the platform's delete and the
// pre-action bound to it: each keeps its own numbered backup file in the backup folder they share, and none is
// refused because another took a name first.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/vlhost.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "ue_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;

void held_time(date_s* now) { *now = date_s{2026, 11, 15, 10, 30, 5}; }
const char kStamp[] = "20261215103005";

constexpr int kProcesses = 16;
constexpr int kRounds = 10;

// The pre-action bound to the delete message of datasets; anna logged in; the clock held, so that every process
// of a round backs up into the same folder.
class DeleteBackupRaceTest : public jolvtest::UserExitTest {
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
        jolv::item::set_time_source(held_time);
    }
    void TearDown() override { jolv::item::set_time_source(nullptr); }

    // Forks one process per dataset; all delete their own dataset at once (released together from a pipe). The
    // exit codes: 0 when the delete answered 0 and the dataset is gone, 1 otherwise.
    static std::vector<int> delete_at_once(const std::vector<tag_t>& datasets) {
        int gate[2];
        if (pipe(gate) != 0) return {};
        std::vector<pid_t> children;
        for (tag_t ds : datasets) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                const int quiet = open("/dev/null", O_WRONLY);
                if (quiet >= 0) dup2(quiet, 1);
                char byte;
                for (ssize_t got; (got = read(gate[0], &byte, 1)) != 0;)
                    if (got < 0 && errno != EINTR) break;
                const int status = VLH_call_method("X", nullptr, "delete", ds, ds);
                _exit(status == 0 && !VT_is_saved(ds) ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);  // the release
        std::vector<int> codes;
        for (pid_t pid : children) {
            int status = 0;
            codes.push_back(pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        return codes;
    }
};

// The paths of the delete log's lines (the last field of each).
Texts logged_paths(const std::string& log) {
    Texts paths;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) paths.push_back(line.substr(line.rfind(';') + 1));
    return paths;
}

TEST_F(DeleteBackupRaceTest, SameNamedDatasetsDeletedAtOnceEachKeepTheirOwnNumberedFile) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        jolvtest::TempDir backups;
        const std::string backup = backups.path() + "/B";
        const char* values[] = {backup.c_str()};
        VT_set_preference("JOLV_DELBackupTopDirCentral", 1, values);
        JOLV_SetDisableLocPrefCache(true);  // every round reads its own backup directory
        std::vector<tag_t> datasets;
        std::set<std::string> contents;
        for (int n = 0; n < kProcesses; ++n) {
            const std::string content = "notes of process " + std::to_string(n);
            tag_t ds = VT_create_workspace_object("X", "notes");
            VT_add_dataset_ref(ds, "file", DSK_PART_OF,
                               VT_create_file_object("notes.txt", content.c_str(), FXR_binary_file));
            datasets.push_back(ds);
            contents.insert(content);
        }

        EXPECT_EQ(delete_at_once(datasets), std::vector<int>(kProcesses, 0))
            << "every dataset backed up and deleted (1: refused)";

        const std::string folder = "/anna/notes/" + std::string(kStamp) + "/";
        Texts expected{"/delete_anna.log"};
        for (int n = 0; n < kProcesses; ++n) expected.push_back(folder + "notes.txt" + (n ? "_" + std::to_string(n) : ""));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(jolvtest::files_below(backup), expected) << "one name each, nothing else left";

        const Texts paths = logged_paths(jolvtest::read_file(backup + "/delete_anna.log"));
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a name logged twice";
        EXPECT_EQ(paths.size(), static_cast<size_t>(kProcesses));
        std::set<std::string> kept;
        for (const std::string& p : paths) kept.insert(jolvtest::read_file(p));
        EXPECT_EQ(kept, contents) << "each process's own file, whole, under the name its line gives";
    }
}

}  // namespace
