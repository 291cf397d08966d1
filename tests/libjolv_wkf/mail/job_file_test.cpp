// Job files: the handler's settings, the long form's lines, the order of job types, append mode,
// relations, run folders, line breaks in values and the short form.
#include <jolv/jolv_ah_job_file.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/testing_structure.h>
#include <velmora/wkf.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "durable_steps.hpp"
#include "error_lines_only.hpp"
#include "file_tree.hpp"
#include "full_disk.hpp"
#include "handler_fixture.hpp"
#include "hpa_text.hpp"
#include "jolv_job_files.hpp"
#include "unwritten_job_file.hpp"

namespace {

using Texts = std::vector<std::string>;
using Files = std::map<std::string, std::string>;  // file name -> content

using jolvtest::names_in;

// The folder name of the local time offset by seconds, with the user id.
std::string run_folder_name(int offset) {
    std::time_t t = std::time(nullptr) + offset;
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return std::string(stamp) + "anna";
}

class JobFileTest : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
        VT_define_dataset_type("NQMASTER", nullptr, 0, 0, nullptr);
        VT_set_person("anna", "Anna A", 0, nullptr);
        new_destination();
        part = item("P1", "A", "Bracket");
        attach(part.revs[0]);
    }
    // An NQPART dataset related to the revision, attached as target too unless told otherwise.
    tag_t nqpart(const char* name, bool as_target = true, const char* type = "NQPART") {
        tag_t ds = dataset(name, type);
        relate(part.revs[0], ds, "ROMB_specification");
        if (as_target) attach(ds);
        return ds;
    }
    int run(Texts arguments, int action = kCompleteAction) {
        arguments.insert(arguments.begin(), "-win_destination_path=" + dest);
        jolvtest::ArgList list(arguments);
        return JOLV_AH_createJobFile({root, action, list.get()});
    }
    // The run folders of the destination.
    Texts folders() const { return names_in(dest); }
    // The files of the only run folder with their contents.
    Files files() const {
        Files out;
        const Texts runs = folders();
        EXPECT_EQ(runs.size(), 1u);
        if (runs.size() != 1) return out;
        for (const std::string& f : names_in(dest + "/" + runs[0]))
            out[f] = jolvtest::read_file(dest + "/" + runs[0] + "/" + f);
        return out;
    }
    // The "-typ=" lines of the job files in the order they were written.
    Texts job_types() const {
        Texts types;
        for (const auto& f : files()) {
            if (f.first.find(".job") == std::string::npos) continue;
            std::smatch m;
            types.push_back(std::regex_search(f.second, m, std::regex("-typ=([^\n]*)\n")) ? m[1].str() : "<empty>");
        }
        return types;
    }
    std::string uid(tag_t object) const {
        char* u = nullptr;
        KDB_tag_to_uid(object, &u);
        return jolvtest::take_text(u);
    }

    // A new, empty destination folder for the next run.
    void new_destination() {
        dirs_.push_back(std::make_unique<jolvtest::TempDir>());
        dest = dirs_.back()->path();
    }

    std::vector<std::unique_ptr<jolvtest::TempDir>> dirs_;
    std::string dest;
    VT_item_t part{};
};

TEST_F(JobFileTest, HandlerSettings) {
    const struct {
        Texts arguments;
        int status;
        const char* logged;
    } cases[] = {
        {{}, 0, "TypesList[1]=<NQMASTER> "},
        {{"-typ="}, 0, "TypesList[1]=<NQMASTER> "},
        {{"-types=ItemRevision;X"}, 0, "TypesList[1]=<X> "},
        {{"-typ_list=ItemRevision"}, 0, "TypesList[0]=<ItemRevision> "},
        {{"-additional_info=yes", "-user=JobOwner"}, 0, "szUser=JobOwner\n"},
        {{"-additional_info=true"}, 0, "szUser=false\n"},
        {{"-user=currentUserId"}, 33092,
         "Argument [-user] value of handler \"JOLV-AH-createJobFile\" \nis not valid. See usage for the allowed "
         "values.\n\nsee documentation"},
        {{"-target"}, 33092, "Argument [-target] value"},
        {{"-mailto=maybe"}, 33092, "Argument [-mailto] value"},
        {{"-colour=red"}, 33020,
         "Argument [-colour] for handler \"JOLV-AH-createJobFile\" \nis not valid. See usage for the expected "
         "parameters.\n\nsee documentation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        const int before = count_in_log(c.logged);
        jolvtest::TempDir fresh;
        Texts arguments = c.arguments;
        arguments.insert(arguments.begin(), "-win_destination_path=" + fresh.path());
        jolvtest::ArgList list(arguments);
        EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, list.get()}), c.status);
        EXPECT_EQ(count_in_log(c.logged), before + 1);
        if (c.status) {
            EXPECT_TRUE(names_in(fresh.path()).empty()) << "nothing written";
        }
    }
    EXPECT_EQ(run({"-typ=ItemRevision"}, 101), 0);
    EXPECT_TRUE(folders().empty()) << "not after the set-up actions";
}

