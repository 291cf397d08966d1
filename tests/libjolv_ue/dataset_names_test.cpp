// Dataset names: the rule lookup, the default relation, the evaluation of a rule
// with its check and case setting, and the exit UX_new_dataset_name through the host.
#include <jolv/jolv_ng.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ue_fixture.hpp"
#include "utf8.hpp"

namespace {

using DatasetAnswer = jolvtest::DatasetNameAnswer;

// Fixture for two ways into the same rules. lookup() and parse() call the library directly and see
// the profile that load() has built; name_for() goes through the host, where the exit takes its
// rows from the preference.
class DatasetNames : public jolvtest::DesignExitTest {
protected:
    // Creates the dataset types, relations and the revision 000123/A that the expected names are
    // built from. The base SetUp comes first because Design and ROMB_specification are used here
    // without being defined.
    void SetUp() override {
        DesignExitTest::SetUp();
        pdf = VT_define_dataset_type("PDF", nullptr, 0, 0, nullptr);
        master = VT_define_dataset_type("NQMASTER", nullptr, 0, 0, nullptr);
        for (const char* r : {"ROMB_manifestation", "ROMB_Rendering"}) VT_define_type(r, "RombRelation", "RombRelation");
        spec = type_tag("ROMB_specification");
        manifestation = type_tag("ROMB_manifestation");
        rev = VT_build_item("Design", "000123", "housing", "A").revs[0];
    }
    // The rows of JOLV_DataSetNames loaded into the profile, as the exit does.
    static void load(std::vector<const char*> rows) {
        // The old profile is dropped first, so that rows of an earlier case, such as a case
        // setting, cannot act on the next one.
        JOLV_DeletePrefProfile();
        JOLV_CreateProfileFromPref("JOLV_DataSetNames", static_cast<int>(rows.size()), rows.data(),
                                   JOLV_PREF_PROFILE_NAME, false);
    }
    // The last argument is the basis name, the name proposed for the dataset; null means that none
    // is given.
    static DatasetAnswer name_for(tag_t owner, tag_t dataset_type, tag_t relation, const char* basis) {
        return jolvtest::call_dataset_name_exit("UX_new_dataset_name", owner, dataset_type, relation, basis);
    }
    // Returns the value found for a dataset type and relation, with ROMB_specification as the
    // default relation and "dflt" as the answer when no row fits. The key comes back as well. The
    // "?" in the buffers shows up in the comparison if the call leaves them unwritten.
    std::string lookup(tag_t owner, const char* dt, const char* rt, std::string* key) const {
        char k[101] = "?", v[1025] = "?";
        EXPECT_EQ(CJOLV_Ng::GetIniKeyValueStepByStep("JOLV_DataSetNames", owner, dt, rt, "ROMB_specification", "",
                                                     "dflt", k, v),
                  0);
        *key = k;
        return v;
    }
    // Evaluates a rule for the fixture's revision and a PDF under ROMB_specification. The buffer
    // holds 255 characters and the terminator, the longest name that a rule may give.
    std::string parse(const char* rule, int expected_status = 0) const {
        char name[256] = "?";
        EXPECT_EQ(CJOLV_Ng::ParseDatasetName(rule, rev, "PDF", "ROMB_specification", name), expected_status) << rule;
        return name;
    }
    tag_t pdf = NULLTAG, master = NULLTAG, spec = NULLTAG, manifestation = NULLTAG, rev = NULLTAG;
};

// The keys are tried from type.relation.item type over type.relation to type.item type and the
// plain type. The last two are tried under the default relation alone, so PDF=4 is not found for
// ROMB_manifestation. Without an owner the keys with an item type drop out.
TEST_F(DatasetNames, TheMostSpecificKeyWins) {
    struct Case {
        tag_t owner;
        const char* rt;
        const char* row;
        // The key that the lookup reports. When nothing fits it is the last one tried: PDF under
        // the default relation, PDF.ROMB_manifestation under the other.
        const char* key;
        const char* value;
    } cases[] = {
        {rev, "ROMB_specification", "PDF.ROMB_specification.Design=1", "PDF.ROMB_specification.Design", "1"},
        {rev, "ROMB_specification", "PDF.ROMB_specification=2", "PDF.ROMB_specification", "2"},
        {rev, "ROMB_specification", "PDF.Design=3", "PDF.Design", "3"},
        {rev, "ROMB_specification", "PDF=4", "PDF", "4"},
        {rev, "ROMB_specification", "Other=5", "PDF", "dflt"},
        {rev, "ROMB_manifestation", "PDF.ROMB_manifestation.Design=1", "PDF.ROMB_manifestation.Design", "1"},
        {rev, "ROMB_manifestation", "PDF.ROMB_manifestation=2", "PDF.ROMB_manifestation", "2"},
        {rev, "ROMB_manifestation", "PDF.Design=3", "PDF.ROMB_manifestation", "dflt"},
        {rev, "ROMB_manifestation", "PDF=4", "PDF.ROMB_manifestation", "dflt"},
        {0, "ROMB_specification", "PDF.ROMB_specification.Design=1", "PDF", "dflt"},
        {0, "ROMB_specification", "PDF.Design=3", "PDF", "dflt"},
        {0, "ROMB_specification", "PDF.ROMB_specification=2", "PDF.ROMB_specification", "2"},
        {0, "ROMB_specification", "PDF=4", "PDF", "4"},
    };
    for (const Case& c : cases) {
        load({c.row});
        std::string key;
        EXPECT_EQ(lookup(c.owner, "PDF", c.rt, &key), c.value) << c.row << " " << c.rt;
        EXPECT_EQ(key, c.key) << c.row << " " << c.rt;
    }
    // With all four rows present the first key tried wins, so the order of the search decides.
    load({"PDF.ROMB_specification.Design=1", "PDF.ROMB_specification=2", "PDF.Design=3", "PDF=4"});
    std::string key;
    EXPECT_EQ(lookup(rev, "PDF", "ROMB_specification", &key), "1");
    // An empty dataset type ends the lookup early: value and key are both empty, and not even the
    // default value is returned.
    EXPECT_EQ(lookup(rev, "", "ROMB_specification", &key), "");
    EXPECT_EQ(key, "");
}

TEST_F(DatasetNames, TheDefaultRelationIsSearchedUpTheTypeTree) {
    // Three levels: GearRevision under DesignRevision under ItemRevision, where the search ends.
    VT_define_item_type("Gear", "Design", "GearRevision", "Gear Master", "Gear Revision Master");
    tag_t gear = VT_build_item("Gear", "000124", "gear", "A").revs[0];
    // At each level the preference with the dataset type goes before the general one, and both go
    // before the parent's. That is why R_own beats R_parent_pdf in the second case. With nothing
    // found up to ItemRevision the answer is ROMB_specification.
    struct Case {
        std::vector<std::pair<const char*, const char*>> preferences;
        const char* relation;
    } cases[] = {
        {{{"GearRevision_PDF_default_relation", "ROMB_manifestation"}, {"GearRevision_default_relation", "R2"}},
         "ROMB_manifestation"},
        {{{"GearRevision_default_relation", "R_own"},
          {"DesignRevision_PDF_default_relation", "R_parent_pdf"},
          {"DesignRevision_default_relation", "R_parent"}},
         "R_own"},
        {{{"DesignRevision_PDF_default_relation", "R_parent_pdf"}, {"DesignRevision_default_relation", "R_parent"}},
         "R_parent_pdf"},
        {{{"ItemRevision_default_relation", "R_root"}}, "R_root"},
        {{{"WorkspaceObject_default_relation", "R_above"}}, "ROMB_specification"},
        {{}, "ROMB_specification"},
    };
    for (const Case& c : cases) {
        VT_reset_call_counts();
        std::vector<std::string> names;
        for (const auto& p : c.preferences) VT_set_preference(p.first, 1, &p.second);
        // Room for a relation name of 32 characters and its terminator.
        char relation[33] = "?";
        EXPECT_EQ(CJOLV_Ng::GetDefaultRelationOfRevType(gear, "PDF", relation), 0);
        EXPECT_STREQ(relation, c.relation);
        // Removed at once, since a preference left on a lower level would hide those that the next
        // case sets further up.
        for (const auto& p : c.preferences) VT_remove_preference(p.first);
    }
    // The log shows that the search passed all three levels, and the check after it that the
    // search did not go on to WorkspaceObject.
    for (const char* level : {"GearRevision", "DesignRevision", "ItemRevision"})
        EXPECT_TRUE(logged(std::string("Default Relation Preference:") + level + "_default_relation  Value:undefined"))
            << level;
    EXPECT_FALSE(logged("Default Relation Preference:WorkspaceObject_default_relation"));

    // Without a revision there is no type to start from, so the default comes back without a
    // single preference being read.
    VT_reset_call_counts();
    char relation[33] = "?";
    EXPECT_EQ(CJOLV_Ng::GetDefaultRelationOfRevType(0, "PDF", relation), 0);
    EXPECT_STREQ(relation, "ROMB_specification");
    EXPECT_EQ(VT_call_count("CFG_ask_char_value"), 0);

    // A value of 33 characters does not fit the buffer. The call then answers 1 and leaves an
    // empty name rather than a cut one, which could name a different relation.
    const char* longer[] = {"ROMB_a_relation_name_of_33_chars_"};
    VT_set_preference("DesignRevision_default_relation", 1, longer);
    EXPECT_EQ(CJOLV_Ng::GetDefaultRelationOfRevType(rev, "PDF", relation), 1);
    EXPECT_STREQ(relation, "");
}

TEST_F(DatasetNames, RulesAreEvaluatedWithTheirWordsAndCase) {
    // An empty profile means no case setting, so the names come out just as the rules write them.
    load({});
    EXPECT_EQ(parse("%s_%03d~ITEMID~COUNT"), "000123_001");
    // COUNT is the number of datasets already under the relation plus one. This dataset raises it
    // from 1 to 2; the next one hangs on ROMB_manifestation and is not counted for
    // ROMB_specification.
    tag_t mine = VT_create_workspace_object("PDF", "000123_001");
    VT_relate(rev, mine, "ROMB_specification");
    VT_relate(rev, VT_create_workspace_object("PDF", "other"), "ROMB_manifestation");
    EXPECT_EQ(parse("%s_%03d~ITEMID~COUNT"), "000123_002");
    EXPECT_EQ(parse("%d-%d~COUNT~COUNT"), "2-3") << "a second COUNT goes on from the first";
    // When the type query fails during the count, COUNT falls back to 1 and the evaluation still
    // succeeds with status 0.
    VT_fail_call("ELM_ask_object_type", 1, 515001);
    EXPECT_EQ(parse("%s_%03d~ITEMID~COUNT"), "000123_001") << "the failure ends only the counting";
    EXPECT_EQ(parse("ABC"), "ABC");
    EXPECT_EQ(parse("%s/%s~ITEMID~REVID"), "000123/A");

    // The case setting acts on the finished name, so the fixed text "ds_" is changed along with
    // the words.
    load({"PDF.case=upper"});
    EXPECT_EQ(parse("ds_%s~ITEMID"), "DS_000123");
    // The setting is itself case-sensitive: "Lower" is logged as invalid and the name stays as it
    // was.
    load({"PDF.case=Lower"});
    EXPECT_EQ(parse("Ds_%s~ITEMID"), "Ds_000123");
    EXPECT_TRUE(logged("CJOLV_Ng::ParseDatasetName <PDF.case> invalid value <Lower> specified"));

    load({"PDF.case=lower"});
    VT_reset_call_counts();
    char name[256] = "?";
    // The detail form gets item id and revision id as arguments. They differ from those of rev on
    // purpose: the result "x-456-b" shows that the arguments are used, and that the case setting
    // applies here too.
    EXPECT_EQ(CJOLV_Ng::ParseDatasetNameDetail("%s-%s~ITEMID~REVID", rev, "X-456", "B", "PDF", "ROMB_specification",
                                               name),
              0);
    EXPECT_STREQ(name, "x-456-b");
    // With both ids given, neither the ids nor the related datasets are queried, which keeps this
    // form cheap when it runs for many datasets.
    EXPECT_EQ(VT_call_count("ART_ask_id") + VT_call_count("ART_ask_rev_id") + VT_call_count("LNK_list_secondary_objects"),
              0);
    EXPECT_EQ(CJOLV_Ng::ParseDatasetNameDetail("%s_%03d~ITEMID~COUNT", rev, "456", "B", "PDF", "ROMB_specification",
                                               name),
              0);
    EXPECT_STREQ(name, "456_000") << "COUNT has no value in the detail form";
    // This format has three conversions for two usable words, so the form answers 1. It is the
    // reason why a detail record keeps the old name under such a rule.
    EXPECT_EQ(CJOLV_Ng::ParseDatasetNameDetail("%s%s%s~ITEMID~REVID~ITEMID", rev, "456", "B", "PDF",
                                               "ROMB_specification", name),
              1)
        << "a third word does not count in the detail form";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// A rule of three words: the third takes its own value, in the evaluation and through the exit.
TEST_F(DatasetNames, AThirdWordTakesItsOwnValue) {
    struct Case {
        const char* rule;
        const char* name;
    } cases[] = {
        {"%s_%s_%03d~ITEMID~REVID~COUNT", "000123_A_001"},
        {"%03d_%s_%s~COUNT~ITEMID~REVID", "001_000123_A"},
        {"%s_%s_%s~REVID~REVID~ITEMID", "A_A_000123"},
    };
    for (const Case& c : cases) {
        // The exit called at the end of the previous case has loaded its own rows, so the profile
        // is emptied again before the direct evaluation.
        load({});
        EXPECT_EQ(parse(c.rule), c.name) << c.rule;
        std::string row = std::string("PDF=") + c.rule;
        jolvtest::UserExitTest::preference("JOLV_DataSetNames", {row.c_str()});
        // The exit gives a name but creates no dataset, so COUNT starts at 001 in each case.
        DatasetAnswer a = name_for(rev, pdf, spec, nullptr);
        EXPECT_EQ(a.decision, 2) << c.rule;
        EXPECT_EQ(a.name, c.name) << c.rule;
    }
}

// A precision counts bytes, as printf counts them, but never ends inside a character: it takes one
// character less. Widths stay bytes.
TEST_F(DatasetNames, APrecisionEndsBeforeTheCharacterThatDoesNotFit) {
    // Ä and ö take two bytes each in UTF-8, so the byte limits of the rules fall inside a
    // character. This revision replaces the one from SetUp for the whole test.
    rev = VT_build_item("Design", "Äö1234", "housing", "A").revs[0];
    // Traced for the third rule: %5.3s has room for Ä (2 bytes) but not for ö, and is filled with
    // three blanks to 5 bytes; %-6.5s takes Äö1, exactly 5 bytes, and gets one blank after it.
    // With %.1s not even Ä fits, so nothing is written.
    struct Case {
        const char* rule;
        const char* name;
    } cases[] = {
        {"%.1s-%.3s_%03d~ITEMID~ITEMID~COUNT", "-Ä_001"},
        {"%.2s|%.4s|%.5s~ITEMID~ITEMID~ITEMID", "Ä|Äö|Äö1"},
        {"%5.3s|%-6.5s|~ITEMID~ITEMID", "   Ä|Äö1 |"},
        {"%.0s%s~ITEMID~ITEMID", "Äö1234"},
        {"%.128s~ITEMID", "Äö1234"},
    };
    for (const Case& c : cases) {
        load({});
        const std::string parsed = parse(c.rule);
        EXPECT_EQ(parsed, c.name) << c.rule;
        EXPECT_TRUE(jolvtest::valid_utf8(parsed)) << c.rule;
        std::string row = std::string("PDF=") + c.rule;
        jolvtest::UserExitTest::preference("JOLV_DataSetNames", {row.c_str()});
        DatasetAnswer a = name_for(rev, pdf, spec, nullptr);
        EXPECT_EQ(a.decision, 2) << c.rule;
        EXPECT_EQ(a.name, c.name) << c.rule << ": the new dataset's name";
    }
}

TEST_F(DatasetNames, RulesWhoseFormatDoesNotFitTheirWordsAreRefused) {
    const std::string long_name(300, 'x');
    // Each conversion must match its word: %s for the text words, %d for COUNT, and no more
    // conversions than words. Words left over do no harm, so %s~ITEMID~REVID gives 000123. A
    // fitting format can still be refused for its result, as with the 300 plain characters.
    struct Case {
        std::string rule;
        const char* name;  // null: refused, the exit answers 42
    } cases[] = {
        {"%s~COUNT", nullptr},
        {"%d~ITEMID", nullptr},
        {"%s-%s~ITEMID", nullptr},
        {"%s~FOO", nullptr},
        {"%n~ITEMID", nullptr},
        {"%ld~COUNT", nullptr},
        {"%1000s~ITEMID", nullptr},
        // A width or precision above 128 is refused before the name is written.
        {"%.500s~ITEMID", nullptr},
        {"%129s~ITEMID", nullptr},
        {"%s_%0200d~ITEMID~COUNT", nullptr},
        {"%.128s~ITEMID", "000123"},
        {long_name, nullptr},
        {"%s_%03d~ITEMID~COUNT", "000123_001"},
        {"%s~ITEMID~REVID", "000123"},
        {"%.4s~ITEMID", "0001"},
        {"%-8s|~ITEMID", "000123  |"},
        {"100%%~ITEMID", "100%"},
        {"ABC", "ABC"},
    };
    for (const Case& c : cases) {
        std::string row = "PDF=" + c.rule;
        jolvtest::UserExitTest::preference("JOLV_DataSetNames", {row.c_str()});
        DatasetAnswer a = name_for(rev, pdf, spec, nullptr);
        EXPECT_EQ(a.result, 0) << c.rule;
        // A refused rule shows as decision 0 without a name while the result stays 0, so a bad
        // rule does not make the creation of the dataset fail.
        EXPECT_EQ(a.decision, c.name ? 2 : 0) << c.rule;
        EXPECT_EQ(a.name, c.name ? c.name : "(none)") << c.rule;
    }
    EXPECT_TRUE(logged("CJOLV_Ng::ParseDatasetName rule <%s~COUNT> does not fit its words"));
    EXPECT_TRUE(logged("is longer than 255 characters"));
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(DatasetNames, TheExitNamesByRuleInputAndBasisName) {
    // An OnInput row for the basis name goes before even the most specific type rule, and its key
    // is compared without regard to case. NotChangeOnSubString keeps a basis name that contains
    // its evaluated text: "drw-000123" contains 000123 and stays, "drw-999" does not and the rule
    // names it 000123-X.
    struct Case {
        std::vector<const char*> rows;
        tag_t* type;
        // For NQMASTER without a rule the last "-" of the basis name becomes the separator, so
        // AB-C-D turns into AB-C_D and, with case=lower, into ab-c_d. An empty separator cuts the
        // name at that "-", and a missing row leaves it alone. A rule for the type goes before all
        // this.
        const char* basis;
        const char* name;  // null: the platform names the dataset
    } cases[] = {
        {{"Other=1"}, &pdf, "proposal", nullptr},
        {{"PDF.ROMB_specification.Design=R1", "PDF=R4", "OnInput.proposal=IN_%s~ITEMID"}, &pdf, "proposal",
         "IN_000123"},
        {{"PDF.ROMB_specification.Design=R1", "onInput.PROPOSAL=IN"}, &pdf, "proposal", "IN"},
        {{"PDF=R4"}, &pdf, "proposal", "R4"},
        {{"PDF=%s-X~ITEMID", "PDF.NotChangeOnSubString=%s~ITEMID"}, &pdf, "drw-000123", "drw-000123"},
        {{"PDF=%s-X~ITEMID", "PDF.NotChangeOnSubString=%s~ITEMID"}, &pdf, "drw-999", "000123-X"},
        {{"NQMASTER.UseBasisName=0", "NQMASTER_SEPARATOR=_"}, &master, "000123-A", "000123_A"},
        {{"NQMASTER.UseBasisName=0", "NQMASTER_SEPARATOR=_", "NQMASTER.case=lower"}, &master, "AB-C-D", "ab-c_d"},
        {{"NQMASTER.UseBasisName=0", "NQMASTER_SEPARATOR=_"}, &master, "000123-", "000123_"},
        {{"NQMASTER.UseBasisName=0", "NQMASTER_SEPARATOR=_"}, &master, "000123", "000123"},
        {{"NQMASTER.UseBasisName=0", "NQMASTER_SEPARATOR="}, &master, "000123-A", "000123"},
        {{"NQMASTER.UseBasisName=0"}, &master, "000123-A", "000123-A"},
        {{"NQMASTER=M_%s~ITEMID", "NQMASTER_SEPARATOR=_"}, &master, "000123-A", "M_000123"},
    };
    for (const Case& c : cases) {
        preference("JOLV_DataSetNames", c.rows);
        DatasetAnswer a = name_for(rev, *c.type, spec, c.basis);
        EXPECT_EQ(a.result, 0) << c.rows.back() << " " << c.basis;
        EXPECT_EQ(a.decision, c.name ? 2 : 0) << c.rows.back() << " " << c.basis;
        EXPECT_EQ(a.name, c.name ? c.name : "(none)") << c.rows.back() << " " << c.basis;
    }
    EXPECT_TRUE(logged("Use basisname on NotChangeOnSubString"));
    EXPECT_TRUE(logged("CJOLV_Ng::NewDatasetName change Sep - to _"));

    // The modifiable flag is set even when the exit gives no name: decision 0, but the flag is
    // cleared by the row. Without the row it is true.
    preference("JOLV_DataSetNames", {"DatasetNameModifiable=0"});
    DatasetAnswer a = name_for(rev, pdf, 0, nullptr);
    EXPECT_EQ(a.decision, 0);
    EXPECT_FALSE(a.modifiable);
    preference("JOLV_DataSetNames", {"PDF=R4"});
    EXPECT_TRUE(name_for(rev, pdf, 0, nullptr).modifiable);
    // PDF=R4 is a plain key, so it names nothing under ROMB_manifestation, which is not the
    // default relation here.
    EXPECT_EQ(name_for(rev, pdf, manifestation, nullptr).name, "(none)") << "the plain key only under the default";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(DatasetNames, OwnersOtherThanRevisions) {
    preference("JOLV_DataSetNames", {"PDF=R4"});
    // Without an owner the rules are not used: the basis name is returned although PDF=R4 would
    // fit. With a null or empty basis name there is nothing to return, and the decision is 0.
    DatasetAnswer a = name_for(0, pdf, spec, "given");
    EXPECT_EQ(a.decision, 2);
    EXPECT_EQ(a.name, "given");
    EXPECT_TRUE(logged("CJOLV_Ng::NewDatasetName only for ItemRev selected"));
    EXPECT_EQ(name_for(0, pdf, spec, nullptr).decision, 0);
    EXPECT_EQ(name_for(0, pdf, spec, "").decision, 0);

    // An owner that is set but is no revision takes another path than owner 0: here even the given
    // basis name is not returned.
    tag_t dataset = VT_create_workspace_object("PDF", "a dataset");
    a = name_for(dataset, pdf, spec, "given");
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.decision, 0) << "the default-relation search fails for an owner that is no revision";

    // "OnInput." and 250 characters make a key of 258, above the limit of 255. That lookup is
    // skipped with a log entry, and the search goes on to the rule of the type, which gives R4.
    std::string basis(250, 'b');
    std::string row = "OnInput." + basis + "=IN";
    preference("JOLV_DataSetNames", {row.c_str(), "PDF=R4"});
    EXPECT_EQ(name_for(rev, pdf, spec, basis.c_str()).name, "R4");
    EXPECT_TRUE(logged("is longer than 255 characters, not read"));
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(DatasetNames, TheSectionIsConvertedOnceWithTheCacheOn) {
    // With the cache on, the exit converts the rows once and a changed preference has no effect
    // afterwards. The order of the steps matters: the first call has to load R1 before the
    // preference changes to R2.
    JOLV_SetDisableLocPrefCache(false);
    preference("JOLV_DataSetNames", {"PDF=R1"});
    EXPECT_EQ(name_for(rev, pdf, spec, nullptr).name, "R1");
    preference("JOLV_DataSetNames", {"PDF=R2"});
    EXPECT_EQ(name_for(rev, pdf, spec, nullptr).name, "R1") << "the cache keeps the first rows for the process";
    // Switching the cache off takes effect at the next call, which reads R2 although R1 was
    // cached. From then on each change is seen, as R3 shows.
    JOLV_SetDisableLocPrefCache(true);
    EXPECT_EQ(name_for(rev, pdf, spec, nullptr).name, "R2");
    preference("JOLV_DataSetNames", {"PDF=R3"});
    EXPECT_EQ(name_for(rev, pdf, spec, nullptr).name, "R3");
}

}  // namespace
