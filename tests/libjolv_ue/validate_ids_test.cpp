// Id validation through the host: the checks of UX_create_item, the case proposals
// and the block-mode check of UX_validate_item_rev_id, UX_create_revision and the
// method action before a revision is copied.
#include <jolv/jolv_ng.h>
#include <jolv/jolv_profile.h>

#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ue_fixture.hpp"

namespace {

// Sets validator and generator rows as preferences, calls the id exits through the host and
// compares the status, the decision and any proposed ids with what those rows should give. The
// base fixture binds the exits to libjolv_ue and turns the preference cache off, so rows set in
// the middle of a test count from the next call on. The log is read whole each time, so a text
// found in it may come from any earlier call of the same test. The last test reaches the same
// check by another path, an action hung on the copy method of the revision type.
class ValidateIds : public jolvtest::DesignExitTest {
protected:
    // Returns the exit's status, while its decision goes out through the pointer; the type is
    // fixed to Design, so rows of the form "Design.<key>" apply.
    static int create_item(const char* id, const char* name, const char* rev, int* decision) {
        return VLH_call_exit("UX_create_item", decision, id, name, "Design", rev);
    }
    // The start values are ones the tests never expect of result, decision or code, so a 0 there
    // was written by the call; "(none)" marks an id for which the exit proposed no change.
    struct Verdict {
        int result = -1, decision = -1, code = -1;
        std::string item = "(none)", rev = "(none)";
    };
    // The exit hands over allocated ids, or leaves the pointers null when it has nothing to
    // propose; they are copied into the verdict before being freed here, so callers own nothing.
    static Verdict validate(const char* item_id, const char* rev_id) {
        Verdict v;
        char* item = nullptr;
        char* rev = nullptr;
        v.code = -1;
        v.result = VLH_call_exit("UX_validate_item_rev_id", &v.decision, item_id, rev_id, "Design", &item, &rev, &v.code);
        if (item) v.item = item;
        if (rev) v.rev = rev;
        HPA_free(item);
        HPA_free(rev);
        return v;
    }
};

TEST_F(ValidateIds, TheChecksOfANewItem) {
    VT_add_group("Engineering");
    VT_add_group("Eng");
    VT_add_user("erik", "Erik", nullptr, false, "Engineering");
    VT_add_user("emma", "Emma", nullptr, false, "Eng");
    const char* prefix[] = {"P-"};
    VT_set_preference("ITEM_id_prefix", 1, prefix);
    // 919309 stands for a refused item id, 919310 for a refused revision id and 919311 for a
    // refused name. "12345" has five digits and fails ^[0-9]{6}$, yet erik gets 0 because his
    // group is listed in NotUseOnGroup. Emma's group "Eng" is only the beginning of "Engineering",
    // which does not exempt her. A pattern that cannot be compiled ("[") refuses the id, whereas a
    // null id passes.
    struct Case {
        const char* user;
        std::vector<const char*> rows;
        const char* id;
        const char* rev;
        const char* name;
        int result;
    } cases[] = {
        {"erik", {"NotUseOnGroup=dba;Engineering", "Design.Id=^[0-9]{6}$"}, "12345", "A", "n", 0},
        {"emma", {"NotUseOnGroup=dba;Engineering", "Design.Id=^[0-9]{6}$"}, "12345", "A", "n", 919309},
        {"anna", {"Design.IdPrefix=1"}, "P-1234", "A", "n", 0},
        {"anna", {"Design.IdPrefix=1"}, "Q-1234", "A", "n", 919309},
        {"anna", {"Design.IdPrefix=EMPTY_PREFIX"}, "Q-1234", "A", "n", 0},
        {"anna", {"Design.Id=^[0-9]{6}$"}, "12345", "A", "n", 919309},
        {"anna", {"Design.Id=["}, "123456", "A", "n", 919309},
        {"anna", {"Design.RevId=^[A-Z]$"}, "123456", "01", "n", 919310},
        {"anna", {"Design.Name=^N"}, "123456", "A", "name", 919311},
        {"anna", {"Design.Id=^[0-9]{6}$"}, nullptr, "A", "n", 0},
    };
    for (const Case& c : cases) {
        // The group exemption depends on the session's user, so each case logs in anew before its
        // call.
        ASSERT_TRUE(VT_login(c.user, nullptr));
        preference("JOLV_NumberValidator", c.rows);
        int decision = -1;
        EXPECT_EQ(create_item(c.id, c.name, c.rev, &decision), c.result) << c.user << " " << c.rows.back();
        EXPECT_EQ(decision, 2);
    }
    EXPECT_TRUE(logged("Invalid Id\n"));
    EXPECT_TRUE(logged("Invalid RevId\n"));
    EXPECT_TRUE(logged("Invalid Name\n"));
    EXPECT_TRUE(logged("Error in Pattern:[\n"));
    EXPECT_TRUE(logged("CJOLV_Ng::ValidateIds for NULL\n"));
    preference("JOLV_NumberValidator", {"NotUseOnGroup=dba"});
    // The group is needed to evaluate NotUseOnGroup; when asking for it fails, the exit returns
    // that error code unchanged instead of validating or passing the id.
    VT_fail_call("KDB_ask_group", 1, 515999);
    int decision = -1;
    EXPECT_EQ(create_item("1", "n", "A", &decision), 515999);
}

TEST_F(ValidateIds, WithoutRowsEverythingPasses) {
    int decision = -1;
    EXPECT_EQ(create_item("x", "y", "A", &decision), 0);
    Verdict v = validate("x", "A");
    EXPECT_EQ(v.result, 0);
    // Decision 0 tells the host that the exit did nothing; with rows that apply, the same exit
    // answers 2.
    EXPECT_EQ(v.decision, 0);
    tag_t item = VT_build_item("Design", "D-1", "d", "A").item;
    EXPECT_EQ(VLH_call_exit("UX_create_revision", &decision, item, "B"), 0);
}

TEST_F(ValidateIds, CaseProposalsForANewItem) {
    long live = VT_live_hpa_blocks();
    // Code 3 comes with a changed id, 2 with a changed id under ForceChange=0, and 0 when the id
    // already has the wanted case. In the last case "abc" matches ^[a-z]+$ but the proposed "ABC"
    // does not, so code 1 shows that the pattern is applied to the changed id. The status stays 0
    // throughout; only the code tells the outcomes apart.
    struct Case {
        std::vector<const char*> rows;
        const char* id;
        const char* rev;
        int code;
        const char* changed_item;
        const char* changed_rev;
    } cases[] = {
        {{"Design.ItemId.case=upper"}, "abc", "a", 3, "ABC", "(none)"},
        {{"Design.ItemId.case=upper", "Design.ForceChange=0"}, "abc", "a", 2, "ABC", "(none)"},
        {{"Design.ItemId.case=upper"}, "ABC", "a", 0, "(none)", "(none)"},
        {{"Design.RevId.case=lower"}, "abc", "A", 3, "(none)", "a"},
        {{"Design.ItemId.case=upper", "Design.Id=^[a-z]+$"}, "abc", "a", 1, "ABC", "(none)"},
    };
    for (const Case& c : cases) {
        preference("JOLV_NumberValidator", c.rows);
        Verdict v = validate(c.id, c.rev);
        EXPECT_EQ(v.result, 0) << c.rows.back();
        EXPECT_EQ(v.decision, 2) << c.rows.back();
        EXPECT_EQ(v.code, c.code) << c.rows.back();
        EXPECT_EQ(v.item, c.changed_item) << c.rows.back();
        EXPECT_EQ(v.rev, c.changed_rev) << c.rows.back();
    }
    // Every proposal was freed in validate, so an unchanged block count means the exit leaves no
    // working memory behind either.
    EXPECT_EQ(VT_live_hpa_blocks(), live);
}

TEST_F(ValidateIds, TheBlockModeCheckOfANewRevision) {
    VT_item_t design = VT_build_item("Design", "D-1", "d", "A01");
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "Design.RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"});
    // A02 and A05 both match this pattern, so a refusal of A05 below can only come from the
    // comparison with the next id of the block, which after A01 is A02.
    preference("JOLV_NumberValidator", {"Design.RevIdBlockModeCheck=1", "Design.RevId=^[A-Z][0-9]+$"});
    EXPECT_EQ(validate("D-1", "A02").result, 0);
    Verdict wrong = validate("D-1", "A05");
    EXPECT_EQ(wrong.result, 919310);
    EXPECT_EQ(wrong.code, 0);
    EXPECT_TRUE(logged("Invalid RevId\n"));
    int decision = -1;
    EXPECT_EQ(VLH_call_exit("UX_create_revision", &decision, design.item, "A05"), 0) << "kept: passes the exit's status";
    EXPECT_EQ(validate("D-1", "A01").result, 0) << "an id the item has already";
    // A failing revision lookup does not surface here: the id that was just refused passes with
    // status 0.
    VT_fail_call("ART_find_revision", 1, 515999);
    EXPECT_EQ(validate("D-1", "A05").result, 0);
    preference("JOLV_NumberGenerator", {"DesignRevision=0", "Design.RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"});
    EXPECT_EQ(validate("D-1", "A05").result, 0) << "the new-revision exit answers 42";
    preference("JOLV_NumberGenerator", {"DesignRevision=1", "Design.RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"});
    preference("JOLV_NumberValidator", {"Design.RevId=^[A-Z][0-9]+$"});
    EXPECT_EQ(validate("D-1", "A05").result, 0) << "without the check nothing is compared";
    // The "*" row switches the check on for Design too, without a row of the type's own.
    preference("JOLV_NumberValidator", {"*.RevIdBlockModeCheck=1", "Design.RevId=^[A-Z][0-9]+$"});
    EXPECT_EQ(validate("D-1", "A05").result, 919310);
    preference("JOLV_NumberValidator", {"*.RevIdBlockModeCheck=1"});
    EXPECT_EQ(validate("D-1", "A05").result, 0) << "without one of the four keys: 42";
    EXPECT_EQ(validate("D-1", "A05").decision, 0);
}

