// The recount of quantities into "OS_MENGE_RECOUNT" on a small structure below TOP/A.
#include <jolv/jolv_bom_handlers.h>

#include <velmora/asb.h>
#include <velmora/prv.h>

#include <map>
#include <string>
#include <vector>

#include "bom_structure_fixture.hpp"

namespace {

// A test describes its structure with build(), opens a window on it and reads the result either
// from the window's lines with recounted() or from the stored occurrences with saved_recount().
// The two differ until a window is saved, which is why both exist.
class RecountTest : public jolvtest::BomStructureTest {
protected:
    // A null osMenge leaves the attribute unset, while "" or " " sets it to that text, so the
    // cases can tell a missing value from a blank one.
    struct Row {
        const char* part;
        const char* seq;
        const char* osMenge;  // null: none
        const char* quantity;
    };
    // Occurrences of the rows under the top; rows of one part and find number become one packed line.
    void build(std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            tag_t occ = add(top, part(r.part), r.seq, r.quantity);
            if (r.osMenge) VT_set_occurrence_attribute(occ, "OS_MENGE", r.osMenge);
            // Kept per part in the order of creation; saved_recount() reads the first one, and
            // at(0) throws for a part that was never built.
            occurrences[r.part].push_back(occ);
        }
    }
    // A window on the top with every child line packed; the top line.
    tag_t open_packed() {
        tag_t line = open();
        // The count is asked anew in each round because packing merges lines and shortens the
        // list: three equal P1 lines become one at i = 0, and the loop then ends.
        for (int i = 0; i < VT_child_line_count(line); ++i) EXPECT_EQ(ASB_line_pack(VT_child_line(line, i)), 0);
        return line;
    }
    // "part=recount" of each child line, in order.
    static std::vector<std::string> recounted(tag_t line) {
        std::vector<std::string> out;
        for (int i = 0; i < VT_child_line_count(line); ++i) {
            tag_t c = VT_child_line(line, i);
            const char* r = VT_get_prop_string(c, "OS_MENGE_RECOUNT");
            // A line without a recount shows as "P1=", so the tests can expect an absent value in
            // the same list as the others.
            out.push_back(id(c) + "=" + (r ? r : ""));
        }
        return out;
    }
    // Gives the first line of that part, or 0 when there is none. Further lines of the same part
    // are not reached.
    static tag_t child(tag_t line, const std::string& part) {
        for (int i = 0; i < VT_child_line_count(line); ++i)
            if (id(VT_child_line(line, i)) == part) return VT_child_line(line, i);
        return 0;
    }
    // Reads the occurrence itself and not a window line, so it shows only what has reached the
    // stored structure; "" means no value was written.
    std::string saved_recount(const char* part) {
        const char* r = VT_occurrence_attribute(occurrences[part].at(0), "OS_MENGE_RECOUNT");
        return r ? r : "";
    }
    std::map<std::string, std::vector<tag_t>> occurrences;
};

