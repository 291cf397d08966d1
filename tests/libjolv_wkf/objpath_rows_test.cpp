// Object-path rows: their parsed form and their evaluation per configuration name,
// from the caller's rows or from the preferences.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objpath_fixture.hpp"

namespace {

namespace op = jolv::objpath;

// The caller's storage of parsed rows, freed at the end.
struct ParsedRows {
    // Number of rows accepted and length of the parallel arrays below: index i means the same row
    // in all of them.
    int valid = 0;
    char** names = nullptr;
    char** paths = nullptr;
    char** nameFilters = nullptr;
    char** typeFilters = nullptr;
    char** statusFilters = nullptr;
    bool* writable = nullptr;
    int* groupCounts = nullptr;
    tag_t** groups = nullptr;
    bool init = false;
    bool lastStatus = false;

    // Sets init so that a later process takes these rows and not the preferences. With a prefix
    // the rows have no name field and get the prefix as their configuration name; without one the
    // first field is the name. primaries puts SEC2PRIM: in front of the paths.
    int parse(std::vector<const char*> rows, const char* prefix, bool primaries = false) {
        init = true;
        return op::ParsePreferenceEntries(primaries, static_cast<int>(rows.size()), const_cast<char**>(rows.data()),
                                          &valid, &names, &paths, &nameFilters, &typeFilters, &statusFilters,
                                          &writable, &groupCounts, &groups, prefix);
    }
    // The objects of the configuration and the row index of each.
    int process(tag_t start, const char* config, std::vector<tag_t>* objects, std::vector<int>* rows = nullptr,
                bool primaries = false) {
        // Count starts at -1 and both pointers at an address that is not null, so the checks below
        // fail if the function leaves an output unset. When nothing is found, both lists must come
        // back null with count 0.
        int count = -1;
        tag_t* found = reinterpret_cast<tag_t*>(&count);
        int* indexes = &count;
        int status = op::ProcessAndReturnObjects(primaries, &init, &valid, &names, &paths, &nameFilters,
                                                 &typeFilters, &statusFilters, &writable, &groupCounts, &groups,
                                                 &lastStatus, start, config, &count, &found, &indexes);
        EXPECT_EQ(found == nullptr, count == 0);
        EXPECT_EQ(indexes == nullptr, count == 0);
        objects->assign(found, found + count);
        if (rows) rows->assign(indexes, indexes + count);
        HPA_free(found);
        HPA_free(indexes);
        return status;
    }
    std::string text(char** list, int i) const { return list && list[i] ? list[i] : "<null>"; }
    ~ParsedRows() {
        op::FreeObjectPathRows(&valid, &names, &paths, &nameFilters, &typeFilters, &statusFilters, &writable,
                               &groupCounts, &groups);
    }
};

class PathRows : public jolvtest::ObjectPathTest {};

// The fields are name, path, name filter, type filter, status filter, writable and then groups; an
// empty filter becomes null, not an empty string. With a prefix the name field is absent and the
// others move up, so PRIM2SEC:ROMB_reference;;Folder has Folder as its type filter.
TEST_F(PathRows, ParsedForm) {
    tag_t grpA = VT_add_group("grpA");
    struct Case {
        const char* row;
        const char* prefix;
        bool valid;
        const char* name;
        const char* path;
        const char* nameFilter;
        const char* typeFilter;
        const char* statusFilter;
        bool writable;
        std::vector<tag_t> groups;
    };
    const std::string longPath(5000, 'p');
    // A without a semicolon is no row, but A; is one with an empty path. The semicolon behind grpA
    // adds a second, null group, while an empty field before grpA leaves the row with no groups at
    // all. ja and 1 make a row writable; no and an empty field do not. The path of 5000 characters
    // must come through uncut.
    const Case cases[] = {
        {"PRIM2SEC:ROMB_reference;;Folder", "W", true, "W", "PRIM2SEC:ROMB_reference", "<null>", "Folder", "<null>",
         false, {}},
        {"A", nullptr, false, "", "", "", "", "", false, {}},
        {"A;", nullptr, true, "A", "", "<null>", "<null>", "<null>", false, {}},
        {"A;p;n;t;s;ja", nullptr, true, "A", "p", "n", "t", "s", true, {}},
        {"A;p;;;;no", nullptr, true, "A", "p", "<null>", "<null>", "<null>", false, {}},
        {"A;p;;;;", nullptr, true, "A", "p", "<null>", "<null>", "<null>", false, {}},
        {"A;p;;;;;grpA;", nullptr, true, "A", "p", "<null>", "<null>", "<null>", false, {grpA, NULLTAG}},
        {"A;p;;;;1;;grpA", nullptr, true, "A", "p", "<null>", "<null>", "<null>", true, {}},
        {longPath.c_str(), "L", true, "L", longPath.c_str(), "<null>", "<null>", "<null>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row).substr(0, 40));
        ParsedRows r;
        EXPECT_EQ(r.parse({c.row}, c.prefix), 0);
        ASSERT_EQ(r.valid, c.valid ? 1 : 0);
        if (!c.valid) continue;
        EXPECT_EQ(r.text(r.names, 0), c.name);
        EXPECT_EQ(r.text(r.paths, 0), c.path);
        EXPECT_EQ(r.text(r.nameFilters, 0), c.nameFilter);
        EXPECT_EQ(r.text(r.typeFilters, 0), c.typeFilter);
        EXPECT_EQ(r.text(r.statusFilters, 0), c.statusFilter);
        EXPECT_EQ(r.writable[0], c.writable);
        EXPECT_EQ(std::vector<tag_t>(r.groups[0], r.groups[0] + r.groupCounts[0]), c.groups);
    }
    EXPECT_GT(count_in_log("Source path configured: W;PRIM2SEC:ROMB_reference\n"), 0);
}

// Skipped rows leave no gap: B is the fourth entry given and gets index 1. The prefix goes even
// before a path that names a direction itself, giving SEC2PRIM:PRIM2SEC:x.
TEST_F(PathRows, NullRowsAreSkippedAndThePrefixFlagAddsSec2Prim) {
    ParsedRows r;
    EXPECT_EQ(r.parse({nullptr, "A;ROMB_reference", nullptr, "B;PRIM2SEC:x"}, nullptr, true), 0);
    ASSERT_EQ(r.valid, 2);
    EXPECT_STREQ(r.paths[0], "SEC2PRIM:ROMB_reference");
    EXPECT_STREQ(r.names[1], "B");
    EXPECT_STREQ(r.paths[1], "SEC2PRIM:PRIM2SEC:x");
}

// Objects come in row order, and one found again is dropped: row 0 gives Alpha, row 1 finds Alpha
// and Beta, so Beta is reported for row 1. The index counts all rows held, hence 5 for E. An empty
// path stands for the start object, item_id: makes the filter test that property and not the name,
// and the status filter ^$ matches objects without a status.
TEST_F(PathRows, FiltersRowsAndDuplicates) {
    tag_t a1 = VT_create_workspace_object("Folder", "Alpha");
    tag_t b1 = VT_create_workspace_object("Folder", "Beta");
    VT_relate(item.item, a1, "ROMB_reference");
    VT_relate(item.item, b1, "ROMB_reference");
    grant_read({item.item, a1, b1});
    ParsedRows r;
    ASSERT_EQ(r.parse({"C;PRIM2SEC:ROMB_reference;^A.*", "C;PRIM2SEC:ROMB_reference", "c;PRIM2SEC:ROMB_reference",
                       "D;;item_id:^I-1.*", "D;;item_id:^X.*", "E;;^I$", "F;PRIM2SEC:ROMB_reference;;Fold.*;^$"},
                      nullptr),
              0);
    std::vector<tag_t> objects;
    std::vector<int> rows;
    EXPECT_EQ(r.process(item.item, "C", &objects, &rows), 0);
    EXPECT_EQ(objects, (std::vector<tag_t>{a1, b1}));
    EXPECT_EQ(rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(r.process(item.item, "D", &objects, &rows), 0);
    EXPECT_EQ(objects, std::vector<tag_t>{item.item});
    EXPECT_EQ(r.process(item.item, "E", &objects, &rows), 0);
    EXPECT_EQ(objects, std::vector<tag_t>{item.item});
    EXPECT_EQ(rows, std::vector<int>{5});
    EXPECT_EQ(r.process(item.item, "F", &objects), 0);
    EXPECT_EQ(objects, (std::vector<tag_t>{a1, b1}));
    EXPECT_EQ(r.process(item.item, "ABC", &objects), 0);
    EXPECT_TRUE(objects.empty());
    VT_add_release_status(a1, "Released", date_s{2024, 1, 1, 0, 0, 0});
    EXPECT_EQ(r.process(item.item, "F", &objects), 0);
    EXPECT_EQ(objects, std::vector<tag_t>{b1});
}

TEST_F(PathRows, RowsFromThePreferencesAreReadOnce) {
    tag_t spec = VT_create_workspace_object("Text", "spec");
    VT_relate(revs[0], spec, "ROMB_specification");
    grant_read({spec, revs[0]});
    const char* rows[] = {"P;ROMB_specification", "Q;ROMB_specification;;;^Released$"};
    VT_set_preference("JOLV_RTP_PRIMARIES", 2, rows);
    VT_add_release_status(revs[0], "Obsolete", date_s{2024, 1, 1, 0, 0, 0});
    // Released is added after Obsolete, so ^Released$ fits R1 whether the latest status is looked
    // at or all of them. The switch below therefore shows in lastStatus and not in the objects.
    VT_add_release_status(revs[0], "Released", date_s{2024, 1, 2, 0, 0, 0});
    ParsedRows r;
    std::vector<tag_t> objects;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.process(spec, "P", &objects, nullptr, true), 0);
        EXPECT_EQ(objects, std::vector<tag_t>{revs[0]});
    }
    EXPECT_TRUE(r.init);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values") + VT_call_count("CFG_ask_value_count") > 0, true);
    // Two passes over a preference of two rows must leave two rows, not four.
    ASSERT_EQ(r.valid, 2);
    EXPECT_STREQ(r.paths[0], "SEC2PRIM:ROMB_specification");

    struct Case {
        const char* value;
        bool latestOnly;
    };
    const Case switches[] = {{"J", false}, {"y", true}, {"T", true}, {"1", true}, {"0", false}};
    for (const Case& c : switches) {
        SCOPED_TRACE(c.value);
        VT_set_preference("JOLV_RTP_DYN_PROP_LATEST_STATUS", 1, &c.value);
        ParsedRows fresh;
        EXPECT_EQ(fresh.process(spec, "Q", &objects, nullptr, true), 0);
        EXPECT_EQ(fresh.lastStatus, c.latestOnly);
        EXPECT_EQ(objects, std::vector<tag_t>{revs[0]});
    }
}

TEST_F(PathRows, ThePreferenceIsReadOnceOverTwoCalls) {
    const char* rows[] = {"P;ROMB_specification"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 1, rows);
    ParsedRows r;
    std::vector<tag_t> objects;
    VT_reset_call_counts();
    EXPECT_EQ(r.process(revs[0], "P", &objects), 0);
    long reads = VT_call_count("CFG_ask_char_values");
    EXPECT_GT(reads, 0);
    EXPECT_EQ(r.process(revs[0], "P", &objects), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), reads);
    EXPECT_STREQ(r.paths[0], "ROMB_specification");