TEST_F(JobFileTest, TheDestinationComesFromArgumentEnvironmentOrPreference) {
    jolvtest::TempDir from_environment, from_preference;
    const std::string pref = from_preference.path();
    const char* value = pref.c_str();
    VT_set_preference("JOLV_CJF_DESTINATION_PATH", 1, &value);
    jolvtest::ArgList none({"-typ=ItemRevision"});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, none.get()}), 0);
    EXPECT_EQ(names_in(pref).size(), 1u) << "the preference";
    setenv("JOLV_CJF_DESTINATION_PATH", from_environment.path().c_str(), 1);
    jolvtest::ArgList again({"-typ=ItemRevision"});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, again.get()}), 0);
    EXPECT_EQ(names_in(from_environment.path()).size(), 1u) << "the environment wins";
    unsetenv("JOLV_CJF_DESTINATION_PATH");
    mkdir((dest + "/jobs").c_str(), 0700);
    setenv("JOLV_TEST_ROOT", dest.c_str(), 1);
    jolvtest::ArgList expanded({"-typ=ItemRevision", "-win_destination_path=%JOLV_TEST_ROOT%/jobs"});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, expanded.get()}), 0);
    EXPECT_EQ(names_in(dest + "/jobs").size(), 1u);
    EXPECT_EQ(count_in_log("Destination-Path with extended path-variables will be <" + dest + "/jobs>\n"), 1);
    unsetenv("JOLV_TEST_ROOT");
}

TEST_F(JobFileTest, TheLongFormWritesEveryLineInOrder) {
    VT_add_group("Engineering");
    tag_t designers = VT_add_group("Designers");
    VT_set_group_parent("Designers", "Engineering");
    VT_set_prop_tag(job, "owning_group", designers);
    tag_t view_type = VT_define_view_type("view");
    tag_t bvr = VT_create_bvr(VT_create_bom_view(part.item, view_type), part.revs[0], false);
    VT_add_occurrence(bvr, item("C1", "A").item, "10", "1");
    VT_create_bvr(VT_create_bom_view(item("P9", "A").item, view_type), part.revs[0], false);  // no occurrence
    ASSERT_EQ(run({"-typ=ItemRevision", "-additional_info=yes", "-user=JOBOWNER", "-options=a%b\nc"}), 0);
    ASSERT_EQ(folders().size(), 1u);
    EXPECT_TRUE(std::regex_match(folders()[0], std::regex("[0-9]{14}anna"))) << folders()[0];
    char* bvr_name = nullptr;
    char* bvr_type = nullptr;
    ELM_ask_name2(bvr, &bvr_name);
    ELM_ask_object_type2(bvr, &bvr_type);
    const std::string bom = std::string("-bom_rev_type=") + bvr_type + "\n-bom_rev_name=" + bvr_name + "\n";
    HPA_free(bvr_name);
    HPA_free(bvr_type);
    EXPECT_EQ(files(), (Files{{"P1_A_001.job", "-typ=Item\n-iid=P1\n-irv=A\n-user=Designers.Engineering\n-mailto=\n"
                                               "-city=\n-jobtype=\n-state=\n-status=\n-owning_user=\n"
                                               "-owning_group=\n-jobowner_userid=anna\n-jobowner_person=Anna A\n"
                                               "-jobstatus=\n" +
                                                   bom + "-obj=Bracket\n-rel=\n"},
                              {"jobtag.txt", uid(job)},
                              {"options.txt", "a%b\nc"}}));
}

