// The delete checks of the user exits as the platform runs them on its delete message: refusals of
// folders with entries and of CAD datasets used in a structure, and the backup of the files of datasets
// into time-stamped folders below the central backup directory, one delete-log line per file.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/vlhost.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "delete_durable.hpp"
#include "delete_taken_names.hpp"
#include "delete_objects.hpp"
#include "file_tree.hpp"
#include "full_disk.hpp"
#include "jolv_delete_backup.hpp"
#include "ue_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;

constexpr const char* kStamp = jolvtest::kHeldDeleteStamp;
constexpr const char* kLogTime = "2026-12-15 10:30:05";

int count_lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The pre-condition bound to folders, datasets and relations, the pre-action to datasets, as the entry library
// binds canned methods of the delete message; the dataset types CATPart, catpart and X keep files under "file";
// backups go to <test folder>/B.
class DeleteChecksTest : public jolvtest::UserExitTest {
protected:
    std::string global_section() const override {
        return UserExitTest::global_section() +
               "[CannedHKS_add_action_1]\nObjType=Folder;Dataset;RombRelation\nName=JOLV_UE_DelDeluxePreCondition\n"
               "Module=libjolv_ue\nFunction=JOLV_UE_DelDeluxePreCondition\nMessage=delete\nMethode=pre_condition\n"
               "[CannedHKS_add_action_2]\nObjType=Dataset\nName=JOLV_UE_DelDeluxePreAction\nModule=libjolv_ue\n"
               "Function=JOLV_UE_DelDeluxePreAction\nMessage=delete\nMethode=pre\n";
    }
    void SetUp() override {
        UserExitTest::SetUp();
        ASSERT_EQ(VLH_run_registration_exits(), 0) << log();
        const char* refs[] = {"file"};
        for (const char* type : {"CATPart", "catpart", "X"}) VT_define_dataset_type(type, nullptr, 0, 1, refs);
        jolv::item::set_time_source(jolvtest::held_delete_time);
        backup = dir.path() + "/B";
        set_backup(backup);
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override {
        jolv::item::set_time_source(nullptr);
        EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "HPA blocks left behind";
    }

    static void set_backup(const std::string& folder) { jolvtest::set_delete_backup_directory(folder.c_str()); }
    // The platform's delete of the object (its type named as the client names it).
    static int delete_object(const char* type, tag_t object) {
        return VLH_call_method(type, nullptr, "delete", object, object);
    }
    static bool exists(tag_t object) { return VT_is_saved(object); }
    static tag_t dataset(const char* type, const char* name, tag_t holder, const Texts& files = {"a.prt"},
                         const char* relation = "ROMB_specification") {
        return jolvtest::delete_test_dataset(type, name, holder, files, relation);
    }
    Texts backups() const { return jolvtest::files_below(backup); }
    std::string delete_log() const { return jolvtest::read_file(backup + "/delete_anna.log"); }
    static Texts errors() { return jolvtest::error_stack(); }

    std::string backup;
    long blocks = 0;
};

TEST_F(DeleteChecksTest, FoldersAndRelationsToThemThroughTheHostsDelete) {
    tag_t full = VT_create_workspace_object("Folder", "Full");
    tag_t empty = VT_create_workspace_object("Folder", "Empty");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(full, "contents", 1, &entry);
    tag_t holder = VT_build_item("Item", "H-1", "h", "A").revs[0];
    tag_t relation = VT_relate(holder, full, "ROMB_reference");

    EXPECT_EQ(delete_object("Folder", full), 919303);
    EXPECT_EQ(errors(), Texts{"919303:Full"});
    EXPECT_TRUE(exists(full));
    DGN_clear_errors();
    EXPECT_EQ(delete_object("ROMB_reference", relation), 919303);
    EXPECT_EQ(errors(), Texts{"919303:Full"});
    EXPECT_TRUE(exists(relation));
    EXPECT_EQ(delete_object("Folder", empty), 0);
    EXPECT_FALSE(exists(empty));
    EXPECT_TRUE(backups().empty()) << "folders are never backed up";
}

TEST_F(DeleteChecksTest, CadDatasetsUsedInAStructure) {
    tag_t used = jolvtest::used_revision();
    tag_t unused = VT_build_item("Item", "5000", "free", "A").revs[0];
    const struct {
        const char* type;
        tag_t holder;
        int status;
    } cases[] = {
        {"CATPart", used, 919304},
        {"catpart", used, 0},  // the type names are compared with regard to case
        {"CATPart", unused, 0},
        {"X", used, 0},
    };
    for (const auto& c : cases) {
        DGN_clear_errors();
        tag_t ds = dataset(c.type, "model", c.holder);
        EXPECT_EQ(delete_object(c.type, ds), c.status) << c.type;
        EXPECT_EQ(exists(ds), c.status != 0) << c.type;
        EXPECT_EQ(errors(), c.status ? Texts{"919304:model"} : Texts{}) << c.type;
    }
}

TEST_F(DeleteChecksTest, SeveralObjectsInOneCheck) {
    tag_t full = VT_create_workspace_object("Folder", "Full");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(full, "contents", 1, &entry);
    tag_t refused = dataset("CATPart", "model", jolvtest::used_revision());
    tag_t later = VT_create_workspace_object("Folder", "Later");
    const tag_t objects[] = {full, refused, later};
    const DeleteRefusals refusals{919303, 919304};
    EXPECT_EQ(delete_deluxe_check(3, objects, DelDeluxeCheck, refusals), 919303);
    EXPECT_EQ(errors(), (Texts{"919303:Full", "919304:model"}));
    DGN_clear_errors();
    VT_fail_call("FLD_ask_size", 2, 919999);
    EXPECT_EQ(delete_deluxe_check(3, objects, DelDeluxeCheck, refusals), 919999);
    // the built-in types (ProPrt among them) apply while the preference has no value
    VT_set_preference("JOLV_DEL_DELUXE_TYPES", 0, nullptr);
    VT_define_dataset_type("ProPrt", nullptr, 0, 0, nullptr);
    tag_t part = dataset("ProPrt", "prt", jolvtest::used_revision(), {});
    DGN_clear_errors();
    EXPECT_EQ(delete_object("ProPrt", part), 919304);
}

TEST_F(DeleteChecksTest, BackupOfADatasetHeldByARevision) {
    tag_t revision = VT_build_item("Item", "A-100", "a", "A,B").revs[1];
    tag_t drawing = dataset("X", "Drawing 1", revision, {"part.prt", "part.prt"});
    tag_t model = dataset("CATPart", "model", revision, {"m.CATPart"});
    mkdir(backup.c_str(), 0700);
    jolvtest::write_file(backup + "/delete_anna.log", "earlier line\n");

    EXPECT_EQ(delete_object("X", drawing), 0) << log();
    EXPECT_EQ(delete_object("CATPart", model), 0);
    EXPECT_FALSE(exists(drawing));
    EXPECT_FALSE(exists(model));
    const std::string folder = "/A-100_B/Drawing_1/" + std::string(kStamp);
    EXPECT_EQ(backups(), (Texts{folder + "/part.prt", folder + "/part.prt_1", "/A-100_B/model/" + std::string(kStamp) +
                                                                                  "/m.CATPart",
                                "/delete_anna.log"}));
    const std::string line = std::string(kLogTime) + ",anna:A-100/B;Drawing 1 (X);" + backup + folder;
    EXPECT_EQ(delete_log(), "earlier line\n" + line + "/part.prt\n" + line + "/part.prt_1\n" + kLogTime +
                                ",anna:A-100/B;model (CATPart);" + backup + "/A-100_B/model/" + kStamp +
                                "/m.CATPart\n");
}

// A holder of an empty name is named as it is in the log; its folder level is "_" (no holder: the user id).
TEST_F(DeleteChecksTest, HoldersNameTheFolder) {
    VT_item_t item = VT_build_item("Item", "A-100", "a", "A");
    tag_t folder = VT_create_workspace_object("Folder", "Projects");
    tag_t unnamed = VT_create_workspace_object("Folder", "");
    const struct {
        tag_t holder;
        const char* relation;
        std::string level, text;
    } cases[] = {
        {item.item, "ROMB_reference", "A-100", "A-100"},
        {folder, "ROMB_reference", "Projects", "Projects"},
        {NULLTAG, "", "anna", "anna"},
        {unnamed, "ROMB_reference", "_", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "d" + std::to_string(++n);
        tag_t ds = dataset("X", name.c_str(), c.holder, {"f.txt"}, c.relation);
        ASSERT_EQ(delete_object("X", ds), 0) << c.level;
        const std::string path = backup + "/" + c.level + "/" + name + "/" + kStamp + "/f.txt";
        EXPECT_NE(delete_log().find(",anna:" + c.text + ";" + name + " (X);" + path + "\n"), std::string::npos)
            << delete_log();
    }
}

TEST_F(DeleteChecksTest, TheFirstRevisionAmongSeveralHoldersNamesTheFolder) {
    tag_t a = VT_build_item("Item", "A", "a", "1").revs[0];
    tag_t b = VT_build_item("Item", "B", "b", "1").revs[0];
    tag_t c = VT_build_item("Item", "C", "c", "1").item;
    const struct {
        tag_t first, second;
        const char *first_relation, *second_relation;
        std::string level, text;
    } cases[] = {
        // a revision found before the one holding the dataset by the holding relation (ROMB_specification) stays the revision
        {a, b, "ROMB_reference", "ROMB_specification", "A_1", "A/1"},
        {a, b, "ROMB_reference", "ROMB_reference", "A_1", "A/1"},
        // the holding revision ends the walk: an item after it is not seen, one before it gives the item id
        {a, c, "ROMB_specification", "ROMB_reference", "A_1", "A/1"},
        {c, a, "ROMB_reference", "ROMB_specification", "C_1", "C/1"},
    };
    int n = 0;
    for (const auto& row : cases) {
        const std::string name = "held" + std::to_string(++n);
        SCOPED_TRACE(name);
        tag_t ds = dataset("X", name.c_str(), row.first, {"f.txt"}, row.first_relation);
        VT_relate(row.second, ds, row.second_relation);
        ASSERT_EQ(delete_object("X", ds), 0) << log();
        const std::string path = backup + "/" + row.level + "/" + name + "/" + kStamp + "/f.txt";
        EXPECT_NE(delete_log().find(",anna:" + row.text + ";" + name + " (X);" + path + "\n"), std::string::npos)
            << delete_log();
    }
}

TEST_F(DeleteChecksTest, WithoutBackupDirectoryNothingIsCopied) {
    VT_remove_preference("JOLV_DELBackupTopDirCentral");
    tag_t plain = dataset("X", "plain", NULLTAG);
    EXPECT_EQ(delete_object("X", plain), 0);
    EXPECT_FALSE(exists(plain));
    for (const std::string& f : jolvtest::files_below(dir.path())) {
        EXPECT_EQ(f.find(kStamp), std::string::npos) << f;
        EXPECT_EQ(f.find("delete_anna.log"), std::string::npos) << f;
    }
    struct stat st;
    EXPECT_NE(stat(backup.c_str(), &st), 0);
}

TEST_F(DeleteChecksTest, WhatIsNotCopied) {
    tag_t with_form = dataset("X", "with form", NULLTAG, {"f.txt"});
    VT_add_dataset_ref(with_form, "file", DSK_PART_OF, VT_create_workspace_object("Form", "sheet"));
    EXPECT_EQ(delete_object("X", with_form), 0);
    tag_t remote = dataset("X", "remote", NULLTAG);
    VT_set_cached(remote, true);
    EXPECT_EQ(delete_object("X", remote), 0);
    tag_t versioned = dataset("X", "versioned", NULLTAG, {"v.txt"});
    ASSERT_EQ(PRV_refresh(versioned, true), 0);
    ASSERT_EQ(PRV_save(versioned), 0);
    PRV_refresh(versioned, false);
    tag_t older = NULLTAG;
    ASSERT_EQ(DSK_ask_dataset_prev_rev(versioned, &older), 0);
    ASSERT_NE(older, versioned);
    const tag_t objects[] = {older};
    EXPECT_EQ(delete_deluxe_check(1, objects, DelDeluxeBackup, DeleteRefusals{919303, 919304}), 0);

    EXPECT_EQ(backups(), (Texts{"/anna/with_form/" + std::string(kStamp) + "/f.txt", "/delete_anna.log"}));
    EXPECT_TRUE(jolvtest::files_below(backup + "/anna/remote").empty());
    struct stat st;
    EXPECT_EQ(stat((backup + "/anna/remote/" + kStamp).c_str(), &st), 0) << "the cached dataset gets its folder";
    EXPECT_EQ(count_lines(delete_log()), 1);
}

TEST_F(DeleteChecksTest, FailuresKeepTheDataset) {
    JOLV_SetDisableLocPrefCache(true);  // each call reads the backup directory the test set last
    jolvtest::write_file(dir.file("plainfile"), "x");
    set_backup(dir.file("plainfile") + "/B");
    tag_t ds = dataset("X", "kept", NULLTAG);
    EXPECT_EQ(delete_object("X", ds), 2010);
    EXPECT_EQ(errors(), Texts{"2010:Error during backup folder creation ( " + dir.file("plainfile") + "/B )"});
    EXPECT_TRUE(exists(ds));

    set_backup(backup);
    DGN_clear_errors();
    VT_fail_call("FXR_export_file", 1, 919999);
    EXPECT_EQ(delete_object("X", ds), 919999);
    EXPECT_TRUE(exists(ds));

    VT_fail_call("CFG_ask_value_count", 1, 919998);
    EXPECT_EQ(delete_object("X", ds), 919998);
    EXPECT_TRUE(exists(ds));
    EXPECT_EQ(delete_object("X", ds), 0);
    EXPECT_FALSE(exists(ds));
    EXPECT_EQ(count_lines(delete_log()), 1);
}

TEST_F(DeleteChecksTest, NamesStayInsideTheBackupDirectory) {
    const struct {
        std::string original, written;
    } files[] = {{"../../x.prt", "x.prt"}, {"a\\b.prt", "b.prt"}, {".hidden", "_hidden"}};
    for (const auto& f : files) {
        tag_t ds = dataset("X", "n", NULLTAG, {f.original});
        EXPECT_EQ(delete_object("X", ds), 0) << f.original;
        EXPECT_NE(delete_log().find("/anna/n/" + std::string(kStamp) + "/" + f.written + "\n"), std::string::npos)
            << f.original;
    }
    tag_t slash = dataset("X", "slash", NULLTAG, {"dir/"});
    EXPECT_EQ(delete_object("X", slash), 1);
    EXPECT_TRUE(exists(slash));
    EXPECT_TRUE(logged("No backup file name can be made of <dir/>"));

    VT_item_t dots = VT_build_item("Item", "..", "dots", "A");
    tag_t dotted = VT_create_workspace_object("Folder", "..");
    for (tag_t holder : {dots.item, dotted}) {
        DGN_clear_errors();
        tag_t ds = dataset("X", "d", holder, {"f.txt"}, "ROMB_reference");
        EXPECT_EQ(delete_object("X", ds), 2010);
        EXPECT_TRUE(exists(ds));
    }
    tag_t broken = dataset("X", "two\nlines", NULLTAG, {"f.txt"});
    EXPECT_EQ(delete_object("X", broken), 0);
    EXPECT_NE(delete_log().find(";two lines (X);"), std::string::npos);
    for (const std::string& f : jolvtest::files_below(dir.path())) {
        if (f.rfind("/B/", 0) == 0) continue;
        EXPECT_EQ(f.find(kStamp), std::string::npos) << f << " lies outside the backups";
    }
    EXPECT_EQ(count_lines(delete_log()), 4);
}

TEST_F(DeleteChecksTest, ControlCharactersInDatasetAndHolderNamesBecomeUnderscoresInTheFolder) {
    for (const auto& n : jolvtest::kControlCharacterNames) {
        const std::string level = n.level;
        tag_t named = dataset("X", n.name, NULLTAG, {"f.txt"});
        tag_t held = dataset("X", "held", VT_create_workspace_object("Folder", n.name), {"f.txt"}, "ROMB_reference");
        EXPECT_EQ(delete_object("X", named), 0) << level;
        EXPECT_EQ(delete_object("X", held), 0) << level;
        const Texts files = backups();
        for (const std::string& f : {"/anna/" + level + "/" + kStamp + "/f.txt", "/" + level + "/held/" + kStamp + "/f.txt"})
            EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f << " not among the backups";
    }
    for (const std::string& f : backups()) EXPECT_FALSE(jolvtest::holds_control_character(f)) << f;
}

TEST_F(DeleteChecksTest, DeleteLogAndPathLengths) {
    JOLV_SetDisableLocPrefCache(true);
    mkdir(backup.c_str(), 0700);
    mkdir((backup + "/delete_anna.log").c_str(), 0700);
    tag_t ds = dataset("X", "kept", NULLTAG);
    EXPECT_EQ(delete_object("X", ds), 1);
    EXPECT_TRUE(logged("Error opening delete log ( " + backup + "/delete_anna.log )"));
    EXPECT_TRUE(exists(ds));
    EXPECT_EQ(backups(), Texts{}) << "no file copied";

    std::string deep = dir.path();
    while (deep.size() < 1020) deep += "/" + std::string(std::min<size_t>(200, 1020 - deep.size() - 1), 'd');
    ASSERT_EQ(deep.size(), 1020u);
    set_backup(deep);
    DGN_clear_errors();
    EXPECT_EQ(delete_object("X", ds), 2010);
    EXPECT_TRUE(exists(ds));
    EXPECT_TRUE(jolvtest::files_below(deep + "/anna").empty());
    struct stat st;
    EXPECT_NE(stat((deep + "/anna").c_str(), &st), 0) << "no folder";

    // a delete log that is a link (in the shared backup directory) is not followed: refused like one that
    // cannot be opened, the file it points to untouched (lines that cannot be written: the tests below)
    const std::string linked = dir.path() + "/F";
    mkdir(linked.c_str(), 0700);
    jolvtest::write_file(dir.file("elsewhere.txt"), "kept\n");
    ASSERT_EQ(symlink(dir.file("elsewhere.txt").c_str(), (linked + "/delete_anna.log").c_str()), 0);
    set_backup(linked);
    DGN_clear_errors();
    EXPECT_EQ(delete_object("X", ds), 1);
    EXPECT_TRUE(logged("Error opening delete log ( " + linked + "/delete_anna.log )"));
    EXPECT_TRUE(exists(ds));
    EXPECT_EQ(jolvtest::read_file(dir.file("elsewhere.txt")), "kept\n");
    EXPECT_EQ(jolvtest::files_below(linked), Texts{"/delete_anna.log"}) << "no file copied";
}

constexpr rlim_t kFileSizeLimit = jolvtest::kBackupFileSizeLimit;

TEST_F(DeleteChecksTest, ABackupOrLogLineNotWrittenWholeKeepsTheDataset) {
    JOLV_SetDisableLocPrefCache(true);  // each case has a backup directory of its own
    const std::string copy = "/anna/big/" + std::string(kStamp) + "/big.bin";
    const std::string earlier(kFileSizeLimit, 'x');  // a delete log that takes no more line
    int n = 0;
    for (const auto& c : jolvtest::backups_over_the_limit(copy, "/delete_anna.log")) {
        SCOPED_TRACE(c.label);
        const std::string b = dir.path() + "/limited" + std::to_string(++n);
        set_backup(b);
        mkdir(b.c_str(), 0700);
        jolvtest::write_file(b + "/delete_anna.log", c.full_log ? earlier : "");
        tag_t ds = VT_create_workspace_object("X", "big");
        VT_add_dataset_ref(ds, "file", DSK_PART_OF,
                           VT_create_file_object("big.bin", std::string(c.file_size, 'b').c_str(), FXR_binary_file));
        int status = 0;
        {
            jolvtest::FileSizeLimit limit(kFileSizeLimit);
            status = delete_object("X", ds);
        }
        EXPECT_EQ(status, c.status) << log();
        EXPECT_TRUE(exists(ds)) << "the delete does not go on";
        EXPECT_TRUE(logged("ERROR: The file " + b + c.unwritten + " could not be written: " + c.reason)) << log();
        EXPECT_EQ(jolvtest::read_file(b + "/delete_anna.log"), c.full_log ? earlier : "")
            << "no line, the earlier ones kept";
        Texts left = jolvtest::files_below(b);
        left.erase(std::remove(left.begin(), left.end(), "/delete_anna.log"), left.end());
        EXPECT_EQ(left, c.copy_kept ? Texts{copy} : Texts{}) << "no cut copy, nothing of the copy's own left";
        if (c.copy_kept) {
            EXPECT_EQ(jolvtest::read_file(b + copy), std::string(c.file_size, 'b'));
        }
    }
}

TEST_F(DeleteChecksTest, ABackupOnAFullDiskKeepsTheDataset) {
    JOLV_SetDisableLocPrefCache(true);  // each case has a backup directory of its own
    const std::string copy = "/anna/kept/" + std::string(kStamp) + "/f.txt";
    for (const auto& c : jolvtest::backups_on_a_full_disk(copy, "/delete_anna.log")) {
        SCOPED_TRACE(c.label);
        jolvtest::SmallFileSystem disk(dir.path());
        if (!disk.available()) {
            GTEST_SKIP() << disk.skip_reason();
        }
        const std::string full = disk.path() + "/B";
        set_backup(full);
        disk.fill();
        tag_t ds = VT_create_workspace_object("X", "kept");
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object("f.txt", c.content, FXR_binary_file));
        EXPECT_EQ(delete_object("X", ds), c.status) << log();
        EXPECT_TRUE(exists(ds));
        EXPECT_TRUE(logged("ERROR: The file " + full + c.unwritten + " could not be written: " + c.reason))
            << log();
        EXPECT_EQ(jolvtest::files_below(full), c.copy_kept ? Texts{copy} : Texts{})
            << "no cut copy, nothing of the copy's own left";
        EXPECT_EQ(jolvtest::names_in(full + "/anna/kept/" + kStamp), c.copy_kept ? Texts{"f.txt"} : Texts{})
            << "no private folder left";
        EXPECT_EQ(jolvtest::read_file(full + "/delete_anna.log"), "") << "no cut line";
        disk.free();
        EXPECT_EQ(delete_object("X", ds), 0) << "with room again";
        EXPECT_FALSE(exists(ds));
    }
}

TEST_F(DeleteChecksTest, ConfigurationReadAtEveryCallWithoutThePreferenceCache) {
    JOLV_SetDisableLocPrefCache(true);
    tag_t first = dataset("X", "first", NULLTAG);
    tag_t second = dataset("X", "second", NULLTAG);
    EXPECT_EQ(delete_object("X", first), 0);
    const std::string other = dir.path() + "/C";
    set_backup(other);
    EXPECT_EQ(delete_object("X", second), 0);
    EXPECT_EQ(jolvtest::files_below(other).size(), 2u) << "the file and the delete log";
}

}  // namespace