    // init set with no rows held stands for rows already read and found empty, which gives no
    // objects and status 0.
    ParsedRows none;
    none.init = true;
    EXPECT_EQ(none.process(revs[0], "P", &objects), 0);
    EXPECT_TRUE(objects.empty());
}

// A failed read leaves valid at 0 and init false, so the next call tries again. Were init set, the
// empty rows would pass for the real ones and P would go on finding nothing. The second answer is
// compared with that of a set that saw no failure.
TEST_F(PathRows, FailingReadOfTheRowsPreference) {
    const char* rows[] = {"P;"};
    VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 1, rows);
    VT_fail_call("CFG_ask_char_values", 1, 919002);
    ParsedRows r;
    std::vector<tag_t> objects;
    grant_read({revs[0]});
    EXPECT_EQ(r.process(revs[0], "P", &objects), 919002);
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(r.valid, 0);
    EXPECT_FALSE(r.init) << "rows not read whole are not kept as read (decision D-OP-560)";
    VT_reset_call_counts();
    EXPECT_EQ(r.process(revs[0], "P", &objects), 0);
    EXPECT_EQ(VT_call_count("CFG_ask_char_values"), 1) << "the next call reads the rows again";
    EXPECT_TRUE(r.init);
    ParsedRows clean;
    std::vector<tag_t> first;
    EXPECT_EQ(clean.process(revs[0], "P", &first), 0);
    EXPECT_EQ(objects, first) << "the next call answers as a clean first call";
}