TEST_F(JobFileTest, TheOrderOfJobTypesDecidesWhichJobsAreWritten) {
    nqpart("Drawing");
    const struct {
        const char* types;
        const char* all_types;
        Texts expected;
    } cases[] = {
        {"ItemRevision;NQPART", "false", {"Item"}},
        {"NQPART;ItemRevision", "false", {"NQPART", "Item"}},
        {"ItemRevision;NQPART", "true", {"Item", "NQPART"}},
        {"all", "false", {"NQPART"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.types);
        new_destination();
        ASSERT_EQ(run({std::string("-typ=") + c.types, std::string("-all_types=") + c.all_types}), 0);
        EXPECT_EQ(job_types(), c.expected);
    }
}

TEST_F(JobFileTest, AppendModeWritesOneFilePerTypeWithTheHeaderOnce) {
    nqpart("One");
    nqpart("Two");
    ASSERT_EQ(run({"-typ=NQPART;NQMASTER", "-file_flag=TRUE"}), 0);
    const Files written = files();
    ASSERT_EQ(written.count("P1_A_001.job"), 1u);
    const std::string& first = written.at("P1_A_001.job");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 18) << first;
    EXPECT_NE(first.find("-obj=One\n-rel=ROMB_specification\n-obj=Two\n-rel=ROMB_specification\n"), std::string::npos);
    EXPECT_EQ(first.find("-typ="), first.rfind("-typ=")) << "the header once";
    EXPECT_EQ(written.at("P1_A_002.job"), "") << "no NQMASTER attachment";
}

