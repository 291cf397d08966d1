// UX_ask_seq_numbers in mode "existing" on long inputs: the number an item has under the parent (its first
// occurrence there), the one number a child passed again got in the same call, and new numbers for the rest.
#include <jolv/jolv_ue.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ue_fixture.hpp"

namespace {

class SeqnoSeveralChildren : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        parent_item = VT_build_item("Item", "P-1", "parent", "A");
        view_type = VT_define_view_type("view");
        set("PS_new_seqno_mode", "existing");
        set("JOLV_SEQUENCE_NUMBER_INCREMENT", "10");
    }
    static void set(const char* name, const char* value) { VT_set_preference(name, 1, &value); }
    // The parent's view revision with an occurrence per entry (null: without number).
    tag_t parent_with(const std::vector<std::pair<tag_t, const char*>>& children) {
        tag_t bvr = VT_create_bvr(VT_create_bom_view(parent_item.item, view_type), parent_item.revs[0], false);
        for (const auto& c : children) VT_add_occurrence(bvr, c.first, c.second, "1");
        return bvr;
    }
    static std::vector<std::string> numbers(tag_t parent, std::vector<tag_t> children) {
        int decision = -1;
        char** n = nullptr;
        EXPECT_EQ(VLH_call_exit("UX_ask_seq_numbers", &decision, parent, static_cast<int>(children.size()),
                                children.data(), &n),
                  0);
        std::vector<std::string> out;
        for (size_t i = 0; n && i < children.size(); ++i) {
            out.push_back(n[i] ? n[i] : "(null)");
            HPA_free(n[i]);
        }
        HPA_free(n);
        return out;
    }
    tag_t item(const std::string& id) { return VT_build_item("Item", id.c_str(), id.c_str(), "A").item; }
    VT_item_t parent_item{};
    tag_t view_type = NULLTAG;
};

TEST_F(SeqnoSeveralChildren, FirstOccurrenceUnderTheParentAndOneNumberPerChildPassed) {
    tag_t a = item("A"), b = item("B"), c = item("C"), fresh = item("F");
    struct Case {
        const char* what;
        std::vector<std::pair<tag_t, const char*>> under;
        std::vector<tag_t> children;
        std::vector<std::string> expected;
    } cases[] = {
        {"an item twice under the parent: its first number", {{a, "30"}, {b, "50"}, {a, "40"}}, {a, a}, {"30", "30"}},
        {"its first occurrence without number: a new one, once per child",
         {{a, nullptr}, {a, "40"}},
         {a, b, a},
         {"50", "60", "50"}},
        {"new children passed twice keep their first new number",
         {{c, "20"}},
         {fresh, c, fresh, b, b},
         {"30", "20", "30", "40", "40"}},
    };
    for (const Case& k : cases) EXPECT_EQ(numbers(parent_with(k.under), k.children), k.expected) << k.what;
}

// Many children, half of them under the parent already and every one passed twice: each gets the number
// of its first occurrence under the parent, or the one new number it was given in order.
TEST_F(SeqnoSeveralChildren, ManyChildrenEachKeepTheirNumber) {
    const size_t n = 300;
    std::vector<tag_t> items;
    std::vector<std::string> existing;  // the numbers of the even items, 10, 30, 50, ...
    for (size_t i = 0; i < n; ++i) items.push_back(item("I" + std::to_string(i)));
    for (size_t i = 0; i < n; i += 2) existing.push_back(std::to_string(10 * (i + 1)));
    std::vector<std::pair<tag_t, const char*>> under;
    for (size_t i = 0; i < n; i += 2) under.emplace_back(items[i], existing[i / 2].c_str());
    for (size_t i = 0; i < n; i += 2) under.emplace_back(items[i], "9999");  // a later occurrence: not theirs
    std::vector<tag_t> children = items;
    children.insert(children.end(), items.rbegin(), items.rend());
    std::vector<std::string> expected(children.size());
    int next = 10000;  // the first multiple of the increment above 9999
    for (size_t i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            expected[i] = existing[i / 2];
        } else {
            expected[i] = std::to_string(next);
            next += 10;
        }
    }
    for (size_t i = 0; i < n; ++i) expected[children.size() - 1 - i] = expected[i];
    EXPECT_EQ(numbers(parent_with(under), children), expected);
}

}  // namespace
