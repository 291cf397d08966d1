// The BOM child status check on small structures: the arguments and their errors, the component rows and
// the report dataset, the walk's depths and exemptions, and the decision with -stop and the condition task.
#include <jolv/jolv_rh_check_bom_child_status.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_rh_check_bom_child_status_list.hpp"

namespace {

// Runs the child status rule on small assemblies and compares its decision, error stack and report
// dataset. part() makes a revision with or without a release status, assembly() puts the items of
// such revisions into a view revision, attach() makes it a target, and check() runs the handler
// under the given revision rule. messages() reduces the report to its verdicts. The maps in the
// fixture tie revisions to their items and view revisions, so a test that resets the server must
// clear them before building again. A last group tests the splitting of attribute conditions.
constexpr int kPerform = 4;  // a proposed action the check runs for
// One line of the report in its columns.
std::string report_line(const char* number, const char* assembly, const char* component, const char* viewType,
                        const char* status, const char* message) {
    char line[256];
    // The columns are padded to 25, 25, 15 and 20 characters; a longer text is not cut but shifts
    // what follows it. The whole line is limited to 255 characters by the buffer.
    std::snprintf(line, sizeof line, "%s   %-25s %-25s %-15s %-20s %s\n", number, assembly, component, viewType,
                  status, message);
    return line;
}
// The tests add the ending: "valid status: " with the list when particular statuses are asked for,
// or just "status" when $ANY is in the list.
const std::string kFinalPrefix = "JOLV-RH-checkBomChildStatusList\n                 not all compoments have a ";

// The helpers pass revisions around, while occurrences are made from items, so the fixture
// remembers which item each revision belongs to.
class BomChildStatus : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        jolvtest::use_temp_dir(temp_);
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
        // A status list may name defined status types only; these two are known, and "Bogus" in
        // the argument test is not.
        for (const char* s : {"Released", "Working"}) VT_define_status_type(s);
        VT_seed_text_dataset_type();
        for (const char* type : {"Part", "Doc"}) {
            std::string t = type;
            VT_define_item_type(type, "Item", (t + "Revision").c_str(), (t + " Master").c_str(),
                                (t + "Revision Master").c_str());
        }
    }
    // An item of the type with revision A, released with the status unless it is empty (then no revision
    // is configured under "Latest Released").
    tag_t part(const char* id, const char* releasedAs, const char* type = "Part") {
        VT_item_t it = item_of(type, id);
        // The rule "Latest Released" finds a revision by its release status, so a part made with
        // "" becomes an unconfigured component under it.
        if (*releasedAs) status(it.revs[0], releasedAs);
        return it.revs[0];
    }
    VT_item_t item_of(const char* type, const char* id) {
        VT_item_t it = VT_build_item(type, id, id, "A");
        grant(it.item);
        grant(it.revs[0]);
        // item_of_rev() relies on this entry, so revisions used in assemblies have to be made
        // here.
        items_[it.revs[0]] = it.item;
        return it;
    }
    // The view revision of the assembly revision, its lines holding the children's items (configured by the rule).
    tag_t assembly(tag_t revision, std::vector<tag_t> children) {
        // A second call for the same revision adds lines to the view revision it already has.
        tag_t bvr = bvrOf(revision);
        for (tag_t child : children) VT_add_occurrence(bvr, item_of_rev(child), nullptr, "1");
        return bvr;
    }
    tag_t bvrOf(tag_t revision) {
        for (auto& known : bvrs_)
            if (known.first == revision) return known.second;
        // The last argument makes the view revision imprecise, so that its lines hold items and
        // the rule selects their revisions.
        tag_t bvr = grant(VT_create_bvr(grant(VT_create_bom_view(item_of_rev(revision), view)), revision, false));
        bvrs_.push_back({revision, bvr});
        return bvr;
    }
    // A revision that item_of() did not make gives 0 and leaves an entry for it in the map.
    tag_t item_of_rev(tag_t revision) { return items_[revision]; }
    WKF_decision_t check(std::vector<const char*> args, int action = kPerform) {
        jolvtest::ArgList list(args);
        // The argument list must outlive the call, as the message holds a pointer into it.
        return JOLV_RH_checkBomChildStatusList({root, action, list.get(), NULLTAG});
    }
    std::string report(int* count = nullptr) {
        int n = 0;
        std::string text = jolvtest::text_dataset_content("RH-check-bom-child", &n);
        if (count) *count = n;
        return n == 0 ? "" : text;
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : errors()) out.push_back(e.code);
        return out;
    }
    // The messages of the report's rows, in order.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        std::string text = report();
        // Starts behind the first line end and so skips the column header. A line end that is the
        // last character stops the loop, and an empty report gives an empty vector.
        for (size_t at = text.find('\n'); at != std::string::npos && at + 1 < text.size(); at = text.find('\n', at + 1)) {
            size_t end = text.find('\n', at + 1);
            std::string line = text.substr(at + 1, end - at - 1);
            // find() gives npos, the largest value, for a text that is absent, so the minimum is
            // the position of the verdict that is present. A line with neither is kept whole.
            size_t message = std::min(line.find("OK: "), line.find("ERROR: "));
            out.push_back(message == std::string::npos ? line : line.substr(message));
        }
        return out;
    }
    tag_t condition_task(const char* name) {
        tag_t t = VT_create_sub_task(root, name);
        VT_set_task_type(t, eWKFConditionTask);
        return t;
    }
    int private_dirs_left() const { return jolvtest::private_run_dirs(temp_.path()); }
    // The revision is a target of another job, which releases with "Released".
    static void in_releasing_job(tag_t revision) {
        tag_t otherRoot = NULLTAG;
        VT_create_job("other", &otherRoot);
        tag_t released = VT_create_object("ReleaseStatus", nullptr);
        VT_set_prop_string(released, "name", "Released");
        // The status attached to the other job's root task is the one that job will set, and it is
        // what "-check_job" looks at.
        VT_attach(otherRoot, released, WKF_release_status_attachment);
        // This property leads from the revision to the job it is in; without it the handler could
        // not find that job from the component.
        VT_set_prop_tags(revision, "process_stage_list", 1, &otherRoot);
    }

    jolvtest::TempDir temp_;
    tag_t view = 0;
    std::vector<std::pair<tag_t, tag_t>> bvrs_;
    std::map<tag_t, tag_t> items_;  // revision -> item
};

