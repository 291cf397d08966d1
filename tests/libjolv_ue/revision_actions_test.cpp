// The revision actions and the template's datasets: the template choice, what a new revision gets of
// the template, and the revise, save and save-as actions bound to platform messages and run through
// the host in their layouts.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/hks.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/testing_datasets.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copyrev_internal.hpp"
#include "ue_fixture.hpp"

namespace {

// Runs the template copy and the default values for new revisions on a test platform and reads the
// outcome back from relations, saved form properties, locks and the log. RevisionActions builds
// the types, two templates and two items; Revise and SaveAs bind one post action to a message and
// send it through the host. The test builds the new revision beforehand, so the message only
// triggers the action. Settings must be in place before the call that reads them, since a
// converted preference is kept while the cache is on.
constexpr date_s kReleased = {2026, 0, 1, 12, 0, 0};

class RevisionActions : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        VT_define_item_type("Design", "Item", "DesignRevision", "Design Master", "Design Revision Master");
        VT_define_property("Design Revision Master", "a", PRV_string, false);
        VT_define_property("Design Master", "a", PRV_string, false);
        VT_define_dataset_type("PDF", nullptr, 0, 0, nullptr);
        VT_define_type("ROMB_classification", "Relation", "Relation");
        const char* fields[] = {"note"};
        VT_define_form_type("Sheet", 1, fields, nullptr);
        tpl1 = template_item("TPL-1");
        template_item("TPL-2");
        // D-1 has two revisions and S-1 one because template rows are matched by the number of
        // revisions: DesignRevision.2 fits D-1, DesignRevision.1 fits S-1.
        design = VT_build_item("Design", "D-1", "d", "A,B");
        single = VT_build_item("Design", "S-1", "s", "A");
    }
    // A template item whose latest revision holds the dataset "<id>.pdf" under ROMB_specification.
    static tag_t template_item(const char* id) {
        VT_item_t t = VT_build_item("Item", id, id, "A");
        tag_t pdf = VT_create_workspace_object("PDF", (std::string(id) + ".pdf").c_str());
        VT_relate(t.revs[0], pdf, "ROMB_specification");
        return t.revs[0];
    }
    static void rows(const char* section, std::vector<const char*> values) {
        JOLV_CreateProfileFromPref(section, static_cast<int>(values.size()), values.data(), JOLV_PREF_PROFILE_NAME,
                                   true);
    }
    // The names of the revision's secondary objects (other than its master form), in relation order.
    static std::string carried(tag_t revision) {
        int count = 0;
        LNK_relation_t* relations = nullptr;
        LNK_list_secondary_objects(revision, NULLTAG, &count, &relations);
        std::string names;
        for (int i = 0; i < count; ++i) {
            const char* name = VT_get_prop_string(relations[i].secondary, "object_name");
            if (relations[i].relation_type == type_tag("ROMB_master_form")) continue;
            // Names are joined by a blank and may hold one themselves, so "ABC-S-1.pdf check
            // sheet" stands for two objects, not three. An object without a name shows as ?.
            names += std::string(names.empty() ? "" : " ") + (name ? name : "?");
        }
        HPA_free(relations);
        return names;
    }
    tag_t tpl1 = NULLTAG;
    VT_item_t design, single;
};