// The checks of each job type and attachment, read from the log in the order they were written: in append mode
// the type's file is announced with its folder before its name; a target check comes before the type check,
// and an attachment that is no target gets no type check.
TEST_F(JobFileTest, TheTypeAndTargetChecksAreTracedInTheirOrder) {
    const tag_t target = nqpart("Target");
    const tag_t other = nqpart("Other", false);
    const std::string t = std::to_string(target), o = std::to_string(other);
    const struct {
        Texts arguments;
        std::function<Texts(const std::string& folder)> lines;
        Texts absent;
    } cases[] = {
        {{"-typ=NQPART;ItemRevision", "-file_flag=true"},
         [&](const std::string& folder) {
             return Texts{"Loop-nr. <0> (k) over types found (iTypCount = <2>)\n",
                          "Check Attachments for Type[0] - Attachment No.: NQPART\n",
                          "file flag true: szFilePath <" + folder + "> extension <job>\n",
                          "fileName:<" + folder + "/P1_A_001.job>\n",
                          "Check if Attachment is a target to the workflow: " + t + "\n",
                          "Attachment no. " + t + " is target",
                          "Check Attachment Type: " + t + "\n",
                          "match for <NQPART>\n",
                          "file flag true, so append\n",
                          "Check if Attachment is a target to the workflow: " + o + "\n",
                          "Attachment no. " + o + " is NOT target",
                          "Loop-nr. <1> (k) over types found (iTypCount = <2>)\n",
                          "Check Attachments for Type[1] - Attachment No.: ItemRevision\n",
                          "file flag true: szFilePath <" + folder + "> extension <job>\n",
                          "fileName:<" + folder + "/P1_A_002.job>\n",
                          "type of attachment is Item, so do something!\n"};
         },
         {"Check Attachment Type: " + o + "\n"}},
        {{"-typ=NQPART", "-target=false"},
         [&](const std::string& folder) {
             return Texts{"Check Attachments for Type[0] - Attachment No.: NQPART\n",
                          "Check Attachment Type: " + t + "\n",
                          "match for <NQPART>\n",
                          "fileName:<" + folder + "/P1_A_001.job>\n",
                          "Check Attachment Type: " + o + "\n",
                          "match for <NQPART>\n",
                          "fileName:<" + folder + "/P1_A_002.job>\n"};
         },
         {"Check if Attachment is a target to the workflow: ", "file flag true"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        new_destination();
        const size_t start = log().size();
        ASSERT_EQ(run(c.arguments), 0);
        ASSERT_EQ(folders().size(), 1u);
        const std::string written = log().substr(start);
        size_t at = 0;
        for (const std::string& line : c.lines(dest + "/" + folders()[0])) {
            at = written.find(line, at);
            ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << written;
            at += line.size();
        }
        for (const std::string& line : c.absent) EXPECT_EQ(written.find(line), std::string::npos) << line;
    }
}

TEST_F(JobFileTest, OnlyTargetsOfTheWorkflowAndOnlyRevisionsMakeJobs) {
    nqpart("Target");
    nqpart("Other", false);
    attach(item("P2", "A").item);
    ASSERT_EQ(run({"-typ=NQPART"}), 0);
    EXPECT_EQ(job_types(), Texts{"NQPART"});
    EXPECT_NE(files().begin()->second.find("-obj=Target\n"), std::string::npos);
    new_destination();
    ASSERT_EQ(run({"-typ=NQPART", "-target=false"}), 0);
    EXPECT_EQ(job_types(), (Texts{"NQPART", "NQPART"}));
}

TEST_F(JobFileTest, WithoutAdditionalInformationTheSwitchesChangeNothing) {
    VT_set_person("anna", "Anna A", 9, std::vector<const char*>{"", "Town", "", "", "", "", "", "", "a@x"}.data());
    status(job, "Released");
    ASSERT_EQ(run({"-typ=ItemRevision"}), 0);
    const Files plain = files();
    new_destination();
    ASSERT_EQ(run({"-typ=ItemRevision", "-server=s", "-user=JOBOWNER", "-jobtype=J", "-mailto=true", "-city=true",
                   "-state=true"}),
              0);
    EXPECT_EQ(files().at("P1_A_001.job"), plain.at("P1_A_001.job"));
    new_destination();
    ASSERT_EQ(run({"-typ=ItemRevision", "-additional_info=yes", "-user=JOBOWNER", "-mailto=true", "-city=true",
                   "-state=false"}),
              0);
    const std::string with = files().at("P1_A_001.job");
    EXPECT_NE(with.find("-mailto=a@x\n-city=Town\n-jobtype=\n-state=\n"), std::string::npos) << with;
    EXPECT_NE(with.find("-jobstatus=\n"), std::string::npos);
    new_destination();
    ASSERT_EQ(run({"-typ=ItemRevision", "-additional_info=yes", "-state=true"}), 0);
    EXPECT_NE(files().at("P1_A_001.job").find("-state=Released\n"), std::string::npos);
}

TEST_F(JobFileTest, RelationsOfAllTypesAndUnknownNames) {
    nqpart("Drawing");
    ASSERT_EQ(run({"-typ=NQPART", "-relation=all;ROMB_specification"}), 0);
    EXPECT_EQ(job_types(), (Texts{"NQPART", "NQPART"})) << "the relation is in both slots";
    new_destination();
    ASSERT_EQ(run({"-typ=NQPART", "-relation=nope;ROMB_specification"}), 0);
    EXPECT_EQ(count_in_log("type NOT found: no:0; name:nope - SKIPPING!\n"), 1);
    EXPECT_EQ(job_types(), Texts{"NQPART"});
}

TEST_F(JobFileTest, ARunNeverWritesIntoAFolderThatIsThereAlready) {
    for (int offset = 0; offset < 3; ++offset)
        ASSERT_EQ(mkdir((dest + "/" + run_folder_name(offset)).c_str(), 0700), 0);
    EXPECT_EQ(run({"-typ=ItemRevision"}), kRunFolderNotCreated);
    for (const std::string& folder : folders()) EXPECT_TRUE(names_in(dest + "/" + folder).empty()) << folder;
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back().code, kRunFolderNotCreated);
    EXPECT_EQ(errors().back().text, "JOLV_createJobFile");

    jolvtest::ArgList missing({"-typ=ItemRevision", "-win_destination_path=/nonexistent/jobs"});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, missing.get()}), kRunFolderNotCreated);
}

// Without any destination the run folder goes into <temporary directory>/job, a shared place: the root is
// made when missing; a link there (to a folder or to nowhere) or a file is refused with the run folder's
// 515186, and nothing is written where the link points.
TEST_F(JobFileTest, TheDefaultRootIsMadeWhenMissingAndNeverALink) {
    const std::string job_root = std::string(std::getenv("TEMP")) + "/job";
    jolvtest::TempDir elsewhere;
    const std::string nowhere = elsewhere.file("nowhere");
    const struct {
        const char* what;
        std::function<void()> plant;
    } refused[] = {
        {"link to a folder", [&] { ASSERT_EQ(symlink(elsewhere.path().c_str(), job_root.c_str()), 0); }},
        {"link to nowhere", [&] { ASSERT_EQ(symlink(nowhere.c_str(), job_root.c_str()), 0); }},
        {"a file", [&] { jolvtest::write_file(job_root, "x"); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        c.plant();
        const std::string refusal = "ERROR: Unable to create directory " + job_root + ".\n";
        const int before = count_in_log(refusal);
        jolvtest::ArgList none({"-typ=ItemRevision"});
        EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, none.get()}), kRunFolderNotCreated);
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, kRunFolderNotCreated);
        EXPECT_EQ(count_in_log(refusal), before + 1);
        EXPECT_TRUE(names_in(elsewhere.path()).empty()) << "nothing where the link points";
        unlink(job_root.c_str());
    }
    jolvtest::ArgList none({"-typ=ItemRevision"});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, none.get()}), 0);
    struct stat st;
    ASSERT_EQ(lstat(job_root.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask) << "mode 0755 under the umask";
    EXPECT_EQ(names_in(job_root).size(), 1u) << "the run folder in the root made";
}