// The block-mode check of a new revision follows the type's own RevIdBlockMode only (its default "0"
// switches the check off): the general RevIdBlockMode that numbers the revisions does not switch it on.
TEST_F(ValidateIds, TheBlockModeCheckFollowsTheTypesOwnBlockMode) {
    VT_build_item("Design", "D-1", "d", "A01");
    preference("JOLV_NumberValidator", {"Design.RevIdBlockModeCheck=1", "Design.RevId=^[A-Z][0-9]+$"});
    struct Case {
        std::vector<const char*> generator;
        int result;
        const char* what;
    } cases[] = {
        {{"DesignRevision=1", "RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"}, 0, "the general block mode"},
        {{"DesignRevision=1", "Design.RevIdBlockMode=1", "Design.NewRevIdBlock=?%%"}, 919310, "the type's own"},
    };
    // The validator rows stay the same for both cases and A05 fits the pattern, so the differing
    // results come from the generator rows alone.
    for (const Case& c : cases) {
        preference("JOLV_NumberGenerator", c.generator);
        EXPECT_EQ(validate("D-1", "A05").result, c.result) << c.what;
    }
}

TEST_F(ValidateIds, ACreatedRevisionIsCheckedAgainstItsPattern) {
    tag_t item = VT_build_item("Design", "D-1", "d", "A").item;
    preference("JOLV_NumberValidator", {"Design.RevId=^[A-Z]$"});
    // Marker plays no part in the validation; it is there to be found in the log, as proof that
    // this call converts the generator rows as well.
    preference("JOLV_NumberGenerator", {"Marker=1"});
    int decision = -1;
    EXPECT_EQ(VLH_call_exit("UX_create_revision", &decision, item, "01"), 919310);
    EXPECT_EQ(decision, 2);
    EXPECT_TRUE(logged("JOLV_create_revision: Invalid RevId\n"));
    EXPECT_TRUE(logged("Add line:Marker=1")) << "both sections converted";
}

