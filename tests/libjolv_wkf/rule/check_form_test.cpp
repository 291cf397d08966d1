// The form and object field checks JOLV-RH-checkForm and JOLV-RH-checkObject: field lists from the
// preferences, the error dataset and its private temporary file, the error-stack form, the arguments.
#include <jolv/jolv_forms.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_rh_check_form.h>

#include <velmora/dgn.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing_datasets.h>

#include <algorithm>

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "durable_steps.hpp"
#include "file_tree.hpp"
#include "handler_fixture.hpp"
#include "hpa_text.hpp"
#include "jolv_check_form.hpp"

namespace {

using jolvtest::read_file;
using jolvtest::TempDir;
using jolvtest::write_file;

// The handlers store one shared description on their error datasets, so a dataset made by the form
// check names the object check too.
constexpr const char* kDescription = "ERRORS: JOLV-RH-checkForm / JOLV-RH-checkObject";
// The test with the planted link completes this prefix with the process id and .txt to get the
// file name it occupies in the shared folder.
constexpr const char* kErrorFileName = "jolv_rh_check_object_error_";

class CheckFields : public jolvtest::HandlerTest {
protected:
    // Tests that loop over cases call this again after VT_reset, so all definitions and the item
    // they rely on have to be made here and not in a constructor.
    void SetUp() override {
        HandlerTest::SetUp();
        jolvtest::use_temp_dir(temp_);
        const char* fields[] = {"drawing_no"};
        VT_define_form_type("CheckForm", 1, fields, nullptr);
        // Error datasets are tied through this relation type when -dataset_to names the target or
        // the item, and related() finds them by it.
        VT_define_type("ROMB_reference", "RombRelation", "RombRelation");
        VT_seed_text_dataset_type();
        it = item("4711", "01");
        rev = it.revs[0];
    }

    // A form of the checked type related to the owner, with its description (and drawing number).
    tag_t form(tag_t owner, const char* description, const char* drawing = "D-1") {
        // The drawing number defaults to a filled value, so a form made with an empty description
        // has one known fault unless the test passes an empty drawing as well.
        tag_t f = grant(VT_create_workspace_object("CheckForm", "f"));
        VT_set_prop_string(f, "object_desc", description);
        VT_set_prop_string(f, "drawing_no", drawing);
        relate(owner, f, "ROMB_specification");
        return f;
    }
    // The address of the parameter serves as an array of one, so this helper sets exactly one
    // value. Tests that need several entries call VT_set_preference themselves.
    void pref(const char* name, const char* value) { VT_set_preference(name, 1, &value); }

    // The datasets of that name and the content of the first one's text file.
    std::string dataset_text(const char* name, int* count = nullptr) { return jolvtest::text_dataset_content(name, count); }
    std::string description(tag_t object) {
        char* text = nullptr;
        EXPECT_EQ(PRV_ask_value_string(object, "object_desc", &text), 0);
        return jolvtest::take_text(text);
    }
    std::vector<tag_t> related(tag_t object, const char* relation) {
        int n = 0;
        tag_t* objects = nullptr;
        EXPECT_EQ(JOLV_GetAttachedObjs(object, relation, &n, &objects), 0);
        // The tags are copied before the platform's array is released. With no related objects the
        // range is empty and so is the vector.
        std::vector<tag_t> out(objects, objects + n);
        HPA_free(objects);
        return out;
    }
    // The library's private run directories left in the temporary folder.
    int private_dirs_left() const { return jolvtest::private_run_dirs(temp_.path()); }
    // These wrappers take a braced list and use the fixture's job. Tests that assemble arguments
    // at run time or use a second job call the handler directly.
    WKF_decision_t check_form(std::initializer_list<const char*> args) { return run_rule(JOLV_RH_check_form, args); }
    WKF_decision_t check_object(std::initializer_list<const char*> args) {
        return run_rule(JOLV_RH_check_object, args);
    }

