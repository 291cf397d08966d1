/*
 * Checks the object model as callers see it: classes and types, creation through create inputs,
 * typed and displayed properties, locks, loading, searches, relations and sites. Each test starts
 * from a reset standard model, builds its objects with VT_ helpers or create inputs, and compares
 * the status and results of the calls. Results handed out as HPA blocks go through the take
 * helpers, which copy and free them, or are freed directly. This matters because the fixture
 * compares the number of live blocks before and after each test, so a forgotten free fails the
 * test.
 */
#include <velmora/art.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/svt.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

class ObjectModel : public ::testing::Test {
protected:
    // The block count is taken last, so that anything the model definition itself holds belongs to
    // the baseline.
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        live_ = VT_live_hpa_blocks();
    }
    // One block left over, or one too many given back, changes the count and fails the test, even
    // when its own checks passed.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), live_); }

    // Turns an array handed out by a call into a vector and frees the block. Call it once per
    // result, since the pointer is dead afterwards; a count of 0 with a null pointer gives an
    // empty vector.
    std::vector<tag_t> take(int n, tag_t* tags) {
        std::vector<tag_t> v(tags, tags + n);
        HPA_free(tags);
        return v;
    }
    // A null text becomes "<null>", so that a check against "" fails when the call gave no text at
    // all.
    std::string take(char* text) {
        std::string s = text ? text : "<null>";
        HPA_free(text);
        return s;
    }
    // A name that is not found fails the test but still returns the tag, so the calling line goes
    // on with whatever the lookup left there.
    tag_t cls(const char* name) {
        tag_t t = 0;
        EXPECT_EQ(KDB_class_id_of_class(name, &t), 0);
        return t;
    }
    long live_ = 0;
};

TEST_F(ObjectModel, ClassTreeAnswersDescendantsAndNearestAncestorsFirst) {
    bool answer = false;
    // The possible ancestor comes first and the possible descendant second. Item and ItemRevision
    // are not in one line of descent, so the second question answers false with status 0.
    EXPECT_EQ(KDB_is_descendant(cls("WorkspaceObject"), cls("ItemRevision"), &answer), 0);
    EXPECT_TRUE(answer);
    EXPECT_EQ(KDB_is_descendant(cls("Item"), cls("ItemRevision"), &answer), 0);
    EXPECT_FALSE(answer);
    // The added class sits below ItemRevision, so its ancestors read ItemRevision, then
    // WorkspaceObject; the class itself is not in the list.
    VT_define_class("PartRevisionClass", "ItemRevision");
    int n = 0;
    tag_t* parents = nullptr;
    ASSERT_EQ(KDB_superclasses_of_class(cls("PartRevisionClass"), &n, &parents), 0);
    EXPECT_EQ(take(n, parents), (std::vector<tag_t>{cls("ItemRevision"), cls("WorkspaceObject")}));
    // Starts at 1 so that the 0 checked below must have been written by the failed lookup.
    tag_t none = 1;
    EXPECT_EQ(KDB_class_id_of_class("NoSuchClass", &none), KDB_class_not_found);
    EXPECT_EQ(none, 0u);
}

TEST_F(ObjectModel, DescribeClassGivesOnlyTheClassesOwnAttributes) {
    int n = 0, descriptor = 0;
    tag_t* ids = nullptr;
    char* app = nullptr;
    ASSERT_EQ(KDB_describe_class(cls("ItemRevision"), 0, nullptr, &app, &descriptor, &n, &ids), 0);
    EXPECT_EQ(take(app), "ItemRevision");
    std::vector<tag_t> own = take(n, ids);
    tag_t structure = 0;
    ASSERT_EQ(KDB_attr_id_of_attr("ItemRevision", "structure_revisions", &structure), 0);
    // The size is asserted before own[2] is read, so a shorter list stops the test instead of
    // reading past the end.
    ASSERT_EQ(own.size(), 3u);
    EXPECT_EQ(own[2], structure);
    // Looking up by name reaches further than the description: object_name resolves through
    // ItemRevision although it is not counted as one of its own attributes.
    tag_t inherited = 0;
    EXPECT_EQ(KDB_attr_id_of_attr("ItemRevision", "object_name", &inherited), 0);
    EXPECT_NE(inherited, 0u);
}