// Lines of one find number form a group, and each line of the group receives the group's total,
// not its own share.
TEST_F(RecountTest, QuantitiesOfGroupsWithOneFindNumber) {
    // In the first case the quantities 2 and 3 and the line without one, which counts 1, give 6 on
    // all three lines. Text is read up to the first character that is no digit: "4 pcs" gives 4,
    // "2.5" gives 2 and "x1" gives 0. A pack count greater than the quantity wins: two packed P1
    // and two packed P2 of quantity 1 give 2 + 2 = 4. In the last case P1 and P3 share a group
    // although P2 stands between them.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<std::string> expected;  // per child line after packing
    } cases[] = {
        {"10 with 2, 3 and none",
         {{"P1", "10", "2", ""}, {"P2", "10", "3", ""}, {"P3", "10", "", " "}},
         {"P1=6", "P2=6", "P3=6"}},
        {"bl_quantity when OS_MENGE is one blank", {{"P1", "10", " ", "7"}}, {"P1=7"}},
        {"20 alone: its quantity", {{"P1", "20", nullptr, "5"}}, {"P1=5"}},
        {"20 alone: its pack count when greater",
         {{"P1", "20", nullptr, "1"}, {"P1", "20", nullptr, "1"}, {"P1", "20", nullptr, "1"}},
         {"P1=3"}},
        {"4 pcs counts 4", {{"P1", "10", "4 pcs", ""}}, {"P1=4"}},
        {"2.5 counts 2", {{"P1", "10", "2.5", ""}, {"P2", "10", "2", ""}}, {"P1=4", "P2=4"}},
        {"x1 counts 0", {{"P1", "10", "x1", ""}, {"P2", "10", "3", ""}}, {"P1=3", "P2=3"}},
        {"pack counts above the quantities",
         {{"P1", "40", "", "1"}, {"P1", "40", "", "1"}, {"P2", "40", "", "1"}, {"P2", "40", "", "1"}},
         {"P1=4", "P2=4"}},
        {"two groups",
         {{"P1", "10", "2", ""}, {"P2", "20", "5", ""}, {"P3", "10", "2", ""}},
         {"P1=4", "P2=5", "P3=4"}},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp() once per test, so each case starts its structure over by hand.
        // The tags in the map belong to the previous case and must go too, or they would pile up
        // under the same part names.
        VT_reset();
        SetUp();
        occurrences.clear();
        // The rows go in one at a time because build() takes an initializer_list, which a vector
        // does not convert to.
        for (const Row& r : c.rows) build({r});
        tag_t line = open_packed();
        EXPECT_EQ(JOLV_calculate_quantity(line, nullptr, 0), 0) << c.what;
        EXPECT_EQ(recounted(line), c.expected) << c.what;
    }
}

TEST_F(RecountTest, LinesToLeaveOut) {
    // All four quantities are in OS_MENGE. With P1 left out, group 10 adds up to 3 + 4 = 7, and P1
    // still shows 7; P4 is the sole line of group 20, so leaving it out leaves no total to show.
    build({{"P1", "10", "2", ""}, {"P2", "10", "3", ""}, {"P3", "10", "4", ""}, {"P4", "20", "5", ""}});
    tag_t line = open();
    tag_t leaveOut[] = {child(line, "P1"), child(line, "P4")};
    EXPECT_EQ(JOLV_calculate_quantity(line, leaveOut, 2), 0);
    EXPECT_EQ(recounted(line), (std::vector<std::string>{"P1=7", "P2=7", "P3=7", "P4="}))
        << "a listed line adds nothing and starts no group, yet receives its group's total";

    // A new window with nothing left out counts P1 again: 2 + 3 + 4 = 9. A count of 0 goes with a
    // real pointer here, where the cases above pass null.
    tag_t fresh = open();
    tag_t none[] = {0};
    EXPECT_EQ(JOLV_calculate_quantity(fresh, none, 0), 0);
    EXPECT_EQ(recounted(fresh), (std::vector<std::string>{"P1=9", "P2=9", "P3=9", "P4=5"}));
}

TEST_F(RecountTest, UnpackAllLinesLeavesNothingPacked) {
    // Two levels are packed: SUB occurs twice under the top and Q1 three times under SUB.
    // Unpacking only the direct children would leave Q1 packed.
    Assembly sub = assembly("SUB");
    add(top, sub.rev, "10");
    add(top, sub.rev, "10");
    for (int i = 0; i < 3; ++i) add(sub, part("Q1"), "5");
    tag_t line = open();
    ASSERT_EQ(ASB_line_pack(VT_child_line(line, 0)), 0);
    // Fetched after the first pack, so it is the line that stands for both SUB occurrences. It is
    // used again after the unpacking to count its children.
    tag_t subLine = VT_child_line(line, 0);
    ASSERT_EQ(ASB_line_pack(VT_child_line(subLine, 0)), 0);
    ASSERT_EQ(VT_child_line_count(line), 1);
    ASSERT_EQ(VT_child_line_count(subLine), 1);

    EXPECT_EQ(JOLV_unpack_all_lines(line), 0);
    EXPECT_EQ(VT_child_line_count(line), 2);
    EXPECT_EQ(VT_child_line_count(subLine), 3);
    // One line from each level is asked for its pack count; 1 means that it stands for a single
    // occurrence.
    for (tag_t l : {VT_child_line(line, 0), VT_child_line(subLine, 0)}) {
        int packCount = 0;
        EXPECT_EQ(PRV_ask_value_int(l, "bl_pack_count", &packCount), 0);
        EXPECT_EQ(packCount, 1);
    }
}

