// The move and remove handlers: which attachments they choose, and that a move loses none.
#include <jolv/jolv_ah_move_attachments.h>

#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_structure.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_move_remove.hpp"

namespace {

using jolvtest::HandlerTest;
using Tags = std::vector<tag_t>;
using Texts = std::vector<std::string>;

// Attachments are compared as sets, so both sides are sorted first. The list is taken by value and
// the caller's own order stays as it was.
Tags sorted(Tags tags) {
    std::sort(tags.begin(), tags.end());
    return tags;
}

// Targets: revisions a (000100/A) and b (000200/A), the view of a's item and its revision of view type
// "view", a view revision of b of type "CAD"; reference: revision r (000300/A).
class MoveRemoveTest : public HandlerTest {
protected:
    void SetUp() override {
        // The base set-up runs first, since the job and the helpers used below come from it.
        HandlerTest::SetUp();
        VT_item_t ia = item("000100", "A"), ib = item("000200", "A");
        a = ia.revs[0];
        b = ib.revs[0];
        r = item("000300", "A").revs[0];
        viewType = VT_define_view_type("view");
        cadType = VT_define_view_type("CAD");
        bvA = grant(VT_create_bom_view(ia.item, viewType));
        bvrA = grant(VT_create_bvr(bvA, a, false));
        // The CAD view of b's item is made only to carry its revision and is not attached. Among
        // the targets bvrB is therefore the sole object of type CAD.
        bvrB = grant(VT_create_bvr(grant(VT_create_bom_view(ib.item, cadType)), b, false));
        attach_all();
    }
    // Puts the job back to five targets and one reference. Whatever an earlier case left in either
    // list is removed first, so cases do not depend on each other. It calls WKF_remove_attachments
    // itself, which matters to tests that make that call fail.
    void attach_all() {
        for (int type : {WKF_target_attachment, WKF_reference_attachment}) {
            Tags now = attachments(type);
            // An empty list is skipped, so the removal is not called with a count of 0.
            if (!now.empty()) {
                ASSERT_EQ(WKF_remove_attachments(root, static_cast<int>(now.size()), now.data()), 0);
            }
        }
        for (tag_t t : {a, b, bvA, bvrA, bvrB}) attach(t);
        attach(r, WKF_reference_attachment);
    }
    Tags targets() const { return sorted(attachments(WKF_target_attachment)); }
    Tags references() const { return sorted(attachments(WKF_reference_attachment)); }
    Tags all_targets() const { return sorted({a, b, bvA, bvrA, bvrB}); }

    struct Case {
        WKF_action_handler_t handler;
        std::vector<const char*> args;
        Tags moved;  // the attachments that leave their list (to the other one when moving)
    };
    // Runs each case from a fresh set of attachments and works out both lists from "moved". For
    // bvA and bvrA the targets left are a, b and bvrB; when moving, the references become r, bvA
    // and bvrA, and when removing, they stay at r alone. If r is the one moved, the targets grow
    // to six and the references end empty.
    void run_cases(const std::vector<Case>& cases, bool move) {
        for (const Case& c : cases) {
            // The trace shows the last argument only, so two cases ending in the same argument
            // look alike in a failure message.
            SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : std::string(c.args.back()));
            attach_all();
            jolvtest::ArgList list(c.args);
            ASSERT_EQ(c.handler({root, kCompleteAction, list.get()}), 0);
            // r is the only reference, so its presence in "moved" tells the direction. An empty
            // "moved" counts as coming from the targets, which does no harm: nothing is added and
            // both lists are expected unchanged.
            bool fromReference = std::find(c.moved.begin(), c.moved.end(), r) != c.moved.end();
            Tags expectTargets, expectReferences;
            for (tag_t t : all_targets())
                if (std::find(c.moved.begin(), c.moved.end(), t) == c.moved.end()) expectTargets.push_back(t);
            if (!fromReference) expectReferences.push_back(r);
            if (move) {
                Tags& destination = fromReference ? expectTargets : expectReferences;
                destination.insert(destination.end(), c.moved.begin(), c.moved.end());
            }
            EXPECT_EQ(targets(), sorted(expectTargets));
            EXPECT_EQ(references(), sorted(expectReferences));
        }
    }

    tag_t a = 0, b = 0, r = 0, viewType = 0, cadType = 0, bvA = 0, bvrA = 0, bvrB = 0;
};

