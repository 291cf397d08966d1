// The XML export handler: file names, the arguments, the single-object export by a transfer mode, the
// BOM view export and the pause after each attachment of the type.
#include <jolv/jolv_ah_xml_export.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>
#include <velmora/xch.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "call_probe.hpp"
#include "durable_steps.hpp"
#include "file_tree.hpp"
#include "handler_fixture.hpp"
#include "jolv_xml_export.hpp"
#include "xml_check.hpp"

namespace {

int g_pauses = 0;
void count_pause(int milliseconds) {
    EXPECT_EQ(milliseconds, 2000);
    ++g_pauses;
}
void held_time(date_s* now) { *now = date_s{2026, 11, 15, 10, 30, 5}; }  // 15 December 2026 10:30:05

constexpr const char* kDefaultDate = "15.12.2026 10_30";  // "%d.%m.%Y %H:%M" with the colon replaced

class XmlExportTest : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        g_pauses = 0;
        jolv::xml_export::set_pause(count_pause);
        jolv::item::set_time_source(held_time);
        mode = grant(VT_create_workspace_object("TransferMode", "ExportMode"));
        bolt = item("4711", "01", "Bolt");
        VT_set_prop_string(bolt.revs[0], "object_name", "Bolt rev");
    }
    void TearDown() override {
        expect_well_formed_exports();
        jolv::xml_export::set_pause(nullptr);
        jolv::item::set_time_source(nullptr);
        HandlerTest::TearDown();
    }

    // Runs the handler with these arguments and -path=<the test's directory> in front.
    int run(std::vector<std::string> arguments, int action = kCompleteAction) {
        arguments.insert(arguments.begin(), "-path=" + dir.path());
        jolvtest::ArgList list(arguments);
        testing::internal::CaptureStdout();
        int status = JOLV_AH_xml_export({root, action, list.get()});
        printed_ = testing::internal::GetCapturedStdout();
        return status;
    }
    // A fresh job whose root task holds the object as target.
    void only_target(tag_t object) {
        VT_create_job(("job" + std::to_string(++jobs_)).c_str(), &root);
        attach(object);
    }
    std::vector<std::string> files() const { return files_in(dir.path()); }
    static std::vector<std::string> files_in(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string exported(const std::string& name) const { return jolvtest::read_file(dir.file(name)); }
    // Every export a case left in its folder reads as well-formed XML 1.0 (a device, a pipe or a link there
    // is left alone).
    void expect_well_formed_exports() const {
        for (const std::string& name : files()) {
            struct stat st {};
            if (lstat(dir.file(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            EXPECT_EQ(jolvtest::xml_10_faults(exported(name)), "") << name << ": " << exported(name);
        }
    }
    // A view revision of the type "view" under the revision, named as given.
    tag_t view_of(const VT_item_t& it, int rev, const char* name) {
        tag_t type = VT_define_view_type("view");
        tag_t bvr = VT_create_bvr(VT_create_bom_view(it.item, type), it.revs[rev], true);
        VT_set_prop_string(bvr, "object_name", name);
        return grant(bvr);
    }
    // The blanks in front of a marker line of the log: the trace depth.
    std::string depth(const char* which) {
        std::string mark = std::string("depth marker ") + which;
        JOLV_TRACE("%s\n", mark.c_str());
        std::string text = log();
        size_t at = text.rfind(mark), from = at;
        while (from > 0 && text[from - 1] == ' ') --from;
        return text.substr(from, at - from);
    }
    const std::string& printed_out() const { return printed_; }

    jolvtest::TempDir dir;
    tag_t mode = NULLTAG;
    VT_item_t bolt{};

private:
    std::string printed_;
    int jobs_ = 0;
};

TEST_F(XmlExportTest, FileNamesFromPrefixNamePartPostfixAndDate) {
    tag_t spec = dataset("Spec.txt");
    tag_t odd = dataset("a/b:c");
    VT_set_prop_string(bolt.revs[0], "object_desc", "Long bolt");
    VT_item_t plain = item("4712", "A", "Nut");
    VT_set_prop_string(plain.revs[0], "object_name", "Nut rev");
    const std::string date = kDefaultDate;
    const struct {
        tag_t target;
        std::vector<std::string> arguments;
        std::string file;
    } cases[] = {
        {bolt.revs[0], {"-prefix=P", "-postfix=X$DATEY", "-ext=xml"}, "P4711_01X" + date + ".xml"},
        {bolt.revs[0], {"-prefix=P", "-postfix=X$DATEY", "-use_attr=$ITEMID"}, "P4711X" + date + ".xml"},
        {bolt.revs[0], {"-use_attr=$itemid_rev"}, "4711_01.xml"},
        {bolt.item, {"-obj_type=Item", "-use_attr=$ITEMID_REV"}, "Bolt.xml"},
        {bolt.item, {"-obj_type=Item"}, "4711.xml"},
        {bolt.revs[0], {"-use_attr=object_desc", "-ext=txt"}, "Long bolt.txt"},
        {plain.revs[0], {"-use_attr=object_desc"}, "Nut rev.xml"},
        {spec, {"-obj_type=Dataset"}, "Spec.txt.xml"},
        {odd, {"-obj_type=Dataset", "-postfix=_$DATE"}, "a_b_c_" + date + ".xml"},
        {bolt.revs[0], {"-postfix=_end"}, "4711_01_end.xml"},
    };
    for (const auto& c : cases) {
        std::string shown = c.arguments.back();
        only_target(c.target);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "-context=ExportMode");
        ASSERT_EQ(run(arguments), 0) << shown;
        EXPECT_EQ(files(), std::vector<std::string>{c.file}) << shown;
        EXPECT_NE(exported(c.file).find("<export transfer_mode=\"ExportMode\">"), std::string::npos) << shown;
        std::remove(dir.file(c.file).c_str());
    }
}

TEST_F(XmlExportTest, WithoutPathTheTemporaryDirectoryHoldsTheFile) {
    jolvtest::TempDir temp;
    setenv("VL_TMP_DIR", temp.path().c_str(), 1);
    attach(bolt.revs[0]);
    jolvtest::ArgList list({"-context=ExportMode"});
    testing::internal::CaptureStdout();
    int status = JOLV_AH_xml_export({root, kCompleteAction, list.get()});
    testing::internal::GetCapturedStdout();
    unsetenv("VL_TMP_DIR");
    EXPECT_EQ(status, 0);
    std::vector<std::string> written = files_in(temp.path());
    EXPECT_NE(std::find(written.begin(), written.end(), "4711_01.xml"), written.end());
}

// The temporary directory is shared and the file's name foreseeable: a link planted at it, to a file or to
// nowhere, is not followed (1, the export ends); the file it names is unchanged, none is made where it points.
TEST_F(XmlExportTest, WithoutPathALinkAtTheFileIsNotFollowed) {
    jolvtest::TempDir temp, elsewhere;
    const std::string victim = elsewhere.file("victim"), nowhere = elsewhere.file("nowhere");
    jolvtest::write_file(victim, "keep\n");
    setenv("VL_TMP_DIR", temp.path().c_str(), 1);
    attach(bolt.revs[0]);
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        const std::string file = temp.file("4711_01.xml");
        unlink(file.c_str());
        ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
        const std::string refusal = "The export file " + file + " cannot be created in the temporary directory";
        const int before = count_in_log(refusal);
        jolvtest::ArgList list({"-context=ExportMode"});
        testing::internal::CaptureStdout();
        int status = JOLV_AH_xml_export({root, kCompleteAction, list.get()});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(count_in_log(refusal), before + 1);
        EXPECT_EQ(jolvtest::read_file(victim), "keep\n");
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0);
        unlink(file.c_str());
    }
    unsetenv("VL_TMP_DIR");
}