// A row of the group eng wins over the plain one; an empty group row hides the plain one but still
// lets equal=1 supply TPL-2. With two revisions greater_equal=3 does not fit and the equal=2 row
// after it is not taken either, while greater_equal=2 alone gives TPL-1. A limit that is no
// number, such as x, matches nothing, and equal_rev_id minds the case: b misses revision B.
TEST_F(RevisionActions, TheTemplateIsChosenByTypeCountGroupAndRevisionId) {
    struct Case {
        std::vector<const char*> rows;
        bool second;  // the new revision is D-1/B (2 revisions), else S-1/A (1)
        const char* carried;
    } cases[] = {
        {{"DesignRevision.1=TPL-1", "eng.DesignRevision.1=TPL-2"}, false, "TPL-2.pdf"},
        {{"DesignRevision.1=TPL-1"}, false, "TPL-1.pdf"},
        {{"DesignRevision.1=TPL-1", "eng.DesignRevision.1=", "DesignRevision.equal=1~TPL-2"}, false, "TPL-2.pdf"},
        {{"DesignRevision.greater_equal=3~TPL-1", "DesignRevision.equal=2~TPL-2"}, true, ""},
        {{"DesignRevision.greater_equal=2~TPL-1"}, true, "TPL-1.pdf"},
        {{"DesignRevision.equal=0~TPL-1"}, false, ""},
        {{"DesignRevision.greater_equal=x~TPL-1"}, false, ""},
        {{"DesignRevision.equal_rev_id=b~TPL-1"}, true, ""},
        {{"DesignRevision.equal_rev_id=B~TPL-1"}, true, "TPL-1.pdf"},
        {{"Other=1"}, false, ""},
        {{"DesignRevision.1=TPL"}, false, ""},
    };
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        JOLV_DeletePrefProfile();
        rows("JOLV_AutoCreateDataset", c.rows);
        // The flag doubles as index: false builds N-1 with A alone and takes revs[0], true builds
        // N-2 with A and B and takes revs[1].
        tag_t revision = VT_build_item("Design", c.second ? "N-2" : "N-1", "n", c.second ? "A,B" : "A").revs[c.second];
        EXPECT_EQ(_JOLV_AutoCreateDataSets(revision), 0) << c.rows[0];
        EXPECT_EQ(carried(revision), c.carried) << c.rows[0];
    }
    EXPECT_TRUE(logged("_JOLV_AutoCreateDataSets: Key DesignRevision.equal_rev_id not supported by [AutoCreateDataset]\n"))
        << log();
    EXPECT_TRUE(logged("_JOLV_AutoCreateDataSets: Template TPL not found\n"));
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The template holds a dataset, a form, a classification object and a folder, and the revision
// ends up with counterparts of the first two only. The naming rule turns ABC-TPL-3.pdf into
// ABC-S-1.pdf: the template's item id gives way to that of the new item.
TEST_F(RevisionActions, TheNewRevisionGetsCopiesOfDatasetsAndNewFormsOnly) {
    tag_t tpl = VT_build_item("Item", "TPL-3", "template", "A").revs[0];
    tag_t pdf = VT_create_workspace_object("PDF", "ABC-TPL-3.pdf");
    tag_t spec = type_tag("ROMB_specification");
    tag_t user_data = VT_create_workspace_object("Folder", "user data");
    tag_t relation = NULLTAG;
    ASSERT_EQ(LNK_create_relation(tpl, pdf, spec, user_data, &relation), 0);
    ASSERT_EQ(LNK_save_relation(relation), 0);
    tag_t sheet = VT_create_workspace_object("Sheet", "check sheet");
    VT_set_prop_string(sheet, "note", "filled in");
    VT_relate(tpl, sheet, "ROMB_reference");
    VT_relate(tpl, VT_create_object("icm0", "icm0"), "ROMB_classification");
    VT_relate(tpl, VT_create_workspace_object("Folder", "a folder"), "ROMB_reference");
    preference("JOLV_CopyDataSetNames", {"PDF=%s~ITEMID"});
    rows("JOLV_AutoCreateDataset", {"DesignRevision.1=TPL-3"});
    EXPECT_EQ(_JOLV_AutoCreateDataSets(single.revs[0]), 0);
    EXPECT_EQ(carried(single.revs[0]), "ABC-S-1.pdf check sheet");
    int count = 0;
    LNK_relation_t* relations = nullptr;
    LNK_list_secondary_objects(single.revs[0], spec, &count, &relations);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(relations[0].user_data, user_data);
    EXPECT_NE(relations[0].secondary, pdf) << "a copy";
    HPA_free(relations);
    const tag_t* sheets = nullptr;
    ASSERT_EQ(VT_secondary_objects(single.revs[0], "ROMB_reference", &sheets), 1);
    EXPECT_NE(sheets[0], sheet);
    // The new form starts empty: the note filled in on the template must not come through. A null
    // value and an empty one both pass.
    EXPECT_EQ(VT_get_prop_string(sheets[0], "note") ? std::string(VT_get_prop_string(sheets[0], "note")) : "", "");
    // Without a rule the exit leaves the name to the platform: the copy is named like the template's.
    preference("JOLV_CopyDataSetNames", {});
    // With the cache off and the profile gone, the emptied naming preference takes effect instead
    // of the rule converted for S-1. The deletion takes the template rows along, so they are
    // written again.
    JOLV_SetDisableLocPrefCache(true);
    JOLV_DeletePrefProfile();
    rows("JOLV_AutoCreateDataset", {"DesignRevision.1=TPL-3"});
    tag_t other = VT_build_item("Design", "S-2", "s", "A").revs[0];
    EXPECT_EQ(_JOLV_AutoCreateDataSets(other), 0);
    EXPECT_EQ(carried(other), "ABC-TPL-3.pdf check sheet");
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The revise message: source revision, new revision id, pointer to the new revision.
class Revise : public RevisionActions {
protected:
    void SetUp() override {
        RevisionActions::SetUp();
        HKS_method_t revise = VT_define_method("DesignRevision", nullptr, "revise");
        ASSERT_EQ(HKS_add_action(revise, HKS_post_action, JOLV_CopyRev, nullptr), 0);
        // The new revision exists before the message is sent, so D-1 already counts two revisions
        // and the key ending in 2 fits.
        preference("JOLV_AutoCreateDataset", {"DesignRevision.2=TPL-1"});
        preference("JOLV_SetDefault_DesignRevision_Revise", {"SrcRevStatusRegex=Released", "Value=a=revised"});
    }
    // The source goes in twice, as the object the message is sent to and as its first argument.
    // The new revision is passed by pointer, and the action reads the tag behind it; a NULLTAG
    // there is logged and answered with 0.
    int revise(tag_t source, const char* id, tag_t* revision) {
        return VLH_call_method("DesignRevision", nullptr, "revise", source, source, id, revision);
    }
};

TEST_F(Revise, ANewRevisionGetsTheTemplateAndTheDefaultsOfItsSource) {
    tag_t none = NULLTAG;
    EXPECT_EQ(revise(design.revs[0], "B", &none), 0);
    EXPECT_TRUE(logged("JOLV_CopyRev:*ptagRevDest=NULLTAG\n"));
    VT_add_release_status(design.revs[0], "Released", kReleased);
    tag_t revision = design.revs[1];
    EXPECT_EQ(revise(design.revs[0], "B", &revision), 0);
    EXPECT_TRUE(logged("JOLV_CopyRev:" + std::to_string(design.revs[0]) + " B " + std::to_string(revision) + "\n"))
        << log();
    EXPECT_EQ(carried(revision), "TPL-1.pdf");
    // Asking for the saved value means that setting the property without saving the form would
    // fail here. The form's lock must be given back as well.
    EXPECT_EQ(VT_get_saved_prop_string(design.rev_masters[1], "a"), std::string("revised"));
    EXPECT_EQ(VT_lock_holder(design.rev_masters[1]), 0);
    const int converted = count_in_log("Converted ");
    tag_t third = VT_add_revision(design.item, "C");
    EXPECT_EQ(revise(design.revs[1], "C", &third), 0);
    EXPECT_EQ(count_in_log("Converted "), converted) << "the cache keeps the first conversion";
    EXPECT_EQ(VT_live_hpa_blocks(), 0) << "(the profile lives for the process)";
}

// With no status on revision A the pattern Released finds no match: the action still answers 0,
// but nothing is saved on the master form of B.
TEST_F(Revise, TheSourceStatusPatternHoldsBackTheDefaults) {
    tag_t revision = design.revs[1];
    EXPECT_EQ(revise(design.revs[0], "B", &revision), 0);
    EXPECT_EQ(VT_get_saved_prop_string(design.rev_masters[1], "a"), nullptr) << "a source without status";
}

TEST_F(Revise, WithTheCacheOffEveryReviseConvertsAgain) {
    JOLV_SetDisableLocPrefCache(true);
    tag_t revision = design.revs[1];
    EXPECT_EQ(revise(design.revs[0], "B", &revision), 0);
    const int converted = count_in_log("Converted ");
    EXPECT_EQ(revise(design.revs[0], "B", &revision), 0);
    EXPECT_GT(count_in_log("Converted "), converted);
}

// The save message: the object, the one-byte logical "is new".
TEST_F(RevisionActions, SaveAppliesTheNewItemDefaultsOnlyToANewObject) {
    HKS_method_t save = VT_define_method("DesignRevision", nullptr, "save");
    ASSERT_EQ(HKS_add_action(save, HKS_post_action, JOLV_CreateRev, nullptr), 0);
    preference("JOLV_SetDefault_DesignRevision_NewItem", {"Value=a=new"});
    // The call with false comes first: once the call with true has written the value, an unwanted
    // write by the other could no longer be seen.
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "save", design.revs[1], design.revs[1], false), 0);
    EXPECT_TRUE(logged("ROMB_Save_msg flag isNew: 0\n"));
    EXPECT_EQ(VT_get_saved_prop_string(design.rev_masters[1], "a"), nullptr);
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "save", design.revs[1], design.revs[1], true), 0);
    EXPECT_EQ(VT_get_saved_prop_string(design.rev_masters[1], "a"), std::string("new"));
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "save", design.revs[1], NULLTAG, true), 0);
    EXPECT_TRUE(logged("JOLV_CreateRev:*ptagRevDest = NULLTAG\n"));
}

