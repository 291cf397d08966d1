// The create-form handler: a form of the type for every target revision that has none by the relation.
#include <jolv/jolv_ah_create_form.h>

#include <velmora/dgn.h>
#include <velmora/kdb.h>
#include <velmora/lnk.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"

namespace {

using jolvtest::HandlerTest;
using Tags = std::vector<tag_t>;

// Runs the create-form handler on a job with two target revisions and reads back the forms, error
// codes and locks it leaves. SetUp registers the form type Sheet and the relation type
// ROMB_reference and attaches both revisions, so a test only has to choose the arguments. Tests
// that need another job put it in job and root and attach their own targets, since attachments
// belong to a job.
class CreateFormTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        VT_define_form_type("Sheet", 0, nullptr, nullptr);
        VT_define_type("ROMB_reference", "Relation", "Relation");
        // Index 1 of the revisions A,B is B and index 2 of A,B,C is C, which gives the form names
        // A100-B and A200-C expected below.
        a = item("A100", "A,B").revs[1];
        b = item("A200", "A,B,C").revs[2];
        attach(a);
        attach(b);
    }
    // The names of the forms the revision holds by the relation.
    std::vector<std::string> forms_of(tag_t revision, const char* relation = "ROMB_reference") {
        tag_t type = NULLTAG;
        LNK_find_relation_type(relation, &type);
        int n = 0;
        tag_t* secondaries = nullptr;
        LNK_list_secondary_objects_only(revision, type, &n, &secondaries);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            const char* name = VT_get_prop_string(secondaries[i], "object_name");
            // A form without a name is recorded as an empty string, so the length of the result
            // still equals the number of forms.
            names.push_back(name ? name : "");
        }
        HPA_free(secondaries);
        return names;
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const StackEntry& e : errors()) out.push_back(e.code);
        return out;
    }
    bool unlocked(tag_t object) const {
        // The -1 is only a start value: a query that fails makes the result false, so an object
        // whose lock cannot be read does not pass as unlocked.
        int lock = -1;
        return KDB_ask_instance_lock(object, &lock) == 0 && lock == KDB_no_lock;
    }
    tag_t a = 0, b = 0;
};

TEST_F(CreateFormTest, EveryTargetGetsAFormNamedFromItsIds) {
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet"}), 0);
    EXPECT_EQ(forms_of(a), std::vector<std::string>{"A100-B"});
    EXPECT_EQ(forms_of(b), std::vector<std::string>{"A200-C"});
    EXPECT_TRUE(unlocked(a) && unlocked(b));
    // The second run on the same job finds the forms of the first and adds none; it logs the line
    // once for each of the two targets, hence the count of 2.
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet"}), 0);
    EXPECT_EQ(forms_of(a).size(), 1u) << "a form of the type exists";
    EXPECT_EQ(count_in_log("Formtype <Sheet> exists, do nothing\n"), 2);
}

TEST_F(CreateFormTest, NameSeparatorAndRelation) {
    // Revision a already holds a Sheet here, but by ROMB_specification, while the run without
    // -relation looks only at ROMB_reference and so still makes A100_B.
    tag_t held = grant(VT_create_workspace_object("Sheet", "by another relation"));
    relate(a, held, "ROMB_specification");
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet", "-separator=_"}), 0);
    EXPECT_EQ(forms_of(a), std::vector<std::string>{"A100_B"}) << "a form by another relation does not count";
    job = VT_create_job("job2", &root);
    attach(a);
    attach(b);
    // With -name the ids and the separator play no part in the form's name. Revision b has no
    // Sheet by ROMB_specification and gets Fixed; a has one from the start of the test and keeps
    // just that.
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet", "-name=Fixed", "-separator=",
                                               "-relation=ROMB_specification"}),
              0);
    EXPECT_EQ(forms_of(b, "ROMB_specification"), std::vector<std::string>{"Fixed"});
    EXPECT_EQ(forms_of(a, "ROMB_specification"), std::vector<std::string>{"by another relation"});
}

TEST_F(CreateFormTest, ARefusedRelationFallsBackToTheDefault) {
    VT_define_type("ROMB_attaches", "Relation", "Relation");
    // The refusal covers ROMB_attaches between an ItemRevision and a Sheet only, so the second
    // attempt with ROMB_reference goes through and the run still returns 0.
    VT_refuse_relation("ItemRevision", "ROMB_attaches", "Sheet");
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet", "-relation=ROMB_attaches"}), 0);
    EXPECT_EQ(forms_of(a), std::vector<std::string>{"A100-B"});
    EXPECT_EQ(VT_error_count(), 0) << "the refusal is cleared from the stack";
    EXPECT_EQ(count_in_log("Error with Relation <ROMB_attaches> try again with <ROMB_reference>!\n"), 2);
}

TEST_F(CreateFormTest, ArgumentErrors) {
    // The returned status and the pushed code differ here: an empty form type returns 33032 but
    // leaves 33020 on the stack.
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type="}), 33032);
    EXPECT_EQ(codes(), std::vector<int>{33020});
    DGN_clear_errors();
    // Without arguments 33032 is pushed first and 33020 after it. The invalid-argument line
    // therefore appears in both runs, the no-arguments line in this one alone.
    EXPECT_EQ(run_action(JOLV_AH_create_form, {}), 33032);
    EXPECT_EQ(codes(), (std::vector<int>{33032, 33020}));
    EXPECT_EQ(count_in_log("No arguments supplied to handler \"JOLV_AH_create_form\"!"), 1);
    EXPECT_EQ(count_in_log("Invalid argument to handler <JOLV_AH_create_form>\n"), 2);
    EXPECT_TRUE(forms_of(a).empty());
    DGN_clear_errors();
    // The new job has no attachments, so valid arguments still end in 33030 for want of a target.
    job = VT_create_job("empty", &root);
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet"}), 33030);
    EXPECT_EQ(codes(), std::vector<int>{33030});
}

TEST_F(CreateFormTest, AFailingFormCreationLeavesTheTargetUnlocked) {
    // The first PRV_save of the run fails while a is being handled; the handler must give back the
    // lock on a and return without going on to b.
    VT_fail_call("PRV_save", 1, 515001);
    EXPECT_EQ(run_action(JOLV_AH_create_form, {"-form_type=Sheet"}), 515001);
    EXPECT_TRUE(unlocked(a));
    EXPECT_TRUE(forms_of(b).empty()) << "the remaining targets are not handled";
}

TEST_F(CreateFormTest, RunsThroughTheServer) {
    bind_action("JOLV-AH-createForm", "JOLV_AH_create_form");
    EXPECT_EQ(call_action("JOLV-AH-createForm", {"-form_type=Sheet"}), 0);
    EXPECT_EQ(forms_of(b), std::vector<std::string>{"A200-C"});
}

}  // namespace