    TempDir temp_;
    VT_item_t it{};
    tag_t rev = 0;
};

TEST_F(CheckFields, AnEmptyFieldGivesAnErrorDatasetWhereAsked) {
    // In the second row the form hangs on the item while the target is still the revision;
    // -check_type_item=Y moves the check to the item, and the dataset is named 4711 instead of
    // 4711/01. The first row shows that the job is the default place.
    struct Case {
        std::vector<const char*> extra;
        bool onItem;
        const char* name;
        const char* summary;
        int where;  // 3 the job's root task, 1 related to the target
    } cases[] = {
        {{}, false, "4711/01", "Job.\n", 3},
        {{"-check_type_item=Y"}, true, "4711", "Job.\n", 3},
        {{"-dataset_to=target"}, false, "4711/01", "Target(s).\n", 1},
    };
    for (const Case& c : cases) {
        // Every case starts on an emptied platform. Otherwise the dataset 4711/01 of the first row
        // would still exist in the third, and the expected count of 1 would be 2.
        VT_reset();
        SetUp();
        // The preference name holds the alias A and the word Item, although the target may be a
        // revision. The entry is the field, a comma and the message that replaces the standard
        // text.
        pref("JOLV_check_form_A_Item", "object_desc,Please fill in the description");
        form(c.onItem ? it.item : rev, "");
        attach(rev);
        std::vector<const char*> args = {"-obj_type=CheckForm", "-alias=A"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        jolvtest::ArgList all(args);
        // The handler's console output is captured and dropped so that it does not mix with the
        // test report.
        testing::internal::CaptureStdout();
        WKF_decision_t d = JOLV_RH_check_form({root, all.get()});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(d, WKF_nogo) << c.name;
        int count = 0;
        EXPECT_EQ(dataset_text(c.name, &count), "Please fill in the description\n") << c.name;
        ASSERT_EQ(count, 1) << c.name;
        const tag_t* found = nullptr;
        VT_datasets_named(c.name, &found);
        EXPECT_EQ(description(found[0]), kDescription);
        // The place is checked from both sides: a dataset on the job is its sole reference
        // attachment, and one related to the target must leave the job without any.
        if (c.where == 3) {
            EXPECT_EQ(attachments(WKF_reference_attachment), std::vector<tag_t>{found[0]}) << c.name;
        } else {
            EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
            EXPECT_EQ(related(rev, "ROMB_reference"), std::vector<tag_t>{found[0]});
        }
        ASSERT_FALSE(errors().empty());
        // The summary is the last entry on the stack. Code 919104 belongs to the dataset form,
        // where its text names the place; the error-stack form ends with 919105 instead.
        EXPECT_EQ(errors().back().code, 919104);
        EXPECT_EQ(errors().back().text, c.summary);
        EXPECT_EQ(errors().back().severity, DGN_severity_error);
        TearDown();
    }
}

TEST_F(CheckFields, MessagesOnTheErrorStack) {
    // The value of -stop sets the decision, the word in front of the standard message and the
    // severity of the summary. N lets the job go on with warnings, while 0 is not taken as a no
    // and still gives nogo. The last row shows that a message from the preference gets no prefix
    // and that percent signs in it come out unchanged instead of being read as format marks.
    struct Case {
        const char* entry;
        const char* stop;
        WKF_decision_t decision;
        const char* message;
        int summarySeverity;
    } cases[] = {
        {"object_desc", "-stop=yes", WKF_nogo, "<Error>: Field object_desc is empty", DGN_severity_error},
        {"object_desc", "-stop=N", WKF_go, "<Warning>: Field object_desc is empty", DGN_severity_warning},
        {"object_desc,50%d %s", "-stop=0", WKF_nogo, "50%d %s", DGN_severity_error},
    };
    form(rev, "");
    attach(rev);
    for (const Case& c : cases) {
        // The form and target are shared by the rows, so the stack is emptied for each run; the
        // two entries expected below are its one message and its summary.
        DGN_clear_errors();
        pref("JOLV_check_form_A_Item", c.entry);
        EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=A", "-output=ERROR", c.stop}), c.decision) << c.entry;
        auto e = errors();
        ASSERT_EQ(e.size(), 2u) << c.entry;
        EXPECT_EQ(e[0].code, 919106);
        // A field message has warning severity even when the run stops the job; only the summary's
        // severity follows -stop.
        EXPECT_EQ(e[0].severity, DGN_severity_warning);
        EXPECT_EQ(e[0].text, c.message);
        EXPECT_EQ(e[1].code, 919105);
        EXPECT_EQ(e[1].text, "Platform error 919105.") << "no text of its own: the platform's text of the code";
        EXPECT_EQ(e[1].severity, c.summarySeverity);
    }
    // Starting at -1 makes the check for 0 fail if the helper did not set the count at all.
    int count = -1;
    dataset_text("4711/01", &count);
    EXPECT_EQ(count, 0) << "no dataset in the error-stack form";
}

TEST_F(CheckFields, PatternsAndTheFilter) {
    VT_item_t odd = item("47X1", "A");
    attach(odd.item);
    // With -regex an entry is field, message, pattern. An empty message gives the standard text,
    // and a missing pattern is a configuration error. A broken pattern such as [0-9 gives both the
    // mismatch and the configuration message. The _FILTER or _REGEX preference picks the objects
    // to check: 47X1 does not match ^4711, so it is passed over with go. In the row
    // ^47X1$,with,commas a cut at the comma would leave ^47X1$, which matches, so the expected
    // nogo proves the whole rest is used.
    struct Case {
        std::vector<std::pair<const char*, const char*>> prefs;
        WKF_decision_t decision;
        const char* text;  // the error file's content; null: no dataset
    } cases[] = {
        {{{"JOLV_check_object_B", "item_id,,^[0-9]{6}$"}}, WKF_nogo, "<Error>: Field item_id did not match criteria\n"},
        {{{"JOLV_check_object_B", "item_id"}}, WKF_nogo, "<Error>: config error in preferences\n"},
        {{{"JOLV_check_object_B", "item_id,Bad id,^[0-9]{6}$"}, {"JOLV_check_object_B_FILTER", "^4711"}}, WKF_go,
         nullptr},
        {{{"JOLV_check_object_B", "item_id,Bad id,^[0-9]{6}$"}, {"JOLV_check_object_B_REGEX", "^4711"}}, WKF_go,
         nullptr},
        {{{"JOLV_check_object_B", "item_id,Bad id,^[0-9]{6}$"},
          {"JOLV_check_object_B_FILTER", ""},
          {"JOLV_check_object_B_REGEX", "^47X"}},
         WKF_nogo, "Bad id\n"},
        {{{"JOLV_check_object_B", "item_id,,[0-9"}}, WKF_nogo,
         "<Error>: Field item_id did not match criteria\n<Error>: config error in preferences\n"},
        // The pattern takes the rest of the entry, commas included.
        {{{"JOLV_check_object_B", "item_id,,^47X1$,with,commas"}}, WKF_nogo,
         "<Error>: Field item_id did not match criteria\n"},
        {{{"JOLV_check_object_B", "item_id,,^47X1|4711,,$"}}, WKF_go, nullptr},
    };
    for (const Case& c : cases) {
        // The preferences are removed before each row because a leftover would change the next
        // one: the _FILTER of the third row would pass over the item in the fourth and hide
        // whether _REGEX works alone.
        for (const char* p : {"JOLV_check_object_B", "JOLV_check_object_B_FILTER", "JOLV_check_object_B_REGEX"})
            VT_remove_preference(p);
        for (const auto& p : c.prefs) pref(p.first, p.second);
        DGN_clear_errors();
        // Error datasets of earlier rows stay attached to the job, so a row is judged by the
        // growth in number, and the newest is taken from the end of the list.
        size_t already = attachments(WKF_reference_attachment).size();
        EXPECT_EQ(check_object({"-obj_type=Item", "-alias=B", "-regex"}), c.decision) << c.prefs[0].second;
        std::vector<tag_t> now = attachments(WKF_reference_attachment);
        if (!c.text) {
            EXPECT_EQ(now.size(), already) << "no message";
            EXPECT_TRUE(errors().empty());
            continue;
        }
        ASSERT_EQ(now.size(), already + 1) << c.prefs[0].second;
        EXPECT_EQ(read_file(VT_file_stored_path(VT_dataset_ref(now.back(), 0, nullptr, nullptr))), c.text);
    }
}

TEST_F(CheckFields, ArgumentErrors) {
    attach(rev);
    // The argument -Form_type does not stand in for -obj_type, so the run is refused with 33032
    // before it starts.
    EXPECT_EQ(check_form({"-Form_type=X"}), WKF_nogo);
    EXPECT_EQ(count_in_log("Required parameter is not there to handler <JOLV-RH-checkForm>\n"), 1);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 33032);
    DGN_clear_errors();
    // A dataset type without -reference is refused even though -obj_type is given; the two
    // arguments are accepted only as a pair.
    EXPECT_EQ(check_object({"-obj_type=X", "-datasettype=Text"}), WKF_nogo);
    EXPECT_EQ(count_in_log("If datasettype is set, reference must be set and vice-versa. Handler: "
                           "<JOLV-RH-checkObject>\n"),
              1);
    EXPECT_EQ(count_in_log("        -datasettype = <a valid Parameter>\n"), 1);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 33032);
    EXPECT_EQ(VT_call_count("WKF_ask_attachments"), 0) << "no target is looked at";
}