// Without -path the export writes a private file in the temporary directory that takes the file's name
// only when the export wrote it; an export that fails or finds nothing to write leaves no file there, one
// that writes keeps its file.
TEST_F(XmlExportTest, WithoutPathAnExportThatWritesNothingLeavesNoFile) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    jolvtest::TempDir temp;
    setenv("VL_TMP_DIR", temp.path().c_str(), 1);
    attach(bolt.revs[0]);
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> files;
    } cases[] = {
        {{"-context=Unknown"}, 2010, {}},
        {{"-context=Unknown", "-view_type=view"}, 0, {}},
        {{"-context=ExportMode", "-rev_rule=No such rule"}, 0, {}},
        {{"-context=ExportMode"}, 0, {"4711_01.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        jolvtest::ArgList list(c.arguments);
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_AH_xml_export({root, kCompleteAction, list.get()}), c.status);
        testing::internal::GetCapturedStdout();
        std::vector<std::string> exports;  // the suite's log may have opened in the same folder
        for (const std::string& name : files_in(temp.path()))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) exports.push_back(name);
        EXPECT_EQ(exports, c.files);
    }
    unsetenv("VL_TMP_DIR");
}

// A BOM view export that finds no mode or no rule writes nothing: an earlier export's file under the name
// stays as it was, in a -path folder and in the temporary directory alike.
TEST_F(XmlExportTest, AnExportThatWritesNothingLeavesAnEarlierFileAsItWas) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    jolvtest::TempDir temp;
    attach(bolt.revs[0]);
    const std::vector<std::string> no_mode = {"-context=Unknown", "-view_type=view"};
    const std::vector<std::string> no_rule = {"-context=ExportMode", "-rev_rule=No such rule"};
    for (bool with_path : {true, false}) {
        for (const std::vector<std::string>* arguments : {&no_mode, &no_rule}) {
            const std::string where = std::string(with_path ? "with -path, " : "without -path, ") + arguments->back();
            const jolvtest::TempDir& folder = with_path ? dir : temp;
            jolvtest::write_file(folder.file("4711_01.xml"), "earlier export\n");
            int status = 0;
            if (with_path) {
                status = run(*arguments);
            } else {
                setenv("VL_TMP_DIR", temp.path().c_str(), 1);
                jolvtest::ArgList list(*arguments);
                testing::internal::CaptureStdout();
                status = JOLV_AH_xml_export({root, kCompleteAction, list.get()});
                testing::internal::GetCapturedStdout();
                unsetenv("VL_TMP_DIR");
            }
            EXPECT_EQ(status, 0) << where;
            EXPECT_EQ(jolvtest::read_file(folder.file("4711_01.xml")), "earlier export\n") << where;
            EXPECT_EQ(jolvtest::names_in(folder.path()), std::vector<std::string>{"4711_01.xml"}) << where;
        }
    }
}

