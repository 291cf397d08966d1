// The delete check with file backup, as a client calls it before deleting objects: refusals of
// folders with entries and of CAD datasets used in a structure, and the backup of dataset files
// below the central backup directory with the user's delete log.
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rename.h>
#include <jolv/jolv_se.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "delete_objects.hpp"
#include "delete_service_fixture.hpp"
#include "file_tree.hpp"
#include "delete_durable.hpp"
#include "delete_taken_names.hpp"
#include "full_disk.hpp"
#include "jolv_delete_backup.hpp"

using namespace jolvtest;

namespace {

using Texts = std::vector<std::string>;

// jdoe logged in; the dataset types CATPart (checked by default) and X (not), each keeping files under
// "file"; the backup directory B below a folder of the test (B itself made by the first backup).
class DeleteDeluxeTest : public DeleteServiceTest {
protected:
    void SetUp() override {
        DeleteServiceTest::SetUp();
        define_file_types({"CATPart", "X"});
        backup = root.path() + "/B";
        set_backup(backup.c_str());
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override {
        jolv::item::set_time_source(nullptr);
        EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "HPA blocks left behind";
    }

    static void set_backup(const char* dir) { set_delete_backup_directory(dir); }
    // The status of the call; the result slot holds 0 whatever it is.
    int run(const std::vector<tag_t>& objects) {
        ServiceResult r = call("delete_deluxe", {tags_arg(objects)});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.value, 0) << "the slot holds 0 in every case";
        return r.status;
    }
    static tag_t dataset(const char* type, const char* name, tag_t holder, const Texts& files = {"a.prt"},
                         const char* relation = "ROMB_specification") {
        return delete_test_dataset(type, name, holder, files, relation);
    }
    // The service's backup, and the client's delete after a 0 (the status of the first that failed).
    int backup_and_delete(tag_t ds) {
        const int status = run({ds});
        return status != 0 ? status : VT_delete_method(ds);
    }
    Texts backups() const { return files_below(root.path()); }
    std::string delete_log() const { return read_file(backup + "/delete_jdoe.log"); }
    static Texts errors() { return error_stack(); }
    static bool errors_hold(const std::string& entry) {
        Texts e = errors();
        return std::find(e.begin(), e.end(), entry) != e.end();
    }

    TempDir root;
    std::string backup;
    long blocks = 0;
};

// The one file of the backups other than the log, relative to the test's folder ("" when not one).
std::string only_backup(const Texts& files) {
    Texts found;
    for (const std::string& f : files)
        if (f != "/B/delete_jdoe.log") found.push_back(f);
    return found.size() == 1 ? found[0] : std::string();
}

const char kStamp[] = "[0-9]{14}";

TEST_F(DeleteDeluxeTest, FoldersWithEntriesAndUsedCadDatasetsAreRefused) {
    tag_t empty = VT_create_workspace_object("Folder", "Empty");
    tag_t full = VT_create_workspace_object("Folder", "Full");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(full, "contents", 1, &entry);
    set_backup(nullptr);
    EXPECT_EQ(run({empty}), 0);
    EXPECT_EQ(run({full}), 919500);
    EXPECT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_severity(0), 3);
    EXPECT_EQ(errors(), Texts{"919500:Full"});
    tag_t model = dataset("CATPart", "Model 1", used_revision());
    EXPECT_EQ(run({model}), 919502);
    EXPECT_TRUE(errors_hold("919502:Model 1")) << log();
    DGN_clear_errors();
    tag_t free_rev = VT_build_item("Item", "9000", "", "A").revs[0];
    EXPECT_EQ(run({dataset("CATPart", "Unused", free_rev)}), 0) << "a revision in no structure passes";
}

TEST_F(DeleteDeluxeTest, BothRefusalsArePushedAndNothingIsBackedUp) {
    tag_t full = VT_create_workspace_object("Folder", "Full");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(full, "contents", 1, &entry);
    tag_t model = dataset("CATPart", "Model 1", used_revision());
    tag_t other = dataset("X", "Other", NULLTAG);
    EXPECT_EQ(run({model, other, full}), 919500);
    EXPECT_EQ(errors(), (Texts{"919502:Model 1", "919500:Full"}));
    EXPECT_EQ(backups(), Texts{}) << "no export, no log";
}