TEST_F(CheckFields, DatasetModeChecksTheNamedReferenceFormAndAttachesToTheJob) {
    const char* fields[] = {"a"};
    VT_define_form_type("NQPartAttr", 1, fields, nullptr);
    const char* refs[] = {"NQPART-ATTR"};
    VT_define_dataset_type("PartData", nullptr, 0, 1, refs);
    tag_t data = dataset("d1", "PartData");
    tag_t nq = NULLTAG;
    ASSERT_EQ(JOLV_GetNamedRefForm(data, "NQPART-ATTR", &nq, true, "NQPartAttr"), 0);
    grant(nq);
    attach(data);
    // In dataset mode the preference name ends in the dataset type, not in Item. The field a is
    // not filled on the reference form, so it counts as empty.
    pref("JOLV_check_form_C_PartData", "a,Field a is needed");
    EXPECT_EQ(check_form({"-datasettype=PartData", "-reference=NQPART-ATTR", "-alias=C", "-dataset_to=target"}),
              WKF_nogo);
    EXPECT_EQ(dataset_text("d1"), "<no Text reference>") << "the target dataset itself is untouched";
    auto refs_on_job = attachments(WKF_reference_attachment);
    ASSERT_EQ(refs_on_job.size(), 1u);
    const char* ref = nullptr;
    EXPECT_EQ(read_file(VT_file_stored_path(VT_dataset_ref(refs_on_job[0], 0, &ref, nullptr))), "Field a is needed\n");
    // The run asked for -dataset_to=target, yet the summary names the job: in this mode the error
    // dataset goes to the job regardless.
    EXPECT_EQ(errors().back().text, "Job.\n");
}

