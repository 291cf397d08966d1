// New ids of the rename handler from identifier contexts: the identifier type of the alternate-id
// rule for the item's exact type, and the new alternate id asked with it.
#include "jolv_ah_rename_ids.hpp"

#include <velmora/aid.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "objects_fixture.hpp"

namespace {

// The tests define alternate-id rules and id generators on identifier contexts, then ask the
// rename code for the identifier type or the new id of one Part item. The type found by the rule
// lookup decides which generator of the context produces the id, so the lookup is tested first on
// its own and then through the id. Both helpers give back text, with "<null>" for a result that
// was not set, and pass the return code out through a pointer.
class ContextIds : public jolvtest::ObjectsTest {
protected:
    // The identifier types come first because the rules and generators in the tests refer to them
    // by name. The second context lets a test show that rules and generators of one context do not
    // serve another.
    void SetUp() override {
        ObjectsTest::SetUp();
        VT_define_identifier_type("ErpPartId");
        VT_define_identifier_type("ErpItemId");
        erp_ = VT_create_identifier_context("ERP");
        other_ = VT_create_identifier_context("PDM");
        part_ = VT_build_item("Part", "P-1", "Bolt", "A").item;
    }
    // The identifier type name found for the part, "<null>" for none.
    std::string type_of_part(int* status) {
        // Starts as null, so a lookup that finds nothing shows as "<null>". The caller owns the
        // returned string and frees it with HPA_free.
        char* name = nullptr;
        *status = GetIdentifierType(part_, erp_, &name);
        std::string out = name ? name : "<null>";
        HPA_free(name);
        return out;
    }
    std::string new_id(tag_t context, int* status) {
        char* id = nullptr;
        *status = GetNewIdFromContext(context, part_, &id);
        std::string out = id ? id : "<null>";
        HPA_free(id);
        return out;
    }
    tag_t erp_ = 0, other_ = 0, part_ = 0;
};

TEST_F(ContextIds, OnlyTheFirstRuleOfTheContextForTheExactTypeNamesTheIdentifierType) {
    struct Case {
        const char* what;
        void (*rules)(tag_t erp, tag_t other);
        const char* expected;
    };
    const Case cases[] = {
        {"no rules", [](tag_t, tag_t) {}, "<null>"},
        {"exact type", [](tag_t erp, tag_t) { VT_define_altid_rule(erp, "Part", "ErpPartId", "r1"); }, "ErpPartId"},
        {"parent type only", [](tag_t erp, tag_t) { VT_define_altid_rule(erp, "Item", "ErpItemId", "r1"); }, "<null>"},
        {"other context",
         [](tag_t, tag_t other) { VT_define_altid_rule(other, "Part", "ErpPartId", "r1"); }, "<null>"},
        {"rule without identifier type",
         [](tag_t erp, tag_t) {
             // The first rule that fits ends the search even though it names no identifier type,
             // so r2 is never used.
             VT_define_altid_rule(erp, "Part", nullptr, "r1");
             VT_define_altid_rule(erp, "Part", "ErpPartId", "r2");
         },
         "<null>"},
        {"first of two",
         [](tag_t erp, tag_t other) {
             // r0 belongs to the other context and r1 to another item type, so r2 is the first
             // that fits and r3 comes too late.
             VT_define_altid_rule(other, "Part", "ErpItemId", "r0");
             VT_define_altid_rule(erp, "Item", "ErpItemId", "r1");
             VT_define_altid_rule(erp, "Part", "ErpPartId", "r2");
             VT_define_altid_rule(erp, "Part", "ErpItemId", "r3");
         },
         "ErpPartId"},
    };
    for (const Case& c : cases) {
        // Removes only the rules, so the contexts and the part from SetUp stay usable for the next
        // case.
        VT_reset_altid_rules();
        c.rules(erp_, other_);
        int status = -1;
        EXPECT_EQ(type_of_part(&status), c.expected) << c.what;
        // Finding no identifier type is a normal result with status 0, not an error.
        EXPECT_EQ(status, 0) << c.what;
    }
}

// The rule for Item does not apply to a Part, so the generator without identifier type answers
// with its start value 7 as E00007. Had the Item rule been used, the id would be I00001.
TEST_F(ContextIds, WithoutARuleForTheExactTypeTheContextIsStillAskedWithoutIdentifierType) {
    VT_define_altid_rule(erp_, "Item", "ErpItemId", "for items");
    VT_set_altid_generator(erp_, nullptr, "E%05d", 7);
    VT_set_altid_generator(erp_, "ErpItemId", "I%05d", 1);
    int status = -1;
    EXPECT_EQ(new_id(erp_, &status), "E00007");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VT_call_count("AID_new_alt_ids"), 1);
}

TEST_F(ContextIds, TheRuleIdentifierTypeChoosesTheGeneratorAndPlatformFailuresComeBackUnchanged) {
    VT_define_altid_rule(erp_, "Part", "ErpPartId", "for parts");
    VT_set_altid_generator(erp_, nullptr, "E%05d", 1);
    VT_set_altid_generator(erp_, "ErpPartId", "P%05d", 41);
    int status = -1;
    EXPECT_EQ(new_id(erp_, &status), "P00041");
    // Every request moves the generator on, from 41 to 42.
    EXPECT_EQ(new_id(erp_, &status), "P00042");
    EXPECT_EQ(new_id(other_, &status), "<null>");
    EXPECT_EQ(status, AID_no_id_generator);
    // A failing rule lookup must not be taken for "no rule": that would fall back to the generator
    // without identifier type and return E00001 instead of the error.
    VT_fail_call("AIC_rule_list_altid_rules", 1, 515146);
    EXPECT_EQ(new_id(erp_, &status), "<null>");
    EXPECT_EQ(status, 515146);
}

}  // namespace
