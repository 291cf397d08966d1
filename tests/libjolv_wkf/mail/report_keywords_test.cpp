// Report keywords: the token, the single replacement, object lists one per line, web links.
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hpa_text.hpp"
#include "jolv_report_keywords.hpp"
#include "objects_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;

// expand() runs the path shared by most tests here: it copies the line, lets ParseKeywordToken cut
// out the token with its type and attributes, and hands these to ExpandObjectListKeyword, which
// rewrites the line. Filter, on_item and url_type are passed through unchanged.
class KeywordTest : public jolvtest::ObjectsTest {
protected:
    // The line after the expansion of the token over the objects.
    std::string expand(const std::string& line, const char* keyword, const std::vector<tag_t>& objects,
                       const char* filter = nullptr, bool on_item = false, int url_type = 1) {
        // The line must lie in HPA memory, because the expansion may replace it through the
        // pointer and the result is released with HPA_free.
        char* text = JOLV_CopyStringForTest(line);
        char *token = nullptr, *type = nullptr;
        int count = 0;
        char** names = nullptr;
        EXPECT_EQ(ParseKeywordToken(keyword, text, &token, &type, &count, &names, 0, nullptr, false, true), 0);
        int files_count = 0, files_max = 0;
        char** files_list = nullptr;
        // The expansion requires an export target, but these tests ask only for attributes and
        // links, so the paths need not exist.
        AttachmentExport files{"/nonexistent/", "/nonexistent.7z", "JOLV_AH_SEND_MAIL_EXPORT", &files_count,
                               &files_max, &files_list};
        // The link settings are asked for on each call, so preferences have to be set before
        // expand() is called.
        ExpandObjectListKeyword(token, filter, static_cast<int>(objects.size()), objects.data(), &text, count, names,
                                files, url_type, JOLV_web_link_settings(), on_item);
        // Token and names are used by the expansion, so they can be freed only after it.
        JOLV_free_keyword_token(&token, &type, &count, &names);
        std::string result = text ? text : "<null>";
        HPA_free(text);
        return result;
    }
    static char* JOLV_CopyStringForTest(const std::string& s) {
        // One byte more than the text, for the terminating null that the copy below includes.
        auto* p = static_cast<char*>(HPA_alloc(s.size() + 1));
        std::memcpy(p, s.c_str(), s.size() + 1);
        return p;
    }
    static std::string uid(tag_t object) {
        char* u = nullptr;
        KDB_tag_to_uid(object, &u);
        return jolvtest::take_text(u);
    }
    // The expected link comes from the platform itself, so the tests do not depend on how it is
    // written. The kinds used here are 0, 1 and 3.
    static std::string platform_link(tag_t object, int kind) {
        char* u = nullptr;
        VL_tag_to_url(object, kind, &u);
        return jolvtest::take_text(u);
    }
    static void set_pref(const char* name, const char* value) { VT_set_preference(name, 1, &value); }
};

struct TokenCase {
    const char* line;
    Texts defaults;
    // Matters only when defaults and given attributes are merged: with {a,b} and the default d,
    // true gives d,a,b and false gives a,b,d.
    bool defaults_first;
    // When true, the defaults are used only if the line names no attributes: {a,b} with the
    // default d stays a,b.
    bool only_without_given;
    const char* token;
    const char* type;  // null: none
    Texts attributes;
};