TEST_F(XmlExportTest, DateSeparatorsStayOutOfThePath) {
    attach(bolt.revs[0]);
    EXPECT_EQ(run({"-context=ExportMode", "-postfix=_$DATE", "-date_format=%d/%m/%Y:%H"}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"4711_01_15_12_2026_10.xml"});
}

TEST_F(XmlExportTest, PathBeyond260CharactersIsRefusedAndEndsTheLoop) {
    VT_item_t second = item("4800", "A");
    attach(bolt.revs[0]);
    attach(second.revs[0]);
    // "<dir>/" + prefix + "4711_01.xml" makes 270 characters.
    const std::string prefix(270 - dir.path().size() - 1 - std::string("4711_01.xml").size(), 'p');
    EXPECT_EQ(run({"-context=ExportMode", "-prefix=" + prefix}), 1);
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(g_pauses, 1);
    EXPECT_EQ(count_in_log("is longer than 260 characters"), 1);
    EXPECT_EQ(count_in_log(dir.path() + "/" + prefix + "4711_01.xml"), 1);
    EXPECT_EQ(count_in_log("Error in JOLV-AH-xmlExport."), 1);
    // 260 characters are still written.
    const std::string fits(260 - dir.path().size() - 1 - std::string("4711_01.xml").size(), 'p');
    only_target(bolt.revs[0]);
    EXPECT_EQ(run({"-context=ExportMode", "-prefix=" + fits}), 0);
    EXPECT_EQ(files().size(), 1u);
}

