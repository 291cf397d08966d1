// Release lists read into record trees, and item-revision lists with their counts.
#include <jolv/jolv_clone_lists.h>

#include <gtest/gtest.h>
#include <velmora/testing.h>

#include <vector>

#include "clone_list_files.hpp"
#include "log_capture.hpp"
#include "test_env.hpp"

using clonetest::dataset_line;
using clonetest::free_tree;
using clonetest::header_line;
using clonetest::item_line;
using clonetest::list_line;
using jolvtest::write_file;

namespace {

// Keeps the record tree of one test through a single pointer, last, which the reader takes as its
// starting point and moves to the item record read last. The helpers reach the rest of the tree
// from there.
class CloneListTest : public ::testing::Test {
protected:
    // The separator preference is what splits "A/1" into item A and revision 1, so it must be set
    // after the platform reset and before a list is read.
    void SetUp() override {
        jolvtest::clear_jolv_environment();
        setenv("TEMP", dir.path().c_str(), 1);
        VT_reset();
        const char* separator[] = {"/"};
        VT_set_preference("FLColumnCatIVFSeparatorPref", 1, separator);
    }
    // Any record will do as the start, because the top is looked up first. The pointer may also be
    // null, as after a list that gave no record.
    void TearDown() override { free_tree(clonetest::top_of(last)); }

    // Since last is passed in and out, a second call within one test continues the tree of the
    // first. A test that wants a new tree has to free the old one and set last to null.
    int read_list(const std::string& content) {
        write_file(dir.file("rl.txt"), content);
        return JOLV_read_assylist(dir.file("rl.txt").c_str(), &last);
    }
    JOLV_assylist_entry* top() { return clonetest::top_of(last); }

