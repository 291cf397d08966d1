// The short-form job-file writer: job directory, job files per target and matching dataset (or per
// target and type), header values, BOM view lines, "options.txt", and the failures that stop it.
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "durable_steps.hpp"
#include "file_tree.hpp"
#include "jolv_crj_writer.hpp"
#include "objects_fixture.hpp"

namespace {

// u100 of design (below engineering below company), with city and mail; 4711/A holding the NQPART
// datasets d1 and d2 and the NQMASTER dataset m by ROMB_specification.
class CrjWriterTest : public jolvtest::ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        for (const char* g : {"company", "engineering", "design"}) VT_add_group(g);
        VT_set_group_parent("engineering", "company");
        VT_set_group_parent("design", "engineering");
        VT_add_user("u100", "Una Hundred", nullptr, false, "design");
        const char* attrs[9] = {"", "Springfield", "", "", "", "", "", "", "u100@x"};
        VT_set_person("u100", "Una Hundred", 9, attrs);
        ASSERT_TRUE(VT_login("u100", "design"));
        for (const char* t : {"NQPART", "NQMASTER"}) VT_define_dataset_type(t, nullptr, 0, 0, nullptr);
        item = VT_build_item("Item", "4711", "Lever", "A");
        for (const char* name : {"d1", "d2"}) VT_relate(item.revs[0], VT_create_workspace_object("NQPART", name), "ROMB_specification");
        VT_relate(item.revs[0], VT_create_workspace_object("NQMASTER", "m"), "ROMB_specification");
        dest = dir_.path() + "/dest";
        mkdir(dest.c_str(), 0777);
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override {
        EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "HPA blocks left behind";
        ObjectsTest::TearDown();
    }
    struct Call {
        const char* types = "NQPART;NQMASTER";
        const char* all_types = "false";
        const char* target_flag = "false";
        const char* file_flag = "false";
        const char* user_flag = "currentUserId";
        const char* options = "opts";
        // Set as a new vector each time: GCC 12 at -O3 takes the list assignment into an empty vector for a
        // memmove to null (-Wnonnull).
        std::vector<tag_t> targets;
    };
    int write(const Call& c) {
        tag_t* targets = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * (c.targets.size() + 1)));
        for (size_t i = 0; i < c.targets.size(); ++i) targets[i] = c.targets[i];
        tag_t all = NULLTAG;
        directory[0] = '\0';
        return JOLV_fct_CRJ_from_vantix(dest.c_str(), c.types, c.all_types, c.target_flag, &all, 1, "JT", c.options,
                                        "ST", c.file_flag, c.user_flag, "true", "true", "IREV", "IREV", "IREV", false,
                                        static_cast<int>(c.targets.size()), targets, directory);
    }
    std::string job(const char* name) const { return jolvtest::read_file(std::string(directory) + "/" + name); }
    bool exists(const char* name) const {
        struct stat st;
        return stat((std::string(directory) + "/" + name).c_str(), &st) == 0;
    }
    static std::string header(const char* type) {
        return std::string("-typ=") + type +
               "\n-iid=4711\n-irv=A\n-user=u100\n-usersgroup=design.engineering.company\n-mailto=u100@x\n"
               "-city=Springfield\n-jobtype=JT\n-state=ST\n";
    }
    // A new destination, so that the next call makes its directory whatever the second.
    void rmdir_all() {
        dest += "x";
        mkdir(dest.c_str(), 0777);
    }
    VT_item_t item{};
    std::string dest;
    char directory[kJobDirectorySize + 1] = "";
    long blocks = 0;
};

TEST_F(CrjWriterTest, OneFilePerMatchingDatasetOfTheFirstTypeThatYieldsOne) {
    Call c;
    c.targets = std::vector<tag_t>{item.revs[0]};
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_TRUE(std::regex_match(directory, std::regex(dest + "/[0-9]{14}u100"))) << directory;
    EXPECT_EQ(job("4711_A_001.job"), header("NQPART") + "-obj=d1\n-rel=ROMB_specification\n");
    EXPECT_EQ(job("4711_A_002.job"), header("NQPART") + "-obj=d2\n-rel=ROMB_specification\n");
    EXPECT_FALSE(exists("4711_A_003.job")) << "NQMASTER is not examined";
    EXPECT_EQ(job("options.txt"), "opts");
    c.all_types = "true";
    rmdir_all();
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_EQ(job("4711_A_003.job"), header("NQMASTER") + "-obj=m\n-rel=ROMB_specification\n");
}