TEST_F(DeleteDeluxeTest, ATypeOutsideTheListIsNotCheckedAndIsBackedUp) {
    tag_t rev = used_revision();
    EXPECT_EQ(run({dataset("X", "Drawing", rev)}), 0);
    EXPECT_TRUE(std::regex_match(only_backup(backups()), std::regex(std::string("/B/4711_A/Drawing/") + kStamp + "/a\\.prt")))
        << testing::PrintToString(backups());
}

TEST_F(DeleteDeluxeTest, BackupFolderAndDeleteLogLine) {
    VT_item_t item = VT_build_item("Item", "4711", "", "A");
    ASSERT_EQ(mkdir(backup.c_str(), 0777), 0);
    write_file(backup + "/delete_jdoe.log", "earlier line\n");
    EXPECT_EQ(run({dataset("CATPart", "Model 1", item.revs[0])}), 0) << log();
    std::string file = only_backup(backups());
    ASSERT_TRUE(std::regex_match(file, std::regex(std::string("/B/4711_A/Model_1/") + kStamp + "/a\\.prt")))
        << testing::PrintToString(backups());
    std::string path = root.path() + file;
    EXPECT_EQ(read_file(path), "a.prt");
    std::regex line("earlier line\n[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2},jdoe:4711/A;Model 1 \\(CATPart\\);" +
                    std::regex_replace(path, std::regex("[.]"), "\\.") + "\n");
    EXPECT_TRUE(std::regex_match(delete_log(), line)) << delete_log();
}

// An item renamed in the same process: the backup and the log line name its new id.
TEST_F(DeleteDeluxeTest, AnItemRenamedInTheProcessIsNamedByItsNewId) {
    VT_item_t item = VT_build_item("Item", "500", "", "A");
    const tag_t model = dataset("CATPart", "Model 1", item.revs[0]);
    const tag_t renamer = VT_add_user("anna", "Anna", "pw", false, "Eng");
    for (tag_t object : {item.item, item.item_master, item.revs[0], item.rev_masters[0], model})
        VT_grant_privilege(object, renamer, "WRITE");
    ASSERT_TRUE(VT_login("anna", "Eng"));
    ASSERT_EQ(JOLV_HandlerReName(item.item, "NEW-5", nullptr, nullptr), 0) << log();
    ASSERT_TRUE(VT_login("jdoe", "Eng"));
    EXPECT_EQ(run({model}), 0) << log();
    EXPECT_TRUE(std::regex_match(only_backup(backups()), std::regex(std::string("/B/NEW-5_A/Model_1/") + kStamp + "/a\\.prt")))
        << testing::PrintToString(backups());
    EXPECT_NE(delete_log().find(",jdoe:NEW-5/A;Model 1 (CATPart);"), std::string::npos) << delete_log();
}