// Row 0 has already found Alpha when the second lookup of the relation type fails for row 1, so an
// object collected before the failure has to be given up and not returned as a partial answer.
TEST_F(PathRows, AFailureGivesNoObjects) {
    tag_t a1 = VT_create_workspace_object("Folder", "Alpha");
    VT_relate(item.item, a1, "ROMB_reference");
    grant_read({item.item, a1});
    struct Case {
        const char* call;
        long nth;
    };
    // The second row's walk, and the filter of the first row's object.
    const Case cases[] = {{"LNK_find_relation_type", 2}, {"JOLV_ApplyRegExpFilterExt2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ParsedRows r;
        ASSERT_EQ(r.parse({"G;PRIM2SEC:ROMB_reference;^Al.*", "G;PRIM2SEC:ROMB_reference"}, nullptr), 0);
        // Counted after the parsing, as the rows keep their own blocks; process must free what it
        // collected before it failed.
        long live = VT_live_hpa_blocks();
        // A zero marks the filter case: its name in the table serves as a label, and the failure
        // is set on PRV_ask_value_string.
        if (c.nth) VT_fail_call(c.call, c.nth, 919003);
        else VT_fail_call("PRV_ask_value_string", 1, 919003);
        std::vector<tag_t> objects;
        EXPECT_EQ(r.process(item.item, "G", &objects), 919003);
        EXPECT_TRUE(objects.empty());
        EXPECT_EQ(VT_live_hpa_blocks(), live);
        // Removes what is still set, so that it cannot hit the next case.
        VT_clear_failures();
    }
}

}  // namespace
