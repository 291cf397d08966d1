// The BOM precision checks on view revisions of small structures: rows, report datasets, the final
// errors of both handlers, the configuration table, depths, the error-stack mode and the report file.
#include <jolv/jolv_rh_bom_precision.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_rh_bom_precision.hpp"

namespace {

using jolvtest::read_file;
using jolvtest::TempDir;
using jolvtest::write_file;

// Builds small product structures on an in-memory server, runs the two precision rules on them and
// compares decision, error stack and report dataset. node() and add() create view revisions and
// occurrences, attach() makes them targets, precision() or call_rule() runs a handler, and
// report() reads back what it wrote. The expected rows are composed by col() and row() in the
// report's fixed columns. Cases that share one server call clear_report() and DGN_clear_errors()
// where leftovers would disturb the comparison; a fresh server needs VT_reset() followed by
// SetUp().
const std::string kType = "PSBOMViewRevision";
const std::string kLegacyText = "JOLV-RH-checkBomPrecise\n                 attached Assemblies are not all precise\n";
// What the stand-in shows for an entry stored without a text.
const std::string kNoText = "Platform error 919111.";
// This row has no line end of its own, unlike those from row(), so it is appended directly after
// its parent's row.
const char* const kMissingChild = "\tERROR : No configured revision found";

// Pads to 25 characters and never cuts: "TOP" gets 22 blanks, while a text of 25 or more is
// returned unchanged.
std::string col(const std::string& text) { return text.size() < 25 ? text + std::string(25 - text.size(), ' ') : text; }

// One row as the report holds it: a line end, a tab per depth, type, name, result and type column.
std::string row(int depth, const std::string& name, const std::string& result, const std::string& type = "Item") {
    // The line end at both sides leaves an empty line between neighbouring rows. An empty type
    // drops the last column altogether, which is the form of the JOLV-RH-checkBomPrecise report.
    return "\n" + std::string(depth, '\t') + col(kType) + " " + col(name) + col(result) +
           (type.empty() ? "" : "(TYPE: " + type + ")") + "\n";
}

// Each test starts with its own temporary directory and a server holding one view type and one
// revision rule. The helpers create objects with the access the handler needs and hide the
// argument and dataset calls.
class BomPrecision : public jolvtest::HandlerTest {
protected:
    // precise is kept because add() chooses the kind of occurrence by it. bvr stays 0 for a plain
    // part, which therefore cannot be a parent in add().
    struct Node {
        tag_t item = 0, rev = 0, bvr = 0;
        bool precise = true;
    };

    // Tests call this again after VT_reset(), so everything the handlers need on the server has to
    // be created here. temp_ is a member and outlives such a reset.
    void SetUp() override {
        HandlerTest::SetUp();
        jolvtest::use_temp_dir(temp_);
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        VT_seed_text_dataset_type();
    }
    // An item (of the type, null: the standard one) with revision A and, unless it is a plain part,
    // a view revision of "view" named after the item.
    Node node(const char* id, bool precise, bool withView = true, const char* type = nullptr) {
        VT_item_t it = VT_build_item(type, id, id, "A");
        Node n;
        n.item = grant(it.item);
        n.rev = grant(it.revs[0]);
        n.precise = precise;
        if (withView) {
            n.bvr = grant(VT_create_bvr(grant(VT_create_bom_view(it.item, view)), n.rev, precise));
            // The report shows this name, so the id passed here is the name to give to row().
            VT_set_prop_string(n.bvr, "object_name", id);
        }
        return n;
    }
    // An occurrence of the child: its revision in a precise parent, its item in an imprecise one.
    void add(const Node& parent, const Node& child) {
        // An occurrence of an item leaves the revision to the revision rule, so such a child can
        // turn out to have none configured; an occurrence of a revision is fixed.
        VT_add_occurrence(parent.bvr, parent.precise ? child.rev : child.item, nullptr, "1");
    }
    WKF_decision_t precision(std::vector<const char*> args, bool legacy = false) {
        // The list has to live until the handler returns, since the message holds just the pointer
        // from get().
        jolvtest::ArgList list(args);
        // What the handler prints is captured and dropped to keep the test output readable. Google
        // Test allows one capture at a time, so each must be ended before the next run.
        testing::internal::CaptureStdout();
        WKF_decision_t d = (legacy ? JOLV_RH_checkBomPrecise : JOLV_RH_checkBomPrecision)({root, list.get()});
        testing::internal::GetCapturedStdout();
        return d;
    }
    // The content of the report dataset of that name ("" when there is none) and how many there are.
    std::string report(const char* name = "RH-check-bom-precision", int* count = nullptr) {
        int n = 0;
        // A missing dataset and an empty one both give ""; a test that has to tell them apart asks
        // for the count.
        std::string text = jolvtest::text_dataset_content(name, &n);
        if (count) *count = n;
        return n == 0 ? "" : text;
    }
    void clear_report() {
        const tag_t* found = nullptr;
        int n = VT_datasets_named("RH-check-bom-precision", &found);
        // The tags are copied first so that the deletions do not run over the array returned by
        // the query.
        std::vector<tag_t> all(found, found + n);
        for (tag_t d : all) VT_delete_object(d);
    }
    int private_dirs_left() const { return jolvtest::private_run_dirs(temp_.path()); }
    tag_t condition_task(const char* name) {
        tag_t t = VT_create_sub_task(root, name);
        VT_set_task_type(t, eWKFConditionTask);
        return t;
    }
    void preference(const char* name, std::vector<const char*> values) {
        VT_set_preference(name, static_cast<int>(values.size()), values.data());
    }