TEST_F(DeleteDeluxeTest, NamePartsOfTheBackupFolder) {
    JOLV_SetDisableLocPrefCache(true);
    struct Case {
        const char* label;
        std::function<tag_t()> holder;  // the primary of the dataset (by a test relation for others)
        const char* folder;             // the folder pattern below B, before the time stamp
        const char* parent;             // the parent text of the log line
    };
    const std::vector<Case> cases = {
        {"an item id with a slash", [] { return VT_build_item("Item", "47/11", "", "A").revs[0]; }, "47_11_A", "47/11/A"},
        {"an item alone", [] { return VT_build_item("Item", "5000", "", "A").item; }, "5000", "5000"},
        {"another primary's name", [] { return VT_create_workspace_object("Folder", "Box 1"); }, "Box_1", "Box 1"},
        {"no primary: the user id", [] { return NULLTAG; }, "jdoe", "jdoe"},
        {"another primary of an empty name: the user id", [] { return VT_create_workspace_object("Folder", ""); },
         "jdoe", "jdoe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir fresh;
        std::string b = fresh.path() + "/B";
        set_backup(b.c_str());
        tag_t holder = c.holder();
        EXPECT_EQ(run({dataset("X", "M", holder, {"a.prt"}, "ROMB_reference")}), 0) << log();
        Texts files = files_below(fresh.path());
        ASSERT_EQ(files.size(), 2u) << testing::PrintToString(files);
        EXPECT_TRUE(std::regex_match(only_backup(files), std::regex(std::string("/B/") + c.folder + "/M/" + kStamp + "/a\\.prt")))
            << testing::PrintToString(files);
        std::string log_text = read_file(b + "/delete_jdoe.log");
        EXPECT_NE(log_text.find(std::string(",jdoe:") + c.parent + ";M (X);"), std::string::npos) << log_text;
    }
}

TEST_F(DeleteDeluxeTest, FilesOfOneNameAreNumberedAndOlderOrRemoteDatasetsGetNoFile) {
    EXPECT_EQ(run({dataset("X", "Twice", NULLTAG, {"a.prt", "a.prt"})}), 0);
    Texts files = backups();
    ASSERT_EQ(files.size(), 3u) << testing::PrintToString(files);
    EXPECT_TRUE(std::regex_match(files[1], std::regex(std::string("/B/jdoe/Twice/") + kStamp + "/a\\.prt")));
    EXPECT_TRUE(std::regex_match(files[2], std::regex(std::string("/B/jdoe/Twice/") + kStamp + "/a\\.prt_1")));

    tag_t remote = dataset("X", "Remote", NULLTAG);
    VT_set_cached(remote, true);
    tag_t current = dataset("X", "Versioned", NULLTAG);
    ASSERT_EQ(PRV_refresh(current, true), 0);
    ASSERT_EQ(PRV_save(current), 0);
    tag_t older = NULLTAG;
    ASSERT_EQ(DSK_ask_dataset_prev_rev(current, &older), 0);
    ASSERT_NE(older, current);
    EXPECT_EQ(run({remote, older}), 0) << log();
    EXPECT_EQ(backups().size(), 3u) << "no file: " << testing::PrintToString(backups());
    struct stat st;
    DIR* remote_dir = opendir((backup + "/jdoe/Remote").c_str());
    EXPECT_NE(remote_dir, nullptr) << "the folder is made";
    if (remote_dir) closedir(remote_dir);
    EXPECT_EQ(stat((backup + "/jdoe/Versioned").c_str(), &st), 0);
}

TEST_F(DeleteDeluxeTest, TheTypeListAndTheBackupSetting) {
    JOLV_SetDisableLocPrefCache(true);
    tag_t rev = used_revision();
    tag_t cat = dataset("CATPart", "C", rev);
    tag_t x = dataset("X", "D", rev);
    const char* only_x[] = {"X"};
    VT_set_preference("JOLV_DEL_DELUXE_TYPES", 1, only_x);
    set_backup(nullptr);
    EXPECT_EQ(run({cat}), 0) << "CATPart is no longer checked";
    EXPECT_EQ(run({x}), 919502);
    EXPECT_EQ(backups(), Texts{}) << "without the backup setting nothing is written";
    VT_remove_preference("JOLV_DEL_DELUXE_TYPES");
    DGN_clear_errors();
    EXPECT_EQ(run({cat}), 919502) << "the 13 defaults again";
}

TEST_F(DeleteDeluxeTest, ControlCharactersInDatasetAndHolderNamesBecomeUnderscoresInTheFolder) {
    for (const auto& n : kControlCharacterNames) {
        const std::string level = n.level;
        tag_t named = dataset("X", n.name, NULLTAG, {"f.txt"});
        tag_t held = dataset("X", "held", VT_create_workspace_object("Folder", n.name), {"f.txt"}, "ROMB_reference");
        EXPECT_EQ(run({named, held}), 0) << level;
        const Texts files = backups();
        for (const std::string& folder : {"/B/jdoe/" + level + "/", "/B/" + level + "/held/"}) {
            const std::regex file(folder + kStamp + "/f\\.txt");
            EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const std::string& f) { return std::regex_match(f, file); }))
                << folder << " not among " << testing::PrintToString(files);
        }
    }
    for (const std::string& f : backups()) EXPECT_FALSE(holds_control_character(f)) << f;
}