    jolvtest::TempDir dir;
    JOLV_assylist_entry* last = nullptr;
};

// The tree as text: id and level of each record, children in brackets, checking every back link.
std::string shape(const JOLV_assylist_entry* first, const JOLV_assylist_entry* parent = nullptr) {
    std::string text;
    const JOLV_assylist_entry* prev = nullptr;
    for (const JOLV_assylist_entry* r = first; r; prev = r, r = r->next) {
        // A wrong parent or previous link ends the text with a marker, so the comparison with the
        // expected shape fails and names the record.
        if (r->parent != parent || r->prev != prev) return text + "<bad link at " + r->item_id + ">";
        if (!text.empty()) text += ",";
        text += std::string(r->item_id) + ":" + std::to_string(r->level);
        // The children are checked with this record as their parent, and the first of them must
        // have no previous record.
        if (r->child) text += "(" + shape(r->child, r) + ")";
    }
    return text;
}

TEST_F(CloneListTest, ItemLineGivesRecordFromItsOwnColumns) {
    // The fifth column holds the new item and revision, the sixth the new name. Words in the later
    // columns, such as "Mode" and "Info", leave the action at CLONE.
    std::string line = list_line({"1", "ASM-1/A", "", "", "NEW-1/B", "New assembly", "Mode", "", "Info", "PF"});
    ASSERT_EQ(read_list(header_line() + line), 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->level, 1);
    EXPECT_STREQ(last->type, "ItemRev");
    EXPECT_STREQ(last->item_id, "ASM-1");
    EXPECT_STREQ(last->item_rev, "A") << "the revision stops at its column";
    EXPECT_STREQ(last->new_id, "NEW-1");
    EXPECT_STREQ(last->new_rev, "B");
    EXPECT_STREQ(last->new_name, "New assembly");
    EXPECT_STREQ(last->dataset_name, "");
    EXPECT_STREQ(last->action, "CLONE");
    EXPECT_EQ(last->child, nullptr);
    EXPECT_EQ(last->parent, nullptr);
}

TEST_F(CloneListTest, ReleasedAnywhereRetainsAndMissingSeparatorGivesDashes) {
    // The word "Released" turns the action into RETAIN whichever column it stands in: the first
    // line has it behind the new name, the second as part of the name. "NEWID" and "B" have no
    // separator, so their revisions read "----".
    ASSERT_EQ(read_list(item_line(1, "A/1", "NEWID", "", "Released") + item_line(1, "B", "N/2", "Released name")), 0);
    JOLV_assylist_entry* a = top();
    EXPECT_STREQ(a->action, "RETAIN");
    EXPECT_STREQ(a->new_id, "NEWID");
    EXPECT_STREQ(a->new_rev, "----");
    EXPECT_STREQ(last->action, "RETAIN") << "in the New Name column too";
    EXPECT_STREQ(last->item_id, "B");
    EXPECT_STREQ(last->item_rev, "----");
}

TEST_F(CloneListTest, HeaderOnlyKeepsTheGivenRecord) {
    ASSERT_EQ(read_list(header_line()), 0);
    EXPECT_EQ(last, nullptr);

    // Zeroed memory gives the record null links, which makes it a complete tree of one that can be
    // handed to the reader and later freed with the rest.
    JOLV_assylist_entry* given = static_cast<JOLV_assylist_entry*>(calloc(1, sizeof(JOLV_assylist_entry)));
    last = given;
    // Neither the header nor the blank line makes a record, so the given one stays last and gets
    // no neighbour or child.
    ASSERT_EQ(read_list(header_line() + "\n"), 0);
    EXPECT_EQ(last, given);
    EXPECT_EQ(given->next, nullptr);
    EXPECT_EQ(given->child, nullptr);
}

TEST_F(CloneListTest, MissingFileGivesOneAndKeepsLast) {
    // A file that cannot be opened gives 1.
    EXPECT_EQ(JOLV_read_assylist(dir.file("none.txt").c_str(), &last), 1);
    EXPECT_EQ(last, nullptr);
}

TEST_F(CloneListTest, FailingPreferenceReadKeepsLast) {
    const std::vector<const char*> calls = {"CFG_initialize", "CFG_ask_char_value"};
    for (const char* call : calls) {
        // One planted failure per round covers both steps of reading the separator. Each code is
        // passed on as it is, and no record is made although the list itself is valid.
        VT_fail_call(call, 1, 7);
        EXPECT_EQ(read_list(item_line(1, "A/1")), 7) << call;
        EXPECT_EQ(last, nullptr) << call;
    }
    const char* no_value[] = {nullptr};
    VT_set_preference("FLColumnCatIVFSeparatorPref", 1, no_value);
    ASSERT_EQ(read_list(item_line(1, "A/1")), 0);
    EXPECT_STREQ(last->item_id, "A/1") << "a separator without value is empty";
}

TEST_F(CloneListTest, LevelsBuildTheTree) {
    struct Case {
        std::vector<int> levels;
        std::string expected;
    };
    // A deeper level hangs below the record before it, even if it skips a level: 1, 3 puts I1
    // under I0. A shallower one climbs until it finds its place: in 1, 3, 2 the level 2 is above 3
    // but still below 1, so I2 stands beside I1. With 2, 1, 1 there is nothing above the first
    // record, and all three stay side by side at the top.
    const std::vector<Case> cases = {
        {{1, 2, 3, 2}, "I0:1(I1:2(I2:3),I3:2)"},
        {{1, 3}, "I0:1(I1:3)"},
        {{1, 2, 3, 1}, "I0:1(I1:2(I2:3)),I3:1"},
        {{1, 3, 2}, "I0:1(I1:3,I2:2)"},
        {{2, 1, 1}, "I0:2,I1:1,I2:1"},
        {{1, 1, 2, 2, 3, 1}, "I0:1,I1:1(I2:2,I3:2(I4:3)),I5:1"},
    };
    for (const Case& c : cases) {
        std::string list = header_line();
        for (size_t i = 0; i < c.levels.size(); ++i) list += item_line(c.levels[i], "I" + std::to_string(i) + "/A");
        ASSERT_EQ(read_list(list), 0);
        EXPECT_EQ(shape(top()), c.expected);
        EXPECT_STREQ(last->item_id, ("I" + std::to_string(c.levels.size() - 1)).c_str());
        // Without freeing the tree and clearing the pointer, the next case would be added to this
        // one.
        free_tree(top());
        last = nullptr;
    }
}

TEST_F(CloneListTest, NewRecordsFollowTheGivenRecord) {
    ASSERT_EQ(read_list(item_line(1, "A/1") + item_line(2, "B/1")), 0);
    // The second list starts behind B at level 2: C becomes B's neighbour below A, and D at level
    // 1 climbs to stand beside A.
    ASSERT_EQ(read_list(item_line(2, "C/1") + item_line(1, "D/1")), 0);
    EXPECT_EQ(shape(top()), "A:1(B:2,C:2),D:1");
}

TEST_F(CloneListTest, DatasetRecordsHangBelowTheirItem) {
    // One line carries both an item and a dataset, which gives two records: the item and, below
    // it, the dataset. The type column names two types, but they make a single dataset record.
    std::string item = list_line({"1", "P-1/A", "part.prt", "NQMASTER NQPART", "Q-1/B", "New part", "", "", "", ""});
    ASSERT_EQ(read_list(item + "\n"), 0);
    // The pointer stays on the item even though the dataset record was made after it, so datasets
    // are reached through child.
    JOLV_assylist_entry* ds = last->child;
    ASSERT_NE(ds, nullptr);
    EXPECT_STREQ(ds->type, "NQPART") << "the second replaces the first";
    EXPECT_EQ(ds->next, nullptr);
    EXPECT_EQ(ds->parent, last);
    EXPECT_EQ(ds->prev, nullptr);
    // A dataset has no level of its own in the list; it gets its item's level plus one, here 1 +
    // 1. Item and revision are repeated from the item as well.
    EXPECT_EQ(ds->level, 2);
    EXPECT_STREQ(ds->item_id, "P-1");
    EXPECT_STREQ(ds->item_rev, "A");
    EXPECT_STREQ(ds->dataset_name, "part.prt");
    EXPECT_STREQ(ds->new_id, "Q-1");
    EXPECT_STREQ(ds->new_rev, "B");
    EXPECT_STREQ(ds->new_name, "New part");
    EXPECT_STREQ(ds->action, "CLONE");
}

TEST_F(CloneListTest, DatasetLinesAndTheirEndOfFile) {
    struct Case {
        const char* name;
        std::string tail;
        const char* child_type;  // null: no dataset record
    };
    // The lines cut to 303 characters have no line end and are the last of the file: NQMASTER then
    // gives no record, ALTREP does. In the fourth case ALTREP begins after 15 other characters,
    // beyond the part of the type that is looked at, and is not recognised.
    const std::vector<Case> cases = {
        {"own line", dataset_line("d", "NQMASTER") + "\n", "NQMASTER"},
        {"last line without line end", dataset_line("d", "NQMASTER").substr(0, 303), nullptr},
        {"ALTREP at the end", dataset_line("d", "ALTREP").substr(0, 303), "ALTREP"},
        {"ALTREP past 15 characters", dataset_line("d", "xxxxxxxxxxxxxxxALTREP") + "\n", nullptr},
        {"released dataset", list_line({"", "", "d", "NQPART", "", "", "", "Released", "", ""}) + "\n", "NQPART"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read_list(item_line(1, "A/1") + c.tail), 0) << c.name;
        JOLV_assylist_entry* ds = last->child;
        if (!c.child_type) {
            EXPECT_EQ(ds, nullptr) << c.name;
        } else {
            ASSERT_NE(ds, nullptr) << c.name;
            EXPECT_STREQ(ds->type, c.child_type) << c.name;
            // The word "Released" in the dataset's own line sets the action of the dataset, while
            // its item's line does not contain it.
            EXPECT_STREQ(ds->action, std::string(c.name) == "released dataset" ? "RETAIN" : "CLONE") << c.name;
        }
        free_tree(top());
        last = nullptr;
    }
}

TEST_F(CloneListTest, DeeperItemTakesTheDatasetsPlace) {
    // The dataset a.prt first takes the place of A's child. The item B, one level deeper than A,
    // then takes that place, and a.prt is no longer in the tree. C comes at B's level and does not
    // disturb b.prt, which stays below B.
    ASSERT_EQ(read_list(item_line(1, "A/1") + dataset_line("a.prt", "NQPART") + item_line(2, "B/1") +
                        dataset_line("b.prt", "NQPART") + item_line(2, "C/1")),
              0);
    JOLV_assylist_entry* a = top();
    EXPECT_EQ(shape(a), "A:1(B:2(B:3),C:2)");
    // The record shown as B:3 is the dataset b.prt: it bears its item's id and a level one deeper,
    // so the type is needed to tell it from an item.
    EXPECT_STREQ(a->child->child->type, "NQPART");
}

TEST_F(CloneListTest, DatasetBeforeTheFirstItemIsPassedOver) {
    // There is no item yet to hang the dataset on, so its line is skipped and the following item
    // starts the tree.
    ASSERT_EQ(read_list(header_line() + dataset_line("lost.prt", "NQMASTER") + item_line(1, "A/1")), 0);
    EXPECT_EQ(shape(top()), "A:1");
}

TEST_F(CloneListTest, WhereUsedSectionIsSkipped) {
    // PARENT stands right behind the dashes and belongs to the section, so it makes no record. If
    // it were read, its level 1 would put it beside A and B would hang below it; instead B comes
    // below A and gets the dataset.
    std::string list = item_line(1, "A/1") + "Where used:-----------\n" + "-----------\n" + item_line(1, "PARENT/1") +
                       item_line(2, "B/1") + dataset_line("b.prt", "NQPART");
    ASSERT_EQ(read_list(list), 0);
    EXPECT_EQ(shape(top()), "A:1(B:2(B:3))");
}

TEST_F(CloneListTest, WhereUsedSectionAtTheEnd) {
    // The file ends where the section's entry would follow; reading still succeeds and keeps what
    // came before.
    ASSERT_EQ(read_list(item_line(1, "A/1") + "Where used:-----------\n" + "-----------\n"), 0);
    EXPECT_EQ(shape(top()), "A:1");
}

TEST_F(CloneListTest, CrlfLineEndsStayOutOfTheColumns) {
    std::string line = item_line(1, "A/1", "N/2");
    // Puts the carriage return in front of the final line feed, which is the last character of the
    // line.
    line.insert(line.size() - 1, "\r");
    // This line ends right behind its item column. The revision must come out as "1" without the
    // carriage return, and the absent new item gives "----" as the new revision.
    std::string short_line = "     2;B/1\r\n";
    ASSERT_EQ(read_list(line + short_line), 0);
    EXPECT_STREQ(top()->new_rev, "2");
    EXPECT_STREQ(last->item_rev, "1");
    EXPECT_STREQ(last->new_rev, "----");
}

TEST_F(CloneListTest, ReadItemBasicDataSplitsAtALongerSeparator) {
    char id[JOLV_ASSYLIST_TEXT_SIZE], rev[JOLV_ASSYLIST_TEXT_SIZE], nid[JOLV_ASSYLIST_TEXT_SIZE],
        nrev[JOLV_ASSYLIST_TEXT_SIZE];
    // The separator is four characters long with its blanks, and all of it is dropped: "A-1 -- B"
    // gives "A-1" and "B", with no blanks left at either side.
    std::string line = item_line(1, "A-1 -- B", "N-1");
    EXPECT_EQ(read_item_basic_data(line.c_str(), " -- ", id, rev, nid, nrev), 0);
    EXPECT_STREQ(id, "A-1");
    EXPECT_STREQ(rev, "B");
    EXPECT_STREQ(nid, "N-1");
    EXPECT_STREQ(nrev, "----");
    EXPECT_EQ(read_item_basic_data(line.c_str(), "", id, rev, nid, nrev), 0);
    EXPECT_STREQ(id, "A-1 -- B") << "an empty separator never splits";
    EXPECT_STREQ(rev, "----");
}

TEST_F(CloneListTest, ReadDatasetBasicDataBehindADatasetRecord) {
    ASSERT_EQ(read_list(item_line(1, "A/1", "N/2") + dataset_line("first", "NQPART") + "\n"), 0);
    JOLV_assylist_entry* first = last->child;
    // The record passed in is itself a dataset, so the new one becomes its next neighbour at the
    // same level, not its child. The line brings only a dataset name and a new name; the new id N
    // and revision 2 come from what the tree already holds.
    std::string line = dataset_line("second", "", "second name");
    ASSERT_EQ(read_dataset_basic_data(line.c_str(), "ALTREP", nullptr, first), 0);
    JOLV_assylist_entry* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->prev, first);
    EXPECT_EQ(second->parent, last);
    EXPECT_EQ(second->level, first->level);
    EXPECT_STREQ(second->new_id, "N");
    EXPECT_STREQ(second->new_rev, "2");
    EXPECT_STREQ(second->dataset_name, "second");
    EXPECT_STREQ(second->new_name, "second name");
    // Without a record to attach to, the call gives 1.
    EXPECT_EQ(read_dataset_basic_data(line.c_str(), "ALTREP", nullptr, nullptr), 1);
}