TEST_F(MoveRemoveTest, RemovingChoosesByTypeViewFilterAndStatus) {
    VT_set_prop_string(a, "object_desc", "Red");
    // Both revisions get the same two statuses in opposite order, so holding a status is not
    // enough to be chosen. The cases expect the one set last to decide: "released" picks b,
    // "Obsolete" picks a. The spelling "released" also shows that case is ignored.
    status(a, "Released");
    status(a, "Obsolete");
    status(b, "Obsolete");
    status(b, "Released");
    const Tags views = {bvA, bvrA};
    // Some rules show only in the expected lists. A filter attribute without a value chooses
    // nothing, and so does a broken regular expression, both with status 0. remove_bvr without
    // arguments takes the views of type "view"; once an object type is given, that decides, even
    // beside "-view_type=CAD".
    run_cases(
        {
            {JOLV_AH_removeTargetsWithStatus, {}, all_targets()},
            {JOLV_AH_removeTargetsWithStatus, {"-from=target"}, all_targets()},
            {JOLV_AH_removeTargetsWithStatus, {"-from=Reference"}, {r}},
            {JOLV_AH_removeTargetsWithStatus, {"-obj_type=ItemRevision"}, {a, b}},
            {JOLV_AH_removeTargetsWithStatus, {"-ObjType=Dataset"}, {}},
            {JOLV_AH_removeTargetsWithStatus, {"-view_type=view"}, views},
            {JOLV_AH_removeTargetsWithStatus, {"-status=released"}, {b}},
            {JOLV_AH_removeTargetsWithStatus, {"-status=Obsolete"}, {a}},
            {JOLV_AH_removeTargetsWithStatus, {"-status=Frozen"}, {}},
            {JOLV_AH_removeTargetsWithStatus, {"-status="}, all_targets()},
            {JOLV_AH_removeTargetsWithStatus, {"-filter_attr=object_desc", "-filter_incl=Red"}, {a}},
            {JOLV_AH_removeTargetsWithStatus, {"-filter_attr=object_desc", "-filter_excl=_none_"}, {a}},
            {JOLV_AH_removeTargetsWithStatus, {"-filter_attr=object_desc"}, {}},
            {JOLV_AH_removeTargetsWithStatus, {"-filter_attr=object_desc", "-filter_regex=("}, {}},
            {JOLV_AH_removeTargetsWithStatus, {"-obj_type=ItemRevision", "-filter_attr=object_desc", "-filter_incl=_none_"}, {b}},
            {JOLV_AH_remove_bvr, {}, views},
            {JOLV_AH_remove_bvr, {"-ViewType=CAD"}, {bvrB}},
            {JOLV_AH_remove_bvr, {"-view_type=NoSuchType"}, {}},
            {JOLV_AH_remove_bvr, {"-obj_type=ItemRevision"}, {a, b}},
            {JOLV_AH_remove_bvr, {"-obj_type=ItemRevision", "-view_type=CAD"}, {a, b}},
        },
        false);
    // With CAD as the default view type, remove_bvr without arguments now takes bvrB in place of
    // bvA and bvrA, while removeTargetsWithStatus still takes all five targets.
    VT_set_default_view_type(cadType);
    run_cases({{JOLV_AH_remove_bvr, {}, {bvrB}}, {JOLV_AH_removeTargetsWithStatus, {}, all_targets()}}, false);
    EXPECT_EQ(count_in_log("Views of type CAD will be removed.\n"), 2);
    EXPECT_EQ(count_in_log("Limit processing to status=released will be removed.\n"), 1);
    EXPECT_EQ(count_in_log("Added EXCLUDE-value [_none_] to value list; now 1 entries\n"), 1);
    // Five rows of the first table choose exactly two targets: two of removeTargetsWithStatus
    // (ItemRevision, view) and three of remove_bvr (no arguments and the two with ItemRevision). A
    // new row that chooses two changes this count.
    EXPECT_EQ(count_in_log("Removing 2 of 5 target attachments\n"), 5);
}