TEST_F(RecountTest, CheckedOutTopViewIsRefusedAfterUnpacking) {
    // Two equal rows, so that the packed and unpacked states differ in the number of lines: one
    // against two.
    build({{"P1", "10", "2", ""}, {"P1", "10", "2", ""}});
    tag_t window = 0;
    tag_t line = VT_open_window(top.rev, 0, &window);
    ASSERT_EQ(ASB_line_pack(VT_child_line(line, 0)), 0);
    // The view is checked out only after the window is open and the line packed, so the test's own
    // preparation is not affected.
    VT_set_checked_out(top.bvr, true);
    // The refusal comes back as 1. The unpacking is done before the access test, hence the two
    // lines below, while neither the counting nor the packing that follows it takes place.
    EXPECT_EQ(JOLV_recount_bom(window, line), 1);
    EXPECT_EQ(VT_child_line_count(line), 2) << "unpacked, not packed again";
    EXPECT_EQ(recounted(line), (std::vector<std::string>{"P1=", "P1="}));
    EXPECT_EQ(VT_call_count("ASB_line_pack"), 1) << "only the test's own";
}

TEST_F(RecountTest, NotWritableTopViewIsRefused) {
    // The false makes the assembly's view revision not writable; nothing is checked out here, so
    // the refusal rests on write access alone.
    Assembly locked = assembly("LOCKED", false);
    add(locked, part("P1"), "10", "2");
    tag_t window = 0;
    tag_t line = VT_open_window(locked.rev, 0, &window);
    EXPECT_EQ(JOLV_recount_bom(window, line), 1);
    EXPECT_EQ(recounted(line), std::vector<std::string>{"P1="});
}

// Only the top line's own view revision is tested: sub-assemblies whose views are checked out or not
// writable are counted like any other line (the lists of lines to leave out stay empty).
TEST_F(RecountTest, SubAssembliesOfAnyAccessAreCounted) {
    Assembly out = assembly("OUT"), locked = assembly("LOCKED", false);
    add(out, part("C1"), "10", "1");
    add(locked, part("C2"), "10", "1");
    VT_set_checked_out(out.bvr, true);
    add(top, out.rev, "10", "2");
    add(top, locked.rev, "10", "3");
    add(top, part("P1"), "20", "4");
    tag_t window = 0;
    tag_t line = VT_open_window(top.rev, 0, &window);
    EXPECT_EQ(JOLV_recount_bom(window, line), 0);
    // OUT and LOCKED share find number 10, so both show 2 + 3 = 5, and P1 alone in group 20 shows
    // its own 4.
    EXPECT_EQ(recounted(line), (std::vector<std::string>{"OUT=5", "LOCKED=5", "P1=4"}));
    EXPECT_EQ(count_in_log("err_msg:<>\n"), 1) << log();
}

// The pack-all flag of the window the run made, while the run unpacks.
void remember_pack_all(void* data) { *static_cast<int*>(data) = VT_window_pack_all(VT_newest_window()); }

