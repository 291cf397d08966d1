// The status mapping property through libjolv and the host: the rows of each property, the states of
// revisions without status, the loading of the rows once per process and the texts of failing reads.
// The rows live as long as the process: each case here is a process of its own.
#include <jolv/jolv_profile.h>

#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace {

// One date for all statuses: which one is the newest follows from the order in which they are
// added.
const date_s kDate = {2026, 0, 1, 12, 0, 0};

// Tests write mapping rows as preferences, bind the property and ask it on revisions with chosen
// statuses. Rows are kept per property for the life of the process unless the local preference
// cache is disabled, so tests either disable it or account for the kept blocks with
// count_kept_blocks.
class MapStatus : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        // The display name differs from the status name, so a mapping to $DISPLAYNAME cannot be
        // confused with one to the original name.
        VT_set_release_status_display_name("Released", "Freigegeben");
    }
    // Binds the properties on revisions and on items.
    void bind_properties(const std::vector<std::string>& names) {
        std::vector<jolvtest::PropertyRow> rows;
        for (const std::string& n : names) {
            // The getter is meant for revisions; the second binding, on items, lets a test ask it
            // on the wrong kind of object.
            rows.push_back({"WidgetRevision", n, "string", "JOLV_RTP_map_status", ""});
            rows.push_back({"Widget", n, "string", "JOLV_RTP_map_status", ""});
        }
        ASSERT_EQ(bind(rows), 0);
    }
    void rows_of(const std::string& name, std::vector<const char*> rows) {
        VT_set_preference(name.c_str(), static_cast<int>(rows.size()), rows.data());
    }
    // The value on the object: the status is always 0 and the value never null.
    std::string ask(const char* prop, tag_t object, const char* type = "WidgetRevision") {
        // Failures show in the text and not in the status, so both are checked here. An empty
        // string returned from ask is thus a real empty value, not a missing one.
        jolvtest::TextValue v = ask_text(type, prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        EXPECT_TRUE(v.has_text) << prop;
        return v.text;
    }
    // Each call builds a new item, so statuses from earlier cases cannot pile up. The counter
    // gives W-1, W-2 and so on, well below the W-100 and W-200 that other tests use.
    tag_t revision_with(std::vector<const char*> statuses) {
        VT_item_t item = VT_build_item("Widget", ("W-" + std::to_string(++items_)).c_str(), "Widget", "A");
        for (const char* s : statuses) VT_add_release_status(item.revs[0], s, kDate);
        return item.revs[0];
    }
    int items_ = 0;
};