TEST_F(JobFileTest, AJobFilePathOf256CharactersIsNotBuilt) {
    // <dest>/<18 characters of the run folder>/P1_A_001.job: 32 characters behind the destination.
    std::string deep = dest + "/";
    deep += std::string(256 - 32 - deep.size(), 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    jolvtest::ArgList list({"-typ=ItemRevision", ("-win_destination_path=" + deep).c_str()});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, list.get()}), 1);
    EXPECT_EQ(count_in_log("File Name exceeds allowed file length of 256.\n"), 1);
}

TEST_F(JobFileTest, ALineFeedInANameCannotAddALine) {
    VT_item_t evil = item("E1", "A", "A\n-obj=evil");
    attach(evil.revs[0]);
    ASSERT_EQ(run({"-typ=ItemRevision"}), 0);
    const std::string job_file = files().at("E1_A_002.job");
    EXPECT_NE(job_file.find("\n-obj=A -obj=evil\n-rel=\n"), std::string::npos) << job_file;
}

TEST_F(JobFileTest, TheShortFormWritesTheCurrentUserAndNoWorkflowLines) {
    JobFileRequest request;
    request.destination = dest;
    request.types = {"ItemRevision"};
    request.relation_types = {NULLTAG};
    request.user_choice = "true";
    request.long_form = false;
    request.targets = {part.revs[0]};
    std::string folder;
    ASSERT_EQ(JOLV_createJobFileExt(request, &folder), 0);
    ASSERT_EQ(folders().size(), 1u);
    EXPECT_EQ(folder, dest + "/" + folders()[0]);
    EXPECT_EQ(files(), (Files{{"P1_A_001.job", "-typ=Item\n-iid=P1\n-irv=A\n-user=anna\n-usersgroup=dba\n-mailto=\n"
                                               "-city=\n-jobtype=\n-state=\n-obj=Bracket\n-rel=\n"},
                              {"options.txt", ""}}));
}

TEST_F(JobFileTest, SignoffWithoutApproverTakesTheLastReviewerAskedWithoutAGroup) {
    VT_add_user("bert", nullptr, nullptr, false, "dba");
    VT_set_person("bert", "Bert B", 9, std::vector<const char*>{"", "", "", "", "", "", "", "", "b@x"}.data());
    tag_t level = VT_create_sub_task(root, "L1");
    VT_set_task_type(level, eWKFReviewTask);
    VT_set_task_state(level, WKF_started);
    tag_t team = VT_create_sub_task(level, "select-signoff-team");
    VT_add_signoff(team, VT_group_member("anna", "dba"), SIGNOFF_GROUPMEMBER);
    VT_add_signoff(team, VT_group_member("bert", "dba"), SIGNOFF_GROUPMEMBER);
    jolvtest::ArgList list({"-typ=ItemRevision", "-additional_info=yes", "-user=SIGNOFF", "-mailto=true",
                            ("-win_destination_path=" + dest).c_str()});
    ASSERT_EQ(JOLV_AH_createJobFile({level, kCompleteAction, list.get()}), 0);
    EXPECT_NE(files().at("P1_A_001.job").find("-user=\n-mailto=b@x\n"), std::string::npos)
        << files().at("P1_A_001.job");
}