    TempDir temp_;
    tag_t view = 0;
};

TEST_F(BomPrecision, BothHandlersOnAnImpreciseTarget) {
    bind_rule("JOLV-RH-checkBomPrecise", "JOLV_RH_checkBomPrecise");
    bind_rule("JOLV-RH-checkBomPrecision", "JOLV_RH_checkBomPrecision");
    attach(node("TOP", false).bvr);
    // The two handlers differ in the dataset name, the type column and the final error; the rest
    // of the expectations is shared.
    struct Case {
        const char* handler;
        const char* dataset;
        std::string typeColumn;
        int finalCode;
        std::string finalText;
    } cases[] = {
        {"JOLV-RH-checkBomPrecision", "RH-check-bom-precision", "Item", 919111, kNoText},
        {"JOLV-RH-checkBomPrecise", "RH-check-bom-precise", "", 22115, kLegacyText},
    };
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(call_rule(c.handler, {}), WKF_nogo) << c.handler;
        int count = 0;
        EXPECT_EQ(report(c.dataset, &count), row(1, "TOP", "ERROR: IMPRECISE", c.typeColumn)) << c.handler;
        EXPECT_EQ(count, 1);
        ASSERT_EQ(errors().size(), 1u) << c.handler;
        EXPECT_EQ(errors()[0].code, c.finalCode);
        EXPECT_EQ(errors()[0].text, c.finalText);
        EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    }
    // One report dataset per handler is attached to the task as a reference.
    EXPECT_EQ(attachments(WKF_reference_attachment).size(), 2u);
    EXPECT_EQ(private_dirs_left(), 0);
}

TEST_F(BomPrecision, RequiredPrecisionFromCheck) {
    Node precise = node("P", true), imprecise = node("I", false);
    add(imprecise, node("PLAIN", true, false));
    Node released = node("R", true, false);
    status(released.rev, "Released");
    add(imprecise, released);
    attach(precise.bvr);
    attach(imprecise.bvr);
    struct Case {
        std::vector<const char*> args;
        WKF_decision_t decision;
        std::string rows;
    } cases[] = {
        {{"-check=imprecise"}, WKF_nogo, row(1, "P", "ERROR : PRECISE")},
        {{"-check=precise"}, WKF_nogo, row(1, "P", "PRECISE") + row(1, "I", "ERROR: IMPRECISE")},
        {{"-check=both"}, WKF_go, ""},
        {{"-check=both", "-maxdepth=0"}, WKF_nogo,
         row(1, "P", "SKIPPED: PRECISE") + row(1, "I", "SKIPPED: IMPRECISE") + kMissingChild},
    };
    for (const Case& c : cases) {
        // Without this, the case that expects no report would read the one left by the case before
        // it.
        clear_report();
        EXPECT_EQ(precision(c.args), c.decision) << c.args[0];
        EXPECT_EQ(report(), c.rows) << c.args.back();
    }
}