TEST_F(BomChildStatus, ArgumentErrors) {
    tag_t top = part("TOP", "Released");
    attach(assembly(top, {part("C1", "Released")}));
    struct Case {
        std::vector<const char*> args;
        std::vector<int> codes;
        std::string firstText;
        int firstSeverity = DGN_severity_error;
    } cases[] = {
        {{"-statelist=Released"}, {919302, 33032, 22115}, "-rule", DGN_severity_information},
        {{"-rule=Latest Released", "-maxdepth=-1"}, {33092, 22115}, "maxdepth"},
        {{"-rule=Latest Released", "-check_job=maybe"}, {33092, 22115}, "check_job"},
        {{"-rule=Latest Released", "-bomlineattr=x"}, {33092, 22115}, "bomlineattr"},
        {{"-rule=Latest Released", "-TYPES_ONLY=Part", "-MaxDepth=2"}, {22115}, "Platform error 22115."},
        {{"-rule=Nonsense"}, {710041, 22115}, "Nonsense"},
        {{"-rule=Latest Released", "-statelist=Released,Bogus"}, {39014, 22115}, "Bogus"},
    };
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(check(c.args), WKF_nogo) << c.firstText;
        EXPECT_EQ(codes(), c.codes) << c.firstText;
        // errors()[0] and back() need at least one entry; the comparison of the codes has already
        // reported an empty stack.
        if (errors().empty()) continue;
        EXPECT_EQ(errors()[0].text, c.firstText);
        EXPECT_EQ(errors()[0].severity, c.firstSeverity) << c.firstText;
        EXPECT_EQ(errors().back().severity, DGN_severity_error) << c.firstText;
    }
    EXPECT_EQ(count_in_log("unknown revision rule Nonsense\n"), 1);
    EXPECT_EQ(count_in_log("unknown status type Bogus\n"), 1);
    DGN_clear_errors();
    // For this action the check refuses without an error entry or a report, unlike the argument
    // errors above.
    EXPECT_EQ(check({"-rule=Latest Released"}, 1), WKF_nogo) << "proposed action 1";
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(report(), "");
}

