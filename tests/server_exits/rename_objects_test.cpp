// The rename engine's id substitution, object rename modes, related objects,
// named references, older dataset versions and classification ids.
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rename_fixture.hpp"

namespace {

using jolv::rn::kPerform;
using jolvtest::RenameTest;

// Checks both substitutions on the same texts. The item id is replaced once, at its first place
// and with regard to case. The extended form then replaces the first old revision id behind that
// place: in "ABC-100/A;1-Part" the rest "/A;1-Part" becomes "/B;1-Part", and in "ABC-100
// (ABC-100)" the A of the second id is hit, giving "(BBC-100)". An A before the id stays, as in
// "A-ABC-100", and without the item id nothing changes at all. An empty old id matches at the
// start, so the new id is put in front.
TEST(ChangeString, ReplacesTheFirstOccurrenceOfTheIdsAsCasesGive) {
    struct Case {
        const char* text;
        const char* oldId;
        const char* newId;
        const char* plain;
        bool found;
        const char* extended;  // old revision id A, new revision id B
    } cases[] = {
        {"ABC-100/A;1-Part", "ABC-100", "XYZ-200", "XYZ-200/A;1-Part", true, "XYZ-200/B;1-Part"},
        {"ABC-100 (ABC-100)", "ABC-100", "XYZ-200", "XYZ-200 (ABC-100)", true, "XYZ-200 (BBC-100)"},
        {"abc-100", "ABC-100", "XYZ-200", "abc-100", false, "abc-100"},
        {"ABC-100 drawing", "ABC-100", "ABC-1000", "ABC-1000 drawing", true, "ABC-1000 drawing"},
        {"A-ABC-100", "ABC-100", "XYZ-200", "A-XYZ-200", true, "A-XYZ-200"},
        {"only A here", "ABC-100", "XYZ-200", "only A here", false, "only A here"},
        {"drawing", "", "XYZ-200", "XYZ-200drawing", true, "XYZ-200drawing"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(CJOLV_ReName::ChangeString(c.text, c.oldId, c.newId, out), c.found) << c.text;
        EXPECT_EQ(out, c.plain) << c.text;
        // out still holds the plain result here, so the call has to replace its content and not
        // append to it. The found flag depends on the item id alone and is therefore the same for
        // both forms.
        EXPECT_EQ(CJOLV_ReName::ChangeStringExtended(c.text, c.oldId, "A", c.newId, "B", out), c.found) << c.text;
        EXPECT_EQ(out, c.extended) << c.text;
    }
    // 700 + 7 + 800 = 1507 characters go in, and as both ids have 7 characters the same number
    // must come out, with no cut at a fixed length.
    std::string longText = std::string(700, 'x') + "ABC-100" + std::string(800, 'y');
    std::string out;
    EXPECT_TRUE(CJOLV_ReName::ChangeString(longText.c_str(), "ABC-100", "XYZ-200", out));
    EXPECT_EQ(out, std::string(700, 'x') + "XYZ-200" + std::string(800, 'y')) << "kept whole";
}

// The key is built from the last two arguments of RenameObj and the object's type, here Item,
// ROMB_reference and Text. Mode 0 leaves the name, 1 replaces the id, 2 takes the item's new name
// where the object carried the old one, and 3 combines both with the item's name going first:
// "ABC-100 Bracket" becomes "Clamp", not "XYZ-200 Bracket". Without a key the id is replaced as in
// mode 1, but a present value outside the known modes counts as 0.
TEST_F(RenameTest, ModesDecideNameAndDescriptionOfAnObject) {
    struct Case {
        const char* what;
        const char* settings;  // one row or null
        const char* name;
        const char* oldItemName;
        const char* newItemName;
        const char* expected;
        bool changed;
    } cases[] = {
        {"no settings: the id is replaced", nullptr, "ABC-100 drawing", "Bracket", "New", "XYZ-200 drawing", true},
        {"modes 0/0", "ChangeObjectName.Item.ROMB_reference.Text=0", "ABC-100 drawing", "Bracket", "New",
         "ABC-100 drawing", false},
        {"mode 2 takes the item's new name", "ChangeObjectName.Item.ROMB_reference.Text=2", "Bracket", "Bracket",
         "Clamp", "Clamp", true},
        {"mode 1 keeps it", "ChangeObjectName.Item.ROMB_reference.Text=1", "Bracket", "Bracket", "Clamp", "Bracket",
         false},
        {"mode 3: the item's new name over the substitution", "ChangeObjectName.Item.ROMB_reference.Text=3",
         "ABC-100 Bracket", "ABC-100 Bracket", "Clamp", "Clamp", true},
        {"mode 7 counts as 0", "ChangeObjectName.Item.ROMB_reference.Text=7", "ABC-100 x", "", "", "ABC-100 x",
         false},
        {"mode -1 counts as 0", "ChangeObjectName.Item.ROMB_reference.Text=-1", "ABC-100 x", "", "", "ABC-100 x",
         false},
        {"mode abc counts as 0", "ChangeObjectName.Item.ROMB_reference.Text=abc", "ABC-100 x", "", "", "ABC-100 x",
         false},
    };
    for (const Case& c : cases) {
        settings(c.settings ? std::vector<const char*>{c.settings} : std::vector<const char*>{});
        tag_t ds = object("Text", c.name);
        VT_reset_call_counts();
        // Starts as the opposite of the expected value, so the check fails if RenameObj does not
        // set the flag, also in the cases where nothing changes.
        bool changed = !c.changed;
        ASSERT_EQ(CJOLV_ReName::RenameObj(ds, "XYZ-200", "ABC-100", &changed, c.oldItemName, "", c.newItemName, "",
                                          "Item", "ROMB_reference"),
                  0)
            << c.what;
        EXPECT_EQ(name_of(ds), c.expected) << c.what;
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_EQ(VT_call_count("ELM_ask_description"), 0) << c.what << ": description mode 0 reads nothing";
        EXPECT_EQ(VT_lock_holder(ds), 0) << c.what;
        // An object that keeps its texts must not be saved. Both save functions are added up so
        // that either one would be noticed.
        if (!c.changed) {
            EXPECT_EQ(VT_call_count("DSK_save_myself") + VT_call_count("PRV_save"), 0) << c.what;
        }
    }
    settings({"ChangeObjectName.Item.ROMB_reference.Text=0", "ChangeObjectName.Item.ROMB_reference.Folder=0"});
    tag_t untouched = object("Text", "ABC-100");
    // Reset after the dataset is built, so one PRV_refresh is all that RenameObj may do when
    // neither name nor description can change. Passing null for the changed flag is allowed.
    VT_reset_call_counts();
    ASSERT_EQ(CJOLV_ReName::RenameObj(untouched, "XYZ-200", "ABC-100", nullptr, "", "", "", "", "Item",
                                      "ROMB_reference"),
              0);
    EXPECT_EQ(VT_call_count("PRV_save") + VT_call_count("DSK_save_myself"), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 1) << "no lock taken";
}

TEST_F(RenameTest, BomViewsDescriptionsLongNamesVersionsAndRefusedLocks) {
    // Calls without the last two arguments look up keys with "(null)" in their place. The view
    // shows that these keys are read: without its row the id in its name would be replaced.
    settings({"ChangeObjectName.(null).PSBOMView=4", "ChangeObjectName.(null).Folder=2",
              "ChangeObjectDescription.Item.ROMB_reference.Text=1"});
    tag_t view = object("PSBOMView", "ABC-100-view");
    ASSERT_EQ(CJOLV_ReName::RenameObj(view, "XYZ-200", "ABC-100"), 0);
    EXPECT_EQ(name_of(view), "ABC-100-view") << "mode 4 without a new item name never changes";
    tag_t folder = object("Folder", "ABC-100-f");
    ASSERT_EQ(CJOLV_ReName::RenameObj(folder, "XYZ-200", "ABC-100"), 0);
    EXPECT_EQ(name_of(folder), "XYZ-200-f") << "mode 2 acts as 1";

    // 7 + 121 = 128 characters. The new id XYZ-20000 is two longer, so the result would have 130
    // and loses its last two n: 9 + 119 = 128.
    tag_t ds = object("Text", ("ABC-100" + std::string(121, 'n')).c_str());
    VT_set_prop_string(ds, "object_desc", "for ABC-100");
    // Gives the dataset a second version under the same name. A rename saved the ordinary way
    // would add a third, so the count of two afterwards shows the difference.
    new_version(ds, ("ABC-100" + std::string(121, 'n')).c_str());
    ASSERT_EQ(version_names(ds).size(), 2u);
    ASSERT_EQ(CJOLV_ReName::RenameObj(ds, "XYZ-20000", "ABC-100", nullptr, "", "", "", "", "Item", "ROMB_reference"),
              0);
    EXPECT_EQ(name_of(ds), "XYZ-20000" + std::string(119, 'n')) << "130 characters written as 128";
    EXPECT_STREQ(VT_get_saved_prop_string(ds, "object_desc"), "for XYZ-20000");
    EXPECT_EQ(version_names(ds).size(), 2u) << "saved in place";

    tag_t locked = object("Text", "ABC-100 drawing");
    // The lock is held by another session, so RenameObj cannot take it. It hands back the failure
    // and leaves the name alone.
    VT_lock_by_other_session(locked, "bob", "host2");
    EXPECT_EQ(CJOLV_ReName::RenameObj(locked, "XYZ-200", "ABC-100"), 33030);
    EXPECT_EQ(name_of(locked), "ABC-100 drawing");
}

TEST_F(RenameTest, LockIsGivenBackWhenAWriteFails) {
    tag_t ds = object("Text", "ABC-100 drawing");
    // Armed after the dataset is built, so the failing call is the one RenameObj makes while it
    // holds the lock.
    VT_fail_call("ELM_set_name", 1, 4711);
    EXPECT_EQ(CJOLV_ReName::RenameObj(ds, "XYZ-200", "ABC-100"), 4711);
    EXPECT_EQ(VT_lock_holder(ds), 0);
    tag_t withRef = object("Text", "ABC-100");
    tag_t file = writable(file_object("ABC_100.prt"));
    VT_add_dataset_ref(withRef, "UGPART", FXR_binary_file, file);
    // The same rule for a file behind a named reference: the save fails after the lock was taken,
    // so the lock is released and the stored original name stays the old one.
    VT_fail_call("PRV_save", 1, 4712);
    EXPECT_EQ(CJOLV_ReName::RenameNamedRef(withRef, "ABC-100", "XYZ-200"), 4712);
    EXPECT_EQ(VT_lock_holder(file), 0);
    EXPECT_STREQ(VT_file_original_name(file), "ABC_100.prt");
}

TEST_F(RenameTest, NamedReferencesFollowTheDatasetsNewText) {
    settings({"ExcludeDatasetNR.Text=Thumbnail"});
    // File names are compared with the id in its underscore form, so ABC_100.prt follows and
    // ABC-100.prt does not. The part before the hyphen alone, ABC.prt, also becomes XYZ_200.prt.
    // The whole name before the extension has to match, which leaves ABC_100_sheet2.dwg as it is,
    // and a file without an extension is handled too. The Thumbnail entry would match but is
    // excluded by the setting.
    struct Case {
        const char* ref;
        const char* original;
        const char* expected;
    } files[] = {
        {"F1", "ABC_100.prt", "XYZ_200.prt"},        {"F2", "ABC-100.prt", "ABC-100.prt"},
        {"F3", "ABC.prt", "XYZ_200.prt"},            {"F4", "ABC_100_sheet2.dwg", "ABC_100_sheet2.dwg"},
        {"F5", "ABC_100", "XYZ_200"},                {"Thumbnail", "ABC_100.jpg", "ABC_100.jpg"},
    };
    // The dataset already has its new name, as references are renamed after it; the old and new
    // texts are passed to RenameNamedRef separately.
    tag_t ds = object("Text", "XYZ-200");
    std::vector<tag_t> fileTags;
    for (const Case& c : files) {
        fileTags.push_back(writable(file_object(c.original)));
        VT_add_dataset_ref(ds, c.ref, FXR_binary_file, fileTags.back());
    }
    tag_t named = object("Folder", "ABC-100");
    tag_t other = object("Folder", "Other");
    // References to objects instead of files are compared with the id as written, hyphen included:
    // the folder ABC-100 is renamed and "Other" is not.
    VT_add_dataset_ref(ds, "O1", DSK_PART_OF, named);
    VT_add_dataset_ref(ds, "O2", DSK_PART_OF, other);
    ASSERT_EQ(CJOLV_ReName::RenameNamedRef(ds, "ABC-100", "XYZ-200"), 0);
    for (size_t i = 0; i < fileTags.size(); ++i)
        EXPECT_STREQ(VT_file_original_name(fileTags[i]), files[i].expected) << files[i].original;
    EXPECT_EQ(name_of(named), "XYZ-200");
    EXPECT_EQ(name_of(other), "Other");
    EXPECT_EQ(count_in_log("Rename Skip NamedReference: Thumbnail\n"), 1);
    for (tag_t t : fileTags) EXPECT_EQ(VT_lock_holder(t), 0);
}

// Drives ProcessRelatedObj for a single relation at a time, with item_ as the primary object.
// process() supplies the old and new ids and names itself, so the tests depend on the secondary
// object, the relation type and the settings, not on an id stored at the item.
class RelatedObjects : public RenameTest {
protected:
    // Action 11 is the test pass and 15, which is 11 + 4, the perform pass. The exclusion list is
    // one string with a semicolon on both sides of each relation name. A caller that does not care
    // about the changed flag gets a local one, so the function always receives a valid pointer.
    int process(const LNK_relation_t& relation, int action, const char* exclusion = ";;ROMB_based_on;",
                bool* changed = nullptr) {
        jolv::rn::OldValues old{"ABC-100", "A", "Bracket", ""};
        jolv::rn::NewValues fresh{"XYZ-200", nullptr, "XYZ-200", ""};
        bool local = false;
        return ProcessRelatedObj(relation, exclusion, "Item", action, old, fresh, changed ? changed : &local);
    }
    void SetUp() override {
        RenameTest::SetUp();
        item_ = writable(VT_create_workspace_object("Item", "Bracket"));
    }
    tag_t item_ = 0;
};

TEST_F(RelatedObjects, ExclusionsAndObjectsThatAreNeverFollowed) {
    tag_t based = object("Text", "ABC-100 base");
    // ROMB_based_on is in the default list, so the dataset keeps its name although it holds the
    // old id. A skipped relation is a success, not an error.
    EXPECT_EQ(process(relation_to(item_, based, "ROMB_based_on"), 15), 0);
    EXPECT_EQ(name_of(based), "ABC-100 base");
    VT_define_type("ROMB_ref", "RombRelation", "RombRelation");
    tag_t ref = object("Text", "ABC-100 ref");
    settings({"ExcludeItemRelations=ROMB_reference"});
    // ROMB_ref is skipped although the list holds just the longer name ROMB_reference.
    EXPECT_EQ(process(relation_to(item_, ref, "ROMB_ref"), 15, ";ROMB_reference;ROMB_based_on;"), 0);
    EXPECT_EQ(count_in_log("Rename Skip Relation:ROMB_ref\n"), 1);
    EXPECT_EQ(name_of(ref), "ABC-100 ref");
    // A release status is neither a workspace object nor a classification object, so it is passed
    // over with a log line even though its relation is not excluded.
    tag_t status = VT_add_release_status(item_, "Released", date_s{2020, 1, 1, 0, 0, 0});
    EXPECT_EQ(process(relation_to(item_, status, "ROMB_reference"), 15), 0);
    EXPECT_EQ(count_in_log("Rename Skip non WorkspaceObjects/ICOs in Relation:ROMB_reference\n"), 1);
}

TEST_F(RelatedObjects, CheckedOutFormIsRefusedInTheTestPassUnlessWriteAccessIsIgnored) {
    tag_t form = object("Item Master", "ABC-100");
    VT_set_checked_out(form, true);
    LNK_relation_t relation = relation_to(item_, form, "ROMB_reference");
    // The test pass has to refuse the form, since the perform pass would otherwise stop halfway.
    // The refusal is also pushed as exactly one error with the same code.
    EXPECT_EQ(process(relation, 11), jolv::rn::kNotModifiable);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), jolv::rn::kNotModifiable);
    struct Case {
        const char* value;
        int testPass;
    } cases[] = {{"1x", 0}, {"yes", jolv::rn::kNotModifiable}};
    for (const Case& c : cases) {
        // The row has to stay alive through settings(), which receives a plain pointer into it.
        // The value 1x switches the key on, while yes leaves the refusal in place.
        std::string row = std::string("IgnoreNoWriteAccess.Item.ROMB_reference.Item Master=") + c.value;
        settings({row.c_str()});
        EXPECT_EQ(process(relation, 11), c.testPass) << c.value;
    }
    settings({"IgnoreNoWriteAccess.Item.ROMB_reference.Item Master=1"});
    bool changed = true;
    // In the perform pass the ignored form is neither renamed nor left locked; a log line records
    // that it kept its name.
    EXPECT_EQ(process(relation, 15, ";;ROMB_based_on;", &changed), 0);
    EXPECT_EQ(name_of(form), "ABC-100") << "left as it is in the perform pass";
    EXPECT_EQ(VT_lock_holder(form), 0);
    EXPECT_EQ(count_in_log("Rename: Item Master ABC-100 is not modifiable and keeps its name\n"), 1);
}