TEST_F(MoveRemoveTest, MovingSwapsTargetsAndReferences) {
    run_cases(
        {
            {JOLV_AH_MoveAttachments, {}, all_targets()},
            {JOLV_AH_MoveAttachments, {"-from=reference"}, {r}},
            {JOLV_AH_MoveAttachments, {"-att_type=REFERENCE"}, {r}},
            {JOLV_AH_MoveAttachments, {"-view_type=view"}, {bvA, bvrA}},
            {JOLV_AH_MoveAttachments, {"-obj_type=ItemRevision"}, {a, b}},
            {JOLV_AH_move_bvr, {}, {bvA, bvrA}},
            {JOLV_AH_move_bvr, {"-obj_type=ItemRevision"}, {a, b}},
            {JOLV_AH_move_bvr, {"-from=reference"}, {}},
        },
        true);
    EXPECT_EQ(count_in_log("Moving 5 of 5 target attachments\n"), 1);
    // The two lines come from "-from=reference" and "-att_type=REFERENCE", which mean the same.
    EXPECT_EQ(count_in_log("Moving 1 of 1 reference attachments\n"), 2);
    EXPECT_EQ(count_in_log("Views of type view will be moved.\n"), 1);
    EXPECT_EQ(count_in_log("Objects of type ItemRevision will be moved.\n"), 2);
}

TEST_F(MoveRemoveTest, AFailedMoveLeavesTheAttachmentsWhereTheyWere) {
    // The first add fails and the handler's status is that error. The two calls counted below are
    // the failed one and the one that puts a and b back among the targets.
    VT_fail_call("WKF_add_attachments", 1, 515001);
    EXPECT_EQ(run_action(JOLV_AH_MoveAttachments, {"-obj_type=ItemRevision"}), 515001);
    EXPECT_EQ(targets(), all_targets());
    EXPECT_EQ(references(), Tags{r});
    EXPECT_EQ(VT_call_count("WKF_add_attachments"), 2);

    // The lists are restored before the failure is set up. In the other order the removal inside
    // attach_all would use up the failure meant for the handler.
    attach_all();
    VT_fail_call("WKF_remove_attachments", 1, 515001);
    EXPECT_EQ(run_action(JOLV_AH_removeTargetsWithStatus, {}), 515001);
    EXPECT_EQ(targets(), all_targets());
}

// A property that cannot be read gives an error and is not treated as an object that fails the
// filter; the targets must be untouched when that error comes back.
TEST_F(MoveRemoveTest, AnUnreadablePropertyChangesNothing) {
    EXPECT_NE(run_action(JOLV_AH_removeTargetsWithStatus, {"-filter_attr=no_such_property", "-filter_incl=x"}), 0);
    EXPECT_EQ(targets(), all_targets());
}

// The steps build on each other and cannot be reordered. bvrB moves to the references; bvA and
// bvrA are removed, which leaves a and b; r and bvrB move to the targets; then the three revisions
// a, b and r are removed and bvrB alone remains.
TEST_F(MoveRemoveTest, TheFourHandlersRunThroughTheServer) {
    bind_action("JOLV-AH-moveAttachments", "JOLV_AH_MoveAttachments");
    bind_action("JOLV-AH-move-bvr", "JOLV_AH_move_bvr");
    bind_action("JOLV-AH-removeTargetsWithStatus", "JOLV_AH_removeTargetsWithStatus");
    bind_action("JOLV-AH-remove-bvr", "JOLV_AH_remove_bvr");
    EXPECT_EQ(call_action("JOLV-AH-move-bvr", {"-view_type=CAD"}), 0);
    EXPECT_EQ(references(), sorted({r, bvrB}));
    EXPECT_EQ(call_action("JOLV-AH-remove-bvr", {}), 0);
    EXPECT_EQ(targets(), sorted({a, b}));
    EXPECT_EQ(call_action("JOLV-AH-moveAttachments", {"-from=reference"}), 0);
    EXPECT_EQ(targets(), sorted({a, b, r, bvrB}));
    EXPECT_EQ(call_action("JOLV-AH-removeTargetsWithStatus", {"-obj_type=ItemRevision"}), 0);
    EXPECT_EQ(targets(), Tags{bvrB});
    EXPECT_EQ(count_in_log(" ->JOLV_AH_move_bvr "), 1);
}

// x has the description "Red", the name "x" and the list "a", "b"; y has no description and no list.
class FilterValuesTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // The list property has to be defined before x can be given values for it. Its two values
        // are compared as one text, "a,b".
        VT_define_property("ItemRevision", "jv_tags", PRV_string, true);
        x = item("000100", "A", "x").revs[0];
        y = item("000200", "A", "y").revs[0];
        VT_set_prop_string(x, "object_desc", "Red");
        VT_set_prop_string(x, "object_name", "x");
        VT_set_prop_string(y, "object_name", "y");
        const char* tags[] = {"a", "b"};
        VT_set_prop_strings(x, "jv_tags", 2, tags);
    }
    tag_t x = 0, y = 0;
};