TEST_F(BomChildStatus, ReportOfAnInvalidAndAnUnconfiguredComponent) {
    tag_t top = part("TOP", "Released");
    // C1 has a status that is not in the list, C2 has none at all and is therefore not configured
    // by the rule.
    tag_t c1 = part("C1", "Working"), c2 = part("C2", "");
    attach(assembly(top, {c1, c2}));
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released"}), WKF_nogo);
    std::string expected = " No.  Assembly                  Component                 ViewType        Release Status       Message\n";
    expected += report_line("  1", "TOP/A", "C1/A", "all BVRs", "Working", "ERROR: latest release status is invalid");
    expected += report_line("  2", "TOP/A", "C2/???", "all BVRs", "", "ERROR: no configured revision found");
    int count = 0;
    EXPECT_EQ(report(&count), expected);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(attachments(WKF_reference_attachment).size(), 1u);
    ASSERT_EQ(codes(), std::vector<int>{22115});
    EXPECT_EQ(errors()[0].text, kFinalPrefix + "valid status: Released\n");
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    EXPECT_EQ(private_dirs_left(), 0) << "no temporary file left";

    // C1 now passes, and passing components are not listed without "-log=all", so the row of C2 is
    // the only one left.
    status(c1, "Released");  // the second run: the reference is replaced, no second dataset
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released"}), WKF_nogo);
    EXPECT_EQ(messages(), std::vector<std::string>{"ERROR: no configured revision found"});
    EXPECT_EQ(attachments(WKF_reference_attachment).size(), 1u);
    report(&count);
    EXPECT_EQ(count, 1);
}

// Every unconfigured line gets a row of its own: an excluded one first does not hide an included one.
TEST_F(BomChildStatus, EveryUnconfiguredLineHasItsOwnRow) {
    tag_t top = part("TOP", "Released");
    attach(assembly(top, {part("D1", "", "Doc"), part("P1", "", "Part")}));
    // D1 is excluded by its type and so gets no row here; with "-log=all" below it is listed as OK
    // and takes number 1.
    EXPECT_EQ(check({"-rule=Latest Released", "-types_only=Part"}), WKF_nogo);
    EXPECT_EQ(messages(), std::vector<std::string>{"ERROR: no configured revision found"});
    EXPECT_EQ(check({"-rule=Latest Released", "-types_only=Part", "-log=all"}), WKF_nogo);
    EXPECT_EQ(messages(), (std::vector<std::string>{"OK: no statuscheck for this itemtype",
                                                    "ERROR: no configured revision found"}));
    EXPECT_NE(report().find("  1   TOP/A"), std::string::npos);
    EXPECT_NE(report().find("  2   TOP/A"), std::string::npos);
}