// A file of the run that cannot be written whole: the run fails as for a file not created, names the file
// and the system's reason, and leaves nothing in the destination (no run folder with the files written
// before it, nothing under a private name), so a job processor finds no job.
class JobFileNotWholeTest : public JobFileTest {
protected:
    void SetUp() override {
        JobFileTest::SetUp();
        JOLV_TRACE("fixture ready\n");  // the log file is open (and its size known) before the limit holds it
        bind_action("JOLV-AH-createJobFile", "JOLV_AH_createJobFile");
        nqpart("Drawing");
    }
    struct Failure {
        const char* what;
        std::string destination;
        const char* file;  // the file that cannot be written whole
        int reason;
        std::string options;
    };
    // Item and NQPART jobs (P1_A_001.job, P1_A_002.job), then jobtag.txt and options.txt, through the
    // server's call of the handler.
    void expect_nothing_left(const Failure& f) {
        SCOPED_TRACE(f.what);
        const std::string destination = "-win_destination_path=" + f.destination, options = "-options=" + f.options;
        const int created_before = count_in_log("couldn't be created!\n");
        int status = -1;
        {
            jolvtest::ErrorLinesOnly quiet;
            status = call_action("JOLV-AH-createJobFile",
                                 {"-typ=ItemRevision;NQPART", "-all_types=true", destination.c_str(), options.c_str()});
        }
        EXPECT_EQ(status, kJobFileNotCreated);
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, kJobFileNotCreated);
        EXPECT_TRUE(jolvtest::names_unwritten_job_file(log(), f.destination, "anna", f.file, f.reason)) << log();
        EXPECT_EQ(count_in_log("couldn't be created!\n"), created_before + 1);
        // A full disk's own filler left out.
        EXPECT_EQ(jolvtest::names_in_but(f.destination, ".filler"), Texts{}) << "nothing of the run";
    }
};

TEST_F(JobFileNotWholeTest, OptionsCutAtAFileSizeLimit) {
    const rlim_t room = static_cast<rlim_t>(jolvtest::log_size()) + 65536;  // the log's own lines stay below the limit
    jolvtest::FileSizeLimit limit(room);
    expect_nothing_left({"options.txt past the limit", dest, "options.txt", EFBIG, std::string(2 * room, 'o')});
}

TEST_F(JobFileNotWholeTest, AFullDiskAtTheCloseOrFillingInTheRun) {
    jolvtest::SmallFileSystem disk(dest, 64);
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    expect_nothing_left({"the disk fills with options.txt", disk.path(), "options.txt", ENOSPC,
                         std::string(256 * 1024, 'o')});
    disk.fill();
    expect_nothing_left({"a full disk refuses the first job file at its close", disk.path(), "P1_A_001.job", ENOSPC,
                         "o"});
    disk.free();
}

}  // namespace

namespace {

// The job files and their run folder are on the disk before the folder shows up under its name, which one
// rename refusing a taken name gives it.
TEST_F(JobFileTest, TheFilesAndTheirFolderAreOnTheDiskBeforeTheFolderIsPublished) {
    jolvtest::CallProbe probe(dest);
    ASSERT_EQ(run({"-typ=ItemRevision", "-options=opts"}), 0) << log();
    ASSERT_EQ(folders().size(), 1u);
    EXPECT_EQ(names_in(dest + "/" + folders()[0]), (Texts{"P1_A_001.job", "jobtag.txt", "options.txt"}));
    jolvtest::expect_folder_synced_before_published(probe.steps(), dest + "/" + folders()[0]);
}

// A peer that takes the run folder's name while the files are written: the run is refused as one whose
// name was taken before it began, the peer's folder stays as it is, nothing of the run is left.
TEST_F(JobFileTest, ANameTakenWhileTheFilesAreWrittenIsRefusedAsATakenOne) {
    VT_before_call("ART_ask_item_of_rev", 1, jolvtest::take_staged_name, &dest);
    EXPECT_EQ(run({"-typ=ItemRevision"}), kRunFolderNotCreated);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back().code, kRunFolderNotCreated);
    EXPECT_EQ(errors().back().text, "JOLV_createJobFile");
    EXPECT_NE(log().find("ERROR: Unable to create directory " + dest + "/"), std::string::npos) << log();
    EXPECT_EQ(log().find("could not be written"), std::string::npos) << "the answer of a name taken: " << log();
    ASSERT_EQ(folders().size(), 1u) << "the peer's folder alone";
    EXPECT_TRUE(names_in(dest + "/" + folders()[0]).empty()) << "the peer's folder untouched";
}

