// The project folders property through libjolv and the host: the project the matcher chooses among the
// object's projects, the objects of the configured types in it, the enquiry and the configuration's lifetime.
// The configuration lives as long as the process: each case here is a process of its own.
#include <jolv/jolv_item.h>

#include <velmora/kdb.h>
#include <velmora/pjt.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "property_fixture.hpp"

namespace {

class ProjectFolders : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        tag_t anna = VT_add_user("anna", "Anna", nullptr, false, "dba");
        (void)anna;
        VT_login("anna", nullptr);
        VT_set_clock(1767268800000LL);  // 2026-01-01 12:00:00 UTC
    }
    // Binds pf and PF on Widget with the rows and the matcher (null: none defined).
    void configure(std::vector<const char*> rows, const char* matcher) {
        VT_set_preference("JOLV_PROJ_FOLDERS", static_cast<int>(rows.size()), rows.data());
        if (matcher) VT_set_preference("JOLV_PROJ_MATCHER", 1, &matcher);
        ASSERT_EQ(bind({{"Widget", "pf", "tags", "JOLV_RTP_ProjectFolders", ""},
                        {"Widget", "PF", "tags", "JOLV_RTP_ProjectFolders", ""},
                        {"Widget", "own", "tags", "JOLV_RTP_ProjectFolders", ""}}),
                  0);
    }
    tag_t project(const char* id) {
        tag_t p = VT_create_object("VL_Project", "VL_Project");
        VT_set_prop_string(p, "project_id", id);
        return p;
    }
    void in_projects(tag_t object, std::vector<tag_t> projects) {
        VT_set_prop_tags(object, "project_list", static_cast<int>(projects.size()), projects.data());
    }
    tag_t folder_in(const char* name, tag_t p) {
        tag_t f = VT_create_workspace_object("Folder", name);
        in_projects(f, {p});
        return f;
    }
    // The item P-100 in the one project of the id, which holds the one folder; pf lists its folders.
    VT_item_t pump_with_one_folder(const char* project_id, const char* folder) {
        tag_t mine = project(project_id);
        VT_item_t item = VT_build_item("Widget", "P-100", "Pump", "A");
        in_projects(item.item, {mine});
        folder_in(folder, mine);
        configure({"pf;Folder"}, nullptr);
        return item;
    }
    std::vector<tag_t> ask(const char* prop, tag_t object) {
        jolvtest::TagsValue v = ask_tags("Widget", prop, object);
        EXPECT_EQ(v.status, 0) << prop;
        if (!first_call_done_) count_kept_blocks();  // the configuration the first call read stays
        first_call_done_ = true;
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        EXPECT_EQ(VT_live_enquiry_count(), 0) << prop;
        return v.tags;
    }
    bool first_call_done_ = false;
};

TEST_F(ProjectFolders, DefaultMatcherNamesTheProjectByItemId) {
    tag_t x = project("X"), mine = project("p-100");
    VT_item_t item = VT_build_item("Widget", "P-100", "Pump", "A");
    VT_item_t other = VT_build_item("Widget", "Q-1", "Other", "A");
    VT_item_t lonely = VT_build_item("Widget", "p-100x", "Lonely", "A");
    in_projects(item.item, {x, mine});
    in_projects(other.item, {mine});
    tag_t f1 = folder_in("f1", mine), f2 = folder_in("f2", mine);
    folder_in("elsewhere", x);
    configure({"pf;Folder", "pf;Folder;ignored words", "noseparator", "PF;Widget", "own;Widget"}, nullptr);
    EXPECT_EQ(ask("pf", item.item), (std::vector<tag_t>{f1, f2}));
    EXPECT_EQ(ask("own", item.item), std::vector<tag_t>{other.item});
    EXPECT_EQ(ask("PF", item.item), std::vector<tag_t>{other.item});
    EXPECT_TRUE(ask("pf", lonely.item).empty());
    EXPECT_TRUE(logged("Matched project p-100 = <P-100>.\n")) << log();
    EXPECT_TRUE(std::regex_search(log(), std::regex(R"(KDB_enquiry_create\.\.\.szEnqId=anna\d{14} \n)")));
    // The configuration was read at the first call only.
    VT_reset_call_counts();
    EXPECT_EQ(ask("pf", item.item).size(), 2u);
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0);
    // A failing enquiry step gives no objects and leaves no live enquiry.
    for (const char* call : {"KDB_enquiry_execute", "KDB_enquiry_set_where_expr"}) {
        VT_fail_call(call, 1, 7032);
        EXPECT_TRUE(ask("pf", item.item).empty()) << call;
    }
    // A failing project id ends the platform calls of the call.
    VT_reset_call_counts();
    VT_fail_call("PJT_ask_id", 1, PJT_invalid_project);
    EXPECT_TRUE(ask("pf", item.item).empty());
    EXPECT_EQ(VT_call_count("PJT_ask_id"), 1);
    EXPECT_EQ(VT_call_count("PRV_ask_value_string"), 0);
    EXPECT_EQ(VT_call_count("KDB_enquiry_create"), 0);
}

