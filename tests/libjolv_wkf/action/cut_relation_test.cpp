// The cut-relation handler: relations of one type from the job's attachments deleted, objects and
// attachments kept.
#include <jolv/jolv_ah_cut_relation.h>

#include <velmora/dgn.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"

namespace {

using jolvtest::HandlerTest;
using Tags = std::vector<tag_t>;

// Target revision t holds s1 (also a target), s2 (a reference) and a folder f by ROMB_reference, and s1
// by ROMB_specification; reference revision r holds s1 by ROMB_reference.
class CutRelationTest : public HandlerTest {
protected:
    // The relations are left to build_relations, so that a test running several cases can make
    // them anew for each one.
    void SetUp() override {
        HandlerTest::SetUp();
        t = item("000100", "A").revs[0];
        r = item("000200", "A").revs[0];
        s1 = dataset("s1");
        s2 = dataset("s2");
        f = grant(VT_create_workspace_object("Folder", "f"));
        attach(t);
        attach(s1);
        attach(r, WKF_reference_attachment);
        attach(s2, WKF_reference_attachment);
    }
    // The relations, made anew: t-s1, t-s2, t-f (ROMB_reference), t-s1 (ROMB_specification), r-s1.
    void build_relations() {
        // Relations that survived the previous case are removed first; otherwise a second set
        // would stand beside them and the handler would meet duplicates. On the first call the
        // list is empty.
        for (tag_t rel : current)
            if (VT_object_exists(rel)) VT_delete_object(rel);
        // The order fixes the indexes the tests use: 0 is t-s1, 1 is t-s2, 2 is t-f, 3 is t-s1 by
        // ROMB_specification and 4 is r-s1.
        current = {relate(t, s1, "ROMB_reference"), relate(t, s2, "ROMB_reference"), relate(t, f, "ROMB_reference"),
                   relate(t, s1, "ROMB_specification"), relate(r, s1, "ROMB_reference")};
        for (tag_t rel : current) grant(rel, "WRITE");
    }
    Tags left() const {
        Tags out;
        // Survivors come out in the order of current, so the result can be compared directly with
        // a list built from ascending indexes.
        for (tag_t rel : current)
            if (VT_object_exists(rel)) out.push_back(rel);
        return out;
    }
    tag_t t = 0, r = 0, s1 = 0, s2 = 0, f = 0;
    Tags current;
};

TEST_F(CutRelationTest, DeletesTheChosenRelationsOnly) {
    struct Case {
        std::vector<const char*> args;
        std::vector<int> kept;  // indexes into ts1, ts2, tf, spec, rs1
    };
    // Without -primary only targets count as primaries, so the first case deletes 0, 1 and 2 and
    // keeps 4, which starts at the reference r. -secondary=reference narrows this to 1 (s2) and
    // -secondary=TARGET to 0 (s1), whatever the case of the word; the value other and an empty
    // -primary_type do not narrow at all.
    const Case cases[] = {
        {{"-relation=ROMB_reference"}, {3, 4}},
        {{"-relation=ROMB_reference", "-primary=Reference"}, {0, 1, 2, 3}},
        {{"-relation=ROMB_reference", "-primary=target"}, {3, 4}},
        {{"-relation=ROMB_reference", "-secondary=reference"}, {0, 2, 3, 4}},
        {{"-relation=ROMB_reference", "-secondary=TARGET"}, {1, 2, 3, 4}},
        {{"-relation=ROMB_reference", "-secondary=other"}, {3, 4}},
        {{"-relation=ROMB_reference", "-secondary_type=Dataset"}, {2, 3, 4}},
        {{"-relation=ROMB_reference", "-primary_type="}, {3, 4}},
        {{"-relation=ROMB_reference", "-primary_type=Folder"}, {0, 1, 2, 3, 4}},
        {{"-relation=ROMB_specification"}, {0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args.back()));
        build_relations();
        jolvtest::ArgList list(c.args);
        ASSERT_EQ(JOLV_AH_CutRelation({root, kCompleteAction, list.get()}), 0);
        Tags kept;
        // The indexes are turned into tags only after build_relations, because each case works on
        // newly made relations.
        for (int k : c.kept) kept.push_back(current[k]);
        EXPECT_EQ(left(), kept);
        EXPECT_EQ(attachments(WKF_target_attachment), (Tags{t, s1})) << "attachments stay";
        EXPECT_TRUE(VT_object_exists(s1) && VT_object_exists(s2) && VT_object_exists(f));
    }
    // Nine of the ten cases name ROMB_reference, and the log is counted over all of them together.
    EXPECT_EQ(count_in_log("Argument = [relation]\tValue = [ROMB_reference]\n"), 9);
}

TEST_F(CutRelationTest, WithoutAKnownRelationNothingIsDeleted) {
    build_relations();
    // A missing, an empty and an unknown relation are treated alike: each returns 33032, pushes
    // one error and logs the missing-argument line, which makes 3.
    for (std::initializer_list<const char*> args :
         {std::initializer_list<const char*>{}, {"-relation="}, {"-relation=NoSuchRelation"}}) {
        // Clearing the stack before each run is what lets the size of 1 below stand for a single
        // run.
        DGN_clear_errors();
        EXPECT_EQ(run_action(JOLV_AH_CutRelation, args), 33032);
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].code, 33032);
        EXPECT_EQ(errors()[0].severity, 3);
        EXPECT_EQ(left(), current);
    }
    EXPECT_EQ(count_in_log("JOLV-AH-cutRelation: missing required argument (-relation)\n"), 3);
}

TEST_F(CutRelationTest, UnloadedPrimariesAreLoadedAndAFailureStopsTheDeletions) {
    build_relations();
    // The handler has to load t before it can follow its relations; one load call is expected, and
    // t stays loaded afterwards.
    VT_set_loaded(t, false);
    // The second deletion fails, so index 0 is already gone, 1 survives its failed deletion and 2
    // is not tried, which is why the call count stops at 2.
    VT_fail_call("LNK_delete_relation", 2, 515001);
    EXPECT_EQ(run_action(JOLV_AH_CutRelation, {"-relation=ROMB_reference"}), 515001);
    EXPECT_EQ(left(), (Tags{current[1], current[2], current[3], current[4]})) << "the first deletion stays";
    EXPECT_EQ(VT_call_count("LNK_delete_relation"), 2);
    EXPECT_EQ(VT_call_count("KDB_load_instances_any_class"), 1);
    EXPECT_TRUE(VT_is_loaded(t));
}

TEST_F(CutRelationTest, RunsThroughTheServer) {
    bind_action("JOLV-AH-cutRelation", "JOLV_AH_CutRelation");
    build_relations();
    EXPECT_EQ(call_action("JOLV-AH-cutRelation", {"-relation=ROMB_specification"}), 0);
    EXPECT_EQ(left(), (Tags{current[0], current[1], current[2], current[4]}));
}

}  // namespace
