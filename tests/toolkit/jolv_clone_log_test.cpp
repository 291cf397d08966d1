// The clone log: template expansion, the header from the release list and the item blocks of a tree.
#include <jolv/jolv_clone_log.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <velmora/testing.h>

#include <functional>
#include <vector>

#include "clone_list_files.hpp"
#include "full_disk.hpp"
#include "log_capture.hpp"

using clonetest::header_line;
using clonetest::item_line;
using clonetest::list_line;
using jolvtest::read_file;
using jolvtest::write_file;

namespace {

// Base fixture for the clone log tests: a logged-in user, two preferences and a temporary folder
// that holds templates, output and log alike. Each test writes its own template and points a
// preference at it, because the writers are handed a preference name and not a path. A derived
// fixture that overrides SetUp has to call this one first.
class CloneLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_add_user("jdoe", "John Doe", nullptr, false, "Engineering");
        ASSERT_TRUE(VT_login("jdoe", nullptr));
        set_pref("FLColumnCatIVFSeparatorPref", "/");
        // Mode 1 is what makes the default container "jdoe:Newstuff" in the header tests; the test
        // of the insert mode overrides it.
        set_pref("EloInsertNoSelectionsPref", "1");
    }
    // The tree is freed from its top, since last may stand deep inside it. In tests that read no
    // list, last is still null here, so both helpers have to accept null.
    void TearDown() override { clonetest::free_tree(clonetest::top_of(last)); }

    static void set_pref(const char* name, const std::string& value) {
        const char* values[] = {value.c_str()};
        VT_set_preference(name, 1, values);
    }
    // A template file named by the preference.
    std::string set_template(const char* preference, const std::string& text) {
        // The file is named after the preference, so a second call with the same preference
        // overwrites the first template. The loops over cases rely on that.
        std::string path = dir().file(std::string(preference) + ".tpl");
        write_file(path, text);
        set_pref(preference, path);
        return path;
    }
    // Runs a block writer into a stream of its own and answers what it wrote.
    std::string written_by(const std::function<int(FILE**)>& writer, int* status) {
        std::string path = dir().file("out.txt");
        // Mode "w" empties the file, so the answer holds the text of this call only, although
        // every call uses the same name.
        FILE* out = std::fopen(path.c_str(), "w");
        *status = writer(&out);
        // The stream must be closed before the file is read, or text still in its buffer would be
        // missing.
        std::fclose(out);
        return read_file(path);
    }
    const jolvtest::TempDir& dir() const { return capture.dir(); }

    jolvtest::LogCapture capture{1, 5, 5};
    // Set by JOLV_read_assylist to the last record of the list, not to the top; top_of leads from
    // it to the root.
    JOLV_assylist_entry* last = nullptr;
};

// These wrappers fix the arguments, so the expected texts can be constants. They are plain
// functions because the case table stores function pointers; written_by takes them as
// std::function.
int write_item(FILE** out) { return JOLV_write_item(out, "P-1", "A", "SITE_item_template"); }
int write_clone_item(FILE** out) {
    return JOLV_write_replace_and_cloneitem(out, "P-1", "A", "N-1", "B", "New name", "SITE_item_template");
}
// The dataset writers take no preference name: they look up KRX_clone_datasettemplate and
// KRX_retain_datasettemplate themselves, so a test has to set exactly those.
int write_clone_dataset(FILE** out) {
    return JOLV_write_clonedataset(out, "P-1", "A", "part.prt", "ROMB_reference", "N-1", "B", "nm");
}
int write_retain_dataset(FILE** out) { return JOLV_write_retaindataset(out, "P-1", "A", "ROMB_rendering", "part"); }