TEST_F(CrjWriterTest, TheItemFileAndOneFilePerTargetAndType) {
    Call c;
    c.types = "Item";
    c.targets = std::vector<tag_t>{item.revs[0]};
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_EQ(job("4711_A_001.job"), header("Item") + "-obj=Lever\n-rel=\n");
    rmdir_all();
    c.types = "NQPART;Other";
    c.file_flag = "true";
    c.all_types = "true";
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_EQ(job("4711_A_001.job"),
              header("NQPART") + "-obj=d1\n-rel=ROMB_specification\n-obj=d2\n-rel=ROMB_specification\n");
    EXPECT_EQ(job("4711_A_002.job"), "") << "a type without match leaves an empty file";
}

TEST_F(CrjWriterTest, LineBreaksInValuesBecomeBlanksAndOptionsStayAsGiven) {
    VT_relate(item.revs[0], VT_create_workspace_object("NQPART", "d\n-jobtype=evil"), "ROMB_specification");
    Call c;
    c.targets = std::vector<tag_t>{item.revs[0]};
    c.options = "a%sb\nline";
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_NE(job("4711_A_003.job").find("-obj=d -jobtype=evil\n-rel="), std::string::npos) << job("4711_A_003.job");
    EXPECT_EQ(job("options.txt"), "a%sb\nline");
}

TEST_F(CrjWriterTest, TheEmptyTagAndOtherNonRevisionsArePassedOver) {
    Call c;
    c.targets = std::vector<tag_t>{NULLTAG, item.item, VT_create_workspace_object("Folder", "f"), item.revs[0]};
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_EQ(job("4711_A_001.job"), header("NQPART") + "-obj=d1\n-rel=ROMB_specification\n");
    EXPECT_EQ(job("4711_A_002.job"), header("NQPART") + "-obj=d2\n-rel=ROMB_specification\n");
    EXPECT_FALSE(exists("4711_A_003.job"));
}

TEST_F(CrjWriterTest, ZeroTargetsAndADirectoryOfTheSameSecond) {
    Call c;
    ASSERT_EQ(write(c), 0);
    EXPECT_TRUE(exists("options.txt"));
    EXPECT_FALSE(exists("4711_A_001.job"));
    // the directories a call in this second or the next two would make exist already
    rmdir_all();
    for (std::time_t t = std::time(nullptr), end = t + 3; t < end; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = "";
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        mkdir((dest + "/" + stamp + "u100").c_str(), 0777);
    }
    EXPECT_EQ(write(c), kRunFolderNotCreated);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), kRunFolderNotCreated);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "JOLV_fct_CRJ_from_vantix");
    EXPECT_NE(log().find("ERROR: Unable to create directory " + dest + "/"), std::string::npos) << log();
    EXPECT_STREQ(directory, "");
}

TEST_F(CrjWriterTest, ATypeListThatCannotBeSplitEndsTheWriterBeforeAnyFile) {
    Call c;
    c.targets = std::vector<tag_t>{item.revs[0]};
    // The first two allocations are the test's target array and the target's id string for the log; the
    // next five split "NQPART;NQMASTER": the copy of the list, the word array, the word buffer and the two
    // names.
    for (long nth = 3; nth <= 7; ++nth) {
        SCOPED_TRACE(nth);
        rmdir_all();
        const int before = count_in_log("No memory to split the type list NQPART;NQMASTER\n");
        VT_fail_call("HPA_alloc", nth, HPA_ERR_NO_MEMORY);
        EXPECT_EQ(write(c), HPA_ERR_NO_MEMORY);
        VT_clear_failures();
        EXPECT_EQ(count_in_log("No memory to split the type list NQPART;NQMASTER\n"), before + 1) << log();
        EXPECT_STREQ(directory, "") << "no job directory";
        EXPECT_EQ(jolvtest::files_below(dest), std::vector<std::string>{}) << "no options.txt, no job file";
    }
    // The eighth is past the split, whatever asks for it then.
    rmdir_all();
    const int split_failures = count_in_log("No memory to split the type list NQPART;NQMASTER\n");
    VT_fail_call("HPA_alloc", 8, HPA_ERR_NO_MEMORY);
    write(c);
    VT_clear_failures();
    EXPECT_EQ(count_in_log("No memory to split the type list NQPART;NQMASTER\n"), split_failures) << log();
    rmdir_all();
    ASSERT_EQ(write(c), 0) << "the list is split: " << log();
    EXPECT_EQ(job("options.txt"), "opts");
}