TEST_F(CheckFields, MasterFormsMissingFormsAndOtherTargets) {
    // "$MASTER": only the master-form relation counts, the first form whatever its type.
    VT_set_prop_string(it.rev_masters[0], "object_desc", "");
    // This filled form hangs on the same revision by another relation. If it were checked in place
    // of the empty master form, the run would answer go.
    form(rev, "filled");
    attach(rev);
    pref("JOLV_check_form_M", "object_desc");
    EXPECT_EQ(check_form({"-obj_type=$MASTER", "-alias=M", "-output=error"}), WKF_nogo);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].text, "<Error>: Field object_desc is empty");

    // -must: no form of the type, and no master form.
    VT_item_t bare = item("4712", "A");
    struct Case {
        const char* type;
        const char* message;
    } cases[] = {{"-obj_type=OtherForm", "<Error>: Form <OtherForm> is not attached"},
                 {"-obj_type=$MASTER", "<Error>: Master Form is not attached"}};
    VT_define_form_type("OtherForm", 0, nullptr, nullptr);
    int n = 0;
    tag_t* masters = nullptr;
    // A new item comes with master forms. Deleting the relations found from this revision leaves
    // it without an attached master, as the $MASTER row needs.
    ASSERT_EQ(LNK_list_relations(bare.revs[0], NULLTAG, NULLTAG, NULLTAG, &n, &masters), 0);
    for (int i = 0; i < n; ++i) VT_delete_object(masters[i]);
    HPA_free(masters);
    for (const Case& c : cases) {
        // The fixture's job still has the earlier revision as a target, so each row uses a job of
        // its own; the first stack entry can then come only from the bare revision.
        tag_t job2root = 0;
        VT_create_job("second", &job2root);
        VT_attach(job2root, bare.revs[0], WKF_target_attachment);
        DGN_clear_errors();
        jolvtest::ArgList list({c.type, "-must=y", "-output=error"});
        testing::internal::CaptureStdout();
        WKF_decision_t d = JOLV_RH_check_form({job2root, list.get()});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(d, WKF_nogo) << c.type;
        ASSERT_FALSE(errors().empty()) << c.type;
        EXPECT_EQ(errors()[0].text, c.message);
    }
}