// The deep copy of a save-as: new revision, operation, three placeholders, pointer to the count,
// pointer to the array of copied objects.
class SaveAs : public RevisionActions {
protected:
    void SetUp() override {
        RevisionActions::SetUp();
        HKS_method_t copy = VT_define_method("DesignRevision", nullptr, "deepcopy");
        ASSERT_EQ(HKS_add_action(copy, HKS_post_action, JOLV_CreateItemFromRev, nullptr), 0);
        VT_define_type("Family Folder", "Folder", "Folder");
        preference("JOLV_SetDefault_DesignRevision_SaveAs", {"Value=a=copied"});
    }
    // Count and array are passed by address, as the message lays them out, and are locals of this
    // call, valid only until it returns.
    int save_as(tag_t revision, const char* operation, std::vector<tag_t> copied) {
        int count = static_cast<int>(copied.size());
        tag_t* objects = copied.data();
        return VLH_call_method("DesignRevision", nullptr, "deepcopy", revision, revision, operation, nullptr, nullptr,
                               nullptr, &count, &objects);
    }
    // The folder hangs on the item, not on a revision, so the action has to look up the revision's
    // item before it can cut.
    tag_t family(const char* type) {
        tag_t folder = VT_create_workspace_object(type, "Family Members");
        VT_relate(design.item, folder, "ROMB_reference");
        return folder;
    }
    int references() {
        const tag_t* objects = nullptr;
        return VT_secondary_objects(design.item, "ROMB_reference", &objects);
    }
};

