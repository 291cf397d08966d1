// Names of copied datasets through the host: UX_copied_dataset_name and the records
// of UX_copied_datasets_details.
#include <jolv/jolv_ng.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ue_fixture.hpp"

namespace {

using CopyAnswer = jolvtest::DatasetNameAnswer;

// A record as the platform reads it: the bytes at their offsets.
struct Record {
    // Holds what was read from the name field up to its first zero byte, so a full field is taken
    // without a terminator.
    std::string name;
    // The -1 values stand for "not read". The tests expect 0, 1 or 2 in these fields, so a default
    // record cannot pass a comparison by accident.
    int copy_state = -1;
    int modifiable = -1, validation = -1, original_owner = -1;
};

// Fixture with an old and a new revision whose item ids, 000123 and 000456, make an exchange
// visible in a dataset name. The same copy is asked for through both exits: copied() passes the
// new revision's tag, details() passes its item id as text.
class CopiedDatasets : public jolvtest::DesignExitTest {
protected:
    // The base SetUp has to run first, since the Design items and the tag of ROMB_specification
    // rest on types that are not defined here. The rule set last makes the item id the part of a
    // PDF name that is exchanged.
    void SetUp() override {
        DesignExitTest::SetUp();
        pdf = VT_define_dataset_type("PDF", nullptr, 0, 0, nullptr);
        VT_define_type("ROMB_manifestation", "RombRelation", "RombRelation");
        spec = type_tag("ROMB_specification");
        old_rev = VT_build_item("Design", "000123", "old", "A").revs[0];
        new_rev = VT_build_item("Design", "000456", "new", "A").revs[0];
        rules({"PDF=%s~ITEMID"});
    }
    void rules(std::vector<const char*> rows) { preference("JOLV_CopyDataSetNames", rows); }
    // With owner 0 the dataset stays without a relation. Otherwise the owner becomes a referencing
    // revision, which is where the copied-name exit looks for the old id.
    tag_t dataset(const char* name, tag_t owner, const char* relation = "ROMB_specification") {
        tag_t d = VT_create_workspace_object("PDF", name);
        if (owner) VT_relate(owner, d, relation);
        return d;
    }
    CopyAnswer copied(tag_t old_owner, tag_t ds, tag_t relation, tag_t new_owner) {
        return jolvtest::call_dataset_name_exit("UX_copied_dataset_name", old_owner, ds, relation, new_owner);
    }
    // Calls the details exit for a list of datasets and turns its raw array into one Record per
    // dataset, in the same order. The exit's return value goes to result; a decision of 2 and a
    // non-null array are expected here on every call, even for an empty list.
    std::vector<Record> details(tag_t old_owner, const char* item_id, std::vector<tag_t> datasets, int* result) {
        JOLV_copied_dataset_details_t* records = nullptr;
        int decision = -1;
        *result = VLH_call_exit("UX_copied_datasets_details", &decision, old_owner, item_id, "A", nullptr,
                                static_cast<int>(datasets.size()), datasets.data(), &records, nullptr);
        EXPECT_EQ(decision, 2);
        EXPECT_NE(records, nullptr);
        std::vector<Record> out;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(records);
        // EXPECT_NE above does not end the function, so the loop tests the pointer again; a null
        // array then gives an empty vector instead of a crash.
        for (size_t i = 0; records && i < datasets.size(); ++i) {
            // A record takes 140 bytes: 132 for the name, 4 for the copy state, then three flags
            // of one byte. Record 1 thus starts at byte 140 and its copy state at byte 272. The
            // offsets are written out so that a changed struct layout fails here.
            const unsigned char* r = bytes + 140 * i;
            Record rec;
            rec.name.assign(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), 132));
            // memcpy reads the int out of the byte array without any demand on its alignment.
            std::memcpy(&rec.copy_state, r + 132, 4);
            rec.modifiable = r[136];
            rec.validation = r[137];
            rec.original_owner = r[138];
            out.push_back(rec);
        }
        // The array belongs to the caller. The names lie inside the records, so one free releases
        // everything; the checks for zero live blocks depend on it.
        HPA_free(records);
        return out;
    }
    // Asks for the copy from 000123 to 000456, the same one that copied() makes with old_rev and
    // new_rev, so the names from both exits can be compared directly. Without a record it returns
    // the -1 defaults, which fail the caller's checks.
    Record one_record(tag_t ds) {
        int result = -1;
        std::vector<Record> r = details(old_rev, "000456", {ds}, &result);
        EXPECT_EQ(result, 0);
        return r.empty() ? Record{} : r[0];
    }
    tag_t pdf = NULLTAG, spec = NULLTAG, old_rev = NULLTAG, new_rev = NULLTAG;
};