TEST_F(CheckFields, FoldersAndAllFieldsWithoutPreferences) {
    // A folder is neither an item nor a revision. The same target is run twice, and -only_i_ir=y
    // alone turns it from passed over into an error that names its type.
    tag_t folder = grant(VT_create_workspace_object("Folder", "box"));
    attach(folder);
    EXPECT_EQ(check_object({"-obj_type=Item", "-only_i_ir=y", "-output=error"}), WKF_nogo);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].text, "Object <Folder> is not an instance of class <Item> or <ItemRevision>");
    DGN_clear_errors();
    EXPECT_EQ(check_object({"-obj_type=Item", "-output=error"}), WKF_go) << "without -only_i_ir passed over";
    EXPECT_TRUE(errors().empty());
}

TEST_F(CheckFields, AnAliasWithoutFieldListsTestsAllFields) {
    // A form: its property names.
    form(rev, "x", "");
    attach(rev);
    EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=None", "-output=error"}), WKF_nogo);
    EXPECT_EQ(count_in_log("Alias (parameter) is given but there is no correct value in vl_preferences: checking "
                           "all fields\n"),
              1);
    // A form has further properties that may be empty too, so the stack is searched for the two
    // known fields instead of being compared by position or count.
    bool drawing = false, filled = false;
    for (const auto& e : errors()) {
        drawing = drawing || e.text == "<Error>: Field drawing_no is empty";
        filled = filled || e.text == "<Error>: Field object_desc is empty";
    }
    EXPECT_TRUE(drawing);
    EXPECT_FALSE(filled) << "a filled field passes";

    // Any other object: the attributes its class adds beyond the revision class.
    VT_define_class("NQRevision", "ItemRevision");
    VT_define_item_type("NQItem", "Item", "NQ Revision", "NQItem Master", "NQItemRevision Master");
    VT_define_type("NQ Revision", "ItemRevision", "NQRevision");
    // The two attributes belong to the derived class and are also exposed as properties of the
    // revision type. The listing must return just these two, in the order they were defined, and
    // nothing inherited from ItemRevision.
    VT_define_attribute("NQRevision", "nq_weight");
    VT_define_attribute("NQRevision", "nq_colour");
    VT_define_property("NQ Revision", "nq_weight", PRV_string, false);
    VT_define_property("NQ Revision", "nq_colour", PRV_string, false);
    VT_item_t nq = VT_build_item("NQItem", "5000", "n", "A");
    grant(nq.item);
    grant(nq.revs[0]);
    // With the colour filled, the weight is the one empty field, so the run below leaves exactly
    // two entries: its message and the summary.
    VT_set_prop_string(nq.revs[0], "nq_colour", "red");
    int n = 0;
    char** names = nullptr;
    ASSERT_EQ(GetAllNonOOTBAttributes(nq.revs[0], &n, &names), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(names[0], "nq_weight");
    EXPECT_STREQ(names[1], "nq_colour");
    // The caller owns the result: each name is released first, then the array that holds them.
    for (int i = 0; i < n; ++i) HPA_free(names[i]);
    HPA_free(names);

    // A second job keeps the form's revision, still a target of the fixture's job, out of this
    // run.
    tag_t root2 = 0;
    VT_create_job("second", &root2);
    VT_attach(root2, nq.revs[0], WKF_target_attachment);
    DGN_clear_errors();
    jolvtest::ArgList list({"-obj_type=NQ Revision", "-alias=None", "-output=error"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_RH_check_object({root2, list.get()}), WKF_nogo);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[0].text, "<Error>: Field nq_weight is empty");
}

TEST_F(CheckFields, ErrorFilesStayInAPrivateDirectory) {
    // A link under the file's name in the shared folder is never followed or removed.
    std::string victim = temp_.file("victim.txt");
    write_file(victim, "keep me");
    // The link occupies the name an error file of this very process would have if it were written
    // straight into the shared folder. Writing through it would overwrite the victim, and cleaning
    // up by name would remove the link.
    std::string link = temp_.file(kErrorFileName + std::to_string(getpid()) + ".txt");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);

    VT_item_t second = item("4712", "01");
    VT_item_t third = item("4713", "01");
    // The three targets differ on purpose: the first lacks both fields, the second is complete,
    // and the third lacks only the description because its drawing number keeps the default.
    form(rev, "", "");
    form(second.revs[0], "filled");
    form(third.revs[0], "");
    const char* entries[] = {"object_desc,Describe it", "drawing_no,Number it"};
    VT_set_preference("JOLV_check_form_A_Item", 2, entries);
    attach(rev);
    attach(second.revs[0]);
    attach(third.revs[0]);
    EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=A"}), WKF_nogo);
    // Messages stand in the order of the preference entries, and a target without faults gets no
    // dataset.
    EXPECT_EQ(dataset_text("4711/01"), "Describe it\nNumber it\n");
    EXPECT_EQ(dataset_text("4713/01"), "Describe it\n") << "each file holds only its own target's messages";
    int count = -1;
    dataset_text("4712/01", &count);
    EXPECT_EQ(count, 0);
    int summaries = 0;
    // Two targets fail, but the run pushes a single summary. The comparison adds 1 or 0 per entry.
    for (const auto& e : errors()) summaries += e.code == 919104;
    EXPECT_EQ(summaries, 1);

    EXPECT_EQ(read_file(victim), "keep me");
    struct stat st;
    // lstat examines the link itself; stat would follow it to the victim and could not show that
    // the link is still there.
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(private_dirs_left(), 0);
}