// A name near the longest a folder takes leaves no room for a private name made of the whole name: two
// such names that share their first 200 bytes and more are each written whole under their own name, over
// an earlier file too, and no private file stays behind.
TEST_F(XmlExportTest, LongNamesSharingTheirFirstBytesAreEachWrittenWhole) {
    VT_item_t two = item("4711", "02");
    attach(bolt.revs[0]);
    attach(two.revs[0]);
    const std::string prefix(260 - dir.path().size() - 1 - std::string("4711_01.xml").size(), 'p');
    ASSERT_GT(prefix.size(), 200u);
    const std::string first = prefix + "4711_01.xml", second = prefix + "4711_02.xml";
    jolvtest::write_file(dir.file(first), "earlier export\n");
    EXPECT_EQ(run({"-context=ExportMode", "-prefix=" + prefix}), 0);
    EXPECT_EQ(jolvtest::names_in(dir.path()), (std::vector<std::string>{first, second}));
    EXPECT_NE(exported(first).find("id=\"4711/01\""), std::string::npos) << exported(first);
    EXPECT_NE(exported(second).find("id=\"4711/02\""), std::string::npos) << exported(second);
    EXPECT_NE(exported(first).find("</export>\n"), std::string::npos);
}

// The file brought in under its name is readable as the platform's own export would be: in a -path folder
// by the process's file mask, in the shared temporary directory 0644 at most.
// A -path file is the caller's: a link at its name is followed (the link stays, the file it names gets the
// whole export), a named pipe gets the export through its reader and stays a pipe.
TEST_F(XmlExportTest, WithPathALinkOrAPipeAtTheFileStaysWhatItIs) {
    attach(bolt.revs[0]);
    ASSERT_EQ(run({"-context=ExportMode"}), 0);
    const std::string whole = exported("4711_01.xml");
    ASSERT_FALSE(whole.empty());
    const std::string name = dir.file("4711_01.xml");
    auto kind = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
    };

    jolvtest::TempDir own;
    const std::string target = own.file("bolt.xml");
    jolvtest::write_file(target, "earlier export\n");
    ASSERT_EQ(std::remove(name.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
    EXPECT_EQ(run({"-context=ExportMode"}), 0);
    EXPECT_EQ(kind(name), static_cast<unsigned>(S_IFLNK)) << "the link stays";
    EXPECT_EQ(jolvtest::read_file(target), whole);

    ASSERT_EQ(std::remove(name.c_str()), 0);
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    // the reader's end open before the export (so its open does not wait), read once the export is done
    const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(run({"-context=ExportMode"}), 0);
    std::string through;
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) through.append(buffer, static_cast<size_t>(n));
    close(reader);
    EXPECT_EQ(through, whole);
    EXPECT_EQ(kind(name), static_cast<unsigned>(S_IFIFO));
    EXPECT_EQ(jolvtest::names_in(dir.path()), std::vector<std::string>{"4711_01.xml"}) << "no private file left";
}

TEST_F(XmlExportTest, ExportFilesTakeTheModeOfTheFolderKind) {
    jolvtest::TempDir temp;
    attach(bolt.revs[0]);
    const struct {
        bool with_path;
        mode_t mask, mode;
    } cases[] = {
        {true, 022, 0644},
        {true, 002, 0664},
        {false, 022, 0644},
        {false, 002, 0644},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.with_path ? "with -path" : "without -path") + ", mask 0" +
                                  std::to_string(c.mask / 8) + std::to_string(c.mask % 8);
        const std::string file = (c.with_path ? dir : temp).file("4711_01.xml");
        std::remove(file.c_str());
        const mode_t old_mask = umask(c.mask);
        int status = 0;
        if (c.with_path) {
            status = run({"-context=ExportMode"});
        } else {
            setenv("VL_TMP_DIR", temp.path().c_str(), 1);
            jolvtest::ArgList list({"-context=ExportMode"});
            testing::internal::CaptureStdout();
            status = JOLV_AH_xml_export({root, kCompleteAction, list.get()});
            testing::internal::GetCapturedStdout();
            unsetenv("VL_TMP_DIR");
        }
        umask(old_mask);
        EXPECT_EQ(status, 0) << where;
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0) << where;
        EXPECT_EQ(st.st_mode & 0777, c.mode) << where;
    }
}