TEST_F(CloneLogTest, BlockWritersReplaceTheFirstOccurrenceOfTheirPlaceholders) {
    struct Case {
        const char* name;
        int (*writer)(FILE**);
        const char* preference;
        std::string templ;
        std::string expected;
    };
    // A second %%ITEM_ID%% in a line stays as it is, and a place-holder the writer doesn't know is
    // left alone. The clone dataset block replaces %%NEW_NAME%% twice, so of three the last one
    // remains. Line ends, "\r\n" included, pass through unchanged.
    const std::vector<Case> cases = {
        {"item", write_item, "SITE_item_template", "id=%%ITEM_ID%% again=%%ITEM_ID%% rev=%%ITEM_REV%%\nplain line\n",
         "id=P-1 again=%%ITEM_ID%% rev=A\nplain line\n"},
        {"item leaves other place-holders", write_item, "SITE_item_template", "%%NEW_ID%% %%ITEM_REV%%", "%%NEW_ID%% A"},
        {"clone item", write_clone_item, "SITE_item_template",
         "%%ITEM_ID%%/%%ITEM_REV%% -> %%NEW_ID%%/%%NEW_REV%% '%%NEW_NAME%%' %%NEW_ID%%\n",
         "P-1/A -> N-1/B 'New name' %%NEW_ID%%\n"},
        {"clone dataset", write_clone_dataset, "KRX_clone_datasettemplate",
         "%%NEW_NAME%% %%NEW_NAME%% %%NEW_NAME%% %%RELATION%% %%DATASET_NAME%% %%ITEM_ID%%/%%ITEM_REV%% "
         "%%NEW_ID%%/%%NEW_REV%%\n",
         "nm nm %%NEW_NAME%% ROMB_reference part.prt P-1/A N-1/B\n"},
        {"retain dataset", write_retain_dataset, "KRX_retain_datasettemplate",
         "%%ITEM_ID%% %%NQPARTNAME%% %%RELATIONNAME%% %%ITEM_REV%%\r\n", "P-1 part ROMB_rendering A\r\n"},
        {"empty template", write_item, "SITE_item_template", "", ""},
    };
    for (const Case& c : cases) {
        set_template(c.preference, c.templ);
        // Starting from -1 proves that the writer's own 0 arrived; a start value of 0 would hide a
        // call that never happened.
        int status = -1;
        EXPECT_EQ(written_by(c.writer, &status), c.expected) << c.name;
        EXPECT_EQ(status, 0) << c.name;
    }
}

TEST_F(CloneLogTest, ValueHoldingALaterPlaceholderIsReplacedThere) {
    // Place-holders are replaced one after the other in the same text, the item id before the new
    // id. "%%ITEM_ID%%" first becomes "X-%%NEW_ID%%", and the next step turns that into "X-N-1". A
    // change of the order would change the result.
    set_template("SITE_item_template", "%%ITEM_ID%%\n");
    int status = -1;
    std::string text = written_by(
        [](FILE** out) {
            return JOLV_write_replace_and_cloneitem(out, "X-%%NEW_ID%%", "A", "N-1", "B", "", "SITE_item_template");
        },
        &status);
    EXPECT_EQ(text, "X-N-1\n");
}