// Runs killed while their error files lie in the run folder leave that folder; once it is an hour old the
// next run removes the folders of the dead processes, and its own goes as it ends.
TEST_F(CheckFields, RunFoldersOfKilledRunsAreRemovedByTheNextRun) {
    // Three failing targets give three dataset creations, so each of the three kill points below
    // is reached.
    VT_item_t second = item("4712", "01"), third = item("4713", "01");
    for (tag_t target : {rev, second.revs[0], third.revs[0]}) {
        form(target, "");
        attach(target);
    }
    // The temporary vector lives until the end of the full expression, so its data stays valid for
    // the whole call.
    VT_set_preference("JOLV_check_form_A_Item", 1, std::vector<const char*>{"object_desc,Describe it"}.data());
    for (long nth : {1L, 2L, 3L}) {  // killed as the error dataset of the nth target is made
        SCOPED_TRACE(nth);
        // The child works on its own copy of the simulated platform, so the hook and the datasets
        // it makes do not reach the parent. What remains of it is on disk in the shared temporary
        // folder.
        const pid_t child = fork();
        if (child == 0) {
            // SIGKILL cannot be caught, so no destructor or exit handler gets to remove the run
            // folder.
            VT_before_call("DSK_create_dataset_with_id", nth, [](void*) { raise(SIGKILL); }, nullptr);
            check_form({"-obj_type=CheckForm", "-alias=A"});
            // Reached only if the kill did not happen. _exit skips the copied test framework's
            // cleanup, and the normal exit then fails the signal check in the parent.
            _exit(0);
        }
        int status = 0;
        // Waiting also reaps the child, so it is no longer a process, not even a zombie, when the
        // last run looks for folders of dead processes.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run is killed in its middle";
    }
    const std::vector<std::string> left = jolvtest::names_in(temp_.path());
    ASSERT_EQ(private_dirs_left(), 3) << ::testing::PrintToString(left);
    // The folders are only moments old here, and the hour's limit would keep them; ageing them
    // stands in for the wait.
    jolvtest::age_entries_below(temp_.path());  // a folder is as old as what it holds
    EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=A"}), WKF_nogo);
    // Zero covers four folders: the three left by the killed runs and the one this run made for
    // itself.
    EXPECT_EQ(private_dirs_left(), 0) << ::testing::PrintToString(jolvtest::names_in(temp_.path()));
}