// TOP holds S1 (released), which holds S2 (released), which holds the unreleased-status part BAD.
TEST_F(BomChildStatus, DepthsOfTheWalk) {
    tag_t top = part("TOP", "Released"), s1 = part("S1", "Released"), s2 = part("S2", "Released");
    tag_t bad = part("BAD", "Working");
    attach(assembly(top, {s1}));
    assembly(s1, {s2});
    assembly(s2, {bad});
    // Each level adds one row: depth 1 sees S1, depth 2 also S2, and depth 3 reaches BAD and
    // fails. 0 means no limit, and so does a value that is not a number.
    struct Case {
        const char* depth;
        WKF_decision_t decision;
        size_t rows;
    } cases[] = {
        {"-maxdepth=1", WKF_go, 1}, {"-maxdepth=2", WKF_go, 2}, {"-MaxDepth=3", WKF_nogo, 3},
        {"-maxdepth=0", WKF_nogo, 3}, {"-maxdepth=x", WKF_nogo, 3},
    };
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-log=all", c.depth}), c.decision) << c.depth;
        // The number of rows is compared for the no-go cases, where a report with the failing
        // component is certain to be written.
        if (c.decision == WKF_nogo) {
            EXPECT_EQ(messages().size(), c.rows) << c.depth;
        }
    }
}

// Without -maxdepth only the level below each top line is checked: TOP holds the released S1, which holds
// the part BAD of an invalid status one level further down.
TEST_F(BomChildStatus, WithoutADepthOnlyTheFirstLevelIsChecked) {
    tag_t top = part("TOP", "Released"), s1 = part("S1", "Released");
    attach(assembly(top, {s1}));
    assembly(s1, {part("BAD", "Working")});
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released"}), WKF_go);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-maxdepth=2"}), WKF_nogo)
        << "the same structure two levels deep";
    EXPECT_EQ(messages(), std::vector<std::string>{"ERROR: latest release status is invalid"});
}

TEST_F(BomChildStatus, ExemptionsOfTheStatusCheck) {
    tag_t top = part("TOP", "Released");
    tag_t target = part("TGT", "Working"), other = part("OTH", "Working");
    attach(assembly(top, {target, other}));
    // TGT has the same invalid status as OTH, but being a target of this job exempts it.
    attach(target);
    in_releasing_job(other);
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-log=all"}), WKF_nogo);
    EXPECT_EQ(messages(), (std::vector<std::string>{"OK: invalid status but target in same workflow",
                                                    "ERROR: latest release status is invalid"}));
    // With "-check_job=yes" the job that will release OTH with an allowed status exempts it too,
    // so nothing is left to fail.
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-check_job=yes", "-log=all"}), WKF_go);
}

TEST_F(BomChildStatus, BomLineAttributeConditionsMatchTheDisplayValueExactly) {
    tag_t note = VT_define_note_type("Make");
    struct Case {
        const char* shown;
        WKF_decision_t decision;
    } cases[] = {{"A", WKF_go}, {"B", WKF_go}, {"a", WKF_nogo}, {"C", WKF_nogo}};
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        // The remembered tags belong to the server before the reset; a new revision with an equal
        // tag would otherwise be given an old view revision.
        bvrs_.clear();
        items_.clear();
        note = VT_define_note_type("Make");
        tag_t top = part("TOP", "Released");
        // The view revision is made without lines first, because the note needs the tag of the
        // occurrence, which assembly() does not return.
        tag_t bvr = assembly(top, {});
        tag_t occurrence = VT_add_occurrence(bvr, item_of_rev(part("C1", "Working")), nullptr, "1");
        VT_set_occurrence_note(occurrence, note, c.shown);
        attach(bvr);
        // C1 has an invalid status, so it passes only through the condition. The shown text must
        // equal one of the values: "A" and "B" do, while "a" differs in case.
        EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-bomlineattr=Make:A,B"}), c.decision)
            << c.shown;
    }
}

TEST_F(BomChildStatus, RevisionTargetsAreWalkedOnlyThroughTheirViewsOnRequest) {
    VT_define_view_type("other");
    tag_t top = part("TOP", "Released");
    assembly(top, {part("C1", "Working")});
    attach(top);
    // The target is a revision, and its structure with the invalid C1 is not entered unless
    // "-view_under_rev" asks for it. The calls below show that "yes", "y" and "true" are all
    // accepted.
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released"}), WKF_go);
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-view_under_rev=yes"}), WKF_nogo);
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-view_under_rev=y", "-ViewType=view"}), WKF_nogo);
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-view_under_rev=true", "-ViewType=other"}),
              WKF_go)
        << "no view revision of that type: skipped";
}