// --- Item-revision lists ---------------------------------------------------------------------------

class ItemRevListTest : public CloneListTest {
protected:
    // Each text is a block of its own and is freed before the arrays that point to it. A count
    // still at -1 skips the loop, and the null arrays can be freed as they are.
    void TearDown() override {
        for (int i = 0; i < count; ++i) {
            free(items[i]);
            free(levels[i]);
        }
        free(items);
        free(levels);
        free(counts);
    }
    int read_revlist(const std::string& content) {
        write_file(dir.file("ir.txt"), content);
        return JOLV_read_itemrevlist(dir.file("ir.txt").c_str(), &count, &items, &levels, &counts);
    }
    // Starting at -1 separates a call that wrote no output, as with a missing file, from an empty
    // file, which sets the count to 0.
    int count = -1;
    char** items = nullptr;
    char** levels = nullptr;
    int* counts = nullptr;
};

TEST_F(ItemRevListTest, CountsEqualItemTexts) {
    // The first six characters of a line are the level and the rest is the item text. The title
    // has no level number and the last line has level 0, so of five lines three become entries.
    ASSERT_EQ(read_revlist("title\n     1A/1\n     2B/1\n   3  A/1\n    0 C/1\n"), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(items[0], "A/1\n");
    EXPECT_STREQ(items[1], "B/1\n");
    EXPECT_STREQ(items[2], "A/1\n");
    EXPECT_STREQ(levels[0], "     1");
    EXPECT_STREQ(levels[2], "   3  ");
    // Each entry carries the number of entries with its text, not a running number: A/1 stands at
    // 0 and 2, and both say 2.
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 2);
}