TEST_F(XmlExportTest, MissingAndInvalidArguments) {
    attach(bolt.revs[0]);
    const std::string usage =
        "Usage:\t-context=<transfer_mode> [-view_type=] [-rev_rule=] [-attach={target|reference}] "
        "[-path=<pathname>]\n[-obj_type={ItemRevision|Item|...}] [-prefix=] [-postfix=[$DATE]] [-date_format=] "
        "[-ext=]\n[-use_attr={$ITEMID_REV|$ITEMID|attr_name}]\n";
    const std::string missing = "Missing required argument(s) for handler \"JOLV-AH-xmlExport\"!";
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string logged;
    } cases[] = {
        {{}, 33032, missing},
        {{"-prefix=P", "-context"}, 33032, missing},
        {{"-context="}, 33020, "Invalid argument to handler \"JOLV-AH-xmlExport\": \"context\"\n"},
    };
    for (const auto& c : cases) {
        std::string before = depth("before");
        jolvtest::ArgList list(c.arguments);
        testing::internal::CaptureStdout();
        int status = JOLV_AH_xml_export({root, kCompleteAction, list.get()});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.logged;
        EXPECT_EQ(depth("after"), before) << c.logged;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.logged;
        EXPECT_NE(log().find(usage), std::string::npos) << c.logged;
        EXPECT_TRUE(errors().empty()) << c.logged;
    }
    std::string before = depth("before");
    EXPECT_EQ(run({"-context=ExportMode"}, 101), 0);
    EXPECT_EQ(depth("after"), before);
    EXPECT_TRUE(files().empty());
}

TEST_F(XmlExportTest, AttachmentsTypesAndRepeatedArguments) {
    VT_item_t drawing = item("4900", "A");
    attach(bolt.revs[0]);
    attach(drawing.revs[0], WKF_reference_attachment);
    attach(drawing.item);
    EXPECT_EQ(run({"-context=ExportMode", "-attach=REFERENCE"}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"4900_A.xml"});
    std::remove(dir.file("4900_A.xml").c_str());

    EXPECT_EQ(run({"-context=ExportMode", "-obj_type=Item"}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"4900.xml"});
    std::remove(dir.file("4900.xml").c_str());

    EXPECT_EQ(run({"-context=ExportMode", "-obj_class=", "-prefix=A", "-prefix=B", "-attach=both"}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"B4711_01.xml"});
    EXPECT_EQ(count_in_log("Empty object class given, using ItemRevision\n"), 1);
    EXPECT_EQ(g_pauses, 3);  // one per exported attachment of the type, none for the item of the last run
}

TEST_F(XmlExportTest, SingleExportNeedsTheModeNameExactly) {
    VT_item_t second = item("4800", "A");
    attach(bolt.revs[0]);
    attach(second.revs[0]);
    for (const char* context : {"-context=Unknown", "-context=exportmode"}) {
        DGN_clear_errors();
        g_pauses = 0;
        EXPECT_EQ(run({context}), 2010) << context;
        EXPECT_TRUE(files().empty()) << context;
        ASSERT_EQ(errors().size(), 1u) << context;
        EXPECT_EQ(errors()[0].code, 2010);
        EXPECT_EQ(errors()[0].severity, DGN_severity_error);
        EXPECT_EQ(errors()[0].text, "transfer mode does not exist");
        EXPECT_EQ(g_pauses, 1) << context;  // the loop ends at the first attachment
    }
    EXPECT_EQ(count_in_log("Error in JOLV-AH-xmlExport."), 2);
}

TEST_F(XmlExportTest, FailedExportKeepsEarlierFilesAndEndsTheLoop) {
    VT_item_t second = item("4800", "A"), third = item("4801", "A");
    attach(bolt.revs[0]);
    attach(second.revs[0]);
    attach(third.revs[0]);
    VT_fail_call("XCH_session_export_objects", 2, 47004);
    EXPECT_EQ(run({"-context=ExportMode"}), 47004);
    EXPECT_EQ(files(), std::vector<std::string>{"4711_01.xml"});
    EXPECT_EQ(g_pauses, 2);
    const std::string& out = printed_out();
    EXPECT_NE(out.find("before XCH_session_export_objects\nafter XCH_session_export_objects\n"
                       "after XCH_session_export_objects, QDK_ok \n"),
              std::string::npos);
    EXPECT_NE(out.find("XCH_session_export_objects did not work correctly\n"), std::string::npos);
    EXPECT_EQ(VT_call_count("XCH_create_session"), VT_call_count("XCH_delete_session"));
}

