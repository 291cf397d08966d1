// New find numbers for the children of one line: unsorted conflict removal, sorted renumbering,
// default quantities, write-back and pack.
#include "HXBOMLineChildrenObjects.h"

#include <jolv/jolv_log.h>

#include "bom_structure_fixture.hpp"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // item id, find number

// Runs HXBOMLineChildrenObjects::process on the children of one BOM line and compares, line by
// line, the old number, the new number and the status. Tests first build the children under top,
// then call resequence(), which also keeps the console output and the opened line for checks made
// afterwards. The unsorted pass is tested against traced cases and against plain_unsorted(), a
// direct model of its rules fed with random rows; the sorted pass, the limits of int, and the
// write-back with packing have tests of their own.
class ChildrenTest : public jolvtest::BomStructureTest {
protected:
    // Resequences the top's children; "id old->new status" of each line object, in list order.
    std::vector<std::string> resequence(bool sort, const char* quantity = "", int increment = 10) {
        tag_t line = open();
        HXBOMLineChildrenObjects children(line);
        // Capturing starts after the children are loaded and ends right after process(), so
        // console holds the output of the pass alone.
        testing::internal::CaptureStdout();
        children.process(increment, quantity, sort);
        console = testing::internal::GetCapturedStdout();
        top_line = line;
        std::vector<std::string> out;
        for (int i = 0; i < children.count(); ++i) {
            HXBOMLineObject& o = children.line(i);
            // A line that keeps its number has an empty new number, hence texts such as "P1 10->
            // use existing".
            out.push_back(o.m_sItemId + " " + o.m_sSeqno + "->" + o.m_sNewSeqno + " " + o.getSequencingStatus());
        }
        return out;
    }
    std::string console;
    tag_t top_line = 0;
};

TEST_F(ChildrenTest, UnsortedRemovesConflictsAndKeepsWhatCanStay) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> children;
        std::vector<std::string> expected;
    };
    // In the first case the highest number is 30. P1 at 10 leads: P2 has the same number and no
    // other line to take one from, so it gets 30 + 10 = 40; the second P1 joins its component at
    // 10; P3 is in nobody's way. In the last case the seed is again 30 although the last numbered
    // line has 10, so P3 gets 40; counting on from 10 would run into 30.
    const Case cases[] = {
        {"equal numbers, one component split",
         {{"P1", "10"}, {"P2", "10"}, {"P1", "20"}, {"P3", "30"}},
         {"P1 10-> use existing", "P2 10->40 modified", "P1 20->10 modified", "P3 30-> use existing"}},
        {"open line before a numbered one", {{"P2", ""}, {"P1", "30"}}, {"P2 ->40 modified", "P1 30-> use existing"}},
        {"seed is the highest number, not the last", {{"P1", "10"}, {"P2", ""}},
         {"P1 10-> use existing", "P2 ->20 modified"}},
        {"no new number meets an existing one", {{"P1", "30"}, {"P2", "10"}, {"P3", ""}},
         {"P1 30-> use existing", "P2 10-> use existing", "P3 ->40 modified"}},
    };
    for (const Case& c : cases) {
        // The children are added to the fixture's top, so each case needs a fresh structure, or it
        // would also see the lines of the case before.
        VT_reset();
        SetUp();
        children_of_top(c.children);
        EXPECT_EQ(resequence(false), c.expected) << c.name;
    }
}

// The rules of the unsorted pass read plainly: every numbered line in turn against every later line,
// each line's number as it stands. The pass must give what they give, line for line.
struct PlainLine {
    std::string id, seqno, newSeqno;
    bool modified = false;
    // The number as it stands now: a new one hides the old one, which stays in seqno for the donor
    // test below.
    const std::string& number() const { return newSeqno.empty() ? seqno : newSeqno; }
    // An empty number reads as 0, and 0 means open.
    bool numbered() const { return std::atoi(number().c_str()) != 0; }
    // Marks the line modified even if the new number equals the old one, which can happen with an
    // increment of 0.
    void set(const std::string& n) {
        newSeqno = n;
        modified = true;
    }
};