// A run killed at any step leaves no run folder under its final name but a whole one; the next run
// removes what the dead process left.
TEST_F(JobFileTest, AKilledRunLeavesNoJobFolderButAWholeOne) {
    jolvtest::expect_killed_job_writers_leave_no_job_folder(
        jolvtest::job_folder_kills(5),
        [this] {
            new_destination();
            return dest;
        },
        [this](const std::string&) { return run({"-typ=ItemRevision", "-options=opts"}); }, kRunFolderNotCreated,
        {"P1_A_001.job", "jobtag.txt", "options.txt"});
}

// A failing sync of a job file, of the run folder or of the destination after the rename: the run fails
// (1082 for a file, the folder's code otherwise) and no job is visible, nothing of the run left.
TEST_F(JobFileTest, AFailedSyncLeavesNoJobVisible) {
    jolvtest::expect_failed_syncs_leave_no_job(
        [this] {
            new_destination();
            return dest;
        },
        [this](const std::string&) { return run({"-typ=ItemRevision", "-options=opts"}); },
        {kJobFileNotCreated, kRunFolderNotCreated});
}

// A destination without rename flags that refuses a folder's rename over an empty one: the job is written.
TEST_F(JobFileTest, AJobIsWrittenWhereTheRenameFlagsAndTheClaimAreRefused) {
    jolvtest::expect_jobs_written_without_rename_flags(
        [this] {
            new_destination();
            return dest;
        },
        [this](const std::string&) { return run({"-typ=ItemRevision", "-options=opts"}); },
        {"P1_A_001.job", "jobtag.txt", "options.txt"});
}

}  // namespace

// The reviewer who signed off, for -user=SIGNOFF: the first approver of the current release level, with
// the group of the signoff's member; when the current level has no reviewer at all, the levels of the job
// from the last to the first and each level's reviewers from the last, a reviewer who has not approved
// forgotten. Users: cleo (c@x) of "qa" under "dba", dirk (d@x) and emil (e@x) of "dba"; line 4 is the
// approver's group's full name and line 5 the approver's mail.
class JobFileSignoffTest : public JobFileTest {
protected:
    struct Reviewer {
        const char* id;
        const char* group;
        bool approved;
    };
    struct Level {
        const char* name;
        std::vector<Reviewer> reviewers;
    };
    void SetUp() override {
        JobFileTest::SetUp();
        VT_add_group("qa");
        VT_set_group_parent("qa", "dba");
        for (const char* id : {"cleo", "dirk", "emil"}) {
            VT_add_user(id, nullptr, nullptr, false, id[0] == 'c' ? "qa" : "dba");
            const std::string mail = std::string(1, id[0]) + "@x";
            const char* attrs[9] = {"", "", "", "", "", "", "", "", mail.c_str()};
            VT_set_person(id, id, 9, attrs);
        }
    }
    // The review tasks of the job in order, each with its reviewers; the last one's task runs the handler.
    tag_t levels(const std::vector<Level>& all) {
        tag_t current = NULLTAG;
        for (const Level& l : all) {
            current = VT_create_sub_task(root, l.name);
            VT_set_task_type(current, eWKFReviewTask);
            VT_set_task_state(current, WKF_started);
            if (l.reviewers.empty()) continue;
            tag_t team = VT_create_sub_task(current, "select-signoff-team");
            for (const Reviewer& r : l.reviewers) {
                tag_t signoff = VT_add_signoff(team, VT_group_member(r.id, r.group), SIGNOFF_GROUPMEMBER);
                if (r.approved) VT_set_signoff_decision(signoff, STU_approve_decision, "ok", {2026, 1, 2, 10, 0, 0});
            }
        }
        return current;
    }
    // Lines 4 and 5 of the item job written in the task.
    std::string user_lines(tag_t task, const char* user = "-user=SIGNOFF") {
        jolvtest::ArgList list({"-typ=ItemRevision", "-additional_info=yes", user, "-mailto=true",
                                ("-win_destination_path=" + dest).c_str()});
        EXPECT_EQ(JOLV_AH_createJobFile({task, kCompleteAction, list.get()}), 0);
        const std::string job = files()["P1_A_001.job"];
        std::smatch m;
        return std::regex_search(job, m, std::regex("-user=[^\n]*\n-mailto=[^\n]*\n")) ? m[0].str() : "<none>";
    }
};