TEST_F(ValidateIds, ThePreCopyActionChecksTheNewRevisionId) {
    VT_item_t design = VT_build_item("Design", "D-1", "d", "A");
    HKS_method_t copy = VT_define_method("DesignRevision", nullptr, "copy");
    // The status of a pre-action becomes the result of the method call, which is how a refused id
    // reaches the caller of the copy.
    ASSERT_EQ(HKS_add_action(copy, HKS_pre_action, JOLV_pre_copy_revision, nullptr), 0);
    preference("JOLV_NumberValidator", {"Design.RevId=^[A-Z]$"});
    tag_t new_revision = NULLTAG;
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "copy", design.revs[0], design.revs[0], "B", &new_revision), 0);
    EXPECT_TRUE(logged("JOLV_pre_copy_revision:B 0\n"));
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "copy", design.revs[0], design.revs[0], "01", &new_revision),
              919310);
    // "B" passed above, so 515999 is the lookup's own error handed on; unlike the failed revision
    // lookup in the block-mode check, this one stops the call.
    VT_fail_call("ART_ask_item_of_rev", 1, 515999);
    EXPECT_EQ(VLH_call_method("DesignRevision", nullptr, "copy", design.revs[0], design.revs[0], "B", &new_revision),
              515999);
}

}  // namespace
