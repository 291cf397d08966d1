// Attribute mapping through lists of values: the action bound to the save message of a type and run
// through the host while the test holds the object's modify lock, as the platform's save does.
#include <jolv/jolv_item.h>
#include <jolv/jolv_ue_actions.h>

#include <velmora/chv.h>
#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_attrs.hpp"
#include "ue_fixture.hpp"

namespace {

// Runs JOLV_UE_MapAttrViaLOV as a pre-action of Part's save and checks the attribute values,
// return code, log and host calls it leaves behind. The fixture defines the attributes, builds one
// Part, locks it and registers the action; a test then writes rows to JOLV_MAP_ATTRS, sets the
// attributes and calls save(). A row holds type, source attribute, target attribute and list name,
// then optional mode words. The action keeps its table between calls unless the cache is disabled,
// so a test that changes rows must disable it before the first save, unless the kept table is what
// it checks.
class MapAttrs : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        for (const char* p : {"material_desc", "material_code", "s", "t", "u"}) VT_define_property("Part", p, PRV_string, false);
        part = VT_build_item("Part", "X-1", "x", "A").item;
        ASSERT_EQ(PRV_refresh(part, true), 0);
        // Values and descriptions pair up by position, so ST belongs to Steel and AL to Aluminium.
        // A plain row looks the source up among the descriptions and writes the value; NAME2DESC
        // goes the other way.
        lov("MATL", {"ST", "AL"}, {"Steel", "Aluminium"});
        HKS_method_t save = VT_define_method("Part", nullptr, "save");
        ASSERT_EQ(HKS_add_action(save, HKS_pre_action, JOLV_UE_MapAttrViaLOV, nullptr), 0);
    }
    // The two lengths are passed separately, so a list may have fewer descriptions than values;
    // EdgeRows builds LF that way.
    static tag_t lov(const char* name, std::vector<const char*> values, std::vector<const char*> descriptions,
                     int type = CHV_string_type) {
        tag_t list = VT_create_lov(name, type, static_cast<int>(values.size()), values.data());
        VT_set_lov_descriptions(list, static_cast<int>(descriptions.size()), descriptions.data());
        return list;
    }
    int save(tag_t object) { return VLH_call_method("Part", nullptr, "save", object, object, false); }
    void set(const char* attr, const char* value) { VT_set_prop_string(part, attr, value); }
    // A null from the host becomes "(none)", which keeps an attribute without a value apart from
    // one set to an empty string.
    std::string get(const char* attr) const {
        const char* v = VT_get_prop_string(part, attr);
        return v ? v : "(none)";
    }
    tag_t part = NULLTAG;
};

// With no mode word a match writes and a miss clears: "Steel" gives "ST", while "steel" empties
// the target, because the comparison heeds case. MATCH_ONLY leaves the target alone on a miss.
// SET_ONCE writes only into an empty target, so "AL" stays although "Steel" maps to "ST".
TEST_F(MapAttrs, TheTargetFollowsTheSourceByTheModeOfTheRow) {
    const std::string m = "Part;material_desc;material_code;MATL";
    struct Case {
        std::string row;
        const char* desc;  // material_desc before
        const char* code;  // material_code before
        const char* desc_after;
        const char* code_after;
    } cases[] = {
        {m, "Steel", "", "Steel", "ST"},
        {m, "steel", "ST", "steel", ""},
        {m + ";MATCH_ONLY", "steel", "ST", "steel", "ST"},
        {m + ";MATCH_ONLY", "Steel", "AL", "Steel", "ST"},  // unlike SET_ONCE, a match still writes
        {m + ";SET_ONCE", "steel", "ST", "steel", "ST"},
        {m + ";SET_ONCE", "Steel", "AL", "Steel", "AL"},
        {m + ";SET_ONCE", "Steel", "", "Steel", "ST"},
        {"Part;material_code;material_desc;MATL;NAME2DESC", "", "AL", "Aluminium", "AL"},
    };
    // With the cache on, the first row would serve all eight cases.
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        preference("JOLV_MAP_ATTRS", {c.row.c_str()});
        set("material_desc", c.desc);
        set("material_code", c.code);
        EXPECT_EQ(save(part), 0) << c.row;
        EXPECT_EQ(get("material_desc"), c.desc_after) << c.row;
        EXPECT_EQ(get("material_code"), c.code_after) << c.row << " from " << c.desc;
    }
    EXPECT_EQ(VT_call_count("PRV_save"), 0) << "the action only sets values in memory";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(MapAttrs, AMatchEqualToTheTargetKeepsIt) {
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;material_code;DUP"});
    // Both values carry the description "Steel". The target "S1" is the second of them, so a plain
    // first-match search would overwrite it with "ST".
    lov("DUP", {"ST", "S1"}, {"Steel", "Steel"});
    set("material_desc", "Steel");
    set("material_code", "S1");
    VT_reset_call_counts();
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(get("material_code"), "S1");
    EXPECT_TRUE(logged("exact match - no change needed\n")) << log();
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 0);
}