// A -path export of several attachments syncs each file before its rename and the folder once, after the
// last file was brought in (also when a later export failed); a folder that cannot be synced fails the call.
TEST_F(XmlExportTest, TheFolderIsSyncedOnceAfterTheLastFileOfTheCall) {
    struct Case {
        const char* what;
        int failing_export;  // the nth export fails (0: none)
        int failing_sync;    // the nth sync below the folder fails (0: none); the 4th is the folder's own
        int status;
        std::vector<std::string> files;
    };
    const std::vector<std::string> all = {"4711_01.xml", "4800_A.xml", "4801_A.xml"};
    const Case cases[] = {
        {"all three exported", 0, 0, 0, all},
        {"the third export fails", 3, 0, 47004, {"4711_01.xml", "4800_A.xml"}},
        {"the folder's sync fails", 0, 4, XCH_cannot_write_file, all},
    };
    VT_item_t second = item("4800", "A"), third = item("4801", "A");
    attach(bolt.revs[0]);
    attach(second.revs[0]);
    attach(third.revs[0]);
    const std::string folder_sync = "fsync " + dir.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : files()) ASSERT_EQ(unlink(dir.file(name).c_str()), 0);
        if (c.failing_export) VT_fail_call("XCH_session_export_objects", c.failing_export, 47004);
        jolvtest::FailingCall sync("fsync", EIO, c.failing_sync ? dir.path() : dir.path() + "/none", c.failing_sync);
        jolvtest::CallProbe probe(dir.path());
        const size_t before = log().size();
        EXPECT_EQ(run({"-context=ExportMode"}), c.status);
        VT_clear_failures();
        EXPECT_EQ(files(), c.files);
        const std::vector<std::string> steps = probe.steps();
        ASSERT_EQ(std::count(steps.begin(), steps.end(), folder_sync), 1) << testing::PrintToString(steps);
        const size_t synced = static_cast<size_t>(jolvtest::exact_step(steps, folder_sync, 0, steps.size()));
        for (const std::string& name : c.files) {
            std::string from;
            const int named = jolvtest::naming_step(steps, dir.file(name), synced, &from);
            ASSERT_GE(named, 0) << name << " brought in before the folder's sync";
            EXPECT_GE(jolvtest::exact_step(steps, "fsync " + from, 0, static_cast<size_t>(named)), 0)
                << name << " synced before its rename";
        }
        if (c.failing_sync) {
            EXPECT_EQ(sync.failed_path(), dir.path());
            EXPECT_NE(log().find("ERROR: The file " + dir.file(all.back()) + " could not be written: ", before),
                      std::string::npos)
                << log();
        }
    }
}

TEST_F(XmlExportTest, BomViewExportOfRevisionsAndItems) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    VT_item_t shaft = item("5000", "A,B");
    view_of(shaft, 1, "5000/B-view");
    view_of(bolt, 0, "4711/01-view");
    VT_item_t bare = item("5100", "A");
    attach(bolt.revs[0]);
    attach(bare.revs[0]);
    attach(shaft.item);
    EXPECT_EQ(run({"-context=EXPORTMODE", "-rev_rule=Latest Working", "-obj_type=WorkspaceObject"}), 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"4711_01.xml", "5000.xml", "5100_A.xml"}));
    EXPECT_NE(exported("4711_01.xml").find("<window top_line=\"4711/01\" view=\"4711/01-view\" "
                                           "unconfigured=\"hidden\"/>\n  <rule name=\"Latest Working\"/>"),
              std::string::npos)
        << exported("4711_01.xml");
    EXPECT_NE(exported("5100_A.xml").find("<window top_line=\"5100/A\" view=\"\""), std::string::npos);
    EXPECT_NE(exported("5100_A.xml").find("<rule name=\"Latest Working\"/>"), std::string::npos);
    EXPECT_NE(exported("5000.xml").find("<window top_line=\"5000/B\" view=\"5000/B-view\""), std::string::npos);
    EXPECT_EQ(g_pauses, 3);
    EXPECT_EQ(printed_out().find("before XCH_session_export_objects"), std::string::npos);
}