TEST_F(BomChildStatus, TwoTargetsSharingASubAssemblyRecordItsComponentsOnce) {
    tag_t sub = part("SUB", "Released");
    assembly(sub, {part("C1", "Working")});
    attach(assembly(part("T1", "Released"), {sub}));
    attach(assembly(part("T2", "Released"), {sub}));
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-maxdepth=0", "-log=all"}), WKF_nogo);
    // SUB is reached from both T1 and T2, yet there are two rows and not four: one for SUB itself
    // and one for C1.
    EXPECT_EQ(messages(), (std::vector<std::string>{"OK: valid status", "ERROR: latest release status is invalid"}));
}

TEST_F(BomChildStatus, Decision) {
    attach(assembly(part("TOP", "Released"), {part("C1", "Working")}));
    tag_t task = condition_task("Check");
    int result = -1;

    // The first request for child lines fails. That gives a no-go with the plain text of 22115 and
    // no report, in contrast to an invalid component, which is written to the report and to the
    // task.
    VT_fail_call("ASB_line_ask_child_lines", 1, 919999);
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-set_task_result=Check"}), WKF_nogo);
    // The set-up failure must be gone before the runs below, which need the real child lines.
    VT_clear_failures();
    EXPECT_FALSE(VT_condition_result(task, &result)) << "the condition task is left as it was";
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back().code, 22115);
    EXPECT_EQ(errors().back().text, "Platform error 22115.");
    EXPECT_EQ(report(), "") << "no report";

    // "-stop=false" turns the no-go into go and the final error into a warning; the condition task
    // still receives 0, so the finding is not lost.
    DGN_clear_errors();
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released", "-stop=false", "-set_task_result=Check"}), WKF_go);
    ASSERT_EQ(codes(), std::vector<int>{22115});
    EXPECT_EQ(errors()[0].severity, DGN_severity_warning);
    ASSERT_TRUE(VT_condition_result(task, &result));
    EXPECT_EQ(result, 0);

    DGN_clear_errors();
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released,$ANY", "-set_task_result=Check"}), WKF_go)
        << "any status is valid";
    EXPECT_TRUE(errors().empty());
    ASSERT_TRUE(VT_condition_result(task, &result));
    EXPECT_EQ(result, 1);
}

TEST_F(BomChildStatus, AnyStatusTextAndNoTargets) {
    tag_t top = part("TOP", "Released");
    tag_t bvr = assembly(top, {part("C1", "")});
    // The structure exists but is not attached yet. Without targets the check passes and leaves
    // 33030 on the stack, whereas an unconfigured component fails even with $ANY.
    EXPECT_EQ(check({"-rule=Latest Released"}), WKF_go) << "no targets";
    EXPECT_EQ(codes(), std::vector<int>{33030});
    attach(bvr);
    DGN_clear_errors();
    EXPECT_EQ(check({"-rule=Latest Released", "-statelist=Released,$ANY"}), WKF_nogo);
    ASSERT_EQ(codes(), std::vector<int>{22115});
    EXPECT_EQ(errors()[0].text, kFinalPrefix + "status\n");
}

TEST_F(BomChildStatus, RunsThroughTheServer) {
    bind_rule("JOLV-RH-checkBomChildStatusList", "JOLV_RH_checkBomChildStatusList");
    attach(assembly(part("TOP", "Released"), {part("C1", "Working")}));
    // The action is passed explicitly, since the handler refuses to check for others such as 1.
    EXPECT_EQ(call_rule("JOLV-RH-checkBomChildStatusList", {"-rule=Latest Released", "-statelist=Released"}, nullptr,
                        kPerform),
              WKF_nogo);
    EXPECT_EQ(messages(), std::vector<std::string>{"ERROR: latest release status is invalid"});
}

