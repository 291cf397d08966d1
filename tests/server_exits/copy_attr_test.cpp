// The attribute copy service: display values from a source to destinations and their related objects.
#include <jolv/jolv_se.h>

#include <velmora/dsk.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>

#include <cstdlib>
#include <vector>

#include "copy_attr.hpp"
#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

// Runs the registered copy_attr service against a simulated object model and checks what reaches
// the destinations. A test writes its rules as semicolon-separated preference rows, builds source
// and target objects, calls the service through copy(), and then looks at saved values, locks,
// call counts, the error stack or the log. Rules have to be set before the call that is meant to
// read them, because rules read without error are kept for later calls in the process. The last
// test passes the same kind of rows straight to ReadCopyAttrPref. SetUp notes the number of live
// HPA blocks and TearDown expects the same number, so a leak in the service fails whichever test
// caused it.
class CopyAttrTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        VT_define_standard_model();
        ASSERT_EQ(register_services({{"copy_attr", "JOLV_CopyAttr", {"UAX_TAG_TYPE", "UAX_TAG_ARRAY_TYPE"},
                                      "UAX_INT_TYPE"}}),
                  0)
            << log();
        // Taken as the last step, so that blocks allocated by the standard model and the
        // registration belong to the baseline and only those of the test body count as left
        // behind.
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "HPA blocks left behind"; }

    static void preference(const char* name, std::vector<const char*> rows) {
        VT_set_preference(name, static_cast<int>(rows.size()), rows.data());
    }
    // Writes all three preferences each time, so a list left out is set to zero rows and nothing
    // remains from an earlier rules() call in the same test. Mind the parameter order: relations
    // come before forms.
    void rules(std::vector<const char*> elo, std::vector<const char*> relations = {},
               std::vector<const char*> forms = {}) {
        preference("JOLV_CopyAttributes_ELO", elo);
        preference("JOLV_CopyAttributes_Form", forms);
        preference("JOLV_CopyAttributes_Relation", relations);
    }
    // The status, checked to be what the result slot holds too.
    int copy(tag_t source, std::vector<tag_t> destinations) {
        ServiceResult r = call("copy_attr", {tag_arg(source), tags_arg(destinations)});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.value, r.status) << "the slot holds the status";
        return r.status;
    }
    // Reads the object's current value, where saved_desc reads the saved one. Both turn null into
    // "", since a std::string must not be built from a null pointer; a missing value and an empty
    // one therefore look alike to the tests.
    static std::string desc(tag_t object) {
        const char* d = VT_get_prop_string(object, "object_desc");
        return d ? d : "";
    }
    static std::string saved_desc(tag_t object) {
        const char* d = VT_get_saved_prop_string(object, "object_desc");
        return d ? d : "";
    }
    static tag_t form(const char* type, const char* name, const char* description) {
        tag_t f = VT_create_workspace_object(type, name);
        VT_set_prop_string(f, "object_desc", description);
        return f;
    }
    long blocks = 0;
};