// Of several entries that match, the first wins, unless one of them maps to the current target, which then
// stays; an entry of the target's text that does not match keeps nothing.
TEST_F(MapAttrs, OfSeveralMatchesTheFirstWinsUnlessOneIsTheTarget) {
    // For "Steel" the candidates in list order are ST, S1 and S2. An empty or unknown target gets
    // ST, the targets S1 and S2 stay, and AL turns into ST because its entry describes
    // "Aluminium".
    lov("MANY", {"AL", "ST", "S1", "S2"}, {"Aluminium", "Steel", "Steel", "Steel"});
    struct Case {
        const char* target;
        const char* after;
        bool changed;
    } cases[] = {
        {"", "ST", true}, {"XX", "ST", true}, {"ST", "ST", false},
        {"S1", "S1", false}, {"S2", "S2", false}, {"AL", "ST", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The function receives the target by address and may replace it, so the test hands over
        // an allocated copy and frees whatever pointer comes back. An empty target is passed as
        // null.
        char* target = *c.target ? JOLV_CopyString(c.target) : nullptr;
        // changed starts as the opposite of the expected answer, so a call that leaves the flag
        // unwritten is caught.
        bool found = false, changed = !c.changed;
        EXPECT_EQ(FindMatchInLOV(true, "Steel", "MANY", &target, &found, &changed), 0);
        EXPECT_TRUE(found);
        EXPECT_EQ(changed, c.changed);
        EXPECT_STREQ(target, c.after);
        HPA_free(target);
    }
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;material_code;MANY"});
    set("material_desc", "Steel");
    set("material_code", "S2");
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(get("material_code"), "S2") << "through the save as well";
    set("material_code", "AL");
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(get("material_code"), "ST");
}

TEST_F(MapAttrs, EdgeRows) {
    const char* kNulls[] = {"n/a"};
    // A source of "n/a" has to act like an empty one: it clears "x" with one write and costs no
    // write when the target is already empty.
    VT_set_preference("JOLV_MAP_NULL_VALUES", 1, kNulls);
    lov("L", {"v1", "LONGVALUE", "ABC", "ABCD"}, {"d1", "d2", "d3", "d4"});
    lov("LI", {"1", "2"}, {"d1", "d2"}, CHV_int_type);
    // Only v1 has a description here, yet even "d1" finds no match: a list with fewer descriptions
    // than values is not used at all.
    lov("LF", {"v1", "v2"}, {"d1"});
    // With room for three characters, "LONGVALUE" arrives as "LON" and "ABCD" as "ABC".
    VT_set_max_string_length("Part", "t", 3);
    // The order of the mode words counts: NAME2DESC;SET_ONCE applies both, whereas
    // SET_ONCE;NAME2DESC applies neither, so "d1" overwrites "x" with "v1". Their letter case does
    // not matter. An integer list, an unknown list or an unknown source attribute clears the
    // target like a miss, while a row without a list or for another type writes nothing.
    struct Case {
        std::vector<const char*> rows;
        const char* s;
        const char* t;
        const char* t_after;
        long writes;  // PRV_set_value_string calls, -1: not counted
    } cases[] = {
        {{"Part;s;t;L"}, "", "x", "", 1},
        {{"Part;s;t;L"}, "", "", "", 0},
        {{"Part;s;t;L"}, "n/a", "x", "", 1},
        {{"Part;s;t;L"}, "n/a", "", "", 0},
        {{"Part;s;t;L"}, "d2", "", "LON", 1},
        {{"Part;s;t;L"}, "d3", "", "ABC", 1},  // as long as the target holds: whole
        {{"Part;s;t;L"}, "d4", "", "ABC", 1},  // one more: cut
        {{"Part;s;t;L;SET_ONCE;NAME2DESC"}, "d1", "x", "v1", 1},
        {{"Part;s;t;L;NAME2DESC;SET_ONCE"}, "v1", "x", "x", 0},
        {{"Part;s;t;L;NAME2DESC;SET_ONCE"}, "v1", "", "d1", 1},
        {{"Part;s;t;L;set_once"}, "d1", "x", "x", 0},
        {{"Part;s;t;L;name2desc"}, "v1", "", "d1", 1},
        {{"Part;s;t;LI"}, "d1", "x", "", 1},
        {{"Part;s;t;LF"}, "d1", "x", "", 1},
        {{"Part;s;t;NOSUCH"}, "d1", "x", "", 1},
        {{"Part;nosuch;t;L"}, "d1", "x", "", 1},
        {{"Part;s;t"}, "d1", "x", "x", 0},
        {{"Folder;s;t;L"}, "d1", "x", "x", 0},
        {{"Part;s;t;L", "Part;t;u;L;NAME2DESC"}, "d1", "", "v1", 2},
    };
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        preference("JOLV_MAP_ATTRS", c.rows);
        set("s", c.s);
        set("t", c.t);
        set("u", "");
        // Reset after the attributes are set, so the counts below belong to the save alone.
        VT_reset_call_counts();
        const std::string what = std::string(c.rows[0]) + " with " + c.s + "/" + c.t;
        EXPECT_EQ(save(part), 0) << what;
        EXPECT_EQ(get("t"), c.t_after) << what;
        EXPECT_EQ(VT_call_count("PRV_set_value_string"), c.writes) << what;
        EXPECT_EQ(VT_error_count(), 0) << what << ": a missing property leaves no stack entry";
    }
    // Still the state of the last case: its first row turned "d1" into "v1" in t, and its second
    // looked "v1" up and wrote "d1" to u.
    EXPECT_EQ(get("u"), "d1") << "the second mapping saw what the first wrote";
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(MapAttrs, AnObjectOfNoMappedTypeReadsNothing) {
    preference("JOLV_MAP_ATTRS", {"Folder;s;t;L"});
    VT_reset_call_counts();
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(VT_call_count("PRV_ask_value_string"), 0);
    // The host still gets a real Part to find the method by; only the tag handed on in the message
    // is null.
    EXPECT_EQ(VLH_call_method("Part", nullptr, "save", part, NULLTAG, false), 0) << "no object";
}

TEST_F(MapAttrs, AWriteIntoAMissingTargetIsReported) {
    // A missing target is an error, unlike the missing source in EdgeRows. The second row would
    // set "ST" if the action went on after the first.
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;nosuch;MATL", "Part;material_desc;material_code;MATL"});
    set("material_desc", "Steel");
    EXPECT_EQ(save(part), KND_property_not_found);
    EXPECT_NE(get("material_code"), "ST") << "the mappings after a failure are skipped";
}

// Each case runs in a process of its own: the table is the process's.
TEST_F(MapAttrs, TheTableIsReadOnceWithTheCacheOn) {
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;material_code;MATL"});
    set("material_desc", "Steel");
    EXPECT_EQ(save(part), 0);
    preference("JOLV_MAP_ATTRS", {"Part;material_code;material_desc;MATL;NAME2DESC"});
    VT_reset_call_counts();
    EXPECT_EQ(save(part), 0);
    // Not even the number of rows is asked again, so the second save works from the table that the
    // first one built.
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
    EXPECT_EQ(get("material_desc"), "Steel") << "the first row is kept";
}

TEST_F(MapAttrs, TheTableIsReadAtEveryCallWithTheCacheOff) {
    JOLV_SetDisableLocPrefCache(true);
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;material_code;MATL"});
    set("material_desc", "Steel");
    EXPECT_EQ(save(part), 0);
    preference("JOLV_MAP_ATTRS", {"Part;material_code;material_desc;MATL;NAME2DESC"});
    set("material_code", "AL");
    // The second row now maps the code "AL" to "Aluminium". Under the first row the description
    // would have stayed "Steel".
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(get("material_desc"), "Aluminium");
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(MapAttrs, AFailingReadIsNotRepeatedUntilTheTableIsFreed) {
    preference("JOLV_MAP_ATTRS", {"Part;material_desc;material_code;MATL"});
    set("material_desc", "Steel");
    // The injected failure hits the first read of the preference, and the save hands its code on
    // unchanged.
    VT_fail_call("CFG_ask_value_count", 1, 919003);
    EXPECT_EQ(save(part), 919003);
    VT_reset_call_counts();
    // The failed read leaves an empty table that counts as read, so this save succeeds, asks
    // nothing and maps nothing.
    EXPECT_EQ(save(part), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
    EXPECT_EQ(get("material_code"), "(none)") << "never written";
}

}  // namespace