// The helpers of the attribute conditions.
TEST(BomChildStatusHelpers, ConditionsSplitIntoNameAndNonEmptyValues) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<std::string> values;
    } cases[] = {
        {"Make:A,B", "Make", {"A", "B"}}, {"Make:,A,,B,", "Make", {"A", "B"}}, {"Make:", "Make", {}},
        {":A", "", {"A"}},                {"Make", nullptr, {}},               {"a:b:c", "a", {"b:c"}},
    };
    for (const Case& c : cases) {
        char* name = nullptr;
        int count = 0;
        char** values = nullptr;
        EXPECT_EQ(evaluateBomLineAttrValues(c.text, &name, &count, &values), 0) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
        // The pointer and the count form the range, so a count of 0 gives an empty vector.
        EXPECT_EQ(std::vector<std::string>(values, values + count), c.values) << c.text;
        // The caller owns the name and the array of values, and frees them in different ways.
        HPA_free(name);
        FreeStrPtrArray(count, values);
    }
}

}  // namespace

// A component whose configured revision has no release status at all (configured by "Latest Working"): it
// fails whatever the status list allows, $ANY included; only a job target, a BOM-line condition or a job
// releasing it makes it valid. A second component, released and so not configured by that rule, always
// fails, so that the report shows the first one's row.
TEST_F(BomChildStatus, AComponentWithoutAnyReleaseStatus) {
    // In the third case the component is attached as a target, in the last it is put into another
    // job that releases with "Released". The other fields are the added arguments and the verdict
    // expected for C1.
    struct Case {
        const char* what;
        std::vector<const char*> extra;
        bool asTarget, inReleasingJob;
        const char* message;
    } cases[] = {
        {"the status list", {"-statelist=Released"}, false, false, "ERROR: no release status at all"},
        {"any status", {"-statelist=Released,$ANY"}, false, false, "ERROR: no release status at all"},
        {"a target too", {"-statelist=Released"}, true, false, "OK: invalid status but target in same workflow"},
        {"a BOM-line condition", {"-statelist=Released", "-bomlineattr=Make:A"}, false, false, "OK: valid status"},
        {"in a releasing job", {"-statelist=Released", "-check_job=yes"}, false, true,
         "OK: invalid status but in workflow leading to valid status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_reset();
        SetUp();
        // The reset made the remembered tags invalid, so both maps are emptied before new parts
        // are built.
        bvrs_.clear();
        items_.clear();
        VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        tag_t note = VT_define_note_type("Make");
        tag_t top = part("TOP", "");
        tag_t child = part("C1", "");
        tag_t bvr = assembly(top, {});
        // The note is present in every case but matters only where "-bomlineattr=Make:A" asks for
        // it.
        VT_set_occurrence_note(VT_add_occurrence(bvr, item_of_rev(child), nullptr, "1"), note, "A");
        VT_add_occurrence(bvr, item_of_rev(part("C2", "Released")), nullptr, "1");
        attach(bvr);
        if (c.asTarget) attach(child);
        if (c.inReleasingJob) in_releasing_job(child);
        std::vector<const char*> args = {"-rule=Latest Working", "-log=all"};
        // The arguments of the case are added to the common ones; "-log=all" makes C1 visible even
        // when it is judged valid.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(check(args), WKF_nogo);
        EXPECT_EQ(messages(), (std::vector<std::string>{c.message, "ERROR: no configured revision found"}));
        // Also compares the number, the columns and the empty status field of the first row, which
        // messages() leaves out.
        EXPECT_NE(report().find(report_line("  1", "TOP/A", "C1/A", "all BVRs", "", c.message)), std::string::npos)
            << report();
    }
}