// The rule is evaluated for the old and for the new item, giving 000123 and 000456, and the first
// text is replaced by the second inside the old name. What surrounds it, here "ABC-" and "-A.pdf",
// stays.
TEST_F(CopiedDatasets, TheOldItemIdIsExchangedInBothExits) {
    tag_t ds = dataset("ABC-000123-A.pdf", old_rev);
    CopyAnswer a = copied(old_rev, ds, spec, new_rev);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.decision, 2);
    EXPECT_EQ(a.name, "ABC-000456-A.pdf");
    EXPECT_EQ(one_record(ds).name, "ABC-000456-A.pdf");

    // The old id stands twice in this name, but just its first occurrence is exchanged.
    tag_t twice = dataset("ABC-000123-000123", old_rev);
    EXPECT_EQ(copied(old_rev, twice, spec, new_rev).name, "ABC-000456-000123");
    EXPECT_EQ(one_record(twice).name, "ABC-000456-000123");
    EXPECT_EQ(copied(old_rev, ds, 0, new_rev).name, "ABC-000456-A.pdf") << "relation 0: the default relation";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// Two different reasons lead to the unchanged name, and the log tells them apart: the rule's old
// text does not occur in the name, or the dataset type has no rule. In both cases the exits still
// deliver a name.
TEST_F(CopiedDatasets, TheOldNameIsKeptWithoutRuleOrSubString) {
    tag_t ds = dataset("ABC-000123-A.pdf", old_rev);
    tag_t other = dataset("XYZ.pdf", old_rev);
    EXPECT_EQ(copied(old_rev, other, spec, new_rev).name, "XYZ.pdf");
    EXPECT_EQ(one_record(other).name, "XYZ.pdf");
    EXPECT_TRUE(logged("CopyDatasetName use old Name(No Old SubString:000123):XYZ.pdf"));
    // Now there is a rule for Text alone, so a PDF finds no format although its name does contain
    // 000123.
    rules({"Text=%s~ITEMID"});
    EXPECT_EQ(copied(old_rev, ds, spec, new_rev).name, "ABC-000123-A.pdf");
    EXPECT_EQ(one_record(ds).name, "ABC-000123-A.pdf");
    EXPECT_TRUE(logged("CopyDatasetName use old Name(No Format):ABC-000123-A.pdf"));
}

// A refusal is decision 0 together with result 0: the exit gives no name, but reports no error
// either.
TEST_F(CopiedDatasets, TheCopiedNameExitRefusesWithoutOwnerOrReferencingRevision) {
    tag_t ds = dataset("ABC-000123-A.pdf", old_rev);
    CopyAnswer a = copied(old_rev, ds, spec, 0);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.decision, 0);
    EXPECT_TRUE(logged("CopyDatasetName call with NULLTAGs oldOwner="));

    // This dataset hangs on the new revision alone. That one does not count as a reference, so
    // there is no revision to take the old id from.
    tag_t only_new = dataset("ABC-000123-B.pdf", new_rev);
    a = copied(old_rev, only_new, spec, new_rev);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.decision, 0);
    EXPECT_TRUE(logged("CJOLV_Ng::GetRefRevision no ref found"));

    // The shared dataset is related to 000789 first and to 000123 second, and its name holds both
    // ids. The result shows which one was exchanged: taking the id from the old-owner argument
    // would give DOC-000789-000456 instead.
    tag_t third = VT_build_item("Design", "000789", "third", "A").revs[0];
    tag_t shared = dataset("DOC-000789-000123", third);
    VT_relate(old_rev, shared, "ROMB_specification");
    EXPECT_EQ(copied(old_rev, shared, spec, new_rev).name, "DOC-000456-000123")
        << "the first referencing revision names the copy, not the old-owner argument";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// Without a UseVLPreference row, or with 1, the platform's saveas preferences decide: state 0 for