// The operation is compared with its case, so saveas is ignored just like Revise. Of several
// copied master forms the last one is filled: given the form of revision A and then the loose
// form, only the loose one receives the value.
TEST_F(SaveAs, OnlyTheSaveAsOperationIsHandled) {
    tag_t form = VT_create_workspace_object("Design Revision Master", "copied form");
    for (const char* operation : {"saveas", "Revise"}) {
        EXPECT_EQ(save_as(design.revs[1], operation, {form}), 0);
        EXPECT_EQ(VT_get_saved_prop_string(form, "a"), nullptr) << operation;
    }
    EXPECT_EQ(save_as(NULLTAG, "SaveAs", {form}), 0);
    EXPECT_TRUE(logged("JOLV_CopyItemFromRev:*ptagRevDest = NULLTAG\n"));
    EXPECT_EQ(save_as(design.revs[1], "SaveAs", {design.rev_masters[0], form}), 0);
    EXPECT_EQ(VT_get_saved_prop_string(form, "a"), std::string("copied")) << "the last copied master form";
    EXPECT_EQ(VT_get_saved_prop_string(design.rev_masters[0], "a"), nullptr);
}

// Each item gets three folders of the same name, two of type Folder and one of a derived type. The
// value 1 cuts two of them, leaving one reference and two log lines; 0 and 2 leave all three. The
// count alone does not tell which folder stays.
TEST_F(SaveAs, TheFamilyMembersFolderIsCutWhenConfigured) {
    struct Case {
        const char* value;
        int left;
    } cases[] = {{"CutFamilyMemberFolder=0", 3}, {"CutFamilyMemberFolder=2", 3}, {"CutFamilyMemberFolder=1", 1}};
    // The preference changes with each case, and the cache would hold on to the first conversion.
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        // The setting's text serves as item id, so each case has its own item; design is replaced
        // too because family and references work on it.
        VT_item_t fresh = VT_build_item("Design", c.value, "x", "A");
        design = fresh;
        family("Folder");
        family("Folder");
        family("Family Folder");
        preference("JOLV_CopyRev", {c.value});
        EXPECT_EQ(save_as(design.revs[0], "SaveAs", {}), 0) << c.value;
        EXPECT_EQ(references(), c.left) << c.value;
    }
    EXPECT_EQ(count_in_log("Cut Family Members Folder\n"), 2);
}