TEST_F(MapStatus, NewestStatusByItsRowOrTheDefault) {
    struct Case {
        const char* prop;
        std::vector<const char*> rows;
        std::vector<const char*> statuses;  // oldest first
        const char* value;
    };
    // Status names match by exact case (p6), but keywords such as $default in any case. Of two
    // rows for one status the first wins (p7), of two defaults the last (p8). A row without
    // exactly one colon is dropped (p9). $original in lower case works in a status row (p5) but is
    // plain text in a default row (p3).
    const std::vector<Case> cases = {
        {"p1", {"Released:R", "$DEFAULT:X"}, {"Released"}, "R"},
        {"p1", {}, {"Approved"}, "X"},
        {"p1", {}, {"Released", "Approved"}, "X"},  // only the last status counts
        {"p1", {}, {"Approved", "Released"}, "R"},
        {"p2", {"Released:R", "$DEFAULT:$ORIGINAL"}, {"Approved"}, "Approved"},
        {"p3", {"$DEFAULT:$original"}, {"Approved"}, "$original"},
        {"p4", {"Released:$DISPLAYNAME"}, {"Released"}, "Freigegeben"},
        {"p5", {"Released:$original"}, {"Released"}, "Released"},
        {"p6", {"released:R", "$default:X"}, {"Released"}, "X"},
        {"p7", {"Released:R1", "Released:R2"}, {"Released"}, "R1"},
        {"p8", {"$DEFAULT:X1", "$DEFAULT:X2"}, {"Approved"}, "X2"},
        {"p9", {"Released", "Released:R:x", "$DEFAULT:X"}, {"Released"}, "X"},
        {"p10", {"Approved:A"}, {"Released"}, ""},
        {"p11", {"$DEFAULT:$DISPLAYNAME"}, {"Released"}, "Freigegeben"},
        {"p12", {"$DEFAULT:$displayname"}, {"Released"}, "$displayname"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        // A case without rows uses those set by an earlier case of the same property, as the later
        // p1 cases do.
        if (!c.rows.empty()) rows_of(std::string("JOLV_map_status_") + c.prop, c.rows);
        // Comparing with the last name is enough to bind each property once, as long as the cases
        // of a property stand next to each other in the table.
        if (names.empty() || names.back() != c.prop) names.push_back(c.prop);
    }
    bind_properties(names);
    JOLV_SetDisableLocPrefCache(true);  // every call reads its rows anew and keeps nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + (c.statuses.empty() ? "" : c.statuses.back()));
        EXPECT_EQ(ask(c.prop, revision_with(c.statuses)), c.value);
        EXPECT_EQ(VT_live_hpa_blocks(), live());
    }
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(MapStatus, RevisionsWithoutStatusByTheStateOfTheirItem) {
    // Mixed case on purpose: the keywords for revisions without status are found whatever their
    // case.
    rows_of("JOLV_map_status_state", {"$UNRELEASED:U", "$change_unreleased:CU", "$Change:C"});
    rows_of("JOLV_map_status_partial", {"$UNRELEASED:U"});
    bind_properties({"state", "partial"});
    VT_item_t item = VT_build_item("Widget", "W-100", "Widget", "A,B,C");
    JOLV_SetDisableLocPrefCache(true);
    // While no revision of the item has a status, the first revision A counts as unreleased and B,
    // which follows it, as a change not yet released.
    EXPECT_EQ(ask("state", item.revs[0]), "U");
    EXPECT_EQ(ask("state", item.revs[1]), "CU");
    EXPECT_EQ(ask("partial", item.revs[1]), "");  // a keyword without row
    // An item is no revision, so the getter gives its error text even though rows for the property
    // exist.
    EXPECT_EQ(ask("state", item.item, "Widget"), "ERROR");
    // Once B has a status, the revisions without one change their state, both A before it and C
    // after it, and give "C". The partial rows have no $Change entry, so that value becomes empty.
    VT_add_release_status(item.revs[1], "Released", kDate);
    EXPECT_EQ(ask("state", item.revs[0]), "C");
    EXPECT_EQ(ask("state", item.revs[2]), "C");
    EXPECT_EQ(ask("partial", item.revs[2]), "");
    EXPECT_EQ(VT_live_hpa_blocks(), live());
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(MapStatus, RowsAreLoadedOncePerProperty) {
    // The middle row has no colon and is skipped, yet it keeps its place in the numbering: the log
    // shows Mapping[0] and Mapping[2], two lines in all.
    rows_of("JOLV_map_status_p", {"Released:R", "one word", "$DEFAULT:X"});
    rows_of("JOLV_map_status_ab", {"$DEFAULT:AB"});
    rows_of("JOLV_map_status_b", {"$DEFAULT:B"});
    bind_properties({"p", "ab", "b"});
    tag_t released = revision_with({"Released"});
    VT_reset_call_counts();
    EXPECT_EQ(ask("p", released), "R");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 1);
    // Raises the expected number of live blocks by what the load keeps. From here on another block
    // would be a leak.
    count_kept_blocks();  // the rows stay for the process
    EXPECT_TRUE(logged("Mapping[0]: SPECIAL? 0; RTP:p; STATUS=Released; MAPPING=R\n")) << log();
    EXPECT_TRUE(logged("Mapping[2]: SPECIAL? 1; RTP:p; STATUS=$DEFAULT; MAPPING=X\n"));
    EXPECT_EQ(count_in_log("Mapping["), 2);
    EXPECT_EQ(ask("p", revision_with({"Approved"})), "X");
    // Still 1: the second revision was answered from the kept rows.
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 1);
    EXPECT_EQ(VT_live_hpa_blocks(), live());
    // One name the end of the other: each loads its own rows.
    EXPECT_EQ(ask("ab", released), "AB");
    EXPECT_EQ(ask("b", released), "B");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 3);
    count_kept_blocks();
    EXPECT_EQ(ask("b", released), "B");
    EXPECT_EQ(VT_live_hpa_blocks(), live());
    // Without the local preference cache the rows are read at every call and dropped after it.
    JOLV_SetDisableLocPrefCache(true);
    // A first call after the switch lets the kept blocks settle before the new baseline is taken.
    // The two calls after it must then read twice and leave nothing behind.
    ask("p", released);
    VT_reset_call_counts();
    count_kept_blocks();
    EXPECT_EQ(ask("p", released), "R");
    EXPECT_EQ(ask("p", released), "R");
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 2);
    EXPECT_EQ(VT_live_hpa_blocks(), live());
    JOLV_SetDisableLocPrefCache(false);
}