std::vector<std::string> plain_unsorted(const Rows& rows, int increment) {
    std::vector<PlainLine> l;
    int seqno = 0;
    for (const auto& r : rows) {
        l.push_back({r.first, r.second, std::string(), false});
        // Ends as the highest number of all rows, wherever it stands, so that with a positive
        // increment new numbers start above those in use.
        seqno = std::max(seqno, std::atoi(r.second.c_str()));
    }
    const int n = static_cast<int>(l.size());
    // Both loops draw from this one counter, so the second continues where the first stopped.
    auto next = [&] { return std::to_string(seqno += increment); };
    for (int i = 0; i < n; ++i) {
        // Open lines do not lead. One that follows a numbered line of its component gets a number
        // in this loop; the others wait for the second loop.
        if (!l[i].numbered()) continue;
        for (int j = i + 1; j < n; ++j) {
            bool sameComponent = l[j].id == l[i].id, sameNumber = l[j].number() == l[i].number();
            if (sameComponent && !sameNumber) {
                l[j].set(l[i].number());
            } else if (!sameComponent && sameNumber) {
                // Before a new number is made, a later line of the same component may donate its
                // own, provided that it differs from the one in conflict and that the donor did
                // not start out with the leading line's old number. With P1 10, P2 10, P2 5, the
                // first P2 takes 5 and the counter does not move.
                bool given = false;
                for (int k = j + 1; k < n && !given; ++k)
                    if (l[k].id == l[j].id && l[k].numbered() && l[k].number() != l[j].number() &&
                        l[k].number() != l[i].number() && l[k].seqno != l[i].seqno) {
                        l[j].set(l[k].number());
                        given = true;
                    }
                if (given) continue;
                const std::string number = next();
                l[j].set(number);
                // The later lines of the component follow at once, so one component uses up one
                // new number: P1 10, P2 10, P2 10 gives 20 to both P2 lines.
                for (int k = j + 1; k < n; ++k)
                    if (l[k].id == l[j].id && l[k].number() != number) l[k].set(number);
            }
        }
    }
    // A line still open here has no numbered line of its component before it, since that one would
    // have passed its number on as leading line. It is therefore enough to search the later lines
    // before making a new number.
    for (int i = 0; i < n; ++i) {
        if (l[i].numbered()) continue;
        bool given = false;
        for (int k = i + 1; k < n && !given; ++k)
            if (l[k].id == l[i].id && l[k].numbered()) {
                l[i].set(l[k].number());
                given = true;
            }
        if (!given) l[i].set(next());
        for (int k = i + 1; k < n; ++k)
            if (l[k].id == l[i].id && !l[k].numbered()) l[k].set(l[i].number());
    }
    std::vector<std::string> out;
    for (const PlainLine& p : l)
        out.push_back(p.id + " " + p.seqno + "->" + p.newSeqno + " " + (p.modified ? "modified" : "use existing"));
    return out;
}

TEST_F(ChildrenTest, UnsortedGivesWhatEveryLineAgainstEveryLaterLineGives) {
    // The fixed seed repeats the same rows on each run, so a failing round can be reproduced.
    std::mt19937 random(2026);
    const char* const ids[] = {"P1", "P2", "P3"};
    // Three components and five numbers, one of them open, are few enough for up to nine lines to
    // collide often.
    const char* const numbers[] = {"", "10", "20", "30", "40"};
    for (int round = 0; round < 160; ++round) {
        const int increment = round % 2 ? 10 : 0;  // 0: a new number can meet one in use
        Rows rows;
        for (int k = 0, n = 1 + static_cast<int>(random() % 9); k < n; ++k)
            rows.push_back({ids[random() % 3], numbers[random() % 5]});
        VT_reset();
        SetUp();
        for (const auto& r : rows) add(top, part(r.first), r.second.c_str());
        std::string shown_rows;
        for (const auto& r : rows) shown_rows += r.first + ":" + r.second + " ";
        // Stops at the first difference and prints the rows and the increment that led to it.
        ASSERT_EQ(resequence(false, "", increment), plain_unsorted(rows, increment)) << shown_rows << increment;
    }
}

// The lines go to the console only while the trace level is on: a parent with a thousand children
// would print a million lines on every run otherwise. (At the default levels the console still shows
// the messages of level 4 and above.)
TEST_F(ChildrenTest, UnsortedPrintsEveryLineAfterEachNumberedLeadingLineOnlyWhenTracing) {
    // P2 gets its 20 while P1 leads. P2 then leads with 20 and changes nothing, so the second
    // block repeats the first.
    const std::string traced = "00 P1### 10-10-\n01 P2### 10-20-20\n"   // after the first leading line
                               "00 P1### 10-10-\n01 P2### 10-20-20\n";  // and after the second
    struct Case {
        const char* name;
        int file, console;
        bool printed;
    };
    // The level of the log file decides about these lines: the first and third cases share console
    // level 9, and only the one with the file at trace level prints them.
    const Case cases[] = {
        {"trace level on in the log file", JOLV_LEVEL_TRACE, 9, true},
        {"default levels", 4, 4, false},
        {"debug level", JOLV_LEVEL_DEBUG, 9, false},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        JOLV_SetLogLevel(c.file);
        JOLV_SetLogLevelStdOut(c.console);
        children_of_top({{"P1", "10"}, {"P2", "10"}});
        EXPECT_EQ(resequence(false), (std::vector<std::string>{"P1 10-> use existing", "P2 10->20 modified"}))
            << c.name;
        // The printed case compares the whole console. The others only look for the mark of a P1
        // line, because other messages may appear there.
        if (c.printed) EXPECT_EQ(console, traced) << c.name;
        else EXPECT_EQ(console.find("P1### "), std::string::npos) << c.name << ": " << console;
    }
}