TEST_F(CopyAttrTest, AttributeStepCopiesDisplayValuesOfTheSourcesType) {
    // The source is built with an empty name and no description. The description row has no third
    // field, so the target keeps "keep"; the name row ends in null, so the target's name "target"
    // is overwritten with the empty one.
    rules({"Item;object_desc", "Item;object_name;null", "ItemRevision;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "", "A");
    VT_item_t target = VT_build_item("Item", "D-1", "target", "A");
    VT_set_prop_string(target.item, "object_desc", "keep");
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(saved_desc(target.item), "keep") << "an empty value is not copied without null";
    EXPECT_STREQ(VT_get_saved_prop_string(target.item, "object_name"), "") << "with null it clears";
    EXPECT_EQ(VT_lock_holder(target.item), 0);

    VT_set_prop_string(source.item, "object_desc", "from source");
    // Reset here so that the two counts below cover the self-copy alone; they have to be checked
    // before the next copy, which does real work and would raise them.
    VT_reset_call_counts();
    EXPECT_EQ(copy(source.item, {source.item}), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0) << "the same object is skipped with all its references";
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0);
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(saved_desc(target.item), "from source");
}

TEST_F(CopyAttrTest, ForeignOrUnmodifiableDestinationKeepsItsValuesButItsRelationsAreFollowed) {
    // A relation row reads primary type, relation, secondary type. This one leads from the item to
    // its revisions, where the ItemRevision attribute row then applies.
    rules({"Item;object_desc", "ItemRevision;object_desc"}, {"Item;revision_list;ItemRevision"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "A");
    VT_set_prop_string(source.item, "object_desc", "item text");
    VT_set_prop_string(source.revs[0], "object_desc", "rev text");
    // The first pass makes the target unmodifiable, the second gives it to another site. Each pass
    // builds its own target, so the revision text found in the second cannot be left over from the
    // first.
    for (int foreign = 0; foreign < 2; ++foreign) {
        VT_item_t target = VT_build_item("Item", "D-1", "d", "A");
        if (foreign) VT_set_owning_site(target.item, 7);
        else VT_set_modifiable(target.item, false);
        EXPECT_EQ(copy(source.item, {target.item}), 0);
        EXPECT_EQ(saved_desc(target.item), "") << foreign;
        EXPECT_EQ(saved_desc(target.revs[0]), "rev text") << foreign;
    }
}

TEST_F(CopyAttrTest, FailedWriteGivesTheLockBackAndIsTheStatus) {
    rules({"Item;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "");
    VT_set_prop_string(source.item, "object_desc", "x");
    // Makes the first write of a display value fail with 38020. The service has to hand that code
    // on unchanged, release the lock it took for the write and leave the current value empty as
    // well.
    VT_fail_call("PRV_UIF_set_value", 1, 38020);
    EXPECT_EQ(copy(source.item, {target.item}), 38020);
    EXPECT_EQ(VT_lock_holder(target.item), 0);
    EXPECT_EQ(desc(target.item), "");
}

TEST_F(CopyAttrTest, RevisionsAreMatchedByIdElseTheSourcesLatest) {
    rules({"ItemRevision;object_desc"}, {"Item;revision_list;ItemRevision"});
    // Revision A exists on both sides, so the target's A receives "a". The target's C has no
    // counterpart, so it falls back to the source's latest revision, B, and receives "b".
    VT_item_t source = VT_build_item("Item", "S-1", "s", "A,B");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "A,C");
    VT_set_prop_string(source.revs[0], "object_desc", "a");
    VT_set_prop_string(source.revs[1], "object_desc", "b");
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(saved_desc(target.revs[0]), "a");
    EXPECT_EQ(saved_desc(target.revs[1]), "b");
}

TEST_F(CopyAttrTest, RelatedObjectsAreMatchedByTypeAndName) {
    VT_define_form_type("F", 0, nullptr, nullptr);
    rules({}, {"ItemRevision;ROMB_master_form_rev;ItemRevision Master", "Item;ROMB_reference;F"},
          {"ItemRevision Master;object_desc", "F;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "A");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "A");
    VT_set_prop_string(source.rev_masters[0], "object_desc", "master");
    tag_t sx = form("F", "x", "sx"), sy = form("F", "y", "sy");
    tag_t dy = form("F", "y", ""), dz = form("F", "z", "");
    // The order matters: sx is related first, which makes it the fallback for dz, whose name z
    // matches neither source form. dy finds sy by its name although sx comes earlier.
    for (tag_t f : {sx, sy}) VT_relate(source.item, f, "ROMB_reference");
    for (tag_t f : {dy, dz}) VT_relate(target.item, f, "ROMB_reference");
    // Two calls are needed because the rows start from different types: the item call follows
    // ROMB_reference, the revision call follows the master form. No row leads from the item to its
    // revisions.
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(copy(source.revs[0], {target.revs[0]}), 0);
    EXPECT_EQ(saved_desc(dy), "sy") << "the one of the same name";
    EXPECT_EQ(saved_desc(dz), "sx") << "else the first of the type";
    EXPECT_EQ(saved_desc(target.rev_masters[0]), "master") << "ROMB_master_form_rev is ROMB_master_form";
}

TEST_F(CopyAttrTest, DatasetRuleIsANamedReferenceRuleEvenWhereARelationTypeHasItsName) {
    VT_define_form_type("F", 0, nullptr, nullptr);
    // The named reference deliberately bears the name of an existing relation type, so only the
    // primary object being a dataset can decide how the rule is read.
    const char* refs[] = {"ROMB_reference"};
    VT_define_dataset_type("DS", nullptr, 0, 1, refs);
    rules({"F;object_desc"}, {"DS;ROMB_reference;F"});
    tag_t source = VT_create_workspace_object("DS", "ds");
    tag_t target = VT_create_workspace_object("DS", "ds");
    tag_t from = form("F", "n", "by reference"), to = form("F", "n", "");
    VT_add_dataset_ref(source, "ROMB_reference", DSK_PART_OF, from);
    VT_add_dataset_ref(target, "ROMB_reference", DSK_PART_OF, to);
    VT_reset_call_counts();
    EXPECT_EQ(copy(source, {target}), 0);
    EXPECT_EQ(saved_desc(to), "by reference");
    EXPECT_EQ(VT_call_count("LNK_list_secondary_objects_only"), 0);
    EXPECT_TRUE(logged("primary object is a Dataset and Relation does not exist, so assume this is a valid "
                       "NamedReference.\n") == false)
        << "the relation type exists, and the rule is still one of named references";
}

TEST_F(CopyAttrTest, RulesThatLeadBackEndWithEveryPairCopiedOnce) {
    // The two relation rows form a loop: from the revision to its master form, and from there by
    // ROMB_based_on back to the same revision. Without a record of the pairs already copied,
    // following them would not end.
    rules({"ItemRevision;object_desc"}, {"ItemRevision;ROMB_master_form;ItemRevision Master",
                                          "ItemRevision Master;ROMB_based_on;ItemRevision"},
          {"ItemRevision Master;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "A");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "A");
    // Closes the loop in the data on both sides, so the pair of revisions really is reached a
    // second time.
    VT_relate(source.rev_masters[0], source.revs[0], "ROMB_based_on");
    VT_relate(target.rev_masters[0], target.revs[0], "ROMB_based_on");
    VT_set_prop_string(source.revs[0], "object_desc", "rev");
    VT_set_prop_string(source.rev_masters[0], "object_desc", "form");
    EXPECT_EQ(copy(source.revs[0], {target.revs[0]}), 0);
    EXPECT_EQ(saved_desc(target.revs[0]), "rev");
    EXPECT_EQ(saved_desc(target.rev_masters[0]), "form");
    // Shows that the loop was entered and cut by the pair check; the copied values alone would
    // also be right if the second relation had never been followed.
    EXPECT_TRUE(logged("were already copied in this call, so skip them.\n")) << log();
}

TEST_F(CopyAttrTest, EveryDestinationIsProcessedAndTheFirstFailureReturned) {
    rules({"Item;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "");
    VT_set_prop_string(source.item, "object_desc", "x");
    VT_item_t locked = VT_build_item("Item", "D-1", "d", "");
    VT_item_t free = VT_build_item("Item", "D-2", "d", "");
    VT_lock_by_other_session(locked.item, "other", "node");
    // The locked item stands first, so the value found in the second item proves that a failure
    // does not end the loop over the destinations.
    int status = copy(source.item, {locked.item, free.item});
    EXPECT_NE(status, 0);
    EXPECT_EQ(saved_desc(free.item), "x");
}

TEST_F(CopyAttrTest, FailingLastRowFailsTheReadAndTheNextCallReadsAgain) {
    // The first row is valid, yet its value must not arrive: the unknown property in the last row
    // makes the whole read fail before anything is copied.
    rules({"Item;object_desc", "Item;no_such_property"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "");
    VT_set_prop_string(source.item, "object_desc", "x");
    VT_reset_call_counts();
    EXPECT_EQ(copy(source.item, {target.item}), 2010);
    EXPECT_EQ(saved_desc(target.item), "");
    // One count query for each of the three preferences. The failed read is not kept, so the next
    // call brings the total to 6; the call after that finds good rules and leaves it at 6.
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 3);
    rules({"Nothing;object_desc", "Item;object_desc"});
    EXPECT_EQ(copy(source.item, {target.item}), 0) << "a bad row before a good last row leaves the read good";
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 6);
    EXPECT_EQ(saved_desc(target.item), "x");
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), 2010) << "the bad row's error stays on the stack";
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 6) << "good rules are kept for the process";
}

TEST_F(CopyAttrTest, PreferenceThatCannotBeReadFailsTheReadWhateverTheLaterRows) {
    rules({"Item;object_desc"}, {"Item;revision_list;ItemRevision"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "");
    VT_set_prop_string(source.item, "object_desc", "x");
    // Only the first count query fails. The second copy below succeeds with unchanged preferences,
    // which shows that the failed read was not kept as the rules of the process.
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    EXPECT_EQ(copy(source.item, {target.item}), 1700) << "no rules of the process lack that preference's rows";
    EXPECT_EQ(saved_desc(target.item), "");
    EXPECT_EQ(copy(source.item, {target.item}), 0);
    EXPECT_EQ(saved_desc(target.item), "x");
}

TEST_F(CopyAttrTest, WithTheCacheSwitchedOffTheRulesAreReadAtEveryCall) {
    setenv("JOLV_DISABLE_COPYATTR_CACHE", "", 1);
    rules({"Item;object_desc"});
    VT_item_t source = VT_build_item("Item", "S-1", "s", "");
    VT_item_t target = VT_build_item("Item", "D-1", "d", "");
    VT_reset_call_counts();
    copy(source.item, {target.item});
    copy(source.item, {target.item});
    // Two calls times three preferences; with the rules kept after the first call it would be 3.
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 6);
    // The environment belongs to the whole process, so the variable must go before another test
    // counts reads. The checks above are EXPECT, which do not return early, so this line is
    // reached even when a count is wrong.
    unsetenv("JOLV_DISABLE_COPYATTR_CACHE");
}

// The checks of the rows, through the test link (every case reads its rules anew).
TEST_F(CopyAttrTest, RowErrorsAreReportedWithTheirCodes) {
    const struct {
        std::vector<const char*> elo, relation;
        // Not always equal to the pushed code: an unknown primary type in a relation row pushes
        // 39014 but the read still returns 0, whereas an unknown type in an attribute row returns
        // 2010.
        int status;
        int pushed;            // newest error-stack code, 0: none pushed
        const char* stack;     // its text, null: not looked at
        const char* logged;    // a level-4 line
        // The rules in the lists after the read, also after a failed one. A row with too few
        // fields adds none, while a well-formed row with an unknown type, property or relation is
        // still counted. In the last case the "#" rows and "ab" are skipped without an error, and
        // the trailing blanks and line end of the Item row do no harm, which leaves 1 and 0.
        size_t attributes, relations;
    } cases[] = {
        {{"Item"}, {}, 2010, 2010,
         "Syntax error in preference line: Item\ncombination <object type>;<property> expected\n",
         "ERROR: syntax error in preference line: Item\n", 0, 0},
        {{}, {"Item;x"}, 2010, 2010,
         "Syntax error in preference line: Item;x\ncombination <primary object type>;<relation>;<secondary object "
         "type> expected\n",
         "       combination <primary object type>;<relation>;<secondary object type> expected\n", 0, 0},
        {{"Nothing;object_desc"}, {}, 2010, 2010,
         "The object type Nothing specified in preference does not exist or is no WorkspaceObject.\n",
         "ERROR: the object type Nothing specified in preference does not exist or is no WorkspaceObject.\n", 1, 0},
        {{"Item;nope"}, {}, 2010, 2010, "The property named nope is not known for object type Item.\n",
         "ERROR: the property named nope is not known for object type Item.\n", 1, 0},
        {{}, {"Nothing;ROMB_reference;Item"}, 0, 39014, "Nothing",
         "ERROR: the object type Nothing, specified in preference, does not exist or is no WorkspaceObject.\n", 0, 1},
        {{}, {"Item;no_relation;Item"}, 35004, 35004, nullptr,
         "ERROR: undefined relation type no_relation specified in preference.\n", 0, 1},
        {{"# Item", "ab", "Item;object_desc  \r\n"}, {"#x;y;z"}, 0, 0, nullptr, nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        // Names the case by its first row. Each case needs a row in at least one of the two lists,
        // or relation[0] would read past an empty vector.
        SCOPED_TRACE(c.elo.empty() ? c.relation[0] : c.elo[0]);
        rules(c.elo, c.relation);
        // The error stack is not cleared between cases, so new errors are recognised by growth
        // over this count.
        int errors = VT_error_count();
        CopyAttributeList attributes;
        CopyRelationList relations;
        EXPECT_EQ(ReadCopyAttrPref(&attributes, &relations), c.status);
        EXPECT_EQ(attributes.rules.size(), c.attributes);
        EXPECT_EQ(relations.rules.size(), c.relations);
        if (!c.pushed) {
            EXPECT_EQ(VT_error_count(), errors);
            // Leaves before the log check, because a case without an error has a null log line.
            continue;
        }
        // Has to be an ASSERT: without a new entry, the index count - 1 below would point at an
        // older error or at none.
        ASSERT_GT(VT_error_count(), errors);
        EXPECT_EQ(VT_error_code(VT_error_count() - 1), c.pushed);
        EXPECT_EQ(VT_error_severity(VT_error_count() - 1), 3);
        if (c.stack) {
            EXPECT_STREQ(VT_error_text(VT_error_count() - 1), c.stack);
        }
        EXPECT_TRUE(logged(c.logged)) << log();
    }
}

}  // namespace