TEST_F(DeleteDeluxeTest, AFailingExportIsReturnedAndLaterDatasetsGetNoBackup) {
    tag_t first = dataset("X", "First", NULLTAG);
    tag_t second = dataset("X", "Second", NULLTAG);
    VT_fail_call("FXR_export_file", 1, 515183);
    EXPECT_EQ(run({first, second}), 515183);
    EXPECT_EQ(only_backup(backups()), "") << testing::PrintToString(backups());
    EXPECT_EQ(delete_log(), "");
    struct stat st;
    EXPECT_NE(stat((backup + "/jdoe/Second").c_str(), &st), 0) << "the later dataset gets no folder";
}

TEST_F(DeleteDeluxeTest, NoClientChosenNameWritesOutsideTheBackupFolder) {
    JOLV_SetDisableLocPrefCache(true);
    struct Case {
        const char* original;  // the file's original name
        const char* item_id;   // the dataset's holder: an item (no revision) of this id; null: none
        int status;
        const char* stored;    // the backup file's name ("" none)
    };
    const std::vector<Case> cases = {
        {"../../evil", nullptr, 0, "evil"}, {"sub/x", nullptr, 0, "x"},    {"..\\x", nullptr, 0, "x"},
        {".hidden", nullptr, 0, "_hidden"}, {"dir/", nullptr, 1, ""},      {"ok", "..", 2010, ""},
        {"tab\there", nullptr, 0, "tab_here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        TempDir fresh;
        std::string b = fresh.path() + "/B";
        set_backup(b.c_str());
        tag_t holder = c.item_id ? VT_build_item("Item", c.item_id, "", "A").item : NULLTAG;
        DGN_clear_errors();
        EXPECT_EQ(run({dataset("X", "M", holder, {c.original}, "ROMB_reference")}), c.status) << log();
        Texts files = files_below(fresh.path());
        std::string backed = only_backup(Texts(files));
        if (*c.stored) {
            EXPECT_TRUE(std::regex_match(backed, std::regex(std::string("/B/jdoe/M/") + kStamp + "/" + c.stored)))
                << testing::PrintToString(files);
        } else {
            EXPECT_EQ(backed, "") << testing::PrintToString(files);
        }
        for (const std::string& f : files) EXPECT_EQ(f.rfind("/B/", 0), 0u) << f;
        if (c.status == 2010) {
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_EQ(errors()[0].rfind("2010:Error during backup folder creation ( " + b + "/../M/", 0), 0u)
                << errors()[0];
        }
    }
}

TEST_F(DeleteDeluxeTest, ALineFeedInADatasetNameStaysOneLogLine) {
    EXPECT_EQ(run({dataset("X", "two\nlines", NULLTAG)}), 0);
    std::string text = delete_log();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find(":jdoe;two lines (X);"), std::string::npos) << text;
}

TEST_F(DeleteDeluxeTest, AFailedReadOfTheBackupSettingIsReadAgainNextTime) {
    tag_t ds = dataset("X", "M", NULLTAG);
    VT_fail_call("CFG_ask_value_count", 1, 919999);
    int first = run({ds});
    EXPECT_NE(first, 0);
    EXPECT_EQ(backups(), Texts{});
    EXPECT_EQ(run({ds}), 0) << "read again";
    EXPECT_EQ(backups().size(), 2u);
    long reads = VT_call_count("CFG_ask_value_count");
    EXPECT_EQ(run({ds}), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), reads) << "kept for the process once read";
    JOLV_SetDisableLocPrefCache(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(run({ds}), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), reads + 4)
        << "the settings kept before are given up after the first call; both preferences at every later call";
}

TEST_F(DeleteDeluxeTest, ADeleteLogTakenByAFolderEndsTheCallBeforeAnyExport) {
    ASSERT_EQ(mkdir(backup.c_str(), 0777), 0);
    ASSERT_EQ(mkdir((backup + "/delete_jdoe.log").c_str(), 0777), 0);
    EXPECT_EQ(run({dataset("X", "M", NULLTAG)}), 1);
    EXPECT_EQ(backups(), Texts{});
    EXPECT_TRUE(logged("Error opening delete log ( " + backup + "/delete_jdoe.log )")) << log();
}