TEST_F(ChildrenTest, SortedRenumbersFromTheFirstNumber) {
    children_of_top({{"P2", "10"}, {"P1", "30"}, {"P1", "20"}});
    // The lines are ordered by item id, and the two P1 lines keep the order in which they were
    // added, 30 before 20. Each component gets one number, so both become 10 and P2 becomes 20.
    EXPECT_EQ(resequence(true),
              (std::vector<std::string>{"P1 30->10 modified", "P1 20->10 modified", "P2 10->20 modified"}));
}

TEST_F(ChildrenTest, SortedStartsAtTheConfiguredFirstNumber) {
    preference("PackAndResequenceBOM.SEQNO_FIRST", "100");
    children_of_top({{"P2", "10"}, {"P1", "30"}});
    EXPECT_EQ(resequence(true), (std::vector<std::string>{"P1 30->100 modified", "P2 10->110 modified"}));
}

TEST_F(ChildrenTest, SortedSingleChildGetsTheFirstNumber) {
    children_of_top({{"P1", "70"}});
    // A single child has no conflict, yet sorting renumbers it too.
    EXPECT_EQ(resequence(true), (std::vector<std::string>{"P1 70->10 modified"}));
}

// The warning of a line that needed a new number when none fitted.
std::string kept_warning(const char* id, int last, int increment, const char* number) {
    // The text shows the two operands and not their sum, which would not fit into int; last is the
    // number the increment would have been added to.
    return "No new find number for " + std::string(id) + "/A: " + std::to_string(last) + " + " +
           std::to_string(increment) + " is outside the range of find numbers; the line keeps its find number <" +
           number + ">\n";
}

