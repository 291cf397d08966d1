// The site file as vlserver and the batch programs read it: the standard model under it (the revision type
// of items, the dataset type "Text" with its tool), and texts that are the rest of a line, blanks and all.
#include <velmora/cfg.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_site.hpp>

#include <gtest/gtest.h>

#include "hpa_text.hpp"
#include "test_env.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test starts from a reset store, fills it with seed and then looks at the tags in
// site.objects or asks the platform calls directly. The reset in TearDown keeps a seeded model
// from reaching whichever test runs next.
class SiteFile : public ::testing::Test {
protected:
    void SetUp() override { VT_reset(); }
    void TearDown() override { VT_reset(); }
    // Seeds a fresh store from a site file of these lines.
    VT_site seed(const std::string& lines) {
        // One test may seed many times, as the case loops do. Tags from an earlier seed belong to
        // the store that this reset empties, so they have to be looked up again afterwards.
        VT_reset();
        jolvtest::write_file(dir_.file("site.cfg"), lines);
        VT_site site;
        // A fatal ASSERT needs a function returning void, so a failed seed is only reported here
        // and the test goes on. The objects.at calls then throw on the first missing key.
        EXPECT_TRUE(VT_seed_site(dir_.file("site.cfg").c_str(), &site));
        return site;
    }
    static std::string type_name(tag_t object) {
        // One byte more than the longest name leaves room for the terminator, and the empty start
        // value gives "" if the call writes nothing.
        char type[KND_name_size + 1] = "";
        EXPECT_EQ(ELM_ask_object_type(object, type), 0);
        return type;
    }
    static std::string name_of_type(tag_t type) {
        char* name = nullptr;
        EXPECT_EQ(KND_ask_name2(type, &name), 0);
        return jolvtest::take_text(name);
    }
    jolvtest::TempDir dir_;
};

TEST_F(SiteFile, ItemLinesBuildRevisionsOfTheTypeItemRevision) {
    // The list "A,B" makes two revisions, stored under "000100/A" and "000100/B", with their
    // masters under the same key plus ":master". The Gadget type is declared before the item line
    // that uses it.
    VT_site site = seed("item 000100 A,B Shaft\nitemtype Gadget\nitem 000200 A Gadget Lamp\n");
    for (const char* revision : {"000100/A", "000100/B"}) {
        EXPECT_EQ(type_name(site.objects.at(revision)), "ItemRevision") << revision;
        EXPECT_EQ(type_name(site.objects.at(std::string(revision) + ":master")), "ItemRevision Master") << revision;
    }
    EXPECT_EQ(type_name(site.objects.at("000200/A")), "GadgetRevision");

    // The item's revision type is the root of the revision types, a type of the class ItemRevision.
    tag_t item_revision = NULLTAG, gadget_revision = NULLTAG, parent = 1;
    ASSERT_EQ(KND_find_type("ItemRevision", "ItemRevision", &item_revision), 0);
    ASSERT_NE(item_revision, NULLTAG);
    // An unknown name is not an error: the status is 0 and the tag is NULLTAG. As parent starts at
    // 1, the NULLTAG must have been written by the call.
    EXPECT_EQ(KND_find_type("Item Revision", nullptr, &parent), 0);
    EXPECT_EQ(parent, NULLTAG) << "no type with a blank";
    ASSERT_EQ(KND_ask_parent_type(item_revision, &parent), 0);
    EXPECT_EQ(name_of_type(parent), "WorkspaceObject");
    ASSERT_EQ(KND_find_type("GadgetRevision", nullptr, &gadget_revision), 0);
    ASSERT_EQ(KND_ask_parent_type(gadget_revision, &parent), 0);
    EXPECT_EQ(parent, item_revision);
}