TEST_F(CheckFields, AFailedTargetListingKeepsGo) {
    form(rev, "");
    attach(rev);
    pref("JOLV_check_form_A_Item", "object_desc");
    // The empty description would normally give nogo. As the targets cannot be listed, no field is
    // checked, the decision stays go and no summary is pushed.
    VT_fail_call("WKF_ask_attachments", 1, 515101);
    EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=A"}), WKF_go);
    for (const auto& e : errors()) EXPECT_NE(e.code, 919104);
    EXPECT_EQ(private_dirs_left(), 0);
}

TEST_F(CheckFields, ThroughTheServer) {
    // The handler is bound under its registered name and called by that name, so this run covers
    // the path through the server rather than a direct call of the function.
    bind_rule("JOLV-RH-checkObject", "JOLV_RH_check_object");
    attach(it.item);
    pref("JOLV_check_object_S", "object_desc,Describe the item");
    EXPECT_EQ(call_rule("JOLV-RH-checkObject", {"-obj_type=Item", "-alias=S", "-output=error"}), WKF_nogo);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors()[0].text, "Describe the item");
}

// Where the error dataset of a failed target goes by -dataset_to (the last value given wins, its word in any
// letter case), and the summary naming the place.
TEST_F(CheckFields, TheErrorDatasetGoesToTheItemOrTheJob) {
    // Here the last of two values counts, unlike in the argument table of
    // HXWKFActionMessageParser, where the first wins. An unknown word such as folder does not
    // reset the choice to the default job: the earlier item stays in force.
    struct Case {
        std::vector<const char*> where;
        const char* summary;
        int place;  // 3 the job's root task, 2 related to the target's item, 1 related to the target
    } cases[] = {
        {{"-dataset_to=item"}, "Item(s).\n", 2},
        {{"-dataset_to=ITEM"}, "Item(s).\n", 2},
        {{"-dataset_to=target", "-dataset_to=Job"}, "Job.\n", 3},
        {{"-dataset_to=item", "-dataset_to=job"}, "Job.\n", 3},
        {{"-dataset_to=item", "-dataset_to=folder"}, "Item(s).\n", 2},  // another word leaves it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where.back()) + " after " + c.where.front());
        VT_reset();
        SetUp();
        pref("JOLV_check_form_A_Item", "object_desc,Please fill in the description");
        form(rev, "");
        attach(rev);
        std::vector<const char*> args = {"-obj_type=CheckForm", "-alias=A"};
        args.insert(args.end(), c.where.begin(), c.where.end());
        jolvtest::ArgList all(args);
        testing::internal::CaptureStdout();
        WKF_decision_t d = JOLV_RH_check_form({root, all.get()});
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(d, WKF_nogo);
        int count = 0;
        EXPECT_EQ(dataset_text("4711/01", &count), "Please fill in the description\n");
        ASSERT_EQ(count, 1);
        const tag_t* found = nullptr;
        VT_datasets_named("4711/01", &found);
        // All three possible places are compared, with an empty list expected wherever the dataset
        // should not be, so a dataset attached twice would be noticed.
        EXPECT_EQ(attachments(WKF_reference_attachment), c.place == 3 ? std::vector<tag_t>{found[0]} : std::vector<tag_t>{});
        EXPECT_EQ(related(it.item, "ROMB_reference"), c.place == 2 ? std::vector<tag_t>{found[0]} : std::vector<tag_t>{});
        EXPECT_EQ(related(rev, "ROMB_reference"), c.place == 1 ? std::vector<tag_t>{found[0]} : std::vector<tag_t>{});
        ASSERT_FALSE(errors().empty());
        EXPECT_EQ(errors().back().code, 919104);
        EXPECT_EQ(errors().back().text, c.summary);
        TearDown();
    }
}