TEST_F(JobFileSignoffTest, TheReviewerWhoSignedOff) {
    const Reviewer cleoYes{"cleo", "qa", true}, dirkYes{"dirk", "dba", true};
    const Reviewer dirkNo{"dirk", "dba", false}, emilNo{"emil", "dba", false};
    struct Case {
        const char* what;
        std::vector<Level> levels;  // the last is the current one
        const char* lines;
    } cases[] = {
        {"the current level's approver after one who has not", {{"L1", {emilNo, cleoYes}}},
         "-user=qa.dba\n-mailto=c@x\n"},
        {"the first of two approvers of the current level", {{"L1", {dirkYes, cleoYes}}},
         "-user=dba\n-mailto=d@x\n"},
        {"an earlier level's approver, the current level without reviewers",
         {{"L1", {cleoYes}}, {"L2", {}}}, "-user=qa.dba\n-mailto=c@x\n"},
        {"the last level that has an approver", {{"L1", {dirkYes}}, {"L2", {cleoYes}}, {"L3", {}}},
         "-user=qa.dba\n-mailto=c@x\n"},
        {"a level's reviewers from the last", {{"L1", {dirkYes, cleoYes}}, {"L2", {}}},
         "-user=qa.dba\n-mailto=c@x\n"},
        {"a reviewer who has not approved is forgotten", {{"L1", {dirkYes, emilNo}}, {"L2", {}}},
         "-user=dba\n-mailto=d@x\n"},
        {"a level without an approver is passed over", {{"L1", {cleoYes}}, {"L2", {emilNo}}, {"L3", {}}},
         "-user=qa.dba\n-mailto=c@x\n"},
        {"nobody approved anywhere", {{"L1", {dirkNo}}, {"L2", {}}}, "-user=\n-mailto=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        VT_reset();
        SetUp();
        EXPECT_EQ(user_lines(levels(c.levels)), c.lines);
    }
}

// The user words of the handler: "true" chooses the reviewer who signed off as "SIGNOFF" does, in any case;
// "false" chooses nobody.
TEST_F(JobFileSignoffTest, TheUserWords) {
    struct Case {
        const char* user;
        const char* lines;
    } cases[] = {
        {"-user=true", "-user=qa.dba\n-mailto=c@x\n"},
        {"-user=TRUE", "-user=qa.dba\n-mailto=c@x\n"},
        {"-user=signoff", "-user=qa.dba\n-mailto=c@x\n"},
        {"-user=false", "-user=\n-mailto=\n"},
        {"-user=jobowner", "-user=dba\n-mailto=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        TearDown();
        VT_reset();
        SetUp();
        EXPECT_EQ(user_lines(levels({{"L1", {{"dirk", "dba", false}, {"cleo", "qa", true}}}}), c.user), c.lines);
    }
}

// One character below the bound: a job file path of 255 characters is built and written.
TEST_F(JobFileTest, AJobFilePathOf255CharactersIsBuilt) {
    std::string deep = dest + "/";
    deep += std::string(255 - 32 - deep.size(), 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    jolvtest::ArgList list({"-typ=ItemRevision", ("-win_destination_path=" + deep).c_str()});
    EXPECT_EQ(JOLV_AH_createJobFile({root, kCompleteAction, list.get()}), 0);
    EXPECT_EQ(count_in_log("File Name exceeds allowed file length"), 0);
    const Texts runs = names_in(deep);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ((deep + "/" + runs[0] + "/P1_A_001.job").size(), 255u);
    EXPECT_EQ(names_in(deep + "/" + runs[0]), (Texts{"P1_A_001.job", "jobtag.txt", "options.txt"}));
}

// Two revision targets with all types off: the item job written for the first does not stop the second's.
TEST_F(JobFileTest, EachOfTwoTargetsGetsItsItemJob) {
    nqpart("Drawing");
    attach(item("P2", "A", "Plate").revs[0]);
    ASSERT_EQ(run({"-typ=ItemRevision;NQPART", "-all_types=false"}), 0);
    const Files written = files();
    EXPECT_EQ(job_types(), (Texts{"Item", "Item"}));
    ASSERT_EQ(written.count("P2_A_002.job"), 1u) << "the second target's job";
    EXPECT_NE(written.at("P2_A_002.job").find("-iid=P2\n-irv=A\n"), std::string::npos);
    EXPECT_NE(written.at("P2_A_002.job").find("-obj=Plate\n-rel=\n"), std::string::npos);
}