TEST_F(ItemRevListTest, LastLineWithoutLineEndDiffers) {
    // The line end belongs to the item text, so "A" with it and "A" without it are different items
    // and each counts once.
    ASSERT_EQ(read_revlist("     1A\n     1A"), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_STREQ(items[1], "A");
}

TEST_F(ItemRevListTest, GrowsPastManyEntries) {
    std::string list;
    // Entries i and i + 65 have the same text, so 130 lines hold 65 different items twice each,
    // and every count must be 2 even between entries far apart.
    for (int i = 0; i < 130; ++i) list += "     1ITEM-" + std::to_string(i % 65) + "\n";
    ASSERT_EQ(read_revlist(list), 0);
    ASSERT_EQ(count, 130);
    for (int i = 0; i < 130; ++i) {
        EXPECT_EQ(std::string(items[i]), "ITEM-" + std::to_string(i % 65) + "\n");
        EXPECT_EQ(counts[i], 2);
    }
}

TEST_F(ItemRevListTest, LongItemTextIsCutAt128) {
    ASSERT_EQ(read_revlist("     1" + std::string(200, 'x') + "\n"), 0);
    ASSERT_EQ(count, 1);
    // The text had 200 characters, so its line end lies behind the cut and is lost too.
    EXPECT_EQ(std::string(items[0]), std::string(128, 'x'));
}

TEST_F(ItemRevListTest, EmptyFileGivesNoEntries) {
    ASSERT_EQ(read_revlist(""), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(levels, nullptr);
    EXPECT_EQ(counts, nullptr);
}

TEST_F(ItemRevListTest, MissingFileWritesNoOutput) {
    EXPECT_EQ(JOLV_read_itemrevlist(dir.file("none").c_str(), &count, &items, &levels, &counts), 1);
    EXPECT_EQ(count, -1);
    count = 0;
}

TEST(CloneListTraceTest, ReadersWriteEntryAndExitLinesUnderTheirNames) {
    // The capture is set up before anything is read, so that the trace of the whole call is in the
    // log. This test does not use the fixture and has to set the separator preference itself.
    jolvtest::LogCapture capture{1, 5, 5};
    const char* separator[] = {"/"};
    VT_set_preference("FLColumnCatIVFSeparatorPref", 1, separator);
    std::string path = capture.dir().file("rl.txt");
    // The list needs both an item line and a dataset line, since each is read by a function of its
    // own whose trace is expected below.
    write_file(path, header_line() + item_line(1, "A/1") + dataset_line("ds", "NQMASTER"));
    JOLV_assylist_entry* last = nullptr;
    ASSERT_EQ(JOLV_read_assylist(path.c_str(), &last), 0);
    free_tree(clonetest::top_of(last));
    std::string log = capture.log();
    // The expected lines include the source file of each function, so moving or renaming one of
    // them changes the log and this test with it.
    for (const char* line : {" ->get_format_positions clone_list_text.cpp:", " <-get_format_positions clone_list_text.cpp:",
                             " ->read_item_basic_data jolv_clone_lists.cpp:", " <-read_item_basic_data jolv_clone_lists.cpp:",
                             " ->read_dataset_basic_data jolv_clone_lists.cpp:",
                             " <-read_dataset_basic_data jolv_clone_lists.cpp:"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