TEST_F(SaveAs, AFailedItemLookupOfTheCutIsReturnedAndNoDefaultsApplied) {
    preference("JOLV_CopyRev", {"CutFamilyMemberFolder=1"});
    tag_t form = VT_create_workspace_object("Design Revision Master", "copied form");
    // The failure is tied to the third lookup, so one lookup more or less ahead of the cut would
    // move it to another step and this number must follow.
    VT_fail_call("ART_ask_item_of_rev", 3, 919800);
    EXPECT_EQ(save_as(design.revs[1], "SaveAs", {form}), 919800)
        << "the first two lookups are the section conversion's and the template choice's";
    EXPECT_EQ(VT_get_saved_prop_string(form, "a"), nullptr);
}

// The template has two datasets, and making the second relation fails. The first copy stays on the
// revision, and the error does not reach the caller, unlike the failed lookup in the save-as. The
// memory blocks must be freed on this path too.
TEST_F(Revise, AFailingStepInsideStillAnswersZeroAndKeepsWhatWasMade) {
    tag_t second_pdf = VT_create_workspace_object("PDF", "second.pdf");
    VT_relate(tpl1, second_pdf, "ROMB_specification");
    VT_fail_call("LNK_create_relation", 2, 919801);
    tag_t revision = design.revs[1];
    EXPECT_EQ(revise(design.revs[0], "B", &revision), 0);
    EXPECT_EQ(carried(revision), "TPL-1.pdf");
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

}  // namespace

namespace {

// The relations the new revision gets to the copies of the template's datasets and forms are new objects,
// locked for the session that made them: each is given back once saved.
TEST_F(RevisionActions, TheRelationsToTheCopiesAreGivenBack) {
    tag_t tpl = VT_build_item("Item", "TPL-3", "template", "A").revs[0];
    VT_relate(tpl, VT_create_workspace_object("PDF", "ABC-TPL-3.pdf"), "ROMB_specification");
    VT_relate(tpl, VT_create_workspace_object("Sheet", "check sheet"), "ROMB_reference");
    rows("JOLV_AutoCreateDataset", {"DesignRevision.1=TPL-3"});
    EXPECT_EQ(_JOLV_AutoCreateDataSets(single.revs[0]), 0);
    int count = 0;
    LNK_relation_t* relations = nullptr;
    ASSERT_EQ(LNK_list_all_related_objects(single.revs[0], &count, &relations), 0);
    int copied = 0;
    for (int i = 0; i < count; ++i) {
        if (relations[i].relation_type != type_tag("ROMB_specification") &&
            relations[i].relation_type != type_tag("ROMB_reference"))
            continue;
        // Without this counter the test would pass when nothing was copied, as no lock would then
        // be looked at.
        ++copied;
        EXPECT_EQ(VT_lock_holder(relations[i].relation), 0) << "relation " << i;
    }
    HPA_free(relations);
    EXPECT_EQ(copied, 2) << "the dataset's and the form's";
}

}  // namespace
