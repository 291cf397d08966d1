// The object-list properties through libjolv and the host: the primaries over the rows of
// JOLV_RTP_PRIMARIES, the objects of JOLV_RTP_DYN_PROP_SOURCES, each getter's own rows and their
// lifetime. Each case is a process of its own.
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget_properties.hpp"

namespace {

using jolvtest::kRevType;
using jolvtest::set_rows;
using Tags = std::vector<tag_t>;

// A test relates its objects to rev, calls configure() once and then reads through ask(), which
// also checks status and memory.
class ObjectLists : public jolvtest::WidgetPropertyTest {
protected:
    void SetUp() override {
        WidgetPropertyTest::SetUp();
        VT_item_t w = VT_build_item("Widget", "W-1", "Widget", "A");
        rev = w.revs[0];
    }
    tag_t revision(const char* id) { return VT_build_item("Widget", id, id, "A").revs[0]; }
    // Sets both preferences before binding. p and P differ only in case, to show that row names
    // are case-sensitive; d and e take their rows from the same preference through different
    // getters.
    void configure(const std::vector<std::string>& primaries, const std::vector<std::string>& sources) {
        set_rows("JOLV_RTP_PRIMARIES", primaries);
        set_rows("JOLV_RTP_DYN_PROP_SOURCES", sources);
        ASSERT_EQ(bind({{kRevType, "p", "tags", "JOLV_RTP_primaries", ""},
                        {kRevType, "P", "tags", "JOLV_RTP_primaries", ""},
                        {kRevType, "d", "tags", "JOLV_RTP_deep_relation", ""},
                        {kRevType, "e", "string", "JOLV_RTP_dyn_prop_ext_ask", ""}}),
                  0)
            << log();
    }
    // The objects; every block is freed once the host frees the array (the rows read stay).
    Tags ask(const std::string& prop, tag_t object) {
        jolvtest::TagsValue v = ask_tags(kRevType, prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        // The first read loads rows that stay allocated, so the baseline is taken after it. Later
        // calls in the same test must come back to that count.
        if (!kept_) count_kept_blocks();
        kept_ = true;
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v.tags;
    }
    tag_t rev = NULLTAG;
    bool kept_ = false;
};

// The first row gives c and b, the second a and b again. The repeated b is dropped, which leaves
// c, b, a.
TEST_F(ObjectLists, PrimariesOverTheRowsRelationEachOnceInRowOrder) {
    tag_t a = revision("A-1"), b = revision("B-1"), c = revision("C-1");
    VT_relate(a, rev, "ROMB_specification");
    VT_relate(b, rev, "ROMB_specification");
    VT_relate(c, rev, "ROMB_reference");
    VT_relate(b, rev, "ROMB_reference");
    configure({"p;ROMB_reference", "p;ROMB_specification", "P;ROMB_based_on", "lonely;ROMB_reference"}, {});
    EXPECT_EQ(ask("p", rev), (Tags{c, b, a})) << "b once, where the first row found it";
    EXPECT_EQ(ask("P", rev), Tags{}) << "a row of another case is not used; nothing found: no array";
    EXPECT_EQ(ask("p", a), Tags{});
    EXPECT_TRUE(logged("Source path configured: p;ROMB_reference\n")) << log();
}

TEST_F(ObjectLists, DeepRelationKeepsItsOwnRows) {
    tag_t f = VT_create_workspace_object("F1", "spec");
    VT_set_prop_string(f, "v", "x");
    VT_relate(rev, f, "ROMB_specification");
    configure({}, {"d;PRIM2SEC:ROMB_specification", "e;PRIM2SEC:ROMB_specification->FINALPROP:v"});
    // Reset before each step, so a count covers only the reads that follow it.
    VT_reset_call_counts();
    EXPECT_EQ(ask_text(kRevType, "e", rev).text, "x");
    // The extended getter goes first, so its rows are already loaded when d runs. If the two
    // shared them, the count after d would be 0.
    long extended = VT_call_count("CFG_ask_char_values");
    EXPECT_GT(extended, 0);
    VT_reset_call_counts();
    EXPECT_EQ(ask("d", rev), Tags{f});
    EXPECT_GT(VT_call_count("CFG_ask_char_values"), 0) << "the deep relation reads the rows for itself";
    VT_reset_call_counts();
    EXPECT_EQ(ask("d", rev), Tags{f});
    EXPECT_EQ(ask_text(kRevType, "e", rev).text, "x");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 0) << "each read its rows once";
}

TEST_F(ObjectLists, WithoutTheLocalCacheARowAddedIsUsedAtTheNextRead) {
    const char* global = "DisableLocPrefCache=1";
    VT_set_preference("JOLV_Global", 1, &global);
    tag_t a = revision("A-1"), b = revision("B-1");
    VT_relate(a, rev, "ROMB_specification");
    VT_relate(b, rev, "ROMB_reference");
    configure({"p;ROMB_specification"}, {"d;SEC2PRIM:ROMB_reference"});
    EXPECT_EQ(ask("p", rev), Tags{a});
    EXPECT_EQ(ask("d", rev), Tags{b});
    // Changes the preferences without binding again, so the new objects can only come from rows
    // read anew. The orders differ, {a, b} against {b, a}, because each list follows its own rows.
    set_rows("JOLV_RTP_PRIMARIES", {"p;ROMB_specification", "p;ROMB_reference"});
    set_rows("JOLV_RTP_DYN_PROP_SOURCES", {"d;SEC2PRIM:ROMB_reference", "d;SEC2PRIM:ROMB_specification"});
    EXPECT_EQ(ask("p", rev), (Tags{a, b}));
    EXPECT_EQ(ask("d", rev), (Tags{b, a}));
}

TEST_F(ObjectLists, AFailingEngineCallGivesNoObjects) {
    tag_t a = revision("A-1");
    VT_relate(a, rev, "ROMB_specification");
    configure({"p;ROMB_specification"}, {});
    // A good read first proves the row and relation work, so the empty list below comes from the
    // injected failure. ask() still expects status 0 there, and the same block count as after this
    // read.
    EXPECT_EQ(ask("p", rev), Tags{a});
    VT_fail_call("LNK_find_relation_type", 1, 515001);
    EXPECT_EQ(ask("p", rev), Tags{});
}

}  // namespace
