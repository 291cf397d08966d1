// The ERP status check on first-level components and the item publication to publication sites.
#include <jolv/jolv_rh_erp_publish.h>

#include <velmora/dgn.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_publication.h>
#include <velmora/testing_structure.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_rh_publish_item.hpp"

namespace {

// Common base of the ERP and publication fixtures. It builds parts with or without a view
// revision, runs either handler with a list of arguments and turns the error stack into comparable
// strings.
class RuleRun : public jolvtest::HandlerTest {
protected:
    // The members hold one item, its latest revision and that revision's view revision; bvr stays
    // 0 for a part without structure.
    struct Part {
        tag_t item = 0, rev = 0, bvr = 0;
    };
    void SetUp() override {
        HandlerTest::SetUp();
        view = VT_define_view_type("view");
        // The default type matters for the ERP check, which falls back on it when no alternative
        // view type is given.
        VT_set_default_view_type(view);
    }
    Part part(const char* id, const char* revs = "A") {
        VT_item_t it = item(id, revs);
        // Picks the last revision, so a list "A,B" yields B.
        return {it.item, it.revs[it.rev_count - 1], 0};
    }
    // A part with a view revision of the type (default "view").
    Part assembly(const char* id, tag_t type = 0) {
        Part p = part(id);
        // The view belongs to the item and the view revision to the item revision, so the view has
        // to exist first. A type of 0 stands for the fixture's own "view".
        p.bvr = grant(VT_create_bvr(grant(VT_create_bom_view(p.item, type ? type : view)), p.rev, true));
        return p;
    }
    // The error stack is not cleared here, so entries from before the run stay visible. A test
    // with several runs clears it in between where it counts entries. Printed output is dropped.
    WKF_decision_t decide(WKF_rule_handler_t handler, std::vector<const char*> args) {
        jolvtest::ArgList list(args);
        testing::internal::CaptureStdout();
        WKF_decision_t d = handler({root, list.get()});
        testing::internal::GetCapturedStdout();
        return d;
    }
    // Writes an entry as code/severity and text, for example "4711/2 stored before" for a warning;
    // errors show 3.
    std::vector<std::string> stack() const {
        std::vector<std::string> out;
        for (const StackEntry& e : errors()) out.push_back(std::to_string(e.code) + "/" + std::to_string(e.severity) + " " + e.text);
        return out;
    }
    tag_t view = 0;
};

// ---- ERP status check ----

class ErpStatus : public RuleRun {
protected:
    // The base has to run first, since the property is defined on top of the environment it sets
    // up.
    void SetUp() override {
        RuleRun::SetUp();
        VT_define_property("ItemRevision", "erp_flag", PRV_string, false);
    }
    // A revision never passed to this has no value, which the check takes as not yet in ERP.
    void flag(tag_t rev, const char* value = "in ERP") { VT_set_prop_string(rev, "erp_flag", value); }
    WKF_decision_t check(std::vector<const char*> args) { return decide(JOLV_RH_check_erp_status, args); }
    // The entry is a mere warning (severity 2), although the decision is no-go.
    static std::string missing(const char* id) { return std::string("919107/2 Component <") + id + "> not yet present in ERP system"; }
};

// Covers which revision's flag is read, how far the check goes after a failure and how deep it
// descends. C3 is the counterpart of C1: also placed as an item, but its latest revision B is
// flagged, so it is not reported.
TEST_F(ErpStatus, ComponentsWithoutFlagStopTheJob) {
    Part top = assembly("TOP"), second = assembly("SECOND"), sub = assembly("SUB"), deep = part("DEEP");
    VT_item_t c1 = item("C1", "A,B"), c2 = item("C2", "A,B"), c3 = item("C3", "A,B");
    Part c4 = part("C4");
    flag(c1.revs[0]);  // an item occurrence reads its latest revision B, which has no flag
    flag(c2.revs[1]);  // a revision occurrence reads its own revision A, which has none
    flag(c3.revs[1]);
    VT_add_occurrence(top.bvr, c1.item, nullptr, "1");
    VT_add_occurrence(top.bvr, c2.revs[0], nullptr, "1");
    VT_add_occurrence(top.bvr, c3.item, nullptr, "1");
    VT_add_occurrence(second.bvr, c4.rev, nullptr, "1");
    // A dataset among the targets has no structure to examine and must not disturb the check.
    attach(dataset("notes"));
    attach(top.rev);
    attach(second.rev);
    // C4 has no flag either, but its assembly is the second target, and the run ends after the
    // first target that fails.
    EXPECT_EQ(check({"-view_type=view", "-flag_prop=erp_flag"}), WKF_nogo);
    EXPECT_EQ(stack(), (std::vector<std::string>{missing("C1"), missing("C2")}))
        << "every component of the first target, none of the second";
    DGN_clear_errors();
    flag(c1.revs[1]);
    flag(c2.revs[0]);
    flag(c4.rev);
    // SUB itself needs the flag as a direct component of TOP. DEEP below it stays without one, so
    // the go that follows shows that one level is examined.
    flag(sub.rev);
    VT_add_occurrence(top.bvr, sub.rev, nullptr, "1");
    VT_add_occurrence(sub.bvr, deep.rev, nullptr, "1");
    // The arguments are also accepted as ViewType without the underscore and in capitals.
    EXPECT_EQ(check({"-ViewType=view", "-FLAG_PROP=erp_flag"}), WKF_go) << "subassemblies are not descended into";
    EXPECT_TRUE(errors().empty());
}

// TOP has a view of type alt alone. The first run finds neither "other" nor the default type on it
// and passes it over, so the unflagged C goes unnoticed until -alt_view_type names the right type.
TEST_F(ErpStatus, AlternativeViewTypeWhenTheFirstGivesNone) {
    tag_t alt = VT_define_view_type("alt");
    Part top = assembly("TOP", alt), c = part("C");
    VT_add_occurrence(top.bvr, c.rev, nullptr, "1");
    attach(top.rev);
    EXPECT_EQ(check({"-view_type=other", "-flag_prop=erp_flag"}), WKF_go) << "no view revision: skipped";
    EXPECT_EQ(check({"-view_type=other", "-alt_view_type=alt", "-flag_prop=erp_flag"}), WKF_nogo);
    EXPECT_EQ(stack(), std::vector<std::string>{missing("C")});
}

// Without -alt_view_type the second lookup takes the platform's default view type: an assembly whose only
// view is of that type is examined when the first type finds nothing.
TEST_F(ErpStatus, WithoutAnAlternativeTheDefaultViewTypeIsLookedFor) {
    // C has no flag, so a no-go proves that the structure was found through the default type.
    Part top = assembly("TOP"), c = part("C");
    VT_add_occurrence(top.bvr, c.rev, nullptr, "1");
    attach(top.rev);
    EXPECT_EQ(check({"-view_type=other", "-flag_prop=erp_flag"}), WKF_nogo);
    EXPECT_EQ(stack(), std::vector<std::string>{missing("C")});
}

// Missing arguments and failing calls end differently. Without a view type or flag property the
// handler logs its usage and lets the job go on, even though C would fail; an empty value counts
// as missing. A failing platform call gives no-go.
TEST_F(ErpStatus, MissingArgumentsAndFailures) {
    Part top = assembly("TOP"), c = part("C");
    VT_add_occurrence(top.bvr, c.rev, nullptr, "1");
    attach(top.rev);
    for (std::vector<const char*> args : {std::vector<const char*>{"-view_type=view", "-flag_prop="},
                                          std::vector<const char*>{"-flag_prop=erp_flag"}}) {
        EXPECT_EQ(check(args), WKF_go);
        EXPECT_TRUE(errors().empty());
    }
    EXPECT_EQ(count_in_log("Missing required argument\n"), 2);
    EXPECT_EQ(count_in_log("Usage: -view_type= -flag_prop= [-alt_view_type] \n"), 2);
    VT_fail_call("PRV_ask_value_string", 1, 515999);
    EXPECT_EQ(check({"-view_type=view", "-flag_prop=erp_flag"}), WKF_nogo);
    ASSERT_FALSE(errors().empty());
    // The handler's own message is the last entry, so back() finds it whatever was stored before
    // it.
    EXPECT_EQ(stack().back(), "515999/3 jolv_rh_check_erp_status: Error 515999 encountered !\n");
    EXPECT_EQ(count_in_log("not yet present"), 0) << "the failing component's flag is not judged";
    const std::string store = "Funktion:DGN_store_error_s1(DGN_severity_error, status, text)";
    // The line break right after the call text matches the log line of a successful store; a
    // failed one continues with "returned" and the code.
    EXPECT_EQ(count_in_log(store + "\n"), 1) << "the failure message is stored through the wrapper";

    // a failure message that cannot be stored is logged by the wrapper; the decision stays no-go
    VT_fail_call("PRV_ask_value_string", 1, 515999);
    VT_fail_call("DGN_store_error_s1", 1, 515998);
    EXPECT_EQ(check({"-view_type=view", "-flag_prop=erp_flag"}), WKF_nogo);
    EXPECT_EQ(count_in_log(store + " returned 515998 \n"), 1) << log();
}

// ---- Item publication ----

class Publish : public RuleRun {
protected:
    void SetUp() override {
        RuleRun::SetUp();
        // Site 7 is the default and is used when -site is absent; Mirror, with id 9, has to be
        // named.
        VT_define_site(7, "Hub");
        VT_define_site(9, "Mirror");
        VT_set_default_pbx(7);
    }
    // The right is granted on the revision, while what gets published is its item.
    tag_t may_publish(tag_t rev) { return grant(rev, "PUBLISH"); }
    WKF_decision_t publish(std::vector<const char*> args) { return decide(JOLV_RH_publish_item_of_rev, args); }
    // The text starts with "22115/3 ", which is 8 characters. Sites cuts these off with substr(8)
    // to get the bare message.
    static std::string site_message(const std::string& tried) {
        return "22115/3 \nJOLV-RH-publishItemOfRev\nCould not determine PBX site ID to publish.\nTried to find site : " +
               tried;
    }
};

// A refused target does not end the run: C comes after B and is still published, and the refusal
// makes the decision no-go.
TEST_F(Publish, OnlyRevisionsTheUserMayPublish) {
    Part a = part("A1"), b = part("B1"), c = part("C1");
    may_publish(a.rev);
    may_publish(c.rev);
    attach(a.rev);
    attach(b.rev);
    attach(c.rev);
    attach(dataset("notes"));
    // An entry from before the run has to survive, so the handler may not simply clear the whole
    // stack to get rid of the 100004 entries.
    DGN_store_error_s1(DGN_severity_warning, 4711, "stored before");
    EXPECT_EQ(publish({}), WKF_nogo);
    EXPECT_TRUE(VT_is_published(a.item, 7));
    EXPECT_FALSE(VT_is_published(b.item, 7));
    EXPECT_TRUE(VT_is_published(c.item, 7));
    EXPECT_EQ(VT_publication_count(), 2);
    EXPECT_EQ(stack(), (std::vector<std::string>{
                           "4711/2 stored before",
                           "22115/3 \nJOLV-RH-publishItemOfRev\nYou don't have the privileges to publish the object\n"}))
        << "the describe call's 100004 of each new item is cleared";
    // Published already: nothing done, no error.
    DGN_clear_errors();
    // Without read access B is still refused with one entry, as before.
    VT_revoke_privilege(b.rev, user, "READ");
    EXPECT_EQ(decide(jolv_rh_publish_item_of_rev, {}), WKF_nogo) << "the lower-case entry decides the same";
    EXPECT_EQ(VT_publication_count(), 2);
    EXPECT_EQ(VT_times_published(a.item, 7), 1) << "an item published already is not published again";
    EXPECT_EQ(VT_times_published(c.item, 7), 1);
    // One line each for A and C; B is refused and adds none.
    EXPECT_EQ(count_in_log("Item was already published ? : Yes\n"), 2) << log();
    EXPECT_EQ(errors().size(), 1u);
}

// The cases build on each other, as publications stay from one to the next, so their order
// matters. AS1 has a view revision but no components, and that alone makes it an assembly.
TEST_F(Publish, Restrictions) {
    Part single = part("S1"), assembled = assembly("AS1");
    may_publish(single.rev);
    may_publish(assembled.rev);
    attach(single.rev);
    attach(assembled.rev);
    struct Case {
        std::vector<const char*> args;
        WKF_decision_t decision;
        // These two give the state after the case, not what the case did. The third row expects
        // the assembly as published because the second row already put it on Mirror.
        bool singlePublished, assemblyPublished;
        int code;  // stored, 0: none
    } cases[] = {
        {{"-assembly_only"}, WKF_go, false, true, 0},
        {{"-assembly_only=yes", "-site=Mirror"}, WKF_go, false, true, 0},
        {{"-singlepart_only", "-site=Mirror"}, WKF_go, true, true, 0},
        {{"-assembly_only", "-singlepart_only"}, WKF_nogo, false, false, 33020},
        {{"-colour=red"}, WKF_nogo, false, false, 33020},
    };
    // The first row runs without -site and is looked up at site 7. After it the lookup moves to 9,
    // so later successful rows have to name Mirror.
    int site = 7;
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(publish(c.args), c.decision) << c.args[0];
        if (c.code == 0) {
            EXPECT_EQ(VT_is_published(single.item, site), c.singlePublished) << c.args[0];
            EXPECT_EQ(VT_is_published(assembled.item, site), c.assemblyPublished) << c.args[0];
            EXPECT_TRUE(errors().empty());
            site = 9;
        } else {
            // Contradicting or unknown arguments are refused with a single entry.
            ASSERT_EQ(errors().size(), 1u) << c.args[0];
            EXPECT_EQ(errors()[0].code, c.code);
        }
    }
    EXPECT_EQ(count_in_log("Only one of the parameters -singlepart_only and -assembly_only may be set"), 1);
    EXPECT_EQ(count_in_log("UNKNOWN Argument = [colour]\n"), 1);
}

