// Find numbers for new occurrences: the next free number, and the exits
// UX_ask_new_seqno and UX_ask_seq_numbers through the host in the three modes.
#include <jolv/jolv_ue.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ue_fixture.hpp"

namespace {

class Seqno : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        parent_item = VT_build_item("Item", "P-1", "parent", "A");
        view_type = VT_define_view_type("view");
        VT_set_syslog_path(dir.file("velmora.syslog").c_str());
    }
    // The parent's view revision (precise or not) with occurrences of the children and their numbers.
    tag_t parent_with(const std::vector<std::pair<tag_t, const char*>>& children, bool precise = false,
                      tag_t type = NULLTAG) {
        tag_t view = VT_create_bom_view(parent_item.item, type ? type : view_type);
        tag_t bvr = VT_create_bvr(view, parent_item.revs[0], precise);
        for (const auto& c : children) VT_add_occurrence(bvr, c.first, c.second, "1");
        return bvr;
    }
    static void set(const char* name, const char* value) { VT_set_preference(name, 1, &value); }
    static std::string next_free(tag_t parent) {
        char* n = JOLV_ask_for_new_sequence_no(parent);
        std::string out = n ? n : "(null)";
        HPA_free(n);
        return out;
    }
    static std::string one(tag_t parent, tag_t child, int* result = nullptr) {
        int decision = -1;
        char* n = nullptr;
        int rc = VLH_call_exit("UX_ask_new_seqno", &decision, parent, child, &n);
        if (result) *result = rc;
        EXPECT_EQ(decision, 2);
        std::string out = n ? n : "(null)";
        HPA_free(n);
        return out;
    }
    static std::vector<std::string> several(tag_t parent, std::vector<tag_t> children, int* result = nullptr) {
        int decision = -1;
        char** n = nullptr;
        int rc = VLH_call_exit("UX_ask_seq_numbers", &decision, parent, static_cast<int>(children.size()),
                               children.data(), &n);
        if (result) *result = rc;
        std::vector<std::string> out;
        if (!n) return {"(null)"};
        for (size_t i = 0; i < children.size(); ++i) {
            out.push_back(n[i] ? n[i] : "(null)");
            HPA_free(n[i]);
        }
        HPA_free(n);
        return out;
    }
    tag_t item(const char* id) { return VT_build_item("Item", id, id, "A").item; }
    VT_item_t parent_item{};
    tag_t view_type = NULLTAG;
};

TEST_F(Seqno, TheNextFreeNumber) {
    struct Case {
        const char* first;
        const char* increment;
        std::vector<const char*> existing;  // null: an occurrence without number
        const char* next;
    } cases[] = {
        {"10", "10", {"10", "20", "35"}, "40"}, {"5", "10", {"5", "15"}, "25"}, {"100", "10", {"30"}, "40"},
        {"0010", "10", {}, "0010"},            {"10", "10", {"A1", ""}, "10"}, {"10", "10", {"20", nullptr, "10"}, "30"},
    };
    for (const Case& c : cases) {
        set("JOLV_SEQUENCE_NUMBER_FIRST", c.first);
        set("JOLV_SEQUENCE_NUMBER_INCREMENT", c.increment);
        std::vector<std::pair<tag_t, const char*>> children;
        for (const char* n : c.existing) children.emplace_back(item("c"), n);
        EXPECT_EQ(next_free(parent_with(children)), c.next) << c.first << "/" << c.increment;
    }
    EXPECT_EQ(VT_error_count(), 0) << "the entries of occurrences without number are removed";
    set("JOLV_SEQUENCE_NUMBER_FIRST", "0010");
    EXPECT_EQ(next_free(NULLTAG), "0010");
    set("JOLV_SEQUENCE_NUMBER_FIRST", "10");
    tag_t bvr = parent_with({{item("a"), "10"}, {item("b"), "50"}});
    VT_fail_call("OCC_ask_seq_no", 2, 515999);
    EXPECT_EQ(next_free(bvr), "20") << "the scan ends with the numbers read so far";
    tag_t typed = VT_define_view_type("typed");
    set("typed.JOLV_SEQUENCE_NUMBER_INCREMENT", "5");
    EXPECT_EQ(next_free(parent_with({{item("a"), "10"}, {item("b"), "20"}}, false, typed)), "25");
}