// -only_for_rev: only the revisions of that id (compared exactly) are looked at; the others, and items, are
// passed over without a message.
TEST_F(CheckFields, OnlyTheRevisionsOfTheGivenId) {
    VT_item_t two = item("4712", "01,02");
    // All three revisions get an empty description, so -only_for_rev alone decides which of them
    // fail.
    for (tag_t r : {rev, two.revs[0], two.revs[1]}) {
        form(r, "");
        attach(r);
    }
    pref("JOLV_check_form_A_Item", "object_desc,Describe it");
    // The id is compared without regard to the item, so 01 hits a revision of both 4711 and 4712.
    // The value 1 does not match 01, and with no revision left to check the answer is go.
    struct Case {
        const char* onlyFor;
        WKF_decision_t decision;
        std::vector<std::string> failed;  // the error datasets made, by name
    } cases[] = {
        {"-only_for_rev=02", WKF_nogo, {"4712/02"}},
        {"-only_for_rev=01", WKF_nogo, {"4711/01", "4712/01"}},
        {"-only_for_rev=1", WKF_go, {}},
        {"-only_for_rev=03", WKF_go, {}},
    };
    // Datasets of earlier rows stay related to their revisions. The second row would otherwise
    // count the 4712/02 dataset of the first again, so those already met are remembered and
    // skipped.
    std::vector<tag_t> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onlyFor);
        DGN_clear_errors();
        EXPECT_EQ(check_form({"-obj_type=CheckForm", "-alias=A", "-dataset_to=target", c.onlyFor}), c.decision);
        std::vector<std::string> failed;
        for (tag_t r : {rev, two.revs[0], two.revs[1]}) {
            for (tag_t ds : related(r, "ROMB_reference")) {
                if (std::find(seen.begin(), seen.end(), ds) != seen.end()) continue;
                seen.push_back(ds);
                char* name = nullptr;
                PRV_ask_value_string(ds, "object_name", &name);
                failed.push_back(jolvtest::take_text(name));
            }
        }
        // The revisions are visited in a fixed order, 4711/01, 4712/01, 4712/02, and the expected
        // names must be listed in that order.
        EXPECT_EQ(failed, c.failed);
        // The stack must be empty exactly when no dataset was made, so revisions passed over leave
        // neither a message nor a summary.
        EXPECT_EQ(errors().empty(), c.failed.empty());
    }
}

}  // namespace