// Type and class are separate things: the revision of a Part has the type "Part Revision" but the
// class "ItemRevision", and its type counts as a subtype of the ItemRevision type.
TEST_F(ObjectModel, TypesKnowParentsClassesAndSubtypes) {
    VT_item_t part = VT_build_item("Part", "P1", "bolt", "A");
    tag_t type = 0, item_type = 0;
    ASSERT_EQ(KND_ask_object_type(part.revs[0], &type), 0);
    char* name = nullptr;
    ASSERT_EQ(KND_ask_name2(type, &name), 0);
    EXPECT_EQ(take(name), "Part Revision");
    // The size constant leaves out the terminating zero, hence the extra character.
    char class_name[KND_class_name_size + 1];
    ASSERT_EQ(KND_ask_class_name(type, class_name), 0);
    EXPECT_STREQ(class_name, "ItemRevision");
    ASSERT_EQ(KND_find_type("ItemRevision", "ItemRevision", &item_type), 0);
    bool is = false;
    EXPECT_EQ(KND_is_type_of(type, item_type, &is), 0);
    EXPECT_TRUE(is);
    // The type name exists but not under Form. That is no error: the status is 0 and the tag is
    // set from 1 to 0, so callers have to check the tag as well.
    tag_t wrong_class = 1;
    EXPECT_EQ(KND_find_type("ItemRevision", "Form", &wrong_class), 0);
    EXPECT_EQ(wrong_class, 0u);
    tag_t prop = 0;
    EXPECT_EQ(KND_ask_property_by_name(type, "revision_list", &prop), KND_property_not_found);
    EXPECT_EQ(KND_ask_property_by_name(type, "item_revision_id", &prop), 0);
}

// Four create inputs are nested into one tree: the item's input holds its master form's and the
// revision's input, and the revision's input holds its own master form's. One create call on the
// outermost input then makes the objects, and one save with extensions stores them.
TEST_F(ObjectModel, NestedCreateInputsCreateAllObjectsAndSaveWithExtensions) {
    tag_t item_type = 0, rev_type = 0, form_type = 0, rev_form_type = 0;
    KND_find_type("Item", "Item", &item_type);
    KND_find_type("ItemRevision", "ItemRevision", &rev_type);
    KND_find_type("Item Master", "Form", &form_type);
    KND_find_type("ItemRevision Master", "Form", &rev_form_type);
    tag_t ci = 0, rev_ci = 0, form_ci = 0, rev_form_ci = 0;
    ASSERT_EQ(KND_construct_create_input(item_type, &ci), 0);
    ASSERT_EQ(KND_construct_create_input(rev_type, &rev_ci), 0);
    ASSERT_EQ(KND_construct_create_input(form_type, &form_ci), 0);
    ASSERT_EQ(KND_construct_create_input(rev_form_type, &rev_form_ci), 0);
    EXPECT_EQ(KND_construct_create_input(0, &ci), KND_type_not_found);
    // The refused call above was given ci as its output, so a fresh input is made before any
    // values are set on it.
    KND_construct_create_input(item_type, &ci);
    ASSERT_EQ(PRV_set_value_string(ci, "item_id", "4711"), 0);
    ASSERT_EQ(PRV_set_value_tags(ci, "ROMB_master_form", 1, &form_ci), 0);
    ASSERT_EQ(PRV_set_value_tags(rev_ci, "ROMB_master_form_rev", 1, &rev_form_ci), 0);
    ASSERT_EQ(PRV_set_value_string(rev_ci, "item_revision_id", "A"), 0);
    ASSERT_EQ(PRV_set_value_tag(ci, "revision", rev_ci), 0);
    tag_t item = 0;
    ASSERT_EQ(KND_create_object(ci, &item), 0);
    // Creating alone does not store anything; the item counts as saved only after the save below.
    EXPECT_FALSE(VT_is_saved(item));
    ASSERT_EQ(PRV_save_with_extensions(item), 0);
    int n = 0;
    tag_t* forms = nullptr;
    // Once the objects exist, the input's property answers the form that was made. The check at
    // the end confirms this by finding the same tag as the item's secondary object.
    ASSERT_EQ(PRV_ask_value_tags(ci, "ROMB_master_form", &n, &forms), 0);
    std::vector<tag_t> made = take(n, forms);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(VT_is_saved(made[0]));
    tag_t rev = 0;
    ASSERT_EQ(ART_ask_latest_rev(item, &rev), 0);
    EXPECT_TRUE(VT_is_saved(rev));
    char id[ART_id_size + 1];
    ASSERT_EQ(ART_ask_rev_id(rev, id), 0);
    EXPECT_STREQ(id, "A");
    tag_t master_rel = 0;
    LNK_find_relation_type("ROMB_master_form", &master_rel);
    tag_t* secondaries = nullptr;
    ASSERT_EQ(LNK_list_secondary_objects_only(item, master_rel, &n, &secondaries), 0);
    EXPECT_EQ(take(n, secondaries), made);
}