TEST_F(FilterValuesTest, PairsCompareInOrderWhileTheyMatch) {
    enum Kind { I, E, R };  // include, exclude, regular expression
    struct Case {
        Texts attributes;
        Texts values;
        std::vector<Kind> kinds;
        // These are expected results; inside the test, c.x is a result while a plain x is the
        // revision from the fixture.
        bool x, y;  // the expected match of each object
    };
    // The table shows the rules. No attributes at all is a match, while an attribute without any
    // value is not. An attribute beyond the last value is not compared: with "Red" alone,
    // object_name plays no part. The words _none_ and _any_ ignore case, but plain text does not:
    // "red" does not match "Red". In a regular expression _none_ has no special meaning. With
    // _any_ then an excluded "Red", x passes the first pair and fails the second, while y passes
    // both.
    const Case cases[] = {
        {{}, {}, {}, true, true},
        {{"object_desc"}, {}, {}, false, false},
        {{"object_desc"}, {"_none_"}, {I}, false, true},
        {{"object_desc"}, {"_NONE_"}, {E}, true, false},
        {{"object_desc"}, {"_any_"}, {I}, true, false},
        {{"object_desc"}, {"_Any_"}, {E}, true, false},
        {{"object_desc"}, {""}, {I}, true, false},
        {{"object_desc"}, {"Red"}, {I}, true, false},
        {{"object_desc"}, {"red"}, {I}, false, false},
        {{"object_desc"}, {"Red"}, {E}, false, true},
        {{"object_desc"}, {"Blue"}, {E}, true, true},
        {{"object_desc"}, {"("}, {R}, false, false},
        {{"object_desc"}, {"^R"}, {R}, true, false},
        {{"object_desc"}, {"^$"}, {R}, false, true},
        {{"object_desc"}, {"_none_"}, {R}, false, false},
        {{"object_desc"}, {""}, {R}, true, true},
        {{"object_desc", "object_name"}, {"Red"}, {I}, true, false},
        {{"object_name", "object_desc"}, {"_any_", "Red"}, {I, I}, true, false},
        {{"object_name", "object_desc"}, {"_any_", "Red"}, {I, E}, false, true},
        {{"object_name", "object_desc"}, {"y", ""}, {I, R}, false, true},
        {{"object_name", "object_desc"}, {"x", "Red"}, {E, I}, false, false},
        {{"jv_tags"}, {"a,b"}, {I}, true, false},
        {{"jv_tags"}, {"_none_"}, {I}, false, true},
    };
    for (const Case& c : cases) {
        std::string label;
        // The kind serves as an index into "IER", so the letters must stay in the order of the
        // enum. An excluded "Red" is shown as "ERed".
        for (size_t i = 0; i < c.values.size(); ++i) label += std::string("IER").substr(c.kinds[i], 1) + c.values[i] + " ";
        SCOPED_TRACE(label);
        std::vector<bool> exclude, regex;
        // The function takes two flags for each value; an include is the pair with both flags
        // false.
        for (Kind k : c.kinds) {
            exclude.push_back(k == E);
            regex.push_back(k == R);
        }
        // The result starts as the opposite of what is expected, so a call that leaves it unset
        // fails the check.
        bool match = !c.x;
        EXPECT_EQ(jolv::ah::CheckFilterValues(x, c.attributes, c.values, exclude, regex, &match), 0);
        EXPECT_EQ(match, c.x) << "x";
        match = !c.y;
        EXPECT_EQ(jolv::ah::CheckFilterValues(y, c.attributes, c.values, exclude, regex, &match), 0);
        EXPECT_EQ(match, c.y) << "y";
    }
}

TEST_F(FilterValuesTest, AFailingPropertyCallEndsWithoutMatch) {
    // This starts as true, so the test shows that the failing call itself sets the result to
    // false. The second pair, which x would match, must not turn it back.
    bool match = true;
    EXPECT_NE(jolv::ah::CheckFilterValues(x, {"no_such_property", "object_desc"}, {"_any_", "Red"}, {false, false},
                                          {false, false}, &match),
              0);
    EXPECT_FALSE(match);
}

}  // namespace