TEST_F(RelatedObjects, RenamedDatasetRenamesItsOlderVersionsNewestFirst) {
    tag_t ds = object("Text", "ABC-100 v1");
    new_version(ds, "ABC-100 v2");
    new_version(ds, "ABC-100 v3");
    // Four versions exist now, and the newest name decides: older ones get "XYZ-200 drawing", not
    // their own text with the id replaced, so the oldest does not become "XYZ-200 v1".
    new_version(ds, "ABC-100 drawing");
    tag_t anchor = 0, middle = 0;
    DSK_ask_dataset_anchor(ds, &anchor);
    // The versions are objects of their own, so each of the three older ones needs its own write
    // access. Index 1 is "ABC-100 v2".
    for (int i = 0; i < 3; ++i) {
        tag_t v = 0;
        DSK_ask_anchor_revision(anchor, i, &v);
        writable(v);
        if (i == 1) middle = v;
    }
    // One checked-out version must not stop the others: it keeps its name, and both the newer and
    // the older one are still renamed.
    VT_set_checked_out(middle, true);
    int mark = 0;
    DGN_set_protect_mark(&mark);
    // An error that was there before the call. Clearing what the version loop pushed must leave
    // this one, so the count afterwards is one and not zero.
    DGN_store_error(DGN_severity_error, 4711);
    ASSERT_EQ(process(relation_to(item_, ds, "ROMB_reference"), 15), 0);
    EXPECT_EQ(version_names(ds),
              (std::vector<std::string>{"XYZ-200 drawing", "ABC-100 v2", "XYZ-200 drawing", "XYZ-200 drawing"}));
    EXPECT_EQ(VT_error_count(), 1) << "9112 at the end cleared back to the mark";
    DGN_clear_protect_mark(mark);

    // The counterpart: "Plain" holds no old id, so the dataset is not renamed. Its older version
    // and its file then stay as well, although ABC_100.prt would match if the references were
    // followed.
    tag_t kept = object("Text", "Plain");
    new_version(kept, "Plain");
    tag_t file = writable(file_object("ABC_100.prt"));
    VT_add_dataset_ref(kept, "UGPART", FXR_binary_file, file);
    ASSERT_EQ(process(relation_to(item_, kept, "ROMB_reference"), 15), 0);
    EXPECT_EQ(version_names(kept), (std::vector<std::string>{"Plain", "Plain"}));
    EXPECT_STREQ(VT_file_original_name(file), "ABC_100.prt");
}