// A display value arrives as text and is converted to the property's type, so "3" is stored as the
// number 3. The typed setter does not convert: a string given to the int property is refused, even
// when it reads "3".
TEST_F(ObjectModel, DisplayValuesAreReadByThePropertyType) {
    VT_define_property("Form", "qty", PRV_int, false);
    tag_t form = VT_create_workspace_object("Item Master", "f");
    // The lock is checked before anything is written: the same call succeeds once the form is
    // locked.
    EXPECT_EQ(PRV_UIF_set_value(form, "qty", "3"), KDB_not_locked_for_change);
    ASSERT_EQ(PRV_lock(form), 0);
    ASSERT_EQ(PRV_UIF_set_value(form, "qty", "3"), 0);
    int qty = 0;
    ASSERT_EQ(PRV_ask_value_int(form, "qty", &qty), 0);
    EXPECT_EQ(qty, 3);
    // Text that is no number and a null text are refused with different codes, and the 3 read back
    // below shows that neither changed the value.
    EXPECT_EQ(PRV_UIF_set_value(form, "qty", "three"), PRV_wrong_value_type);
    EXPECT_EQ(PRV_UIF_set_value(form, "qty", nullptr), 33080);
    EXPECT_EQ(PRV_set_value_string(form, "qty", "3"), PRV_wrong_value_type);
    char* shown = nullptr;
    ASSERT_EQ(PRV_UIF_ask_value(form, "qty", &shown), 0);
    EXPECT_EQ(take(shown), "3");
    EXPECT_EQ(PRV_set_value_string(form, "no_such_prop", "x"), KND_property_not_found);
}

// Refreshing with true takes the modify lock. Refreshing with false, without a save in between,
// brings back the stored name "old" and releases the lock.
TEST_F(ObjectModel, RefreshDropsUnsavedChangesAndHandlesLocks) {
    tag_t obj = VT_create_workspace_object("Folder", "old");
    ASSERT_EQ(PRV_refresh(obj, true), 0);
    ASSERT_EQ(PRV_set_value_string(obj, "object_name", "new"), 0);
    ASSERT_EQ(PRV_refresh(obj, false), 0);
    EXPECT_STREQ(VT_get_prop_string(obj, "object_name"), "old");
    EXPECT_EQ(VT_lock_holder(obj), 0);
    VT_lock_by_other_session(obj, "bob", "node7");
    EXPECT_EQ(PRV_refresh(obj, true), KDB_locked_by_other);
    // The newest entry of the error stack is at the count less one.
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), KDB_locked_by_other);
    // Both texts are separate blocks, so each has to be taken, or the teardown finds them still
    // live.
    char *user = nullptr, *node = nullptr;
    date_s when{};
    ASSERT_EQ(KDB_who_locked_instance(obj, &user, &when, &node), 0);
    EXPECT_EQ(take(user), "bob");
    EXPECT_EQ(take(node), "node7");
}

TEST_F(ObjectModel, ThisSessionsLockNamesTheLoggedInUser) {
    VT_add_group("dba");
    VT_add_user("alice", "Alice", "pw", false, "dba");
    // The login comes before the lock, since the lock's answer names the user logged in.
    ASSERT_TRUE(VT_login("alice", "dba"));
    tag_t obj = VT_create_workspace_object("Folder", "f");
    ASSERT_EQ(PRV_lock(obj), 0);
    char *user = nullptr, *node = nullptr;
    date_s when{};
    ASSERT_EQ(KDB_who_locked_instance(obj, &user, &when, &node), 0);
    EXPECT_EQ(take(user), "alice");
    EXPECT_EQ(take(node), "localhost");
    EXPECT_NE(when.day, 0);
    ASSERT_EQ(PRV_refresh(obj, false), 0);
    // With nobody holding the lock the call still answers 0 and hands out two empty texts rather
    // than nulls, which take would show as "<null>".
    ASSERT_EQ(KDB_who_locked_instance(obj, &user, &when, &node), 0);
    EXPECT_EQ(take(user), "");
    EXPECT_EQ(take(node), "");
}