TEST_F(Publish, Sites) {
    Part a = part("A1");
    may_publish(a.rev);
    attach(a.rev);
    EXPECT_EQ(publish({"-site=Nowhere"}), WKF_nogo);
    EXPECT_EQ(stack(), std::vector<std::string>{site_message("Nowhere")});
    DGN_clear_errors();
    std::string longName(2000, 'x');
    std::string longArg = "-site=" + longName;
    EXPECT_EQ(publish({longArg.c_str()}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    // Removes the 8 characters of code and severity, then keeps the 1024 that the message can
    // hold.
    EXPECT_EQ(errors()[0].text, site_message(longName).substr(8, 1024));
    DGN_clear_errors();
    // The message holds 1024 characters: a name that fills it exactly stays whole, one more is cut.
    const size_t room = 1024 - (site_message("").size() - 8);
    for (size_t length : {room, room + 1}) {
        const std::string name(length, 'n');
        const std::string arg = "-site=" + name;
        EXPECT_EQ(publish({arg.c_str()}), WKF_nogo);
        ASSERT_EQ(errors().size(), 1u);
        EXPECT_EQ(errors()[0].text.size(), 1024u) << length;
        EXPECT_EQ(errors()[0].text, site_message(name.substr(0, room)).substr(8)) << length;
        DGN_clear_errors();
    }
    EXPECT_EQ(publish({"-site=Nowhere", "-site=Mirror"}), WKF_go) << "the later -site wins";
    EXPECT_TRUE(VT_is_published(a.item, 9));
    // With 0 as default there is no site to publish to, and the message gives "Default PBX-Site"
    // in place of a name.
    VT_set_default_pbx(0);
    EXPECT_EQ(publish({}), WKF_nogo);
    EXPECT_EQ(stack(), std::vector<std::string>{site_message("Default PBX-Site")});
    DGN_clear_errors();
    VT_set_default_pbx(-1);
    EXPECT_EQ(publish({}), WKF_go) << "a site id below 0 publishes nothing";
    // The one publication is that on Mirror from before.
    EXPECT_EQ(VT_publication_count(), 1);
    VT_set_default_pbx(7);
    EXPECT_EQ(publish({}), WKF_go);
    EXPECT_TRUE(VT_is_published(a.item, 7));
}

// A job without targets is refused with 33030.
TEST_F(Publish, NoTargetsAndAFailingDescription) {
    EXPECT_EQ(publish({}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 33030);
    DGN_clear_errors();
    Part a = part("A1");
    may_publish(a.rev);
    attach(a.rev);
    // Unlike 100004, which stands for an item not yet published, another failure of the describe
    // call leaves the state unknown, so nothing is published.
    VT_fail_call("PBX_describe_object", 1, 515999);
    EXPECT_EQ(publish({}), WKF_nogo);
    EXPECT_FALSE(VT_is_published(a.item, 7));
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].code, 515999) << "the platform's own entry stays";
}

// Calls the handler's helpers directly, apart from targets and privileges.
TEST_F(Publish, HelpersAnswerWhatTheyFind) {
    Part single = part("S1"), assembled = assembly("AS1");
    struct Case {
        tag_t rev;
        int restriction;
        bool publish;
    } cases[] = {{single.rev, kPublishAny, true},           {assembled.rev, kPublishAny, true},
                 {single.rev, kPublishAssembliesOnly, false}, {assembled.rev, kPublishAssembliesOnly, true},
                 {single.rev, kPublishSinglePartsOnly, true}, {assembled.rev, kPublishSinglePartsOnly, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a helper that leaves it unset fails
        // the test.
        bool publish = !c.publish;
        EXPECT_EQ(may_publish_obj(c.rev, c.restriction, &publish), 0);
        EXPECT_EQ(publish, c.publish) << c.restriction;
    }
    bool published = true;
    EXPECT_EQ(check_item_already_published(single.item, 7, &published), 0);
    EXPECT_FALSE(published);
    // The helper itself removes the 100004 entry that describing an unpublished item leaves
    // behind.
    EXPECT_TRUE(errors().empty());
    // Publishes behind the handler's back, so the same question must now be answered with yes.
    VT_publish(single.item, 7);
    EXPECT_EQ(check_item_already_published(single.item, 7, &published), 0);
    EXPECT_TRUE(published);
    int site = 0;
    EXPECT_EQ(get_site_id_to_publish("Mirror", &site), 0);
    EXPECT_EQ(site, 9);
    EXPECT_EQ(get_site_id_to_publish("", &site), 0) << "an empty name is the default site";
    EXPECT_EQ(site, 7);
}

}  // namespace