// At the top of int ("99999999999" reads as 2147483647) the next number would overflow: it is not made,
// the line keeps the number it has and one warning names it; no number wraps round to a negative.
TEST_F(ChildrenTest, LineKeepsItsNumberWhenTheNextNumberWouldNotFit) {
    const int highest = 2147483647;
    struct Warned {
        const char* id;
        int last;
        const char* number;
    };
    struct Case {
        const char* name;
        bool sort;
        const char* first;  // PackAndResequenceBOM.SEQNO_FIRST; null: not set
        int increment;
        std::initializer_list<std::pair<const char*, const char*>> children;
        std::vector<std::string> expected;
        std::vector<Warned> warned;
    };
    // From 2147483637, one step of 10 reaches 2147483647 exactly and is given to P2; P3 would need
    // another and is warned with that top number as its last. In the sorted case P1 takes
    // 2147483640, the next step does not fit, and P2 and both P3 lines are warned one by one, all
    // with the same last number. Downwards, -2147483640 - 10 lies below the lowest int, so P2
    // keeps 2.
    const Case cases[] = {
        {"a conflict at the top", false, nullptr, 10, {{"P1", "2147483647"}, {"P2", "2147483647"}},
         {"P1 2147483647-> use existing", "P2 2147483647-> use existing"}, {{"P2", highest, "2147483647"}}},
        {"a number beyond int reads as the top", false, nullptr, 10, {{"P1", "99999999999"}, {"P2", "99999999999"}},
         {"P1 99999999999-> use existing", "P2 99999999999-> use existing"}, {{"P2", highest, "99999999999"}}},
        {"an open line stays open", false, nullptr, 10, {{"P1", "2147483647"}, {"P2", ""}, {"P2", ""}},
         {"P1 2147483647-> use existing", "P2 -> use existing", "P2 -> use existing"},
         {{"P2", highest, ""}, {"P2", highest, ""}}},
        {"the last number that fits is given", false, nullptr, 10,
         {{"P1", "2147483637"}, {"P2", "2147483637"}, {"P3", "2147483637"}},
         {"P1 2147483637-> use existing", "P2 2147483637->2147483647 modified", "P3 2147483637-> use existing"},
         {{"P3", highest, "2147483637"}}},
        {"a line in conflict with two leading lines is named once", false, nullptr, 10,
         {{"P1", "2147483647"}, {"P2", "2147483647"}, {"P3", "2147483647"}},
         {"P1 2147483647-> use existing", "P2 2147483647-> use existing", "P3 2147483647-> use existing"},
         {{"P2", highest, "2147483647"}, {"P3", highest, "2147483647"}}},
        {"a donor still gives its number", false, nullptr, 10, {{"P1", "2147483647"}, {"P2", "2147483647"}, {"P2", "5"}},
         {"P1 2147483647-> use existing", "P2 2147483647->5 modified", "P2 5-> use existing"}, {}},
        {"an increment at the top", false, nullptr, highest, {{"P1", "1"}, {"P2", "1"}},
         {"P1 1-> use existing", "P2 1-> use existing"}, {{"P2", 1, "1"}}},
        {"sorted: every component after the top keeps its numbers", true, "2147483640", 10,
         {{"P3", "40"}, {"P2", "10"}, {"P1", "30"}, {"P3", "50"}, {"P1", "20"}},
         {"P1 30->2147483640 modified", "P1 20->2147483640 modified", "P2 10-> use existing", "P3 40-> use existing",
          "P3 50-> use existing"},
         {{"P2", 2147483640, "10"}, {"P3", 2147483640, "40"}, {"P3", 2147483640, "50"}}},
        {"sorted: a negative increment stops at the bottom", true, "-2147483640", -10, {{"P1", "1"}, {"P2", "2"}},
         {"P1 1->-2147483640 modified", "P2 2-> use existing"}, {{"P2", -2147483640, "2"}}},
        {"sorted: a first number beyond int is refused, the default serves", true, "99999999999", 10,
         {{"P1", "5"}, {"P2", "6"}}, {"P1 5->10 modified", "P2 6->20 modified"}, {}},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        if (c.first) preference("PackAndResequenceBOM.SEQNO_FIRST", c.first);
        children_of_top(c.children);
        // Remembers the length of the log so that only what this run adds is searched.
        const size_t logged = log().size();
        EXPECT_EQ(resequence(c.sort, "", c.increment), c.expected) << c.name;
        std::string warnings;
        for (const Warned& w : c.warned) warnings += kept_warning(w.id, w.last, c.increment, w.number);
        std::string fresh = log().substr(logged);
        std::string named;  // the warnings among the new log lines, in order
        for (size_t at = fresh.find("No new find number"); at != std::string::npos;
             at = fresh.find("No new find number", at + 1))
            named += fresh.substr(at, fresh.find('\n', at) + 1 - at);
        // Comparing the joined text checks number, order and wording at once; a case without
        // expected warnings requires that none was logged.
        EXPECT_EQ(named, warnings) << c.name;
        // The case with a negative increment is left out because its negative number is intended.
        // In the others ":-" in a row would be a find number that wrapped round.
        if (c.increment > 0) {
            for (const std::string& row : shown(top_line))
                EXPECT_EQ(row.find(":-"), std::string::npos) << c.name << ": " << row;
        }
    }
}

TEST_F(ChildrenTest, WritesNewNumbersAndDefaultQuantitiesThenPacks) {
    tag_t p1 = part("P1"), p2 = part("P2");
    tag_t a = add(top, p1, "10", ""), b = add(top, p2, "20", "3"), c = add(top, p1, "30", "");
    (void)a;
    (void)b;
    (void)c;
    // The second P1 line goes from 30 to 10 to join the first, and P2 stays at 20. The default
    // quantity "1" is meant for the two lines added without one.
    resequence(false, "1");
    // Must stop the test on failure, since the second child line is read next.
    ASSERT_EQ(VT_child_line_count(top_line), 2);  // the two P1 lines share a number and are packed
    tag_t first = VT_child_line(top_line, 0), second = VT_child_line(top_line, 1);
    EXPECT_EQ(shown(top_line), (std::vector<std::string>{"P1:10", "P2:20"}));
    EXPECT_STREQ(VT_get_prop_string(first, "bl_quantity"), "1");
    EXPECT_STREQ(VT_get_prop_string(second, "bl_quantity"), "3");  // had a quantity: left alone
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 3);          // two quantities, one find number
    // Matches the three lines added, not the two that are left after packing.
    EXPECT_EQ(VT_call_count("ASB_line_pack"), 3);
}

}  // namespace