// The enquiry's id: the user's operating-system name, then the local time year first, every field two
// digits but the year (7 March 2026 08:09:10, the months counted from 0 in the record).
void held_time(date_s* now) { *now = date_s{2026, 2, 7, 8, 9, 10}; }

TEST_F(ProjectFolders, TheEnquiryIdIsTheUserNameAndTheLocalTime) {
    VT_item_t item = pump_with_one_folder("p-100", "f1");
    jolv::item::set_time_source(held_time);
    EXPECT_EQ(ask("pf", item.item).size(), 1u);
    jolv::item::set_time_source(nullptr);
    EXPECT_TRUE(logged("KDB_enquiry_create...szEnqId=anna20260307080910 \n")) << log();
}

// The matcher chooses one of the item's projects; each project holds a folder of its own, and the
// property lists the chosen project's folder only.
struct MatcherCase {
    const char* label;
    const char* itemId;
    std::vector<const char*> projects;  // the item's projects, in their order
    const char* matcher;
    int chosen;           // the index of the project whose folder is listed, -1 for none
    const char* logLine;  // a line the choice logs, or null
};

void PrintTo(const MatcherCase& c, std::ostream* os) { *os << c.label; }

class ProjectFolderMatcher : public ProjectFolders, public ::testing::WithParamInterface<MatcherCase> {};

TEST_P(ProjectFolderMatcher, ListsTheFolderOfTheChosenProject) {
    const MatcherCase& c = GetParam();
    VT_item_t item = VT_build_item("Widget", c.itemId, "Pump", "A");
    std::vector<tag_t> projects, folders;
    for (const char* id : c.projects) {
        projects.push_back(project(id));
        folders.push_back(folder_in(id, projects.back()));
    }
    in_projects(item.item, projects);
    configure({"pf;Folder"}, c.matcher);
    std::vector<tag_t> expected;
    if (c.chosen >= 0) expected.push_back(folders[static_cast<size_t>(c.chosen)]);
    EXPECT_EQ(ask("pf", item.item), expected);
    if (c.logLine) {
        EXPECT_TRUE(logged(c.logLine)) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matchers, ProjectFolderMatcher,
    ::testing::Values(MatcherCase{"AttributeModeInLowerCase", "p-100", {"Y", "P-100"}, "attr:item_id", 1, nullptr},
                      MatcherCase{"PatternChoosesTheFirstMatchingProject", "W-1", {"Y", "XA", "XB"}, "^X", 1,
                                  "Matched project XA = <^X>.\n"},
                      MatcherCase{"PatternThatDoesNotCompileMatchesNoProject", "W-1", {"[x"}, "[", -1, nullptr},
                      MatcherCase{"AttrPrefixAloneIsAPattern", "W-1", {"other", "ATTR:demo"}, "ATTR:", 1, nullptr}),
    [](const ::testing::TestParamInfo<MatcherCase>& info) { return std::string(info.param.label); });

TEST_F(ProjectFolders, FailingReadLeavesThePropertyEmptyForTheProcess) {
    VT_item_t item = pump_with_one_folder("P-100", "f");
    VT_fail_call("CFG_ask_value_count", 1, 1700);
    EXPECT_TRUE(ask("pf", item.item).empty());
    EXPECT_TRUE(ask("pf", item.item).empty());
}

// An enquiry whose deletion failed is deleted once more: its name (the user and the second) is free for the
// next call, which finds the folder again (decision D-RTP-571).
TEST_F(ProjectFolders, AnEnquiryWhoseDeletionFailedLeavesTheNextCallItsName) {
    VT_item_t item = pump_with_one_folder("P-100", "f");
    const std::vector<tag_t> found = ask("pf", item.item);
    ASSERT_EQ(found.size(), 1u);
    VT_fail_call("KDB_enquiry_delete", 1, HPA_ERR_NO_MEMORY);
    EXPECT_TRUE(ask("pf", item.item).empty()) << "a failed deletion fails the call";
    EXPECT_EQ(VT_live_enquiry_count(), 0);
    EXPECT_EQ(ask("pf", item.item), found);
}

TEST_F(ProjectFolders, WithoutTheLocalCacheEveryCallReadsTheRows) {
    const char* global = "DisableLocPrefCache=1";
    VT_set_preference("JOLV_Global", 1, &global);
    tag_t mine = project("P-100");
    VT_item_t item = VT_build_item("Widget", "P-100", "Pump", "A");
    VT_item_t other = VT_build_item("Widget", "Q-1", "Other", "A");
    in_projects(item.item, {mine});
    in_projects(other.item, {mine});
    tag_t f = folder_in("f", mine);
    configure({"pf;Folder"}, nullptr);
    EXPECT_EQ(ask("pf", item.item), std::vector<tag_t>{f});
    const char* changed = "pf;Widget";
    VT_set_preference("JOLV_PROJ_FOLDERS", 1, &changed);
    EXPECT_EQ(ask("pf", item.item), std::vector<tag_t>{other.item});
}

}  // namespace