TEST_F(BomPrecision, StopAndConditionTask) {
    tag_t task = condition_task("precise-ok");
    Node top = node("TOP", false);
    attach(top.bvr);
    struct Case {
        const char* stop;
        WKF_decision_t decision;
        // Only "n" in either case lifts the stop; "no" does not. The report and the task result
        // are the same for all three, the final error goes with the no-go.
        bool finalError;
    } cases[] = {{"-stop=no", WKF_nogo, true}, {"-stop=N", WKF_go, false}, {"-stop=n", WKF_go, false}};
    for (const Case& c : cases) {
        clear_report();
        DGN_clear_errors();
        EXPECT_EQ(precision({c.stop, "-set_task_result=precise-ok"}), c.decision) << c.stop;
        EXPECT_EQ(report(), row(1, "TOP", "ERROR: IMPRECISE")) << c.stop;
        // The start value is neither possible result, so a result that was never written cannot
        // pass for 0.
        int result = -1;
        EXPECT_TRUE(VT_condition_result(task, &result));
        EXPECT_EQ(result, 0) << c.stop;
        EXPECT_EQ(errors().size(), c.finalError ? 1u : 0u) << c.stop;
    }
    VT_reset();
    SetUp();
    // The reset removed the old sub-task, so its tag must not be used any more.
    task = condition_task("precise-ok");
    attach(node("OK", true).bvr);
    EXPECT_EQ(precision({"-set_task_result=precise-ok"}), WKF_go);
    int result = -1;
    EXPECT_TRUE(VT_condition_result(task, &result));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(report(), "") << "no problems, no report";
}

TEST_F(BomPrecision, DepthOfTheWalk) {
    Node top = node("TOP", true), sub = node("SUB", true), leaf = node("LEAF", true);
    add(top, sub);
    add(top, node("PLAIN", true, false));
    add(sub, leaf);
    attach(top.bvr);
    // Rows are traced as they are written; count the new ones of each level.
    auto rows_of = [this](int depth, const char* name) {
        return count_in_log(std::string(depth, '\t') + col(kType) + " " + col(name) + col("PRECISE"));
    };
    struct Case {
        std::vector<const char*> args;
        // How many of TOP, SUB and LEAF are visited. No depth or a negative one means one level, 0
        // means no limit, and a text that is not a number acts like 0.
        int levels;
    } cases[] = {
        {{}, 1}, {{"-maxdepth=-5"}, 1}, {{"-maxdepth=1"}, 1}, {{"-maxdepth=2"}, 2}, {{"-maxdepth=0"}, 3}, {{"-maxdepth=deep"}, 3},
    };
    for (const Case& c : cases) {
        int before[] = {rows_of(1, "TOP"), rows_of(2, "SUB"), rows_of(3, "LEAF")};
        EXPECT_EQ(precision(c.args), WKF_go);
        int after[] = {rows_of(1, "TOP"), rows_of(2, "SUB"), rows_of(3, "LEAF")};
        // With two levels the expected differences are 1, 1 and 0.
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ(after[level] - before[level], level < c.levels ? 1 : 0)
                << (c.args.empty() ? "default" : c.args[0]) << " level " << level + 1;
    }
    EXPECT_EQ(report(), "") << "no problems, no report";
}

TEST_F(BomPrecision, AnErrorRowEndsTheDescent) {
    // LEAF is imprecise too and "-maxdepth=0" sets no limit, yet it gets no row, because SUB has
    // already failed.
    Node top = node("TOP", true), sub = node("SUB", false), leaf = node("LEAF", false);
    add(top, sub);
    add(sub, leaf);
    attach(top.bvr);
    EXPECT_EQ(precision({"-maxdepth=0"}), WKF_nogo);
    EXPECT_EQ(report(), row(1, "TOP", "PRECISE") + row(2, "SUB", "ERROR: IMPRECISE"));
}