// One table of what KDB answers for the state and the lock of an object, as this session sees it.
TEST_F(ObjectModel, InstanceStateAndLockAnswers) {
    // Goes through a create input and stops before any save, which is what leaves the folder in
    // the new state; the VT_ helper used by the other rows gives one that is already saved.
    auto new_folder = [] {
        tag_t type = 0, ci = 0, fresh = 0;
        KND_find_type("Folder", nullptr, &type);
        KND_construct_create_input(type, &ci);
        KND_create_object(ci, &fresh);
        return fresh;
    };
    struct Case {
        const char* what;
        // A function rather than a tag, so that each object is made, locked or unloaded only when
        // its row is run.
        std::function<tag_t()> make;
        int state;
        int lock;
    };
    const Case cases[] = {
        {"new", new_folder, KDB_inst_is_new, KDB_no_lock},
        {"saved and loaded", [] { return VT_create_workspace_object("Folder", "f"); }, KDB_inst_is_loaded, KDB_no_lock},
        {"loaded with this session's modify lock",
         [] {
             tag_t o = VT_create_workspace_object("Folder", "f");
             EXPECT_EQ(PRV_lock(o), 0);
             return o;
         },
         KDB_inst_is_loaded_for_modify, KDB_modify_lock},
        {"locked by another session",
         [] {
             // Another session's modify lock shows up here as a read lock, and the state stays
             // plainly loaded; only this session's own lock gives the loaded for modify state.
             tag_t o = VT_create_workspace_object("Folder", "f");
             VT_lock_by_other_session(o, "bob", "node7");
             return o;
         },
         KDB_inst_is_loaded, KDB_read_lock},
        {"not loaded",
         [] {
             tag_t o = VT_create_workspace_object("Folder", "f");
             VT_set_loaded(o, false);
             return o;
         },
         KDB_inst_is_not_loaded, KDB_no_lock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tag_t obj = c.make();
        int state = -1, lock = -1;
        ASSERT_EQ(KDB_ask_instance_state(obj, &state), 0);
        ASSERT_EQ(KDB_ask_instance_lock(obj, &lock), 0);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(lock, c.lock);
    }
    // Pins the numbers behind two of the constants, so a changed header value is noticed here.
    EXPECT_EQ(KDB_inst_is_selected_modified, 7007);
    EXPECT_EQ(KDB_read_lock, 2);
}

// Locking through PRV and refreshing with a modify lock through KDB are refused with the same
// code, and the lock still belongs to bob after both attempts.
TEST_F(ObjectModel, AnotherSessionsLockIsRefusedAndNamed) {
    tag_t obj = VT_create_workspace_object("Folder", "f");
    VT_lock_by_other_session(obj, "bob", "node7");
    EXPECT_EQ(PRV_lock(obj), KDB_locked_by_other);
    EXPECT_EQ(KDB_refresh_instances(1, &obj, NULLTAG, KDB_modify_lock), KDB_locked_by_other);
    char *user = nullptr, *node = nullptr;
    date_s when{};
    ASSERT_EQ(KDB_who_locked_instance(obj, &user, &when, &node), 0);
    EXPECT_EQ(take(user), "bob");
    EXPECT_EQ(take(node), "node7");
}

TEST_F(ObjectModel, LoadingStubsAndDeletedTags) {
    tag_t obj = VT_create_workspace_object("Folder", "f");
    VT_set_loaded(obj, false);
    ASSERT_EQ(PRV_load(obj), 0);
    EXPECT_TRUE(VT_is_loaded(obj));

    tag_t stub = VT_create_workspace_object("Folder", "remote");
    // A stub cannot be loaded at all, unlike an object that is merely not loaded, for which
    // PRV_load above succeeds.
    VT_set_stub(stub, true);
    EXPECT_EQ(PRV_load(stub), KDB_not_loadable);
    tag_t both[] = {obj, stub};
    int n = 0;
    tag_t* loadable = nullptr;
    // The call answers 0 although one of the two cannot be loaded; it leaves the stub out, so of
    // two tags given one comes back. Compare the count with the number asked for to notice what is
    // missing.
    ASSERT_EQ(KDB_load_instances_possible(2, both, &n, &loadable), 0);
    EXPECT_EQ(take(n, loadable), std::vector<tag_t>{obj});

    // The object is locked before it is deleted. Afterwards its tag is no longer valid, and
    // loading it answers a different code than the stub did.
    ASSERT_EQ(PRV_lock(obj), 0);
    ASSERT_EQ(PRV_delete(obj), 0);
    EXPECT_FALSE(KDB_is_tag_valid(obj));
    EXPECT_EQ(PRV_load(obj), KDB_invalid_tag);
}

TEST_F(ObjectModel, WorkspaceObjectsNameTypeIdStatusesAndSearch) {
    VT_item_t it = VT_build_item(nullptr, "000123", "Shaft", "A,B");
    ASSERT_EQ(it.rev_count, 2);
    char name[ELM_name_size + 1], type[ELM_type_size + 1];
    ASSERT_EQ(ELM_ask_name(it.revs[1], name), 0);
    EXPECT_STREQ(name, "Shaft");
    ASSERT_EQ(ELM_ask_object_type(it.revs[1], type), 0);
    EXPECT_STREQ(type, "ItemRevision");
    char* id = nullptr;
    // A revision's id text joins the item's id and its own with a slash, here "000123" and "B".
    ASSERT_EQ(ELM_ask_object_id_string(it.revs[1], &id), 0);
    EXPECT_EQ(take(id), "000123/B");

    tag_t first = VT_add_release_status(it.revs[0], "Approved", date_s{2016, 6, 3, 9, 5, 0});
    tag_t second = VT_add_release_status(it.revs[0], "Released", date_s{2016, 6, 4, 9, 5, 0});
    int n = 0;
    tag_t* statuses = nullptr;
    ASSERT_EQ(ELM_ask_release_status_list(it.revs[0], &n, &statuses), 0);
    EXPECT_EQ(take(n, statuses), (std::vector<tag_t>{first, second}));
    char status_type[SVT_name_size + 1];
    ASSERT_EQ(SVT_ask_release_status_type(second, status_type), 0);
    EXPECT_STREQ(status_type, "Released");
    tag_t released = 0, unknown = 1;
    EXPECT_EQ(STU_find_status_type("Released", &released), 0);
    EXPECT_NE(released, 0u);
    // An unknown status type answers 0 with a zero tag, not an error code.
    EXPECT_EQ(STU_find_status_type("Gone", &unknown), 0);
    EXPECT_EQ(unknown, 0u);

    ELM_search_criteria_t c;
    // The criteria are cleared before the two fields are filled, because the struct starts out
    // uninitialised and the search would otherwise read whatever was in the rest.
    ELM_clear_search_criteria(&c);
    std::snprintf(c.class_name, sizeof c.class_name, "%s", "ItemRevision");
    std::snprintf(c.object_name, sizeof c.object_name, "%s", "Shaft");
    tag_t* found = nullptr;
    ASSERT_EQ(ELM_search(&c, &n, &found), 0);
    EXPECT_EQ(take(n, found), (std::vector<tag_t>{it.revs[0], it.revs[1]}));
    // A search by name alone is not tied to a class, so it finds the item as well as both
    // revisions; the search above was limited to ItemRevision and left the item out.
    ASSERT_EQ(ELM_find("Shaft", &n, &found), 0);
    EXPECT_EQ(take(n, found), (std::vector<tag_t>{it.item, it.revs[0], it.revs[1]}));
    ELM_description_t d;
    ASSERT_EQ(ELM_describe(it.item, &d), 0);
    EXPECT_STREQ(d.id_string, "000123");
    EXPECT_EQ(std::string(d.date_created).size(), 19u);
    // A release status has a tag but is no workspace object, so describing it is refused.
    EXPECT_EQ(ELM_describe(first, &d), ELM_not_workspace_object);
}

TEST_F(ObjectModel, ItemsByKeyRevisionsAndMasterFormTypes) {
    VT_item_t it = VT_build_item("Part", "P-1", "p", "A,B");
    const char* keys[] = {"item_id"};
    const char* values[] = {"P-1"};
    int n = 0;
    tag_t* found = nullptr;
    ASSERT_EQ(ART_find_items_by_key_attributes(1, keys, values, &n, &found), 0);
    EXPECT_EQ(take(n, found), std::vector<tag_t>{it.item});
    // The key attributes pick the item and the extra argument picks the revision, so "B" gives the
    // second one only.
    ASSERT_EQ(ART_find_item_revs_by_key_attributes(1, keys, values, "B", &n, &found), 0);
    EXPECT_EQ(take(n, found), std::vector<tag_t>{it.revs[1]});
    const char* nothing[] = {"P-2"};
    // Finding nothing is a success with a count of 0 and a null list, so there is no block to
    // free.
    ASSERT_EQ(ART_find_items_by_key_attributes(1, keys, nothing, &n, &found), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(found, nullptr);
    tag_t item = 0;
    ASSERT_EQ(ART_ask_item_of_rev(it.revs[1], &item), 0);
    EXPECT_EQ(item, it.item);
    tag_t* revs = nullptr;
    ASSERT_EQ(ART_list_all_revs(it.item, &n, &revs), 0);
    EXPECT_EQ(take(n, revs), (std::vector<tag_t>{it.revs[0], it.revs[1]}));
    char* form_type = nullptr;
    // The form type follows from the given type: "Part" gives "Part Revision Master" for its
    // revisions, and "Item" gives "Item Master" for the item itself. A type that does not exist is
    // refused.
    ASSERT_EQ(ART_ask_rev_master_form_type("Part", &form_type), 0);
    EXPECT_EQ(take(form_type), "Part Revision Master");
    ASSERT_EQ(ART_ask_master_form_type("Item", &form_type), 0);
    EXPECT_EQ(take(form_type), "Item Master");
    EXPECT_EQ(ART_ask_master_form_type("Nope", &form_type), KND_type_not_found);
}

TEST_F(ObjectModel, RelationsAreListedInCreationOrder) {
    tag_t a = VT_create_workspace_object("Folder", "a");
    tag_t b = VT_create_workspace_object("Text", "b");
    tag_t c = VT_create_workspace_object("Text", "c");
    tag_t ref = 0, based = 0, none = 1;
    LNK_find_relation_type("ROMB_reference", &ref);
    LNK_find_relation_type("ROMB_based_on", &based);
    // Item is a type but not a relation type, so the lookup sets the tag to 0.
    LNK_find_relation_type("Item", &none);
    EXPECT_EQ(none, 0u);
    tag_t r1 = 0, r2 = 0;
    // c is related before b although it was created after it, so the expected list c, b can only
    // follow the order of the relations.
    ASSERT_EQ(LNK_create_relation(a, c, ref, 0, &r1), 0);
    ASSERT_EQ(LNK_save_relation(r1), 0);
    // This relation is never saved, yet the listings below include it.
    ASSERT_EQ(LNK_create_relation(a, b, based, 0, &r2), 0);
    int n = 0;
    tag_t* objs = nullptr;
    // A relation type of 0 means no filter, so both the reference and the based-on relation count.
    ASSERT_EQ(LNK_list_secondary_objects_only(a, 0, &n, &objs), 0);
    EXPECT_EQ(take(n, objs), (std::vector<tag_t>{c, b}));
    LNK_relation_t* records = nullptr;
    ASSERT_EQ(LNK_list_all_related_objects(a, &n, &records), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(records[1].relation, r2);
    EXPECT_EQ(records[1].relation_type, based);
    // The records are not tags, so take does not fit them and they are freed directly.
    HPA_free(records);
    ASSERT_EQ(LNK_list_primary_objects(b, based, &n, &records), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(records[0].primary, a);
    HPA_free(records);
    // A zero stands for an open end here too: with a as primary and only the reference type given,
    // r1 is left.
    ASSERT_EQ(LNK_list_relations(a, 0, ref, 0, &n, &objs), 0);
    EXPECT_EQ(take(n, objs), std::vector<tag_t>{r1});
}

TEST_F(ObjectModel, SitesAndOwningSites) {
    VT_define_site(1, "here");
    VT_define_site(2, "there");
    int local = 0;
    ASSERT_EQ(KDB_site_id(&local), 0);
    EXPECT_EQ(local, 1);
    tag_t obj = VT_create_workspace_object("Folder", "f");
    // Starts at 1 so that the 0 below must come from the call. An object owned by the local site
    // answers 0, not the tag of site 1.
    tag_t owner = 1;
    ASSERT_EQ(KDB_location_of_instance(obj, &owner), 0);
    EXPECT_EQ(owner, 0u);
    VT_set_owning_site(obj, 2);
    tag_t there = 0;
    // Sites are set by number but answered by tag, so number 2 is turned into its tag for the
    // comparison.
    KDB_lookup_imc(2, &there);
    ASSERT_EQ(KDB_location_of_instance(obj, &owner), 0);
    EXPECT_EQ(owner, there);
}

}  // namespace