TEST_F(RelatedObjects, ClassificationIdFollowsTheItemId) {
    // A classification object is renamed through its id property rather than object_name.
    // ABC-100-CLS becomes XYZ-200-CLS with one save, and the lock is released.
    tag_t ico = VT_create_object("icm0", nullptr);
    VT_set_prop_string(ico, "id", "ABC-100-CLS");
    VT_reset_call_counts();
    ASSERT_EQ(process(relation_to(item_, ico, "ROMB_reference"), 15), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(ico, "id"), "XYZ-200-CLS");
    EXPECT_EQ(VT_call_count("KDB_save_instances"), 1);
    EXPECT_EQ(VT_lock_holder(ico), 0);
    tag_t other = VT_create_object("icm0", nullptr);
    VT_set_prop_string(other, "id", "OTHER-CLS");
    VT_reset_call_counts();
    // Without the old id in its text the object is neither refreshed nor saved, so no lock is
    // needed. The new revision id may be null.
    ASSERT_EQ(ChangeIcoId(other, "ABC-100", "A", "XYZ-200", nullptr, 15), 0);
    EXPECT_EQ(VT_call_count("KDB_refresh_instances_any_class"), 0);
    EXPECT_EQ(VT_call_count("KDB_save_instances"), 0);
    EXPECT_STREQ(VT_get_saved_prop_string(other, "id"), "OTHER-CLS");
}

}  // namespace