TEST_F(SiteFile, TextDatasetTypeHasItsToolAndFormatWithOrWithoutADatasetLine) {
    struct Case {
        const char* what;
        const char* lines;
    } cases[] = {
        {"no dataset line", "item 000100 A Shaft\n"},
        {"a dataset of the type Text named", "dataset spec Text\n"},
        {"a dataset without type", "dataset spec\n"},
        {"a dataset of another type first", "dataset cad NQMASTER\ndataset spec Text\n"},
    };
    // Every case seeds its own store, so the type found in one round comes from that case's lines
    // alone.
    for (const Case& c : cases) {
        seed(c.lines);
        tag_t type = NULLTAG, tool = NULLTAG;
        ASSERT_EQ(DSK_find_datasettype("Text", &type), 0) << c.what;
        ASSERT_NE(type, NULLTAG) << c.what;
        ASSERT_EQ(DSK_ask_datasettype_def_tool(type, &tool), 0) << c.what;
        ASSERT_NE(tool, NULLTAG) << c.what;
        int count = 0;
        char** formats = nullptr;
        ASSERT_EQ(DSK_ask_tool_output_formats(tool, &count, &formats), 0) << c.what;
        ASSERT_EQ(count, 1) << c.what;
        EXPECT_STREQ(formats[0], "TEXT") << c.what;
        HPA_free(formats);
        char** refs = nullptr;
        ASSERT_EQ(DSK_ask_datasettype_refs(type, &count, &refs), 0) << c.what;
        ASSERT_EQ(count, 1) << c.what;
        EXPECT_STREQ(refs[0], "Text") << c.what;
        HPA_free(refs);
    }
    // A dataset line naming Text makes a dataset of that type, with the one type of the model.
    VT_site site = seed("dataset spec Text\ndataset note\n");
    // The type is looked up again because the last seed replaced the store used in the loop. The
    // "note" line names no type and still has to end up with Text.
    tag_t text = NULLTAG, of_spec = NULLTAG, of_note = NULLTAG;
    DSK_find_datasettype("Text", &text);
    ASSERT_EQ(DSK_ask_dataset_datasettype(site.objects.at("spec"), &of_spec), 0);
    ASSERT_EQ(DSK_ask_dataset_datasettype(site.objects.at("note"), &of_note), 0);
    EXPECT_EQ(of_spec, text);
    EXPECT_EQ(of_note, text);
}

// The site goes unused, but the parameter gives all four readers the one signature that Case::read
// calls.
std::string preference(const VT_site&) {
    char* value = nullptr;
    EXPECT_EQ(CFG_ask_char_value("P", 0, &value), 0);
    return jolvtest::take_text(value);
}
// The "(none)" keeps a missing property apart from one that holds an empty text.
std::string object_desc(const VT_site& site) {
    const char* value = VT_get_prop_string(site.objects.at("000100"), "object_desc");
    return value ? value : "(none)";
}
// The text is the shown name of the first status, not the name the status line gave: "Released" is
// set on the item, and the statusname line turns it into " Freigegeben".
std::string status_name(const VT_site& site) {
    const tag_t* statuses = nullptr;
    if (VT_get_prop_tags(site.objects.at("000100"), "release_status_list", &statuses) != 1) return "(none)";
    char* shown = nullptr;
    EXPECT_EQ(PRV_UIF_ask_value(statuses[0], "name", &shown), 0);
    return jolvtest::take_text(shown);
}
// Searching for "rule" inside the keys finds the entry whatever blanks surround it, and returning
// the whole key lets the test compare those blanks.
std::string rule_name(const VT_site& site) {
    for (const auto& named : site.objects)
        if (named.first.find("rule") != std::string::npos) return named.first;
    return "(none)";
}

// Exactly one blank or tab after the last keyword is the separator, and all that follows is text.
// "preference P  / " has two blanks after P: the first separates, the second stays, which gives "
// / ". With two tabs the result is "\t/".
TEST_F(SiteFile, TextsThatAreTheRestOfTheLineKeepTheirBlanks) {
    const std::string item = "item 000100 A Shaft\n";
    struct Case {
        std::string line;
        std::function<std::string(const VT_site&)> read;
        std::string expected;
    } cases[] = {
        {"preference P  / ", preference, " / "},
        {"preference P /", preference, "/"},
        {"preference P\t\t/", preference, "\t/"},
        {"preference P ", preference, ""},
        {"preference P", preference, ""},
        {item + "value 000100 object_desc   two  blanks ", object_desc, "  two  blanks "},
        {item + "value 000100 object_desc plain", object_desc, "plain"},
        {item + "status 000100 Released\nstatusname Released  Freigegeben", status_name, " Freigegeben"},
        {"rule working  Working rule ", rule_name, " Working rule "},
    };
    for (const Case& c : cases) {
        // The line end is added here, so a blank at the end of a case stands directly before it
        // and must survive the reading of the line.
        VT_site site = seed(c.line + "\n");
        EXPECT_EQ(c.read(site), c.expected) << c.line;
    }
}

}  // namespace