TEST_F(Seqno, OneChildInModeExisting) {
    set("PS_new_seqno_mode", "existing");
    tag_t a = item("A");
    EXPECT_EQ(one(parent_with({{a, "30"}}), a), "30");
    EXPECT_EQ(one(parent_with({{a, "30"}, {item("x"), "50"}, {a, "40"}}), a), "40");
    int result = -1;
    EXPECT_EQ(one(parent_with({{a, nullptr}}), a, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VT_error_count(), 0);
    VT_item_t r = VT_build_item("Item", "R", "r", "A");
    EXPECT_EQ(one(parent_with({{r.revs[0], "70"}}, true), r.revs[0]), "70") << "a precise parent: the revision's item";
    EXPECT_EQ(one(parent_with({{a, "30"}}), item("new")), "40") << "an item not under the parent";
    set("PS_new_seqno_mode", "none");
    EXPECT_EQ(one(parent_with({{a, "30"}}), a), "");
    set("PS_new_seqno_mode", "Existing");
    EXPECT_EQ(one(parent_with({{a, "30"}}), a), "30");
}

TEST_F(Seqno, SeveralChildren) {
    set("PS_new_seqno_mode", "existing");
    VT_item_t a = VT_build_item("Item", "A", "a", "1");
    VT_item_t k = VT_build_item("Item", "K", "k", "1,2");
    tag_t b = item("B");
    tag_t bvr = parent_with({{a.item, "20"}, {item("z"), "40"}});
    EXPECT_EQ(several(bvr, {a.revs[0], b, a.revs[0]}), (std::vector<std::string>{"20", "50", "20"}));
    EXPECT_EQ(several(bvr, {k.revs[0], k.revs[1]}), (std::vector<std::string>{"50", "60"}));
    EXPECT_EQ(several(parent_with({}), {b, item("C"), item("D")}), (std::vector<std::string>{"10", "20", "30"}));
    set("PS_new_seqno_mode", "new");
    set("JOLV_SEQUENCE_NUMBER_FIRST", "100");
    EXPECT_EQ(several(parent_with({}), {b, b, b}), (std::vector<std::string>{"100", "110", "120"}));
    set("PS_new_seqno_mode", "none");
    EXPECT_EQ(several(bvr, {b}), (std::vector<std::string>{"(null)"}));
    set("PS_new_seqno_mode", "new");
    int decision = -1;
    char** untouched = reinterpret_cast<char**>(0x1);
    EXPECT_EQ(VLH_call_exit("UX_ask_seq_numbers", &decision, bvr, 0, nullptr, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<char**>(0x1));
}

// Several new children (none of them under the parent yet) by mode, numbering preferences and the numbers
// already under the parent. In mode "existing" the next number is the first multiple of the increment above
// the highest one, the first number playing no part; in mode "new" the next free number starts, and each
// further child takes the increment on.
TEST_F(Seqno, SeveralNewChildrenStepByTheIncrement) {
    tag_t typed = VT_define_view_type("typed");
    set("typed.JOLV_SEQUENCE_NUMBER_INCREMENT", "5");
    struct Case {
        const char* mode;
        const char* first;
        const char* increment;
        tag_t type;  // null: the view type without numbering preferences of its own
        std::vector<const char*> existing;
        std::vector<std::string> numbers;  // one child each
    } cases[] = {
        {"existing", "10", "10", NULLTAG, {"10", "25"}, {"30", "40"}},
        {"existing", "7", "10", NULLTAG, {"10", "25"}, {"30", "40"}},
        {"existing", "100", "10", NULLTAG, {}, {"10", "20", "30"}},
        {"existing", "10", "5", NULLTAG, {"10", "22"}, {"25", "30", "35"}},
        {"existing", "10", "10", typed, {"10", "22"}, {"25", "30"}},
        {"new", "10", "5", NULLTAG, {"10", "20"}, {"25", "30", "35"}},
        {"new", "7", "3", NULLTAG, {}, {"7", "10", "13"}},
        {"new", "10", "10", typed, {"10", "20"}, {"25", "30"}},
    };
    for (const Case& c : cases) {
        set("PS_new_seqno_mode", c.mode);
        set("JOLV_SEQUENCE_NUMBER_FIRST", c.first);
        set("JOLV_SEQUENCE_NUMBER_INCREMENT", c.increment);
        std::vector<std::pair<tag_t, const char*>> under;
        for (const char* n : c.existing) under.emplace_back(item("u"), n);
        std::vector<tag_t> children;
        for (size_t i = 0; i < c.numbers.size(); ++i) children.push_back(item("n"));
        EXPECT_EQ(several(parent_with(under, false, c.type), children), c.numbers)
            << c.mode << " first " << c.first << " increment " << c.increment << (c.type ? " typed" : "");
    }
}

// Without any numbering or mode preference: mode "new", numbers from 10 by 10. A child already under the
// parent (A at 30) shows the mode: "existing" would give it its 30 again.
TEST_F(Seqno, WithoutPreferencesNewNumbersFromTenByTen) {
    tag_t a = item("A"), b = item("B");
    tag_t filled = parent_with({{a, "30"}, {item("X"), "40"}});
    tag_t empty = parent_with({});
    EXPECT_EQ(one(empty, b), "10");
    EXPECT_EQ(one(filled, a), "50");
    EXPECT_EQ(several(empty, {a, b}), (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(several(filled, {a, b}), (std::vector<std::string>{"50", "60"}));
}

TEST_F(Seqno, AnUnknownModeIsNewWithOneSystemLogLinePerExit) {
    set("PS_new_seqno_mode", "keep");
    tag_t a = item("A");
    tag_t bvr = parent_with({{a, "30"}});
    EXPECT_EQ(one(bvr, item("B")), "40");
    one(bvr, item("B"));
    several(bvr, {a});
    several(bvr, {a});
    std::ifstream in(dir.file("velmora.syslog"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string line =
        "****Preference PS_new_seqno_mode was set to 'keep', it should be new/existing/none; assuming new ***\n";
    size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    size_t second = text.find(line, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find(line, second + 1), std::string::npos);
    set("PS_new_seqno_mode", "existing");
    VT_fail_call("CFG_initialize", 1, 515999);
    long mode_reads = VT_call_count("CFG_ask_value_count");
    int result = -1;
    EXPECT_EQ(one(bvr, a, &result), "40") << "numbered as in mode new";
    EXPECT_EQ(result, 515999);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), mode_reads) << "the mode preference is not read";
}

TEST_F(Seqno, IncrementsNotAboveZeroAndAFailingListing) {
    for (const char* increment : {"0", "-5", "x"}) {
        set("JOLV_SEQUENCE_NUMBER_INCREMENT", increment);
        EXPECT_EQ(one(parent_with({{item("a"), "10"}, {item("b"), "20"}}), item("c")), "30") << increment;
    }
    EXPECT_TRUE(logged("Increment <-5> of the find numbers is not above 0; 10 is used\n"));
    set("JOLV_SEQUENCE_NUMBER_INCREMENT", "10");
    tag_t bvr = parent_with({{item("a"), "10"}});
    int result = -1;
    VT_fail_call("OCC_list_occurrences_of_bvr", 1, 515999);
    EXPECT_EQ(one(bvr, item("c"), &result), "(null)");
    EXPECT_EQ(result, 515999);
    VT_fail_call("OCC_list_occurrences_of_bvr", 1, 515999);
    EXPECT_EQ(several(bvr, {item("c")}, &result), (std::vector<std::string>{"(null)"}));
    EXPECT_EQ(result, 515999);
}

}  // namespace