constexpr const char* kHeldStamp = kHeldDeleteStamp;
constexpr rlim_t kFileSizeLimit = kBackupFileSizeLimit;

TEST_F(DeleteDeluxeTest, ABackupOrLogLineNotWrittenWholeIsAFailure) {
    JOLV_SetDisableLocPrefCache(true);  // each case has a backup directory of its own
    jolv::item::set_time_source(held_delete_time);
    const std::string copy = "/jdoe/M/" + std::string(kHeldStamp) + "/big.bin";
    const std::string earlier(kFileSizeLimit, 'x');  // a delete log that takes no more line
    int n = 0;
    for (const auto& c : backups_over_the_limit(copy, "/delete_jdoe.log")) {
        SCOPED_TRACE(c.label);
        const std::string b = root.path() + "/limited" + std::to_string(++n);
        set_backup(b.c_str());
        ASSERT_EQ(mkdir(b.c_str(), 0777), 0);
        write_file(b + "/delete_jdoe.log", c.full_log ? earlier : "");
        tag_t first = dataset("X", "M", NULLTAG, {});
        VT_add_dataset_ref(first, "file", DSK_PART_OF,
                           VT_create_file_object("big.bin", std::string(c.file_size, 'b').c_str(), FXR_binary_file));
        tag_t second = dataset("X", "Second", NULLTAG);
        int status = 0;
        {
            FileSizeLimit limit(kFileSizeLimit);
            status = run({first, second});
        }
        EXPECT_EQ(status, c.status) << log();
        EXPECT_TRUE(logged("ERROR: The file " + b + c.unwritten + " could not be written: " + c.reason)) << log();
        EXPECT_EQ(read_file(b + "/delete_jdoe.log"), c.full_log ? earlier : "") << "no line, the earlier ones kept";
        Texts left = files_below(b);
        left.erase(std::remove(left.begin(), left.end(), "/delete_jdoe.log"), left.end());
        EXPECT_EQ(left, c.copy_kept ? Texts{copy} : Texts{})
            << "no cut copy, nothing of the copy's own, no later dataset's backup";
        if (c.copy_kept) {
            EXPECT_EQ(read_file(b + copy), std::string(c.file_size, 'b'));
        }
    }
}

TEST_F(DeleteDeluxeTest, ABackupOnAFullDiskIsAFailure) {
    JOLV_SetDisableLocPrefCache(true);  // each case has a backup directory of its own
    jolv::item::set_time_source(held_delete_time);
    const std::string folder = "/jdoe/M/" + std::string(kHeldStamp);
    for (const auto& c : backups_on_a_full_disk(folder + "/a.prt", "/delete_jdoe.log")) {
        SCOPED_TRACE(c.label);
        SmallFileSystem disk(root.path());
        if (!disk.available()) {
            GTEST_SKIP() << disk.skip_reason();
        }
        const std::string full = disk.path() + "/B";
        set_backup(full.c_str());
        disk.fill();
        tag_t first = dataset("X", "M", NULLTAG, {});
        VT_add_dataset_ref(first, "file", DSK_PART_OF, VT_create_file_object("a.prt", c.content, FXR_binary_file));
        tag_t second = dataset("X", "Second", NULLTAG);
        EXPECT_EQ(run({first, second}), c.status) << log();
        EXPECT_TRUE(logged("ERROR: The file " + full + c.unwritten + " could not be written: " + c.reason))
            << log();
        EXPECT_EQ(files_below(full), c.copy_kept ? Texts{folder + "/a.prt"} : Texts{})
            << "no cut copy, nothing of the copy's own, no later dataset's backup, no new log of a refused call";
        EXPECT_EQ(names_in(full + folder), c.copy_kept ? Texts{"a.prt"} : Texts{}) << "no private folder left";
        EXPECT_EQ(read_file(full + "/delete_jdoe.log"), "") << "no cut line";
    }
}

TEST(DeleteBackupNames, BackupFileNames) {
    struct Case {
        const char* original;
        const char* name;
    };
    for (const Case& c : {Case{"a.prt", "a.prt"}, Case{"../../evil", "evil"}, Case{"C:\\dir\\x.y", "x.y"},
                          Case{"..", "__"}, Case{"...x", "___x"}, Case{"a/", ""}, Case{"", ""},
                          Case{"a\x01" "b", "a_b"}})
        EXPECT_EQ(backup_file_name(c.original), c.name) << c.original;
}

}  // namespace