TEST_F(BomPrecision, RevisionRuleOfTheChildren) {
    VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
    Node top = node("TOP", false);
    // The parent is imprecise, so it holds the item and the rule decides whether the unreleased
    // revision is found.
    add(top, node("WORKING", true, false));
    attach(top.bvr);
    struct Case {
        const char* preference;  // VL_config_rule_name, null: unset
        std::vector<const char*> args;
        WKF_decision_t decision;
    } cases[] = {
        {nullptr, {"-check=imprecise", "-maxdepth=0"}, WKF_go},
        {"Latest Released", {"-check=imprecise", "-maxdepth=0"}, WKF_nogo},
        {"Latest Released", {"-check=imprecise", "-maxdepth=0", "-rule=Latest Working"}, WKF_go},
    };
    for (const Case& c : cases) {
        clear_report();
        DGN_clear_errors();
        if (c.preference) preference("VL_config_rule_name", {c.preference});
        EXPECT_EQ(precision(c.args), c.decision) << (c.preference ? c.preference : "no preference");
        EXPECT_EQ(report(), c.decision == WKF_go ? "" : row(1, "TOP", "IMPRECISE") + kMissingChild);
    }
}

TEST_F(BomPrecision, ConfigurationRows) {
    for (const char* t : {"PartA", "PartB"})
        VT_define_item_type(t, "Item", (std::string(t) + " Revision").c_str(), (std::string(t) + " Master").c_str(),
                            (std::string(t) + " Revision Master").c_str());
    VT_define_item_type("PartSub", "PartA", "PartSub Revision", "PartSub Master", "PartSub Revision Master");
    // "bogus" has no separator and "PartB;" no value, so neither becomes an entry.
    preference("PREC_CFG", {"PartA;imprecise", "bogus", "PartB;"});
    Node a = node("A1", false, true, "PartA"), b = node("B1", true, true, "PartB");
    attach(a.bvr);
    attach(b.bvr);
    struct Case {
        std::vector<const char*> args;
        std::string rows;
    } cases[] = {
        {{"-config=PREC_CFG", "-check=imprecise"}, row(1, "A1", "IMPRECISE", "PartA") + row(1, "B1", "ERROR : PRECISE")},
        {{"-configuration=PREC_CFG", "-check=imprecise", "-stop=n"},
         row(1, "A1", "IMPRECISE", "PartA") + row(1, "B1", "ERROR : PRECISE")},
    };
    for (const Case& c : cases) {
        clear_report();
        precision(c.args);
        EXPECT_EQ(report(), c.rows) << c.args[0];
    }
    // The line is written once per run and there were two runs, each with the PartA entry and the
    // "Item" entry.
    EXPECT_EQ(count_in_log("configuration count = 2\n"), 2) << "one entry and \"Item\"";
    // Nothing matches and -check is not set: "Item" lets either precision pass.
    clear_report();
    EXPECT_EQ(precision({"-config=PREC_CFG"}), WKF_go);
    EXPECT_EQ(count_in_log(col("B1") + col("SKIPPED: PRECISE") + "(TYPE: Item)"), 1);
    // Of a type row and its subtype row the first in preference order wins.
    VT_reset();
    SetUp();
    Node sub = node("S1", false, true, "PartSub");
    attach(sub.bvr);
    // S1 matches both rows, the second through its parent type. In this order it must be precise
    // and fails; with the rows exchanged below, the PartA row is met first and accepts it.
    preference("PREC_CFG", {"PartSub;precise", "PartA;imprecise"});
    EXPECT_EQ(precision({"-config=PREC_CFG"}), WKF_nogo);
    EXPECT_EQ(report(), row(1, "S1", "ERROR: IMPRECISE", "PartSub"));
    clear_report();
    // The capital letter also shows that the value is compared without regard to case.
    preference("PREC_CFG", {"PartA;Imprecise", "PartSub;precise"});
    EXPECT_EQ(precision({"-config=PREC_CFG"}), WKF_go);
    EXPECT_EQ(count_in_log(col("S1") + col("IMPRECISE") + "(TYPE: PartA)"), 1);
}