TEST_F(CrjWriterTest, AFailingFirstGroupNameQueryIsNotHiddenByTheParentQuery) {
    Call c;
    c.targets = std::vector<tag_t>{item.revs[0]};
    VT_fail_call("URG_ask_group_name", 1, 919001);
    EXPECT_EQ(write(c), 919001);
    EXPECT_FALSE(exists("options.txt"));
    EXPECT_FALSE(exists("4711_A_001.job"));
}

TEST_F(CrjWriterTest, AFailingItemNameQueryCompletesTheFileAndEndsTheWriter) {
    Call c;
    c.types = "Item";
    c.targets = std::vector<tag_t>{item.revs[0], VT_create_workspace_object("Folder", "f")};
    VT_fail_call("ART_ask_name", 1, 919002);
    EXPECT_EQ(write(c), 919002);
    EXPECT_EQ(job("4711_A_001.job"), header("Item") + "-obj=\n-rel=\n");
    EXPECT_FALSE(exists("options.txt"));
}

TEST_F(CrjWriterTest, BomViewLinesOnlyForViewRevisionsWithOccurrences) {
    tag_t view_type = VT_define_view_type("view");
    tag_t empty = VT_create_bvr(VT_create_bom_view(item.item, view_type), item.revs[0], true);
    tag_t full = VT_create_bvr(VT_create_bom_view(item.item, view_type), item.revs[0], true);
    VT_add_occurrence(full, VT_build_item("Item", "9", "", "A").revs[0], nullptr, nullptr);
    (void)empty;
    Call c;
    c.types = "Item";
    c.targets = std::vector<tag_t>{item.revs[0]};
    ASSERT_EQ(write(c), 0) << log();
    const char* name = VT_get_prop_string(full, "object_name");
    EXPECT_EQ(job("4711_A_001.job"), header("Item") + "-bom_rev_type=PSBOMViewRevision\n-bom_rev_name=" +
                                         (name ? name : "") + "\n-obj=Lever\n-rel=\n");
}

TEST_F(CrjWriterTest, FlagsChooseFilesAndUserLines) {
    struct Case {
        const char* label;
        const char* file_flag;
        const char* target_flag;
        const char* user_flag;
        bool mail;  // the person keeps its mail address
        std::vector<std::string> files;  // the job files, each with its first line after "-irv=A\n"
        const char* user_line;
    };
    const std::vector<Case> cases = {
        {"file flag x: no file for datasets", "x", "false", "currentUserId", true, {}, ""},
        {"target flag: attachments that are no targets passed over", "false", "true", "currentUserId", true, {}, ""},
        {"the user's name", "false", "false", "currentUserName", true, {"4711_A_001.job", "4711_A_002.job"},
         "-user=Una Hundred\n"},
        {"another user flag: an empty user line", "false", "false", "nobody", true, {"4711_A_001.job"}, "-user=\n"},
        {"a person without mail", "false", "false", "currentUserId", false, {"4711_A_001.job"}, "-mailto=\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        rmdir_all();
        const char* attrs[9] = {"", "Springfield", "", "", "", "", "", "", k.mail ? "u100@x" : ""};
        VT_set_person("u100", "Una Hundred", 9, attrs);
        Call c;
        c.file_flag = k.file_flag;
        c.target_flag = k.target_flag;
        c.user_flag = k.user_flag;
        c.targets = std::vector<tag_t>{item.revs[0]};
        ASSERT_EQ(write(c), 0) << log();
        EXPECT_EQ(exists("4711_A_001.job"), !k.files.empty());
        for (const std::string& f : k.files) EXPECT_NE(job(f.c_str()).find(k.user_line), std::string::npos) << job(f.c_str());
        EXPECT_TRUE(exists("options.txt"));
    }
}

TEST_F(CrjWriterTest, PathsTooLongAndTargetsThatAreNoRevisions) {
    Call c;
    c.targets = std::vector<tag_t>{VT_create_workspace_object("Folder", "f"), item.item};
    ASSERT_EQ(write(c), 0) << "targets that are no revisions are passed over";
    EXPECT_FALSE(exists("4711_A_001.job"));
    dest = dir_.path() + "/" + std::string(220, 'p');
    mkdir(dest.c_str(), 0777);
    c.targets = std::vector<tag_t>{item.revs[0]};
    EXPECT_EQ(write(c), 1) << "a job-file path of 256 characters or more";
    EXPECT_FALSE(exists("options.txt"));
    c.targets = std::vector<tag_t>{};
    dest = dir_.path() + "/" + std::string(230, 'q');
    mkdir(dest.c_str(), 0777);
    DGN_clear_errors();
    EXPECT_EQ(write(c), 2010);
    ASSERT_GT(VT_error_count(), 0);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "File Name exceeds allowed file length of 256.\n");
    VT_fail_call("KDB_class_of_instance", 1, 919003);
    dest = dir_.path() + "/dest";
    rmdir_all();
    c.targets = std::vector<tag_t>{item.revs[0]};
    EXPECT_EQ(write(c), 919003) << "a failing class test";
}