TEST_F(MapStatus, GeneralRowsServeAPropertyWithoutValues) {
    // The name ends in "pref" and not in a property. These rows are used for "p", which has no
    // preference of its own, and the log lists them under RTP:p.
    rows_of("JOLV_map_status_pref", {"$DEFAULT:G", "$UNRELEASED:GU"});
    bind_properties({"p", "q"});
    tag_t approved = revision_with({"Approved"});
    EXPECT_EQ(ask("p", approved), "G");
    EXPECT_TRUE(logged("Mapping[0]: SPECIAL? 1; RTP:p; STATUS=$DEFAULT; MAPPING=G\n")) << log();
    // The rows were loaded for "p": "q" reads them for itself.
    VT_reset_call_counts();
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    EXPECT_EQ(ask("q", approved), "ERROR");
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 1);  // the general rows are not read after a failure
    // The failed load is not tried again: "q" stays without rows, so the answer turns from "ERROR"
    // to empty and the count remains 1, for a revision without status as well.
    EXPECT_EQ(ask("q", approved), "");
    EXPECT_EQ(ask("q", revision_with({})), "");
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 1);
    // The failure of "q" does not touch the rows of "p", which still map the unreleased state to
    // "GU".
    EXPECT_EQ(ask("p", revision_with({})), "GU");
    count_kept_blocks();
    EXPECT_EQ(ask("p", approved), "G");
    EXPECT_EQ(VT_live_hpa_blocks(), live());
}

TEST_F(MapStatus, AFailingReadGivesError) {
    rows_of("JOLV_map_status_p", {"Released:R", "$DEFAULT:X", "$UNRELEASED:U", "$CHANGE_UNRELEASED:CU"});
    rows_of("JOLV_map_status_d", {"Released:$DISPLAYNAME"});
    bind_properties({"p", "d"});
    tag_t released = revision_with({"Released"});
    VT_item_t open = VT_build_item("Widget", "W-200", "Widget", "A,B");
    // These calls load the rows of both properties while nothing fails. The loop below then fails
    // reads of the object and not of the preferences, and the baseline taken after them holds for
    // every case.
    ASSERT_EQ(ask("p", released), "R");
    ASSERT_EQ(ask("d", released), "Freigegeben");
    ASSERT_EQ(ask("p", open.revs[1]), "CU");
    count_kept_blocks();
    struct Case {
        const char* prop;
        tag_t object;
        const char* call;
        long nth;
    };
    // The third number picks the call that fails. For B the first status list is its own and the
    // second belongs to a revision of its item, read to find the state. The display value is read
    // even for a row like Released:R that does not show it.
    const Case cases[] = {
        {"p", released, "PRV_ask_name", 1},
        {"p", released, "PRV_UIF_ask_value", 1},  // whatever the mapping
        {"d", released, "PRV_UIF_ask_value", 1},
        {"p", released, "ELM_ask_release_status_list", 1},
        {"p", open.revs[1], "ART_ask_item_of_rev", 1},
        {"p", open.revs[1], "ART_list_all_revs", 1},
        {"p", open.revs[1], "ELM_ask_release_status_list", 2},  // a revision of the item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + c.call);
        VT_fail_call(c.call, c.nth, 7007);
        EXPECT_EQ(ask(c.prop, c.object), "ERROR");
        // Clears the failure before the next case, so that one which was never reached cannot hit
        // a later call.
        VT_clear_failures();
        EXPECT_EQ(VT_live_hpa_blocks(), live());
    }
    // After all the failures the kept rows still work: A, the first revision of the open item,
    // gives the unreleased text.
    EXPECT_EQ(ask("p", open.revs[0]), "U");
}

}  // namespace