// always copy, 1 for never copy, 2 when neither names the relation. With UseVLPreference=0 the
// rows decide, and missing rows mean state 0, modifiable 1, validation 0 and original owner 0.
TEST_F(CopiedDatasets, DetailRecordsCarryTheCopySettings) {
    struct Case {
        std::vector<const char*> rows;
        std::vector<std::pair<const char*, const char*>> preferences;
        // The last two cases differ in the relation alone. CopyState.ROMB_specification=0 goes
        // before the general CopyState=1 for its own relation, while ROMB_manifestation falls back
        // to the general row and gets 1.
        const char* relation;
        int state, modifiable, validation, original_owner;
    } cases[] = {
        {{"PDF=%s~ITEMID"}, {}, "ROMB_specification", 2, 0, 0, 0},
        {{"PDF=%s~ITEMID"}, {{"DATASET_saveas_always_copy", "ROMB_specification"}}, "ROMB_specification", 0, 0, 0, 0},
        {{"PDF=%s~ITEMID"}, {{"DATASET_saveas_never_copy", "ROMB_specification"}}, "ROMB_specification", 1, 0, 0, 0},
        {{"UseVLPreference=1"},
         {{"DATASET_saveas_owner", "Original"},
          {"DATASET_saveas_force_name_validation", "true"},
          {"DATASET_saveas_allow_name_modification", "true"}},
         "ROMB_specification", 2, 1, 1, 1},
        {{"UseVLPreference=0", "NameModifiable=0", "ValidationRequired=1", "UseOrginalOwner=1"}, {},
         "ROMB_specification", 0, 0, 1, 1},
        {{"UseVLPreference=0"}, {}, "ROMB_specification", 0, 1, 0, 0},
        {{"UseVLPreference=0", "CopyState=1", "CopyState.ROMB_specification=0"}, {}, "ROMB_specification", 0, 1, 0, 0},
        {{"UseVLPreference=0", "CopyState=1", "CopyState.ROMB_specification=0"}, {}, "ROMB_manifestation", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        rules(c.rows);
        for (const auto& p : c.preferences) VT_set_preference(p.first, 1, &p.second);
        Record r = one_record(dataset("ABC-000123-A.pdf", old_rev, c.relation));
        EXPECT_EQ(r.copy_state, c.state) << c.rows.back() << " " << c.relation;
        EXPECT_EQ(r.modifiable, c.modifiable) << c.rows.back();
        EXPECT_EQ(r.validation, c.validation) << c.rows.back();
        EXPECT_EQ(r.original_owner, c.original_owner) << c.rows.back();
        // The preferences go away again before the next case; an always-copy setting left behind
        // would change the state 2 expected later.
        for (const auto& p : c.preferences) VT_remove_preference(p.first);
    }
    // An empty dataset list is a valid call: the result is 0 and there are no records to read, yet
    // details() still expects an array, which it frees.
    int result = -1;
    EXPECT_TRUE(details(old_rev, "000456", {}, &result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The copied-name exit sets the name's modifiable flag on every call, a rule or not: true unless
// "DatasetNameModifiable" of the naming rules is 0; whatever the flag held before the call.
TEST_F(CopiedDatasets, TheCopiedNameIsModifiableUnlessTheRowSaysZero) {
    tag_t ds = dataset("ABC-000123-A.pdf", old_rev);
    struct Case {
        std::vector<const char*> copyRules;
        std::vector<const char*> nameRows;
        bool modifiable;
    } cases[] = {
        {{"PDF=%s~ITEMID"}, {}, true},
        {{"PDF=%s~ITEMID"}, {"DatasetNameModifiable=0"}, false},
        {{"PDF=%s~ITEMID"}, {"DatasetNameModifiable=2"}, true},
        {{}, {}, true},
        {{}, {"DatasetNameModifiable=0"}, false},
    };
    for (const Case& c : cases) {
        rules(c.copyRules);
        preference("JOLV_DataSetNames", c.nameRows);
        const std::string what = std::string(c.copyRules.empty() ? "no rule" : "a rule") + ", " +
                                 (c.nameRows.empty() ? "no row" : c.nameRows[0]);
        // Both start values are tried because a flag that the exit left alone would match the
        // expected value for one of them.
        for (bool before : {false, true}) {
            int decision = -1;
            char* name = nullptr;
            bool flag = before;
            VLH_call_exit("UX_copied_dataset_name", &decision, old_rev, ds, spec, new_rev, &name, &flag);
            HPA_free(name);
            EXPECT_EQ(flag, c.modifiable) << what << ", flag " << before << " before";
        }
    }
}

// The copied-name exit evaluates all three words, so "000123-A-000123" is found and becomes
// "000456-A-000456". The details exit cannot evaluate such a rule and falls back to the old name.
TEST_F(CopiedDatasets, TheDetailFormRefusesAThirdWord) {
    rules({"PDF=%s-%s-%s~ITEMID~REVID~ITEMID"});
    tag_t ds = dataset("X-000123-A-000123.pdf", old_rev);
    EXPECT_EQ(copied(old_rev, ds, spec, new_rev).name, "X-000456-A-000456.pdf");
    EXPECT_EQ(one_record(ds).name, "X-000123-A-000123.pdf");
}

// The two exits have different limits, 199 characters for the copied name and 131 in a detail
// record, whose 132-byte field also needs the terminator. A name above the limit is dropped for
// the old one, not cut.
TEST_F(CopiedDatasets, NamesThatWouldNotFitKeepTheOldName) {
    std::string old_name = "000123" + std::string(122, 'n');  // 128 characters
    std::string long_id = std::string(93, '9') + "000456";      // 99 characters: a 221-character name
    tag_t long_rev = VT_build_item("Design", long_id.c_str(), "long", "A").revs[0];
    tag_t ds = dataset(old_name.c_str(), old_rev);
    EXPECT_EQ(copied(old_rev, ds, spec, long_rev).name, old_name);
    EXPECT_TRUE(logged("CopyDatasetName name from rule <%s~ITEMID> is longer than 199 characters"));

    // The second, short name shows that a name that is too long affects its own record and not
    // those after it.
    tag_t next = dataset("000123-next", old_rev);
    int result = -1;
    std::vector<Record> r = details(old_rev, "0004567", {ds, next}, &result);  // 129 characters: fits
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].name, "0004567" + std::string(122, 'n'));
    r = details(old_rev, "000456789", {ds, next}, &result);  // 131 characters: the longest that fits
    EXPECT_EQ(r[0].name, "000456789" + std::string(122, 'n'));
    // One digit more than before gives 10 + 122 = 132 characters. The record falls back to the old
    // name but still carries its copy state.
    r = details(old_rev, "0004567890", {ds, next}, &result);  // 132 characters
    EXPECT_EQ(r[0].name, old_name);
    EXPECT_EQ(r[0].copy_state, 2);
    EXPECT_EQ(r[1].name, "0004567890-next");
    EXPECT_TRUE(logged("CopyDatasetNameDetail name from rule <%s~ITEMID> is longer than 131 characters"));
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// The second type query is made to fail, which hits the dataset in the middle. The exit as a whole
// still answers 0, and the failing record has its copy state filled in beside the old name.
TEST_F(CopiedDatasets, AFailingDatasetKeepsItsOldNameAndTheOthersAreNamed) {
    std::vector<tag_t> ds = {dataset("A-000123", old_rev), dataset("B-000123", old_rev), dataset("C-000123", old_rev)};
    VT_fail_call("ELM_ask_object_type", 2, 515001);
    int result = -1;
    std::vector<Record> r = details(old_rev, "000456", ds, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].name, "A-000456");
    EXPECT_EQ(r[1].name, "B-000123");
    EXPECT_EQ(r[2].name, "C-000456");
    EXPECT_EQ(r[1].copy_state, 2);
}

// Counts the preference reads. A first call reads two sections, the copy rules and the naming
// rules, and with the cache on later calls of that exit read none: 2 after the first exit, 4 after
// the second. With the cache off both exits read again, 4 + 2 + 2 = 8.
TEST_F(CopiedDatasets, EachExitLoadsBothSectionsOnItsFirstCall) {
    JOLV_SetDisableLocPrefCache(false);
    // This row belongs to the naming rules, so the cleared flag below proves that the copied-name
    // exit has loaded that section too.
    preference("JOLV_DataSetNames", {"DatasetNameModifiable=0"});
    tag_t ds = dataset("ABC-000123-A.pdf", old_rev);
    VT_reset_call_counts();
    CopyAnswer a = copied(old_rev, ds, spec, new_rev);
    EXPECT_FALSE(a.modifiable);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 2);
    copied(old_rev, ds, spec, new_rev);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 2);
    EXPECT_EQ(one_record(ds).name, "ABC-000456-A.pdf");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 4) << "the details exit has a first call of its own";
    one_record(ds);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 4);
    JOLV_SetDisableLocPrefCache(true);
    copied(old_rev, ds, spec, new_rev);
    one_record(ds);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 8);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

}  // namespace