TEST_F(CrjWriterTest, ACarriageReturnInAGroupNameBecomesABlank) {
    VT_add_group("de\rsign");
    VT_set_group_parent("de\rsign", "engineering");
    VT_add_user_to_group("u100", "de\rsign");
    ASSERT_TRUE(VT_login("u100", "de\rsign"));
    Call c;
    c.types = "Item";
    c.targets = std::vector<tag_t>{item.revs[0]};
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_NE(job("4711_A_001.job").find("-usersgroup=de sign.engineering.company\n"), std::string::npos)
        << job("4711_A_001.job");
}

}  // namespace

namespace {

// The job files and their folder are on the disk before the folder shows up under its name, which one
// rename refusing a taken name gives it.
TEST_F(CrjWriterTest, TheFilesAndTheirFolderAreOnTheDiskBeforeTheFolderIsPublished) {
    Call c;
    c.targets = {item.revs[0]};
    jolvtest::CallProbe probe(dest);
    ASSERT_EQ(write(c), 0) << log();
    EXPECT_EQ(jolvtest::names_in(directory), (std::vector<std::string>{"4711_A_001.job", "4711_A_002.job", "options.txt"}));
    jolvtest::expect_folder_synced_before_published(probe.steps(), directory);
}

// A peer that takes the job directory's name while the files are written: the call is refused as one
// whose name was taken before it began, the peer's folder stays as it is, nothing of the call is left.
TEST_F(CrjWriterTest, ANameTakenWhileTheFilesAreWrittenIsRefusedAsATakenOne) {
    Call c;
    c.targets = {item.revs[0]};
    VT_before_call("ELM_ask_object_type", 1, jolvtest::take_staged_name, &dest);
    EXPECT_EQ(write(c), kRunFolderNotCreated);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), kRunFolderNotCreated);
    EXPECT_STREQ(VT_error_text(VT_error_count() - 1), "JOLV_fct_CRJ_from_vantix");
    EXPECT_NE(log().find("ERROR: Unable to create directory " + dest + "/"), std::string::npos) << log();
    EXPECT_EQ(log().find("could not be written"), std::string::npos) << "the answer of a name taken: " << log();
    EXPECT_STREQ(directory, "");
    const std::vector<std::string> left = jolvtest::names_in(dest);
    ASSERT_EQ(left.size(), 1u) << "the peer's folder alone";
    EXPECT_TRUE(jolvtest::names_in(dest + "/" + left[0]).empty()) << "the peer's folder untouched";
}

// A writer killed at any step leaves no job folder under its final name but a whole one; the next call
// removes what the dead process left.
TEST_F(CrjWriterTest, AKilledWriterLeavesNoJobFolderButAWholeOne) {
    Call c;
    c.targets = {item.revs[0]};
    jolvtest::expect_killed_job_writers_leave_no_job_folder(
        jolvtest::job_folder_kills(5),
        [this] {
            rmdir_all();
            return dest;
        },
        [this, &c](const std::string&) { return write(c); }, kRunFolderNotCreated,
        {"4711_A_001.job", "4711_A_002.job", "options.txt"});
}

// A failing sync of a job file, of the job directory or of the destination after the rename: the call
// fails (2010 for a file, the directory's code otherwise) and no job is visible, nothing of it left.
TEST_F(CrjWriterTest, AFailedSyncLeavesNoJobVisible) {
    Call c;
    c.targets = {item.revs[0]};
    jolvtest::expect_failed_syncs_leave_no_job(
        [this] {
            rmdir_all();
            return dest;
        },
        [this, &c](const std::string&) { return write(c); }, {2010, kRunFolderNotCreated});
}

// A destination without rename flags that refuses a folder's rename over an empty one: the job is written.
TEST_F(CrjWriterTest, AJobIsWrittenWhereTheRenameFlagsAndTheClaimAreRefused) {
    Call c;
    c.targets = {item.revs[0]};
    jolvtest::expect_jobs_written_without_rename_flags(
        [this] {
            rmdir_all();
            return dest;
        },
        [this, &c](const std::string&) { return write(c); }, {"4711_A_001.job", "4711_A_002.job", "options.txt"});
}

}  // namespace