TEST_F(RecountTest, ItemAndRevisionRunRecountsTheLatestRevision) {
    // Revision A is revs[0] and B is revs[1]. Both get a structure, so a recount of the wrong one
    // would show.
    VT_item_t asm_ = item("ASM", "A,B");
    tag_t asmView = VT_create_bom_view(asm_.item, view);
    tag_t older = grant(VT_create_bvr(asmView, asm_.revs[0], true), "WRITE");
    tag_t latest = grant(VT_create_bvr(asmView, asm_.revs[1], true), "WRITE");
    tag_t olderOcc = VT_add_occurrence(older, part("P1"), "10", "2");
    std::vector<tag_t> occs;
    for (const char* q : {"2", "3"}) occs.push_back(VT_add_occurrence(latest, part("P1"), "10", q));
    occs.push_back(VT_add_occurrence(latest, part("P2"), "20", "4"));
    // An empty and a null revision id both mean the latest revision. The cast is needed because a
    // braced list of a string literal and a bare nullptr has no common type to deduce.
    for (const char* revId : {"", static_cast<const char*>(nullptr)}) {
        VT_reset_call_counts();
        // A value that is neither on nor off: if the hook never ran, the comparison with 0 below
        // would fail.
        int during = -2;
        // The hook runs before the first unpack call, when the window of the run already exists
        // and is the newest one.
        VT_before_call("ASB_line_unpack", 1, remember_pack_all, &during);
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_recount_bom_item_and_rev("ASM", revId), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(during, 0) << "pack-all is off while the run works";
        EXPECT_EQ(VT_window_pack_all(VT_newest_window()), 1) << "and on at its end";
        // The two P1 occurrences make one group, and each stores the total 2 + 3 = 5, also after
        // they were packed into one line.
        EXPECT_EQ(VT_occurrence_attribute(occs[0], "OS_MENGE_RECOUNT"), std::string("5"));
        EXPECT_EQ(VT_occurrence_attribute(occs[1], "OS_MENGE_RECOUNT"), std::string("5"));
        EXPECT_EQ(VT_occurrence_attribute(occs[2], "OS_MENGE_RECOUNT"), std::string("4"));
        EXPECT_EQ(VT_occurrence_attribute(olderOcc, "OS_MENGE_RECOUNT"), nullptr) << "the older revision stays";
        EXPECT_EQ(VT_call_count("ASB_update_ztr"), 1);
        EXPECT_TRUE(VT_is_saved(latest));
        EXPECT_EQ(VT_lock_holder(latest), 0) << "the window gave its lock up";
        EXPECT_EQ(VT_open_window_count(), 0);
    }
    // One update for each of the two passes; the call counter above starts again in each pass,
    // this one does not.
    EXPECT_EQ(VT_ztr_update_count(latest), 2);

    // Naming the revision reaches the older structure, whose single line of quantity 2 gives 2.
    EXPECT_EQ(JOLV_recount_bom_item_and_rev("ASM", "A"), 0);
    EXPECT_EQ(VT_occurrence_attribute(olderOcc, "OS_MENGE_RECOUNT"), std::string("2"));
}

TEST_F(RecountTest, NothingFoundOpensNoWindow) {
    // An item without any revision, for the case where the item is found but there is no latest
    // revision to take.
    VT_build_item(nullptr, "BARE", "BARE", "");
    struct Case {
        const char* itemId;
        const char* revId;
        const char* line;
    } cases[] = {
        {"NOPE", "", "An Item with name <NOPE> does not exist!\n"},
        {"TOP", "Z", "An ItemRevision with name <TOP> and revision <Z> does not exist!\n"},
        {"BARE", nullptr, "An Item with name <BARE> has no revision\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JOLV_recount_bom_item_and_rev(c.itemId, c.revId), 1) << c.itemId;
        EXPECT_EQ(count_in_log(c.line), 1) << c.itemId;
    }
    // The counter is not reset between the cases, so 0 covers all of them: each lookup fails
    // before a window is made.
    EXPECT_EQ(VT_call_count("ASB_create_window"), 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(RecountTest, FailingPackClosesTheWindowUnsaved) {
    build({{"P1", "10", "2", ""}, {"P2", "10", "3", ""}});
    // The first pack call of the run fails with this code, which must come back unchanged as the
    // status.
    VT_fail_call("ASB_line_pack", 1, 46002);
    testing::internal::CaptureStdout();
    int status = JOLV_recount_bom_item_and_rev("TOP", "A");
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 46002);
    EXPECT_NE(printed.find("ERROR: File:jolv_recount_bom [line:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("(kfault 46002)\n"), std::string::npos) << printed;
    EXPECT_EQ(VT_open_window_count(), 0);
    // The recount may already stand on the window's lines when packing fails, so leaving out the
    // save is what keeps it from the occurrences; closing the window also gives up the lock on the
    // view revision.
    EXPECT_EQ(VT_call_count("ASB_save_window"), 0);
    EXPECT_EQ(saved_recount("P1"), "");
    EXPECT_EQ(VT_lock_holder(top.bvr), 0);
}

}  // namespace
