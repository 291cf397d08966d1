// Many server processes backing up datasets of one name at the same moment: each keeps its own numbered
// backup file in the one backup folder they share, and none is refused because another took a name first.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_tree.hpp"
#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

using Texts = std::vector<std::string>;

void held_time(date_s* now) { *now = date_s{2026, 11, 15, 10, 30, 5}; }
const char kStamp[] = "20261215103005";

constexpr int kProcesses = 16;
constexpr int kRounds = 10;

// jdoe logged in; the clock held, so that every process of a round backs up into the same folder.
class DeleteBackupRaceTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        VT_define_standard_model();
        ASSERT_EQ(register_services({{"delete_deluxe", "JOLV_DeleteDeluxe", {"UAX_TAG_ARRAY_TYPE"}, "UAX_INT_TYPE"}}), 0)
            << log();
        VT_add_user("jdoe", nullptr, nullptr, false, "Eng");
        ASSERT_TRUE(VT_login("jdoe", "Eng"));
        const char* refs[] = {"file"};
        VT_define_dataset_type("X", nullptr, 0, 1, refs);
        jolv::item::set_time_source(held_time);
    }
    void TearDown() override { jolv::item::set_time_source(nullptr); }

    // Forks one process per dataset; all call the service at once (released together from a pipe) with their
    // own dataset. The exit codes: 0 for status 0, 1 for any other status.
    std::vector<int> delete_at_once(const std::vector<tag_t>& datasets) {
        int gate[2];
        if (pipe(gate) != 0) return {};
        std::vector<pid_t> children;
        for (tag_t ds : datasets) {
            pid_t pid = fork();
            if (pid == 0) {
                close(gate[1]);
                char byte;
                while (read(gate[0], &byte, 1) > 0) {
                }
                ServiceResult r = call("delete_deluxe", {tags_arg({ds})});
                _exit(r.status == 0 ? 0 : 1);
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

TEST_F(DeleteBackupRaceTest, SameNamedDatasetsBackedUpAtOnceEachKeepTheirOwnNumberedFile) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir backups;
        const std::string backup = backups.path() + "/B";
        const char* values[] = {backup.c_str()};
        VT_set_preference("JOLV_DELBackupTopDirCentral", 1, values);
        std::vector<tag_t> datasets;
        std::set<std::string> contents;
        for (int n = 0; n < kProcesses; ++n) {
            const std::string content = "notes of process " + std::to_string(n);
            tag_t ds = VT_create_workspace_object("X", "notes");
            VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object("notes.txt", content.c_str(), FXR_binary_file));
            datasets.push_back(ds);
            contents.insert(content);
        }

        const std::vector<int> codes = delete_at_once(datasets);
        EXPECT_EQ(codes, std::vector<int>(kProcesses, 0)) << "every delete backed up (1: refused)\n" << log();

        const std::string folder = "/jdoe/notes/" + std::string(kStamp) + "/";
        Texts expected{"/delete_jdoe.log"};
        for (int n = 0; n < kProcesses; ++n) expected.push_back(folder + "notes.txt" + (n ? "_" + std::to_string(n) : ""));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_below(backup), expected) << "one name each, nothing else left";

        const Texts paths = logged_paths(read_file(backup + "/delete_jdoe.log"));
        EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size()) << "a name logged twice";
        EXPECT_EQ(paths.size(), static_cast<size_t>(kProcesses));
        std::set<std::string> kept;
        for (const std::string& p : paths) kept.insert(read_file(p));
        EXPECT_EQ(kept, contents) << "each process's own file, whole, under the name its line gives";
    }
}

}  // namespace