TEST_F(CloneLogTest, MissingTemplateWritesNothing) {
    set_pref("SITE_item_template", dir().file("none.tpl"));
    int status = -1;
    EXPECT_EQ(written_by(write_item, &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_NE(capture.log().find("ERROR: Unable to open cloneitem template " + dir().file("none.tpl")), std::string::npos);
    // The closing trace line carries no "ERROR:" here although the status is 1, unlike the one
    // after a missing release list.
    EXPECT_NE(capture.log().find(" <-JOLV_write_item "), std::string::npos) << "the plain name after a missing template";
}

TEST_F(CloneLogTest, LineThatDoesNotFitStopsTheBlock) {
    // As a template the line has 480 + 11 + 1 = 492 characters and is read in one piece. With an
    // id of 30 it grows to 511, so it is the replacement that makes it too long.
    std::string long_line = std::string(480, 'x') + "%%ITEM_ID%%\n";
    set_template("SITE_item_template", "first %%ITEM_ID%%\n" + long_line + "never\n");
    int status = -1;
    std::string text = written_by(
        [](FILE** out) { return JOLV_write_item(out, std::string(30, 'i').c_str(), "A", "SITE_item_template"); },
        &status);
    EXPECT_EQ(status, 1);
    // Lines written before the refused one stay in the output; neither the long line nor "never"
    // follows.
    EXPECT_EQ(text, "first " + std::string(30, 'i') + "\n");

    // The line has room for 500 characters, its line end included: one more is refused with the error line.
    const char* kRefused = "Line does not fit in 500 characters after replacing %%ITEM_ID%%: ";
    // 480 + 19 + 1 gives exactly 500 and is written; 480 + 20 + 1 gives 501 and is refused, with
    // nothing written.
    struct Edge {
        size_t id_length;
        int status;
        size_t written;
    } edges[] = {{19, 0, 500}, {20, 1, 0}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(480 + e.id_length + 1);
        const std::string id(e.id_length, 'i');
        set_template("SITE_item_template", std::string(480, 'x') + "%%ITEM_ID%%\n");
        // The log keeps the refusals of earlier runs, the one with the id of 30 included, so only
        // the difference before and after the call counts.
        const int refusals = jolvtest::occurrences(capture.log(), kRefused);
        text = written_by([&id](FILE** out) { return JOLV_write_item(out, id.c_str(), "A", "SITE_item_template"); },
                          &status);
        EXPECT_EQ(status, e.status);
        EXPECT_EQ(text.size(), e.written);
        if (e.status == 0) {
            EXPECT_EQ(text, std::string(480, 'x') + id + "\n");
        }
        EXPECT_EQ(jolvtest::occurrences(capture.log(), kRefused), refusals + (e.status ? 1 : 0)) << capture.log();
    }
}

// A template is read 499 characters at a time and each piece is expanded alone: a place-holder that ends at
// the 499th character is replaced, one that reaches past it is not (neither piece holds it whole).
TEST_F(CloneLogTest, ALongTemplateLineIsExpandedInPiecesOf499) {
    // 488 + 11 = 499, so the place-holder just ends inside the first piece. With 489 its last
    // percent sign falls into the second piece, and the output equals the template.
    for (size_t head : {488, 489}) {
        SCOPED_TRACE(head);
        const std::string templ = std::string(head, 'x') + "%%ITEM_ID%%\n";
        set_template("SITE_item_template", templ);
        int status = -1;
        const std::string text = written_by(write_item, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(text, head == 488 ? std::string(head, 'x') + "P-1\n" : templ);
    }
}

TEST_F(CloneLogTest, FailingPreferenceReadReturnsItsStatus) {
    set_template("SITE_item_template", "%%ITEM_ID%%\n");
    // The injected 7 must come back as it is and not be turned into 1. It hits only the first
    // writer below: the second one gets 1700, the status for its unset preference.
    VT_fail_call("CFG_ask_char_value", 1, 7);
    int status = -1;
    EXPECT_EQ(written_by(write_item, &status), "");
    EXPECT_EQ(status, 7);
    EXPECT_EQ(written_by(write_clone_dataset, &status), "");
    EXPECT_EQ(status, 1700) << "a template preference nobody set";
}

// --- Header ----------------------------------------------------------------------------------------

class CloneLogHeaderTest : public CloneLogTest {
protected:
    // The base SetUp comes first because the header needs the logged-in user and the insert mode.
    // The list holds a second item line, SUB/B, so a test would notice if the header took its
    // values from anything but the first.
    void SetUp() override {
        CloneLogTest::SetUp();
        // The new id NTOP is given without a revision, which the header shows as "----". The line
        // is kept in a member because a test cuts the expected name out of it.
        top = list_line({"1", "TOP/A", "", "", "NTOP", "Top name", "", "", "", ""});
        write_file(list_path(), header_line() + "title\n" + top + item_line(2, "SUB/B", "NSUB/C"));
        set_template("SITE_header",
                     "C=%%DEFAULT_CONTAINER%%\nIN=%%INPUTASSY_ID%%/%%INPUTASSY_REV%%\n"
                     "OUT=%%OUTPUTASSY_ID%%/%%OUTPUTASSY_REV%%\nNAME=[%%NEW_NAME%%]\n");
    }
    std::string list_path() const { return dir().file("rl.txt"); }
    std::string log_path() const { return dir().file("clone.log"); }
    int create() { return JOLV_create_clonelogheader(list_path().c_str(), log_path().c_str(), "SITE_header"); }
    std::string top;
};

TEST_F(CloneLogHeaderTest, HeaderTakesTheTopAssembly) {
    ASSERT_EQ(create(), 0);
    // The name is taken as 128 characters from position 139 of the line, more than its column
    // holds, so the columns behind it come along. The column itself is 32 wide: "Top name", 24
    // blanks, then the semicolon.
    std::string name = top.substr(139, 128);
    EXPECT_EQ(read_file(log_path()), "C=jdoe:Newstuff\nIN=TOP/A\nOUT=NTOP/----\nNAME=[" + name + "]\n");
    EXPECT_EQ(name.substr(0, 33), "Top name                        ;") << "the name window runs on, blanks included";
}

TEST_F(CloneLogHeaderTest, DefaultContainerFollowsTheInsertMode) {
    // Only "1" and "2" give a container. "12" gives none, which shows that the whole value is
    // compared and not just its first character.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1", "jdoe:Newstuff"}, {"2", "jdoe"}, {"3", ""}, {"12", ""}, {"", ""}};
    set_template("SITE_header", "%%DEFAULT_CONTAINER%%");
    for (const auto& c : cases) {
        set_pref("EloInsertNoSelectionsPref", c.first);
        ASSERT_EQ(create(), 0);
        EXPECT_EQ(read_file(log_path()), c.second) << c.first;
    }
}

TEST_F(CloneLogHeaderTest, ListWithoutItemLineLeavesValuesEmpty) {
    // Without an item line even the container stays empty, although mode 1 is set, and the new
    // revision is empty instead of "----".
    write_file(list_path(), header_line());
    ASSERT_EQ(create(), 0);
    EXPECT_EQ(read_file(log_path()), "C=\nIN=/\nOUT=/\nNAME=[]\n");
}

TEST_F(CloneLogHeaderTest, MissingHeaderTemplateLeavesTheLogEmpty) {
    set_pref("SITE_header", dir().file("none.tpl"));
    write_file(log_path(), "old content");
    EXPECT_EQ(create(), 1);
    // The old content is gone: the log is emptied before the missing template ends the call.
    EXPECT_EQ(read_file(log_path()), "");
    EXPECT_NE(capture.log().find("ERROR: Unable to open headertemplate " + dir().file("none.tpl") + "! File:"),
              std::string::npos);
}

// A clone log the disk cannot take whole is removed (the clone program reads it): 1 and the error line.
TEST_F(CloneLogHeaderTest, HeaderThatCannotBeWrittenWholeLeavesNoLog) {
    JOLV_SetLogLevel(4);  // the limit holds for the log too: only its error lines
    std::string lines;
    // Each line expands to 9 + 80 + 1 = 90 characters, so the header needs 9000 bytes and cannot
    // fit into the 4096 allowed below.
    for (int i = 0; i < 100; ++i) lines += "IN=%%INPUTASSY_ID%%/%%INPUTASSY_REV%% " + std::string(80, 'h') + "\n";
    set_template("SITE_header", lines);
    int status = 0;
    {
        // The limit holds only inside this block; the log is read and the second create() runs
        // after it has been lifted.
        jolvtest::FileSizeLimit limit(4096);
        status = create();
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(access(log_path().c_str(), F_OK), 0);
    ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
    const std::string log = read_file(JOLV_GetLogFilePath());  // whole: the log was opened inside the call
    EXPECT_NE(log.find("ERROR: The file " + log_path() + " could not be written: File too large\n"), std::string::npos)
        << log;
    EXPECT_EQ(create(), 0) << "with room it is written";
    EXPECT_GT(read_file(log_path()).size(), 4096u);
}

TEST_F(CloneLogHeaderTest, MissingReleaseListCreatesNoLog) {
    unlink(list_path().c_str());
    EXPECT_EQ(create(), 1);
    // The release list is opened before the log is created, so a missing list leaves no empty log
    // behind.
    EXPECT_NE(access(log_path().c_str(), F_OK), 0);
    EXPECT_NE(capture.log().find(" <-ERROR: JOLV_create_clonelogheader "), std::string::npos);
}

TEST_F(CloneLogHeaderTest, FailingUserQueryEndsBeforeAnyFile) {
    // The user id is asked for before the log is created, and its status is returned unchanged.
    VT_fail_call("KDB_get_user_id", 1, 9);
    EXPECT_EQ(create(), 9);
    EXPECT_NE(access(log_path().c_str(), F_OK), 0);
}

// --- Item blocks of a tree -------------------------------------------------------------------------

class WriteAssylistTest : public CloneLogTest {
protected:
    // The templates start with "C" and "R", so the output shows which kind of block each item got.
    // The tree is TOP with SUB and SUB2 below it, and LEAF below SUB. SUB has no new id and is
    // released; it gets the retain block.
    void SetUp() override {
        CloneLogTest::SetUp();
        set_template("KRX_clone_itemtemplate", "C %%ITEM_ID%%/%%ITEM_REV%%>%%NEW_ID%%/%%NEW_REV%%\n");
        set_template("KRX_retain_itemtemplate", "R %%ITEM_ID%%/%%ITEM_REV%%\n");
        std::string list = header_line() + item_line(1, "TOP/A", "NTOP/A") +
                           clonetest::dataset_line("top.asm", "NQMASTER") + item_line(2, "SUB/B", "", "", "Released") +
                           item_line(3, "LEAF/C", "NLEAF/A") + item_line(2, "SUB2/A", "NSUB2/B") +
                           clonetest::dataset_line("sub2.prt", "NQPART");
        write_file(dir().file("rl.txt"), list);
        ASSERT_EQ(JOLV_read_assylist(dir().file("rl.txt").c_str(), &last), 0);
    }
    std::string write_from(JOLV_assylist_entry* record, int* status) {
        std::string path = dir().file("blocks.txt");
        FILE* out = std::fopen(path.c_str(), "w");
        *status = JOLV_write_assylist(out, record);
        // Closed before reading for the same reason as in written_by.
        std::fclose(out);
        return read_file(path);
    }
};

TEST_F(WriteAssylistTest, BlocksAreWrittenDepthFirst) {
    int status = -1;
    // LEAF comes before SUB2, because the walk finishes everything below SUB first. The dataset
    // lines of the list add no block here.
    EXPECT_EQ(write_from(clonetest::top_of(last), &status), "C TOP/A>NTOP/A\nR SUB/B\nC LEAF/C>NLEAF/A\nC SUB2/A>NSUB2/B\n");
    EXPECT_EQ(status, 0);
    // The list ends with a dataset line, yet last points to the item SUB2.
    EXPECT_EQ(write_from(last, &status), "C SUB2/A>NSUB2/B\n") << "the last record read and what hangs below it";
}

TEST_F(WriteAssylistTest, FailingBlockStopsTheWalk) {
    // Only the retain template is missing, so TOP is still written and the walk fails at SUB. LEAF
    // and SUB2 are not reached, though their clone template exists.
    set_pref("KRX_retain_itemtemplate", dir().file("none.tpl"));
    int status = -1;
    EXPECT_EQ(write_from(clonetest::top_of(last), &status), "C TOP/A>NTOP/A\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(capture.log().find("Error from JOLV_write_item - mode: RETAIN!"), std::string::npos);
}

}  // namespace