namespace {

// The service's copies, the folders made for them and the delete-log line reach the disk before it answers
// 0 and the client deletes the dataset.
TEST_F(DeleteDeluxeTest, EveryCopyFolderAndLogLineIsOnTheDiskBeforeTheClientDeletes) {
    jolv::item::set_time_source(held_delete_time);
    const tag_t ds = two_file_dataset();
    expect_backup_on_the_disk_before_the_delete(root.path(), backup, [this, ds] {
        const int status = run({ds});
        return status != 0 ? status : VT_delete_method(ds);
    });
    EXPECT_FALSE(VT_is_saved(ds));
}

// A service killed at any step of its backup leaves no empty or cut copy under a final name; the next call
// takes the next free names and removes what the dead process left.
TEST_F(DeleteDeluxeTest, AKilledBackupLeavesNoCutCopyAndTheNextOneRemovesItsLeftovers) {
    JOLV_SetDisableLocPrefCache(true);  // each kill has a backup directory of its own
    jolv::item::set_time_source(held_delete_time);
    expect_killed_backups_leave_no_cut_copy(
        root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
        [this](tag_t ds) {
            const int status = run({ds});
            return status != 0 ? status : VT_delete_method(ds);
        });
}

// A sync that fails anywhere in the backup ends the service with a failure (the client deletes nothing)
// and leaves nothing of the backup (a copy whose folder could not be synced gives its name up).
TEST_F(DeleteDeluxeTest, AFailedSyncEndsTheBackupWithoutADeleteAndLeavesNothingOfIt) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    expect_failed_syncs_refuse_the_backup(root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
                                          [this](tag_t ds) { return backup_and_delete(ds); });
}

// The copies of one dataset are synced each, their write-back started together, and their time-stamp folder
// synced once after the last got its name (not once a copy), before the client deletes.
TEST_F(DeleteDeluxeTest, TheCopiesOfADatasetShareOneSyncOfTheirFolder) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    expect_one_folder_sync_for_the_copies(root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
                                          [this](tag_t ds) { return backup_and_delete(ds); });
}

// Mounts without rename flags, and without hard links: the service backs up, the client deletes, and no
// copy replaces another.
TEST_F(DeleteDeluxeTest, MountsWithoutRenameFlagsOrHardLinksBackUpAndDelete) {
    JOLV_SetDisableLocPrefCache(true);
    expect_backups_without_rename_flags(root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
                                        [this](tag_t ds) { return backup_and_delete(ds); });
}

// A service killed with a copy in its private folder, and the same dataset backed up two hours later: no
// private folder is left.
TEST_F(DeleteDeluxeTest, AKilledBackupRunAgainTwoHoursLaterLeavesNoPrivateFolder) {
    JOLV_SetDisableLocPrefCache(true);
    expect_a_killed_backup_run_again_later_leaves_nothing_private(
        root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
        [this](tag_t ds) { return backup_and_delete(ds); });
}

}  // namespace

namespace {

// A copy whose first name an earlier backup took, on mounts without rename flags (hard links or none):
// the earlier copy stays as it was, the new one takes the next number.
TEST_F(DeleteDeluxeTest, ATakenNameIsNeverReplacedWithoutRenameFlags) {
    JOLV_SetDisableLocPrefCache(true);  // each row has a backup directory of its own
    jolvtest::expect_a_taken_name_kept_without_rename_flags(
        root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
        [this](tag_t ds) { return backup_and_delete(ds); });
}

// The service's own naming fails where an earlier copy holds the name: refused, and the earlier copy whole.
TEST_F(DeleteDeluxeTest, AFailedNamingGivesUpNoEarlierCopy) {
    JOLV_SetDisableLocPrefCache(true);
    jolvtest::expect_a_failed_naming_gives_up_no_earlier_copy(
        root.path(), "/delete_jdoe.log", [](const std::string& b) { set_backup(b.c_str()); },
        [this](tag_t ds) { return backup_and_delete(ds); });
}

}  // namespace