// With neither given nor default attributes the list is object_string, so it is not empty in any
// row. An unclosed brace takes the token to the end of the line and drops the attributes; an
// unclosed parenthesis leaves the bare keyword without a type. A line without the keyword still
// returns 0 and the keyword as token.
TEST_F(KeywordTest, TheTokenItsTypeAndTheAttributesWithTheDefaults) {
    const TokenCase cases[] = {
        {"$TARGET(ItemRevision){object_string, object_type} x", {}, false, true,
         "$TARGET(ItemRevision){object_string, object_type}", "ItemRevision", {"object_string", "object_type"}},
        {"a $TARGET{object_name x", {}, false, true, "$TARGET{object_name x", nullptr, {"object_string"}},
        {"$TARGET{a,b}", {"d"}, true, true, "$TARGET{a,b}", nullptr, {"a", "b"}},
        {"$TARGET{a,b}", {"d"}, true, false, "$TARGET{a,b}", nullptr, {"d", "a", "b"}},
        {"$TARGET{a,b}", {"d"}, false, false, "$TARGET{a,b}", nullptr, {"a", "b", "d"}},
        {"$TARGET there", {"d", "e"}, false, true, "$TARGET", nullptr, {"d", "e"}},
        {"$TARGET", {}, false, false, "$TARGET", nullptr, {"object_string"}},
        {"$TARGET(Item) x", {}, false, true, "$TARGET(Item)", "Item", {"object_string"}},
        {"$TARGET(Item x", {}, false, true, "$TARGET", nullptr, {"object_string"}},
        {"no keyword here", {}, false, true, "$TARGET", nullptr, {"object_string"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The pointers borrow the texts of the case, which outlives the call.
        std::vector<const char*> defaults;
        for (const std::string& d : c.defaults) defaults.push_back(d.c_str());
        char *token = nullptr, *type = nullptr;
        int count = 0;
        char** names = nullptr;
        // Stops the test on failure, since the checks below read the token and the names.
        ASSERT_EQ(ParseKeywordToken("$TARGET", c.line, &token, &type, &count, &names,
                                    static_cast<int>(defaults.size()), defaults.data(), c.defaults_first,
                                    c.only_without_given),
                  0);
        EXPECT_STREQ(token, c.token);
        // A missing type has to be a null pointer, not an empty text.
        if (c.type) EXPECT_STREQ(type, c.type); else EXPECT_EQ(type, nullptr);
        EXPECT_EQ(Texts(names, names + count), c.attributes);
        JOLV_free_keyword_token(&token, &type, &count, &names);
    }
}

// Only the first occurrence is replaced. Prefix and suffix go around the value, and a null value
// removes the keyword. An empty line, an absent keyword or an empty keyword leaves the line as it
// was.
TEST_F(KeywordTest, TheSingleReplacementRebuildsTheLineOrLeavesIt) {
    struct Case {
        const char* line;
        const char* keyword;
        const char* value;
        const char* prefix;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"Job: $JOBNAME and $JOBNAME", "$JOBNAME", "J1", nullptr, nullptr, "Job: J1 and $JOBNAME"},
        {"[$K]", "$K", "v", "<", ">", "[<v>]"},
        {"[$K]", "$K", nullptr, nullptr, nullptr, "[]"},
        {"", "$K", "v", nullptr, nullptr, ""},
        {"no keyword", "$K", "v", nullptr, nullptr, "no keyword"},
        {"$K", "", "v", nullptr, nullptr, "$K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Passed by address, as the line may be rebuilt in a new block; what the pointer holds
        // afterwards is what gets freed.
        char* line = JOLV_CopyStringForTest(c.line);
        SubstituteSingleKeyword(c.keyword, c.value, &line, c.prefix, c.suffix);
        EXPECT_STREQ(line, c.expected);
        HPA_free(line);
    }
    // A null line stays null instead of becoming an empty text.
    char* none = nullptr;
    SubstituteSingleKeyword("$K", "v", &none, nullptr, nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(count_in_log("Replacing $JOBNAME with [J1]\n"), 1);
    // Of the rows that pass "v" for $K only "[$K]" contains the keyword. The trace shows the bare
    // value, without the prefix and suffix.
    EXPECT_EQ(count_in_log("Replacing $K with [v]\n"), 1) << "only the replacement that happened is traced";
}

// Each call hands out a new text that the caller frees, so the first is released before out is
// used again. A null line gives a single line break instead of null.
TEST_F(KeywordTest, TheExampleFunctionTurnsTheFirstBobIntoJim) {
    RecipientList recipients{0, nullptr};
    RecipientTagList tags{0, nullptr};
    char* out = nullptr;
    EXPECT_EQ(JOLV_CustomKeywordExample("BOB and BOB", &out, 0, 0, recipients, tags, 0), 0);
    EXPECT_STREQ(out, "JIM and BOB");
    HPA_free(out);
    EXPECT_EQ(JOLV_CustomKeywordExample(nullptr, &out, 0, 0, recipients, tags, 0), 0);
    EXPECT_STREQ(out, "\n");
    HPA_free(out);
    EXPECT_EQ(count_in_log("->JOLV_CustomKeywordExample "), 2) << log();
    EXPECT_EQ(count_in_log("<-JOLV_CustomKeywordExample "), 2);
}

// The text in front is repeated for each object, while the text behind follows only the last one.
// Without objects, or when the filter leaves none, the token alone disappears and the blanks on
// both sides remain, hence the two spaces.
TEST_F(KeywordTest, ObjectsOnePerLineWithTheTextInFrontRepeated) {
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    VT_item_t b = VT_build_item("Part", "P2", "B", "01");
    EXPECT_EQ(expand("Obj: $TARGET{object_name,object_type}", "$TARGET", {a.item, b.item}),
              "Obj: A Part\nObj: B Part");
    EXPECT_EQ(expand("Obj: $TARGET{object_name} end", "$TARGET", {a.item}), "Obj: A end") << "one object, one line";
    EXPECT_EQ(expand("Before $TARGET{object_name} after", "$TARGET", {}), "Before  after");
    EXPECT_EQ(expand("Before $TARGET{object_name} after", "$TARGET", {a.item}, "Dataset"), "Before  after")
        << "nothing of the type";
    // $XXXX without the control bytes around it is ordinary text and has to survive the expansion.
    EXPECT_EQ(expand("Obj: $TARGET{object_name} $XXXX", "$TARGET", {a.item, b.item}), "Obj: A\nObj: B $XXXX")
        << "the line's own $XXXX is text";
}

// With on_item set, each revision is replaced by its item before the attributes are read, which is
// why the type shown is Part. Two revisions of one item give the same line twice, as repeats are
// not removed. The filter "Item" also accepts the item type Part.
TEST_F(KeywordTest, RevisionsFilteredOnTheirItemsListTheItemOncePerRevision) {
    VT_item_t a = VT_build_item("Part", "P1", "A", "01,02");
    EXPECT_EQ(expand("I: $TARGET_I{object_name,object_type}", "$TARGET_I", {a.revs[0], a.revs[1]}, "Item", true),
              "I: A Part\nI: A Part");
}

// The first item lookup fails and its code is returned for both filters. "*" needs no type to
// compare, so both revisions stay in the list; "Part" ends with an empty list.
TEST_F(KeywordTest, TheMatchAllFilterKeepsEveryObjectAfterAFailedCall) {
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    VT_item_t b = VT_build_item("Part", "P2", "B", "01");
    const tag_t revs[] = {a.revs[0], b.revs[0]};
    for (const char* filter : {"*", "Part"}) {
        SCOPED_TRACE(filter);
        VT_fail_call("ART_ask_item_of_rev", 1, 515146);
        int count = 0;
        tag_t* list = nullptr;
        EXPECT_EQ(FilterObjList(filter, 2, revs, &count, &list, true), 515146);
        EXPECT_EQ(take(count, list), std::string(filter) == "*" ? (std::vector<tag_t>{a.revs[0], b.revs[0]})
                                                                 : std::vector<tag_t>{});
        // Keeps an armed failure from reaching the next round, which arms its own.
        VT_clear_failures();
    }
}

// The first object still gets its name, then nothing for no_such and object_type, leaving "A" and
// two separators. The gap carries over to the second object: even its object_name is empty, so its
// line is the front text and two separators.
TEST_F(KeywordTest, AnAttributeTheObjectsLackEmptiesTheRemainingValues) {
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    VT_item_t b = VT_build_item("Part", "P2", "B", "01");
    EXPECT_EQ(expand("Obj: $TARGET{object_name,no_such,object_type}", "$TARGET", {a.item, b.item}),
              "Obj: A  \nObj:   ");
}

// With no server set and the two protocols unset or equal, the platform link is used; the other
// rows get the legacy form. In it the application name VL is recognised in any case and written as
// vl, another name such as plm is kept, and a missing one leaves an empty part between two
// slashes.
TEST_F(KeywordTest, LinksArePlatformLinksOrTheLegacyFormByThePreferences) {
    JOLV_SetDisableLocPrefCache(true);  // read the settings again for every case
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    const std::string id = uid(a.item);
    struct Case {
        const char* server;
        const char* protocol;
        const char* web_protocol;
        const char* app;
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, platform_link(a.item, 1)},
        {nullptr, "https", "https", nullptr, platform_link(a.item, 1)},
        {"srv", nullptr, nullptr, nullptr, "http://srv//webclient?argument=" + id},
        {"srv", nullptr, nullptr, "vL", "http://srv/vl/webclient?argument=" + id},
        {"srv", nullptr, nullptr, "plm", "http://srv/plm/webclient?argument=" + id},
        {"srv", "https", nullptr, "VL", "https://srv/vl/webclient?argument=" + id},
        {nullptr, "HTTPS", nullptr, "VL", "https://JOLV_AH_SEND_MAIL_WEBSERVER/vl/webclient?argument=" + id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // All four are removed first, so a null in a row means unset and nothing remains from the
        // row before.
        VT_remove_preference("JOLV_AH_SEND_MAIL_WEBSERVER");
        VT_remove_preference("JOLV_AH_SEND_MAIL_WEBPROTOCOL");
        VT_remove_preference("WEB_protocol");
        VT_remove_preference("WEB_default_site_deployed_app_name");
        if (c.server) set_pref("JOLV_AH_SEND_MAIL_WEBSERVER", c.server);
        if (c.protocol) set_pref("JOLV_AH_SEND_MAIL_WEBPROTOCOL", c.protocol);
        if (c.web_protocol) set_pref("WEB_protocol", c.web_protocol);
        if (c.app) set_pref("WEB_default_site_deployed_app_name", c.app);
        EXPECT_EQ(expand("$TARGET{URL}", "$TARGET", {a.item}), c.expected);
    }
    // The first two rows are the ones that take the platform link, and only one row uses plm.
    EXPECT_EQ(count_in_log("URL3>" + platform_link(a.item, 1) + "\n"), 2);
    EXPECT_EQ(count_in_log("URL1>http://srv/plm/webclient?argument=" + id + "\n"), 1);
}

// The line is expanded twice with the same preferences. Both runs must give the legacy link, but
// each warning and the server line may appear in the log only once.
TEST_F(KeywordTest, TheLegacyWarningsComeOncePerProcess) {
    set_pref("JOLV_AH_SEND_MAIL_WEBSERVER", "srv");
    set_pref("WEB_default_site_deployed_app_name", "VL");
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    const std::string id = uid(a.item);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(expand("$TARGET{URL}", "$TARGET", {a.item}), "http://srv/vl/webclient?argument=" + id);
    EXPECT_EQ(count_in_log("There are differences between WEB_protocol/JOLV_AH_SEND_MAIL_WEBPROTOCOL and/or "
                           "WEB_default_site_server/JOLV_AH_SEND_MAIL_WEBSERVER\n"),
              1);
    EXPECT_EQ(count_in_log("\tPlease correct WEB_protocol and/or WEB_default_site_server then remove "
                           "JOLV_AH_SEND_MAIL_WEBPROTOCOL/JOLV_AH_SEND_MAIL_WEBSERVER\n"),
              1);
    EXPECT_EQ(count_in_log("JOLV_AH_SEND_MAIL_WEBSERVER is [srv]\n"), 1);
}

// URL_RICH, URL_WEB and URL_QMX ask for kinds 0, 1 and 3 whatever the url type is. URL and the
// unknown URL_OTHER follow the url type, so with type 0 both give the rich link.
TEST_F(KeywordTest, LinkWordsAskTheirKinds) {
    VT_item_t a = VT_build_item("Part", "P1", "A", "01");
    const std::string rich = platform_link(a.item, 0), web = platform_link(a.item, 1), newest = platform_link(a.item, 3);
    // Only the web link gets the viewer part: url_view in lower case is recognised too, but with
    // type 0 it gives the plain rich link.
    const std::string view = web + "&VL_file=redirs/viewdataset";
    struct Case {
        const char* line;
        int url_type;
        std::string expected;
    } cases[] = {
        {"$TARGET{URL_VIEW}", 1, view},
        {"$TARGET{url_view}", 0, rich},
        {"$TARGET{URL_RICH,URL_WEB,URL_QMX}", 1, rich + " " + web + " " + newest},
        {"$TARGET{URL,URL_OTHER}", 0, rich + " " + rich},
        {"$TARGET{URL}", 3, newest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(expand(c.line, "$TARGET", {a.item}, nullptr, false, c.url_type), c.expected);
    }
    // If these kinds gave equal links, the table could not show which one was asked for.
    EXPECT_NE(rich, web);
    EXPECT_NE(web, newest);
}

}  // namespace