namespace {

// The pre-action's copies, the folders made for them and the delete-log line reach the disk before the
// platform deletes the dataset (a power cut right after the delete finds them).
TEST_F(DeleteChecksTest, EveryCopyFolderAndLogLineIsOnTheDiskBeforeTheDelete) {
    const tag_t ds = jolvtest::two_file_dataset();
    jolvtest::expect_backup_on_the_disk_before_the_delete(dir.path(), backup, [ds] { return delete_object("X", ds); });
    EXPECT_FALSE(exists(ds));
}

// A backup killed at any of its steps leaves no empty or cut copy under a final name; the next backup
// takes the next free names and removes what the dead process left.
TEST_F(DeleteChecksTest, AKilledBackupLeavesNoCutCopyAndTheNextOneRemovesItsLeftovers) {
    JOLV_SetDisableLocPrefCache(true);  // each kill has a backup directory of its own
    jolvtest::expect_killed_backups_leave_no_cut_copy(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

// A sync that fails anywhere in the backup (a folder made for it, the top folder's parent, a copy, the
// folder a copy got its name in, the log) ends the backup with a failure and no delete, and leaves nothing
// of it (a copy whose folder could not be synced gives its name up).
TEST_F(DeleteChecksTest, AFailedSyncEndsTheBackupWithoutADeleteAndLeavesNothingOfIt) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    jolvtest::expect_failed_syncs_refuse_the_backup(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

// The copies of one dataset are synced each, their write-back started together, and their time-stamp folder
// synced once after the last got its name (not once a copy), before the platform deletes.
TEST_F(DeleteChecksTest, TheCopiesOfADatasetShareOneSyncOfTheirFolder) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    jolvtest::expect_one_folder_sync_for_the_copies(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

// Mounts without rename flags, and without hard links: the backup backs up and deletes, and no copy
// replaces another.
TEST_F(DeleteChecksTest, MountsWithoutRenameFlagsOrHardLinksBackUpAndDelete) {
    JOLV_SetDisableLocPrefCache(true);
    jolvtest::expect_backups_without_rename_flags(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

// A backup killed with a copy in its private folder, and the same dataset backed up two hours later: no
// private folder is left.
TEST_F(DeleteChecksTest, AKilledBackupRunAgainTwoHoursLaterLeavesNoPrivateFolder) {
    JOLV_SetDisableLocPrefCache(true);
    jolvtest::expect_a_killed_backup_run_again_later_leaves_nothing_private(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

}  // namespace

namespace {

// A copy whose first name an earlier backup took, on mounts without rename flags (hard links or none):
// the earlier copy stays as it was, the new one takes the next number.
TEST_F(DeleteChecksTest, ATakenNameIsNeverReplacedWithoutRenameFlags) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    jolvtest::expect_a_taken_name_kept_without_rename_flags(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

// The call's own naming fails where an earlier copy holds the name: refused, and the earlier copy whole.
TEST_F(DeleteChecksTest, AFailedNamingGivesUpNoEarlierCopy) {
    JOLV_SetDisableLocPrefCache(true);
    jolvtest::expect_a_failed_naming_gives_up_no_earlier_copy(
        dir.path(), "/delete_anna.log", [](const std::string& b) { set_backup(b); },
        [](tag_t ds) { return delete_object("X", ds); });
}

}  // namespace