// A view named with control characters is exported as well-formed XML (the fixture reads every export
// with the strict check): a tab as its reference, a control character XML has none for as U+FFFD.
TEST_F(XmlExportTest, BomViewExportOfAViewNamedWithControlCharacters) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    view_of(bolt, 0, "4711\x01view\tA");
    attach(bolt.revs[0]);
    EXPECT_EQ(run({"-context=EXPORTMODE", "-rev_rule=Latest Working", "-obj_type=WorkspaceObject"}), 0);
    EXPECT_NE(exported("4711_01.xml").find("view=\"4711\xEF\xBF\xBDview&#9;A\""), std::string::npos)
        << exported("4711_01.xml");
}

TEST_F(XmlExportTest, BomViewExportWithUnknownModeOrRuleWritesNothing) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    attach(bolt.revs[0]);
    EXPECT_EQ(run({"-context=Unknown", "-view_type=view"}), 0);
    EXPECT_EQ(run({"-context=ExportMode", "-rev_rule=No such rule"}), 0);
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(g_pauses, 2);
    // The rule of the preference serves without -rev_rule.
    const char* rule[] = {"Latest Working"};
    VT_set_preference("VL_config_rule_name", 1, rule);
    EXPECT_EQ(run({"-context=ExportMode", "-view_type=view"}), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"4711_01.xml"});
}

// However many view exports a server runs, none keeps its BOM window or export session: the exports that
// write, find no mode or rule, or fail part way give both back.
TEST_F(XmlExportTest, BomViewExportsLeaveNoWindowOrSessionOpen) {
    VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    const char* rule[] = {"Latest Working"};
    VT_set_preference("VL_config_rule_name", 1, rule);
    view_of(bolt, 0, "4711/01-view");
    attach(bolt.revs[0]);
    attach(item("5100", "A").revs[0]);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* failing;  // the platform call failing on its first call, if any
    };
    const std::vector<std::string> byRule = {"-context=ExportMode", "-rev_rule=Latest Working"};
    const Case cases[] = {
        {"written by the rule", byRule, nullptr},
        {"written by the preference's rule", {"-context=ExportMode", "-view_type=view"}, nullptr},
        {"no such mode", {"-context=Unknown", "-view_type=view"}, nullptr},
        {"no such rule", {"-context=ExportMode", "-rev_rule=No such rule"}, nullptr},
        {"the file is not set", byRule, "XCH_session_set_file"},
        {"the revision is not found", byRule, "ART_find_item_revs_by_key_attributes"},
        {"the top line is not set", byRule, "ASB_set_window_top_line_bvr"},
        {"the rule is not set", byRule, "ASB_set_window_config_rule"},
        {"the export fails", byRule, "XCH_session_export_objects"},
    };
    for (int round = 1; round <= 3; ++round) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + ", round " + std::to_string(round);
            VT_reset_call_counts();
            if (c.failing) VT_fail_call(c.failing, 1, 47004);
            int status = run(c.arguments);
            VT_clear_failures();
            if (c.failing) {
                EXPECT_NE(status, 0) << where;
                EXPECT_GT(VT_call_count(c.failing), 0) << where;
            } else {
                EXPECT_EQ(status, 0) << where;
            }
            EXPECT_EQ(VT_open_window_count(), 0) << where;
            EXPECT_EQ(VT_open_session_count(), 0) << where;
        }
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"4711_01.xml", "5100_A.xml"}));
}

TEST_F(XmlExportTest, PausesOnlyForAttachmentsOfTheType) {
    attach(dataset("notes"));
    attach(bolt.revs[0]);
    attach(bolt.item);
    attach(dataset("more notes"));
    EXPECT_EQ(run({"-context=ExportMode"}), 0);
    EXPECT_EQ(g_pauses, 1);
}

}  // namespace
