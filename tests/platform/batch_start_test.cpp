// The start and end of a batch process in the stand-in: the site file of VL_SITE and its write-back,
// the automatic log-in from a password file, the argument copy, the multisite cleanup hook and the
// dataset versions by position.
#include <velmora/cfg.h>
#include <velmora/dsk.h>
#include <velmora/exceptions.hpp>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/lcl.h>
#include <velmora/qdk.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_session.h>
#include <velmora/testing_site.hpp>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include "allocation_sweep.hpp"
#include "open_descriptors.hpp"
#include "test_env.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class BatchStart : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        unsetenv("VL_SITE");
        unsetenv("VL_USER");
        unsetenv("VL_PASSWORD_FILE");
    }
    void TearDown() override {
        unsetenv("VL_SITE");
        unsetenv("VL_USER");
        unsetenv("VL_PASSWORD_FILE");
        VT_reset();
    }
    std::string path(const std::string& name) const { return dir_.file(name); }
    // The mode is set by chmod after the file exists, so the umask has no say in it. The default
    // of 0600 matters for password files: the same text with 0640 makes the automatic log-in
    // answer 515148.
    void write(const std::string& name, const std::string& text, mode_t mode = 0600) const {
        jolvtest::write_file(path(name), text);
        chmod(path(name).c_str(), mode);
    }
    std::string read(const std::string& name) const { return jolvtest::read_file(path(name)); }
    // Entries whose name begins with a dot are skipped, which drops "." and ".."; a directory that
    // cannot be opened reads as an empty set.
    std::set<std::string> files() const {
        std::set<std::string> names;
        if (DIR* d = opendir(dir_.path().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }
    // The platform start of a program with these arguments (after the program name).
    void start(std::vector<std::string> args) {
        // The name goes in before any pointer is taken, because an insert may move the strings.
        // The arguments are taken by value, so the texts that argv points into live until the call
        // has returned. The count passed on leaves out the closing null: {"-k=2"} gives a count of
        // 2 and three entries in argv.
        args.insert(args.begin(), "program");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(QDK__initialise_vl(static_cast<int>(args.size()), argv.data()), 0);
    }
    jolvtest::TempDir dir_;
};

TEST_F(BatchStart, SiteIsWrittenBackWithTheDatasetsAsTheyAreNow) {
    // The password line is built once and kept in this text, so the comparison at the end is with
    // the very line that was read.
    const std::string site = "# demo\nuser infodba dba sa Site Administrator\n" +
                             VT_password_line("infodba", "pw-1") +
                             "\nitem 001200 A Drive shaft\ndataset 001200 A 001200-cad NQMASTER 3\n"
                             "dataset 001200 A \"the old drawing\" Text 1\n";
    write("site.cfg", site, 0644);
    setenv("VL_SITE", path("site.cfg").c_str(), 1);
    start({"-k=2"});
    EXPECT_STREQ(QDK_ask_cli_argument("-k="), "2");
    const tag_t* found = nullptr;
    ASSERT_EQ(VT_datasets_named("001200-cad", &found), 1);
    // The tag is copied out at once, as found is pointed at another result by the next query.
    tag_t cad = found[0];
    ASSERT_EQ(VT_datasets_named("the old drawing", &found), 1);
    tag_t old_drawing = found[0];

    int count = 0;
    ASSERT_EQ(DSK_ask_dataset_num_revs(cad, &count), 0);
    EXPECT_EQ(count, 3);
    tag_t versions[3] = {};
    // Positions run from 1, the oldest, to the count, the newest; position 3 therefore lands in
    // versions[2].
    for (int position = 1; position <= 3; ++position)
        ASSERT_EQ(DSK_ask_dataset_at(cad, position, &versions[position - 1]), 0);
    EXPECT_EQ(versions[2], cad);  // the newest keeps the dataset's tag
    EXPECT_NE(versions[0], versions[1]);
    // Starts as 1 so that the 0 expected below can only come from the call: a refused position
    // also clears its output. 0 and 4 are the first positions outside 1 to 3 on either side.
    tag_t none = 1;
    EXPECT_EQ(DSK_ask_dataset_at(cad, 0, &none), 33080);
    EXPECT_EQ(DSK_ask_dataset_at(cad, 4, &none), 33080);
    EXPECT_EQ(none, 0);

    // Purging at the middle version removes what is older than it. Of three versions two stay, and
    // the middle one moves up from position 2 to position 1.
    ASSERT_EQ(DSK_purge_dataset_revs(versions[1]), 0);
    ASSERT_EQ(DSK_ask_dataset_at(cad, 1, &none), 0);
    EXPECT_EQ(none, versions[1]);
    ASSERT_TRUE(VT_login("infodba", nullptr));
    ASSERT_EQ(DSK_delete_all_dataset_revs(old_drawing), 0);
    EXPECT_EQ(QDK_exit_module(true), 0);

    // Only the two changes made above may show: the count goes from 3 to 2, and the line of the
    // deleted dataset is gone. The erase runs to the end of the text, so that dataset has to stay
    // the last line of the site. The comment, user, password and item lines must come back byte
    // for byte.
    std::string expected = site;
    expected.replace(expected.find("NQMASTER 3"), 10, "NQMASTER 2");
    expected.erase(expected.find("dataset 001200 A \"the old drawing\""));
    EXPECT_EQ(read("site.cfg"), expected);
    // The file was put there with 0644, so 0600 here shows that the write-back sets its own mode
    // and does not keep the one it found.
    struct stat st {};
    ASSERT_EQ(stat(path("site.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(files(), (std::set<std::string>{"site.cfg"}));
}

TEST_F(BatchStart, TextsKeepTheirBlanksThroughTheWriteBack) {
    // One blank ends the name and the rest of the line is the value. "preference P", blank, then "
    // / " reads as " / ", and a value may as well begin with a tab or end with a blank. A reader
    // or writer that trims or joins blanks would change these texts.
    const std::string site = "item 001200 A Drive shaft\ndataset 001200 A cad NQMASTER 2\n"
                             "preference P  / \npreference P \t;\nvalue cad object_desc  two  blanks \n";
    write("site.cfg", site);
    setenv("VL_SITE", path("site.cfg").c_str(), 1);
    // The second run reads what the first one wrote, so a blank lost in writing shows up when the
    // values are asked for again.
    for (int run = 1; run <= 2; ++run) {
        VT_reset();  // each run a process of its own
        start({});
        int count = 0;
        char** values = nullptr;
        ASSERT_EQ(CFG_ask_char_values("P", &count, &values), 0);
        EXPECT_EQ(std::vector<std::string>(values, values + count), (std::vector<std::string>{" / ", "\t;"}))
            << "run " << run;
        HPA_free(values);
        const tag_t* found = nullptr;
        ASSERT_EQ(VT_datasets_named("cad", &found), 1);
        tag_t cad = found[0];
        EXPECT_STREQ(VT_get_prop_string(cad, "object_desc"), " two  blanks ") << "run " << run;
        // Only the first run changes anything: its purge takes the dataset from 2 versions to 1.
        // The second run has to write the same text back unchanged.
        if (run == 1) {
            ASSERT_EQ(DSK_purge_dataset_revs(cad), 0);  // the dataset line changes on the write-back
        }
        EXPECT_EQ(QDK_exit_module(true), 0);
    }
    std::string expected = site;
    expected.replace(expected.find("NQMASTER 2"), 10, "NQMASTER 1");
    EXPECT_EQ(read("site.cfg"), expected);
}

// The write-back with each of its allocations failing in turn (the dataset and volume lines are built as
// they are written): a call that answers a failure (2002 when a line could not be built, 515183 when the
// file could not be written) leaves the site file as it was, no new file beside it and no descriptor open;
// one that answers 0 has put the whole new site in place.
TEST_F(BatchStart, WriteBackShortOfMemoryLeavesTheSiteWholeAndNothingBesideIt) {
    const std::string site = "user infodba dba sa Site Administrator\n"
                             "item 001200 A Drive shaft\ndataset 001200 A 001200-cad NQMASTER 3\n"
                             "dataset 001200 A 001200-pdf PDF 2\nvolume V1 node1 Unix /vol1 C:\\vol1\n"
                             "access V1 USER infodba\n";
    write("site.cfg", site);
    setenv("VL_SITE", path("site.cfg").c_str(), 1);
    start({});
    const tag_t* found = nullptr;
    ASSERT_EQ(VT_datasets_named("001200-cad", &found), 1);
    // The name answers the newest version, so this purge removes both older ones and the count in
    // the expected text falls from 3 to 1, not to 2 as after a purge at the middle version.
    ASSERT_EQ(DSK_purge_dataset_revs(found[0]), 0);
    std::string purged = site;
    purged.replace(purged.find("NQMASTER 3"), 10, "NQMASTER 1");

    // Taken before the sweep as the base for each run; a descriptor left open in one run would
    // raise the count seen after it.
    const int descriptors = jolvtest::open_descriptor_count();
    jolvtest::AllocationSweep sweep;
    // The loop ends at the first failed expectation, so a single cause is not reported again for
    // each later allocation.
    for (long nth; !HasFailure() && sweep.next(&nth);) {
        write("site.cfg", site);  // each run writes the purged site over the one read
        // Armed around the one call under test, so that writing the file before it and the
        // comparisons after it are not meant to meet the failing allocation.
        sweep.arm();
        const int rc = KDB_exit_module();
        sweep.disarm();
        EXPECT_EQ(files(), (std::set<std::string>{"site.cfg"})) << "allocation " << nth;
        EXPECT_EQ(jolvtest::open_descriptor_count(), descriptors) << "allocation " << nth;
        if (rc == 0) {
            EXPECT_EQ(read("site.cfg"), purged) << "allocation " << nth;
        } else {
            // Both failures are allowed because an allocation can fail while a line is being built
            // or while the file is being written. In either case the old text must still be there
            // in full.
            EXPECT_TRUE(rc == HPA_ERR_NO_MEMORY || rc == 515183) << rc << " at allocation " << nth;
            EXPECT_EQ(read("site.cfg"), site) << "allocation " << nth;
        }
    }
    // Guards against a sweep that passes because there was nothing to fail.
    EXPECT_GE(sweep.total(), 3) << "the write-back made its allocations";
    // The file was put back to the old site before each run, so the purged text here means that
    // the last run got through.
    EXPECT_EQ(read("site.cfg"), purged);
}

// The site file lies in the directory but VL_SITE does not name it. The user is added after the
// start and both end calls are made, so a write-back that ignored the missing variable would alter
// the file or add another.
TEST_F(BatchStart, WithoutSiteNothingIsReadOrWritten) {
    write("site.cfg", "user infodba dba sa\n", 0644);
    start({});
    VT_add_user("infodba", nullptr, "pw-1", true, "dba");
    ASSERT_TRUE(VT_login("infodba", nullptr));
    EXPECT_EQ(KDB_exit_module(), 0);
    EXPECT_EQ(QDK_exit_module(true), 0);
    EXPECT_EQ(read("site.cfg"), "user infodba dba sa\n");
    EXPECT_EQ(files(), (std::set<std::string>{"site.cfg"}));
}

TEST_F(BatchStart, PlatformThatCannotStartThrowsItsStartUpException) {
    // Names a file that does not exist. The arguments are passed directly here because start()
    // expects the call to return 0.
    setenv("VL_SITE", path("none.cfg").c_str(), 1);
    char name[] = "program";
    char* argv[] = {name, nullptr};
    EXPECT_THROW(QDK__initialise_vl(1, argv), ZLK::Error::Exception);
    // The first cause is taken away, so the second exception can only come from the injected
    // failure.
    unsetenv("VL_SITE");
    VT_fail_call("QDK__initialise_vl", 1, 515147);
    EXPECT_THROW(QDK__initialise_vl(1, argv), ZLK::Error::Exception);
}

TEST_F(BatchStart, AutomaticLogInReadsThePasswordFileOfItsOwnerOnly) {
    // The second line shows that only the first line of the file is taken as the password.
    write("pw.txt", "pw-1\nsecond line\n");
    write("wrong.txt", "pw-2\n");
    write("open.txt", "pw-1\n", 0640);
    // The link leads to a file that would be accepted by its own path, so the refusal of this case
    // is due to the link itself.
    ASSERT_EQ(symlink(path("pw.txt").c_str(), path("link.txt").c_str()), 0);
    // Each case holds the arguments, the values for VL_USER and VL_PASSWORD_FILE, and the status.
    // The third case takes both from the environment. A wrong password, a link, a missing password
    // file and an unknown user share 515140, so the caller cannot tell them apart. A file readable
    // by the group answers 515148, a group the user is not in 515141, and a missing user name
    // 515143.
    struct Case {
        std::vector<std::string> args;
        const char* user_variable;
        const char* file_variable;
        int status;
    } cases[] = {
        {{"-u=infodba", "-pf=" + path("pw.txt")}, nullptr, nullptr, 0},
        {{"-u=infodba", "-pf=" + path("pw.txt"), "-g=dba"}, nullptr, nullptr, 0},
        {{}, "infodba", "pw.txt", 0},
        {{"-u=infodba", "-pf=" + path("wrong.txt")}, nullptr, nullptr, 515140},
        {{"-u=infodba", "-pf=" + path("open.txt")}, nullptr, nullptr, 515148},
        {{"-u=infodba", "-pf=" + path("link.txt")}, nullptr, nullptr, 515140},
        {{"-u=infodba"}, nullptr, nullptr, 515140},
        {{"-u=nobody", "-pf=" + path("pw.txt")}, nullptr, nullptr, 515140},
        {{"-u=infodba", "-pf=" + path("pw.txt"), "-g=engineering"}, nullptr, nullptr, 515141},
        {{"-pf=" + path("pw.txt")}, nullptr, nullptr, 515143},
    };
    for (const Case& c : cases) {
        // Each case starts without a session, so a log-in that worked in one case cannot make the
        // next look logged in.
        VT_reset();
        VT_add_user("infodba", nullptr, "pw-1", true, "dba");
        // The group exists but the user is not put in it, which makes the "-g=engineering" case
        // one of membership and not of an unknown group.
        VT_add_group("engineering");
        if (c.user_variable) setenv("VL_USER", c.user_variable, 1);
        if (c.file_variable) setenv("VL_PASSWORD_FILE", path(c.file_variable).c_str(), 1);
        start(c.args);
        EXPECT_EQ(QDK_auto_login(), c.status) << c.args.size() << (c.args.empty() ? "" : c.args.back());
        // Two null pointers count as equal here, so a refused log-in must leave no session user at
        // all.
        EXPECT_STREQ(VT_session_user(), c.status == 0 ? "infodba" : nullptr);
        unsetenv("VL_USER");
        unsetenv("VL_PASSWORD_FILE");
    }
}

TEST_F(BatchStart, PasswordLineLetsTheUserLogInWithThatPasswordOnly) {
    write("site.cfg", "user jdoe engineering\n" + VT_password_line("jdoe", "jdoe-pw") + "\n");
    setenv("VL_SITE", path("site.cfg").c_str(), 1);
    start({});
    // The wrong password comes first, which also shows that a refused attempt does not stop the
    // right one after it.
    EXPECT_EQ(QDK_init_module("jdoe", "other", nullptr), 515140);
    EXPECT_EQ(QDK_init_module("jdoe", "jdoe-pw", nullptr), 0);
    // The password line must not carry the password as plain text, or anyone reading the site file
    // would have it.
    EXPECT_EQ(read("site.cfg").find("jdoe-pw"), std::string::npos);
}

TEST_F(BatchStart, ArgumentCopyIsCountedAndReleased) {
    char a[] = "program", b[] = "-u=x";
    char* argv[] = {a, b, nullptr};
    char** copy = nullptr;
    ASSERT_EQ(LCL_init_utf8(2, argv, &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[0], "program");
    EXPECT_STREQ(copy[1], "-u=x");
    EXPECT_EQ(copy[2], nullptr);
    EXPECT_NE(copy[1], argv[1]);
    // The array and its two texts are three separate blocks, unlike the packed lists of other
    // calls. One HPA_free of the array would leave two of them behind, hence the release function
    // that takes the array apart. It is given no count, so the null entry checked above has to
    // close the array.
    EXPECT_EQ(VT_live_hpa_blocks(), 3);
    Velmora::free_unpacked_SM_string_array(copy);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The registration takes a plain function pointer, which can carry no state, so the cleanup it
// hands over is kept here for the test to call.
void (*g_kept)(void) = nullptr;
int keep_cleanup(void (*cleanup)(void)) {
    g_kept = cleanup;
    // Not 0, so the test can see that the result of the registering function is passed on to the
    // caller.
    return 7;
}

TEST_F(BatchStart, MultisiteCleanupIsHandedToTheStoreAndThrowsWhenItFails) {
    EXPECT_EQ(VL__register_ms_main_atexit(keep_cleanup), 7);
    ASSERT_NE(g_kept, nullptr);
    EXPECT_NO_THROW(g_kept());
    VT_fail_call("VL__ms_main_cleanup", 1, 33);
    // Caught by hand because the code inside the exception is checked too: the 33 injected above
    // must arrive in it unchanged. The ADD_FAILURE line is reached only when nothing was thrown.
    try {
        g_kept();
        ADD_FAILURE() << "no KFault";
    } catch (const KFault& fault) {
        EXPECT_EQ(fault.kfault(), 33);
    }
}

TEST_F(BatchStart, SessionEndCalls) {
    VT_add_user("infodba", nullptr, "pw-1", true, "dba");
    // Starts as true so that the false below has to be written by the call.
    logical running = true;
    EXPECT_EQ(KDB_is_running(&running), 0);
    EXPECT_FALSE(running);
    ASSERT_TRUE(VT_login("infodba", nullptr));
    EXPECT_EQ(KDB_is_running(&running), 0);
    EXPECT_TRUE(running);
    EXPECT_EQ(KDB_logout(true), 0);
    EXPECT_EQ(VT_session_user(), nullptr);
}

}  // namespace