TEST_F(BomPrecision, ErrorStackMode) {
    DGN_store_error_s1(DGN_severity_warning, 4711, "stored before");
    // The percent sign in the name checks that a row is stored as plain text and not used as a
    // format.
    Node top = node("TOP", true), sub = node("50%d", false), fine = node("FINE", true);
    add(top, sub);
    // FINE is attached first and passes, so its rows must be gone from the stack before those of
    // TOP are stored.
    attach(fine.bvr);
    attach(top.bvr);
    EXPECT_EQ(precision({"-output=ERROR", "-maxdepth=0"}), WKF_nogo);
    std::vector<std::string> texts;
    for (const StackEntry& e : errors()) texts.push_back(std::to_string(e.code) + "/" + std::to_string(e.severity) + " " + e.text);
    // Gives code 919112, severity 2 and the row without its first and last character, which are
    // the two line ends.
    auto pushed = [](int depth, const std::string& name, const std::string& result) {
        std::string r = row(depth, name, result);
        return "919112/2 " + r.substr(1, r.size() - 2);
    };
    std::vector<std::string> expected = {"4711/2 stored before", pushed(2, "50%d", "ERROR: IMPRECISE"),
                                         pushed(1, "TOP", "PRECISE"), "919111/3 " + kNoText};
    EXPECT_EQ(texts, expected) << "the rows of FINE are cleared, children come first";
    EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
    // A missing child's row is pushed at once, before its parent's.
    VT_reset();
    SetUp();
    Node imprecise = node("I", false), released = node("R", true, false);
    status(released.rev, "Released");
    add(imprecise, released);
    attach(imprecise.bvr);
    // The missing child makes the check fail, but with "-stop=n" the decision is go and nothing
    // may stay on the stack.
    EXPECT_EQ(precision({"-output=error", "-maxdepth=2", "-check=imprecise", "-stop=n"}), WKF_go);
    EXPECT_TRUE(errors().empty()) << "stop=n: the rows are cleared";
    EXPECT_EQ(precision({"-output=error", "-maxdepth=2", "-check=imprecise"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 3u);
    EXPECT_EQ(errors()[0].text, kMissingChild);
    // Nine characters are cut off, the length of "919112/2 ", which leaves the bare text.
    EXPECT_EQ(errors()[1].text, pushed(1, "I", "IMPRECISE").substr(9));
}

TEST_F(BomPrecision, TargetsThatAreNotChecked) {
    VT_define_view_type("other");
    // A target that is no view revision is passed over without the message about view types, which
    // is logged once, for TOP.
    attach(dataset("notes"));
    attach(node("TOP", false).bvr);
    EXPECT_EQ(precision({"-view_type=other"}), WKF_go);
    EXPECT_EQ(count_in_log("View type did not match - SKIPPING!\n"), 1);
    EXPECT_EQ(count_in_log(col(kType) + " " + col("TOP")), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(precision({"-ViewType=view"}), WKF_nogo) << "the other spelling of the name";
    // No targets at all.
    VT_reset();
    SetUp();
    // Having no targets is a failure here, not a pass.
    EXPECT_EQ(precision({}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 919111);
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    EXPECT_EQ(count_in_log("No targets found\n"), 1);
}

TEST_F(BomPrecision, AFailingPrecisionQuery) {
    tag_t task = condition_task("precise-ok");
    attach(node("TOP", false).bvr);
    // The first precision query returns 515999. Such an internal error is kept apart from an
    // imprecise structure: no-go, but no report and no result on the condition task.
    VT_fail_call("OCC_ask_is_bvr_precise", 1, 515999);
    EXPECT_EQ(precision({"-set_task_result=precise-ok"}), WKF_nogo);
    EXPECT_EQ(count_in_log("Error Occured => NOGO\n"), 1);
    EXPECT_EQ(count_in_log("Internal Error => NOGO\n"), 1);
    int result = -1;
    EXPECT_FALSE(VT_condition_result(task, &result));
    EXPECT_EQ(report(), "");
    ASSERT_FALSE(errors().empty());
    // The failing call may leave entries of its own, so only the last one is compared.
    EXPECT_EQ(errors().back().code, 919111);
    EXPECT_EQ(private_dirs_left(), 0);
}

TEST_F(BomPrecision, TheReportFileNeverFollowsALink) {
    std::string victim = temp_.file("victim");
    write_file(victim, "keep");
    // The handler runs in this process, so the name is built from the same process id. The link
    // exists before the run, and writing through it would change the victim's content.
    std::string name = "jolv_rh_cbp_" + std::to_string(static_cast<long>(getpid())) + ".txt";
    ASSERT_EQ(symlink(victim.c_str(), temp_.file(name).c_str()), 0);
    attach(node("TOP", false).bvr);
    EXPECT_EQ(precision({}), WKF_nogo);
    EXPECT_EQ(read_file(victim), "keep");
    // The report must still be complete, so the link may not simply make the handler give up.
    EXPECT_EQ(report(), row(1, "TOP", "ERROR: IMPRECISE"));
    EXPECT_EQ(private_dirs_left(), 0);
}

}  // namespace
