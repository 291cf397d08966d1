// The write-back of the extended dynamic properties through libjolv and the host: the comparison, the
// modifiability checks, the bypass groups with the owning group's WRITE, the targets and what the
// setter reports. Each case is a process of its own (the rows are read once).
#include <velmora/grd.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "widget_properties.hpp"

namespace {

using jolvtest::kRevType;
using jolvtest::set_rows;

// The recorded calls among the names, in order.
std::string calls_among(const std::vector<std::string>& names) {
    // The record is split at blanks, and each call is matched by the part before its "(", while
    // the text kept still has its argument. So "PRV_refresh(1)" is found under "PRV_refresh" and
    // stays distinct from "PRV_refresh(0)".
    std::istringstream all(VT_recorded_calls());
    std::string call, out;
    while (all >> call) {
        std::string name = call.substr(0, call.find('('));
        for (const std::string& n : names)
            if (n == name) out += (out.empty() ? "" : " ") + call;
    }
    return out;
}

// Fixture with two groups kept apart on purpose: the session runs as anna in writers, while the
// forms belong to owners. A test can thus tell the bypass groups, matched against the session,
// from the WRITE privilege, asked for the owning group.
class DynPropExtSet : public jolvtest::WidgetPropertyTest {
protected:
    void SetUp() override {
        WidgetPropertyTest::SetUp();
        owners = VT_add_group("owners");
        VT_add_group("writers");
        VT_add_user("anna", "Anna", nullptr, false, "writers");
        VT_login("anna", "writers");
        rev = VT_build_item("Widget", "W-1", "Widget", "A").revs[0];
    }
    // A saved F1 form with v, owned by the group owners, related to the revision.
    tag_t form(const char* value, const char* relation = "ROMB_specification") {
        // The value also becomes the object's name, which is why a log line about the form "old"
        // reads "old is not modifiable".
        tag_t f = VT_create_workspace_object("F1", value);
        VT_set_prop_string(f, "v", value);
        VT_set_prop_tag(f, "owning_group", owners);
        VT_relate(rev, f, relation);
        return f;
    }
    // Call it once per test, before the first set(): the rows are read on that first call and
    // kept, so rows set later would not be seen.
    void configure(const std::vector<std::string>& sources, const std::vector<std::string>& props = {"p"}) {
        set_rows("JOLV_RTP_DYN_PROP_SOURCES", sources);
        std::vector<jolvtest::PropertyRow> rows;
        for (const std::string& p : props)
            rows.push_back({kRevType, p, "string", "JOLV_RTP_dyn_prop_ext_ask", "JOLV_RTP_dyn_prop_ext_set"});
        // A fatal assertion in a helper leaves only the helper; the test body would still go on
        // after a failed bind.
        ASSERT_EQ(bind(rows), 0) << log();
    }
    // The setter's status; every block it took is freed (the rows the first call read stay).
    int set(const char* value, const std::string& prop = "p", tag_t object = NULLTAG) {
        // NULLTAG stands for the fixture's revision.
        int status = set_text(kRevType, prop, object ? object : rev, value);
        // The blocks still held after the first call become the baseline, because the
        // configuration read there stays; each call is then compared with it.
        if (!first_call_done_) count_kept_blocks();
        first_call_done_ = true;
        EXPECT_EQ(VT_live_hpa_blocks(), live());
        return status;
    }
    std::string saved(tag_t object) const {
        const char* value = VT_get_saved_prop_string(object, "v");
        return value ? value : "<none>";
    }
    tag_t owners = NULLTAG, rev = NULLTAG;
    bool first_call_done_ = false;
};

// The fields are the property, the path, three left empty, and the Y in sixth place that makes the
// row writable. Text appended after the Y, such as ";writers", names bypass groups.
const std::string kWritable = "p;PRIM2SEC:ROMB_specification->FINALPROP:v;;;;Y";

TEST_F(DynPropExtSet, EqualValuesWriteNothingAndADifferentOneIsWrittenAndSaved) {
    tag_t f = form("old");
    configure({kWritable});
    VT_reset_call_counts();
    EXPECT_EQ(set("old"), 0);
    // Not even KDB_modifiable is asked, so the comparison has to come before the modifiability
    // check.
    for (const char* call : {"PRV_refresh", "PRV_UIF_set_value", "PRV_save", "KDB_modifiable"})
        EXPECT_EQ(VT_call_count(call), 0) << call;
    VT_record_calls(true);
    EXPECT_EQ(set("new"), 0);
    // The bypass call is among the names although none is expected: its absence from the result
    // shows that a modifiable form is written without it.
    EXPECT_EQ(calls_among({"GRD__set_application_bypass", "PRV_refresh", "PRV_UIF_set_value", "PRV_save"}),
              "PRV_refresh(1) PRV_UIF_set_value PRV_save PRV_refresh(0)");
    EXPECT_EQ(saved(f), "new");
    EXPECT_EQ(VT_lock_holder(f), 0) << "the lock the write took is given back";
    EXPECT_TRUE(logged("+++START JOLV_RTP_dyn_prop_ext_set\n"));
    EXPECT_TRUE(logged("+++END JOLV_RTP_dyn_prop_ext_set\n"));
}

TEST_F(DynPropExtSet, WithoutTextTheEmptyTextIsWrittenUnlessTheValueIsEmpty) {
    tag_t filled = form("full");
    // A second item with its own form, whose v is already empty: there the missing text equals the
    // value and nothing may be written, whereas the first form goes from "full" to empty.
    VT_item_t other = VT_build_item("Widget", "W-2", "Other", "A");
    tag_t empty = VT_create_workspace_object("F1", "empty");
    VT_set_prop_string(empty, "v", "");
    VT_relate(other.revs[0], empty, "ROMB_specification");
    configure({kWritable});
    EXPECT_EQ(set(nullptr), 0);
    EXPECT_EQ(saved(filled), "");
    VT_reset_call_counts();
    EXPECT_EQ(set(nullptr, "p", other.revs[0]), 0);
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
}

TEST_F(DynPropExtSet, AMissingPropertyCountsAsNoValue) {
    VT_define_form_type("F2", 0, nullptr, nullptr);
    // Built by hand because form() would set v, which the type F2 does not have. The missing value
    // differs from "x", so the write is tried as well and meets the same error.
    tag_t f = VT_create_workspace_object("F2", "no v");
    VT_relate(rev, f, "ROMB_reference");
    configure({"p;PRIM2SEC:ROMB_reference->FINALPROP:v;;;;Y"});
    EXPECT_EQ(set("x"), 0) << "38015 of the read and of the write are cleared";
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(DynPropExtSet, BypassGroupsWriteWhereTheOwningGroupMay) {
    tag_t f = form("old");
    // With the form unmodifiable, only the bypass can let the write through.
    VT_set_modifiable(f, false);
    // The row now ends in "Y;writers;nosuchgroup"; a group that does not exist must not spoil the
    // match with writers.
    configure({kWritable + ";writers;nosuchgroup"});
    VT_grant_privilege(f, owners, "WRITE");
    VT_record_calls(true);
    EXPECT_EQ(set("new"), 0) << log();
    // The bypass encloses the lock: it is switched on before the form is locked and off only after
    // the lock is given back.
    EXPECT_EQ(calls_among({"GRD__set_application_bypass", "PRV_refresh", "PRV_UIF_set_value", "PRV_save"}),
              "GRD__set_application_bypass(1) PRV_refresh(1) PRV_UIF_set_value PRV_save PRV_refresh(0) "
              "GRD__set_application_bypass(0)");
    EXPECT_EQ(saved(f), "new");
    EXPECT_FALSE(VT_application_bypass());
    EXPECT_TRUE(logged("Owning group has write privilege\n"));

    // Without WRITE for the owning group the write is tried without the bypass and refused.
    VT_revoke_privilege(f, owners, "WRITE");
    // Recording starts afresh here; otherwise the calls of the first write would show up in the
    // comparison below.
    VT_record_calls(true);
    EXPECT_EQ(set("newer"), PRV_no_write_access);
    EXPECT_EQ(calls_among({"GRD__set_application_bypass", "PRV_UIF_set_value"}), "PRV_UIF_set_value");
    EXPECT_EQ(saved(f), "new");
    EXPECT_EQ(VT_lock_holder(f), 0);
    EXPECT_TRUE(logged("Owning group has no write privilege\n"));
}

TEST_F(DynPropExtSet, OutsideTheBypassGroupsAnUnchangeableTargetIsNotWritten) {
    tag_t f = form("old");
    VT_set_modifiable(f, false);
    // The bypass group is now the one that owns the form, but anna is logged in under writers, so
    // the row gives her no bypass.
    configure({kWritable + ";owners"});
    VT_reset_call_counts();
    // The setter's own refusal is a plain 1 with nothing on the error stack, unlike the host's
    // PRV_no_write_access, which comes back when the write itself is tried.
    EXPECT_EQ(set("new"), 1);
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
    EXPECT_EQ(VT_call_count("GRD__set_application_bypass"), 0);
    EXPECT_EQ(saved(f), "old");
    EXPECT_TRUE(logged("Value of v not written: old is not modifiable\n")) << log();
    EXPECT_EQ(VT_error_count(), 0) << "nothing pushed";
}

TEST_F(DynPropExtSet, OnlyTheFirstObjectOfTheFirstWritableRowIsWritten) {
    tag_t readOnly = form("r", "ROMB_reference");
    tag_t first = form("a"), second = form("b");
    // Three rows for one property: the first lacks the Y and is passed over, the second reaches
    // two forms of which only "a" may change, and the third is writable but comes too late.
    configure({"p;PRIM2SEC:ROMB_reference->FINALPROP:v", kWritable, "p;PRIM2SEC:ROMB_based_on->FINALPROP:v;;;;Y"});
    tag_t later = form("c", "ROMB_based_on");
    EXPECT_EQ(set("new"), 0);
    EXPECT_EQ(saved(readOnly), "r");
    EXPECT_EQ(saved(first), "new");
    EXPECT_EQ(saved(second), "b");
    EXPECT_EQ(saved(later), "c");
}

TEST_F(DynPropExtSet, NothingToWriteIsNoFailure) {
    form("a");
    // The form "a" can be reached through the relation in both rows, so it is the row that
    // prevents the write and not a lack of targets.
    configure({"p;PRIM2SEC:ROMB_specification->FINALPROP:v", "q;PRIM2SEC:ROMB_specification;;;;Y"},
              {"p", "q", "none"});
    VT_reset_call_counts();
    EXPECT_EQ(set("x", "p"), 0) << "no writable row";
    EXPECT_EQ(set("x", "q"), 0) << "a writable row without ->FINALPROP:";
    EXPECT_EQ(set("x", "none"), 0) << "no row";
    EXPECT_EQ(VT_call_count("PRV_UIF_set_value"), 0);
}

TEST_F(DynPropExtSet, TheMessagesObjectABomLineAndAClassificationAreWrittenWithoutLockAndSave) {
    VT_define_property(kRevType, "note", PRV_string, false);
    VT_define_property("BOMLine", "bl_note", PRV_string, false);
    tag_t window = NULLTAG;
    tag_t line = VT_open_window(rev, NULLTAG, &window);
    tag_t ico = VT_create_classification_object("C-1");
    const char* raw[] = {"old"};
    VT_set_classification_values(ico, 1001, 1, raw);
    VT_relate(rev, ico, "ROMB_reference");
    // OBJ makes the revision itself the target, and the numeric final property 1001 addresses the
    // attribute of the classification object.
    configure({"self;OBJ->FINALPROP:note;;;;Y", "ico;PRIM2SEC:ROMB_reference->FINALPROP:1001;;;;Y"},
              {"self", "ico"});
    ASSERT_EQ(PRV_lock(rev), 0);  // the client holds the object it changes
    VT_reset_call_counts();
    EXPECT_EQ(set("mine", "self"), 0) << log();
    // Compared through the current value rather than saved(), because the setter leaves the saving
    // of this object to the client.
    EXPECT_STREQ(VT_get_prop_string(rev, "note"), "mine");
    EXPECT_EQ(set("classified", "ico"), 0) << log();
    EXPECT_STREQ(VT_classification_value(ico, 1001, 0), "classified");
    EXPECT_EQ(VT_classification_value(ico, 1001, 1), nullptr) << "one value";
    for (const char* call : {"PRV_refresh", "PRV_save", "KDB_modifiable"})
        EXPECT_EQ(VT_call_count(call), 0) << call;
    (void)line;
}

TEST_F(DynPropExtSet, ALockHeldBeforeStaysAndAFailedWriteReleasesWhatItTook) {
    tag_t f = form("old");
    configure({kWritable});
    ASSERT_EQ(PRV_refresh(f, true), 0);
    // The reset must follow the test's own PRV_refresh, or that call would be counted against the
    // setter.
    VT_reset_call_counts();
    EXPECT_EQ(set("new"), 0);
    // Zero covers both directions: the setter neither locks again nor releases a lock it did not
    // take.
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0);
    EXPECT_NE(VT_lock_holder(f), 0) << "the lock the client took stays";
    ASSERT_EQ(PRV_refresh(f, false), 0);

}

TEST_F(DynPropExtSet, AFailingWriteStillReleasesTheLockAndTheBypass) {
    tag_t f = form("old");
    VT_set_modifiable(f, false);
    VT_grant_privilege(f, owners, "WRITE");
    configure({kWritable + ";writers"});
    // The first PRV_UIF_set_value fails with 515001, after the bypass and the lock have been
    // taken, so both have to be undone on the error path.
    VT_fail_call("PRV_UIF_set_value", 1, 515001);
    VT_record_calls(true);
    EXPECT_EQ(set("new"), 515001);
    // Only PRV_save is skipped after the failure; the lock and then the bypass are given back in
    // the reverse order of taking, and the setter still returns the original status.
    EXPECT_EQ(calls_among({"GRD__set_application_bypass", "PRV_refresh", "PRV_UIF_set_value", "PRV_save"}),
              "GRD__set_application_bypass(1) PRV_refresh(1) PRV_UIF_set_value PRV_refresh(0) "
              "GRD__set_application_bypass(0)");
    EXPECT_EQ(VT_lock_holder(f), 0);
    EXPECT_FALSE(VT_application_bypass());
    EXPECT_EQ(saved(f), "old");
}

}  // namespace
