// The object-path engine's builds in one host process: the workflow library's full form and the reduced
// form of this library and of the server-exits library (no LOCALE and FORCE keywords, no READ test, name
// and type filters as whole patterns), each reached through its own exported entries, against one table
// of cases.
#include <jolv/jolv_fct_dyn_prop.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "objects_fixture.hpp"

namespace {

using FullParseKeyword = void (*)(const char*, jolv_dyn_attr_source_e*, jolv_dyn_attr_flags_e*, bool*, bool*, bool*,
                                  bool*, bool*, int*, int*, int*, char**, char**, int*, int*, char***);
using ReducedParseKeyword = void (*)(const char*, jolv_dyn_attr_source_e*, jolv_dyn_attr_flags_e*, bool*, bool*,
                                     bool*, bool*, int*, int*, int*, char**, int*, int*, char***);
using ParseRows = int (*)(bool, int, char**, int*, char***, char***, char***, char***, char***, bool**, int**,
                          tag_t***, const char*);
using ProcessRows = int (*)(bool, bool*, int*, char***, char***, char***, char***, char***, bool**, int**, tag_t***,
                            bool*, tag_t, const char*, int*, tag_t**, int**);

// One build's exported entries, found in its own library.
struct Build {
    const char* library;
    // Selects the signature of ParseKeywordOrModifier. The reduced form has no force flag and no
    // locale output, so a call through the other type would shift the arguments that follow the
    // active flag.
    bool reduced;
    void* module = nullptr;
    // load() sets one of the two keyword pointers and leaves the other null, so a caller has to
    // test reduced before it calls either.
    FullParseKeyword fullKeyword = nullptr;
    ReducedParseKeyword reducedKeyword = nullptr;
    ParseRows parse = nullptr;
    ProcessRows process = nullptr;

    // Returns void because the ASSERT macros return from the function they stand in. A failure
    // here ends only load(), and SetUp goes on to the next build, but googletest then skips the
    // test body because a fatal failure was recorded.
    void load() {
        module = VLH_load_library(library);
        ASSERT_NE(module, nullptr) << library << ": " << dlerror();
        // The builds export the same three names. Looking them up through this build's own handle
        // keeps them apart, where a global lookup could return the function of another build.
        void* keyword = dlsym(module, "ParseKeywordOrModifier");
        if (reduced) reducedKeyword = reinterpret_cast<ReducedParseKeyword>(keyword);
        else fullKeyword = reinterpret_cast<FullParseKeyword>(keyword);
        parse = reinterpret_cast<ParseRows>(dlsym(module, "ParsePreferenceEntries"));
        process = reinterpret_cast<ProcessRows>(dlsym(module, "ProcessAndReturnObjects"));
        // Tests the raw keyword address, which covers both signatures with one check.
        ASSERT_TRUE(keyword && parse && process) << library;
    }
};

// Markers within the enumerations' ranges that no keyword sets.
constexpr int kNoSource = 0;
constexpr int kNoModifier = 7;

// What one keyword token set, from outputs that start as markers.
struct KeywordResult {
    // The defaults equal the markers read_keyword starts from, so an expected result names just
    // what its token changes and a default-built one means that nothing was set.
    int source = kNoSource;
    int modifier = kNoModifier;
    int maxCount = -1;
    // Tells an output left null from one set to an empty text.
    std::string separator = "<none>";
    std::string locale = "<none>";
    bool force = false;
    int statusCount = 0;
    // Compares every field, so a keyword that sets one output too many fails just like one that
    // sets too few.
    bool operator==(const KeywordResult& o) const {
        return source == o.source && modifier == o.modifier && maxCount == o.maxCount && separator == o.separator &&
               locale == o.locale && force == o.force && statusCount == o.statusCount;
    }
};

// googletest prints both sides of a failed EXPECT_EQ through this operator; without it the values
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const KeywordResult& r) {
    return out << "source " << r.source << ", modifier " << r.modifier << ", max " << r.maxCount << ", sep "
               << r.separator << ", locale " << r.locale << ", force " << r.force << ", statuses " << r.statusCount;
}

// Calls the build's keyword entry on one token with all outputs preset, copies what came back into
// a KeywordResult and frees the blocks. The relation, property, reverse and active outputs are
// passed because the signature needs them, but they are not part of the result.
KeywordResult read_keyword(const Build& b, const char* token) {
    auto source = static_cast<jolv_dyn_attr_source_e>(kNoSource);
    auto modifier = static_cast<jolv_dyn_attr_flags_e>(kNoModifier);
    bool relation = false, property = false, reverse = false, active = false, force = false;
    // maxCount starts at -1 so that a count of 0 would still show as set. Capacity and statusCount
    // start at 0 to agree with the null status list.
    int maxCount = -1, length = 0, index = 0, capacity = 0, statusCount = 0;
    char* separator = nullptr;
    char* locale = nullptr;
    char** statuses = nullptr;
    if (b.reduced)
        b.reducedKeyword(token, &source, &modifier, &relation, &property, &reverse, &active, &maxCount, &length,
                         &index, &separator, &capacity, &statusCount, &statuses);
    else
        b.fullKeyword(token, &source, &modifier, &relation, &property, &reverse, &active, &force, &maxCount, &length,
                      &index, &separator, &locale, &capacity, &statusCount, &statuses);
    KeywordResult r;
    r.source = source;
    r.modifier = modifier;
    r.maxCount = maxCount;
    if (separator) r.separator = separator;
    if (locale) r.locale = locale;
    r.force = force;
    r.statusCount = statusCount;
    // The texts are already copied into r. The status strings go before the array that holds their
    // addresses.
    HPA_free(separator);
    HPA_free(locale);
    for (int i = 0; i < statusCount; ++i) HPA_free(statuses[i]);
    HPA_free(statuses);
    return r;
}

// The objects one configuration reaches from the start object through the build's entries, the
// rows parsed by the same build.
std::vector<tag_t> objects_of(const Build& b, const std::vector<const char*>& rows, tag_t start, const char* config,
                              int* status) {
    // Number of rows the parser accepted. It may differ from rows.size(), and it is the bound for
    // the per-row frees below.
    int valid = 0;
    char **names = nullptr, **paths = nullptr, **nameFilters = nullptr, **typeFilters = nullptr,
         **statusFilters = nullptr;
    bool* writable = nullptr;
    int* groupCounts = nullptr;
    tag_t** groups = nullptr;
    *status = b.parse(false, static_cast<int>(rows.size()), const_cast<char**>(rows.data()), &valid, &names, &paths,
                      &nameFilters, &typeFilters, &statusFilters, &writable, &groupCounts, &groups, nullptr);
    bool init = true, lastStatus = false;
    int count = 0;
    tag_t* objects = nullptr;
    int* rowIndexes = nullptr;
    // Processing needs the parsed arrays, so a parse failure skips it. The caller then gets the
    // parser's status and an empty list, since count is still 0.
    if (*status == 0)
        *status = b.process(false, &init, &valid, &names, &paths, &nameFilters, &typeFilters, &statusFilters,
                            &writable, &groupCounts, &groups, &lastStatus, start, config, &count, &objects,
                            &rowIndexes);
    // Copies before the array is freed. With no objects the pointer may be null, and null plus 0
    // is a valid empty range.
    std::vector<tag_t> found(objects, objects + count);
    HPA_free(objects);
    HPA_free(rowIndexes);
    // Each accepted row owns five texts and one group array. They are freed first, because the
    // outer arrays released afterwards are the only way to reach them.
    for (int i = 0; i < valid; ++i) {
        for (char** texts : {names, paths, nameFilters, typeFilters, statusFilters}) HPA_free(texts[i]);
        HPA_free(groups[i]);
    }
    // The casts give the differently typed arrays the one element type that a braced list needs.
    for (void* block : {static_cast<void*>(names), static_cast<void*>(paths), static_cast<void*>(nameFilters),
                        static_cast<void*>(typeFilters), static_cast<void*>(statusFilters),
                        static_cast<void*>(writable), static_cast<void*>(groupCounts), static_cast<void*>(groups)})
        HPA_free(block);
    return found;
}

class ObjectPathBuilds : public jolvtest::ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        full.load();
        reduced.load();
        serverExits.load();
        // Taken after the three loads, so blocks allocated while loading belong to the baseline.
        live_ = VT_live_hpa_blocks();
    }
    // The flag has to match the library's real signature: dlsym returns an untyped address, so
    // neither the compiler nor load() would notice a wrong one.
    Build full{"libjolv_wkf", false};
    Build reduced{"libjolv_rtp", true};
    Build serverExits{"libjolv_se", true};
};

TEST_F(ObjectPathBuilds, KeywordsOfEachBuild) {
    // unchanged keeps all defaults. It is what the reduced builds must give for LOCALE and FORCE,
    // which they do not know as keywords.
    KeywordResult allMax3, separator, status, prim2sec, unchanged, locale, force;
    allMax3.modifier = DYN_ATTR_MOD_ALL;
    allMax3.maxCount = 3;
    separator.separator = ", ";
    status.statusCount = 1;
    prim2sec.source = DYN_ATTR_SRC_PRIM2SEC;
    locale.locale = "de_DE";
    force.force = true;
    struct Case {
        const char* token;
        KeywordResult onFull, onReduced;
    };
    // ALLMAX3 sets two outputs from one token, the modifier and the count 3. In "SEP, " the blank
    // after the comma belongs to the separator.
    const Case cases[] = {
        {"ALLMAX3", allMax3, allMax3},       {"SEP, ", separator, separator},
        {"STATUSReleased", status, status},  {"PRIM2SEC", prim2sec, prim2sec},
        {"LOCALEde_DE", locale, unchanged},  {"FORCE", force, unchanged},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_keyword(full, c.token), c.onFull) << c.token;
        EXPECT_EQ(read_keyword(reduced, c.token), c.onReduced) << c.token;
        EXPECT_EQ(read_keyword(serverExits, c.token), c.onReduced) << c.token;
    }
}

// Runs four configurations from one item through all three builds. Each build parses the rows
// itself, so no parsed array crosses from one library to another.
TEST_F(ObjectPathBuilds, RowsOfEachBuildInOneProcess) {
    tag_t anna = VT_add_user("anna", "Anna", nullptr, false, "dba");
    VT_login("anna", nullptr);
    VT_item_t item = VT_build_item(nullptr, "A-100", "Alpha", "A");
    tag_t readable = VT_create_workspace_object("Folder", "Alpha folder");
    tag_t hidden = VT_create_workspace_object("Folder", "Beta folder");
    VT_relate(item.item, readable, "ROMB_reference");
    VT_relate(item.item, hidden, "ROMB_reference");
    // hidden is left out on purpose. It hangs on the same relation as readable, so in the "all"
    // case the READ privilege is what separates the two.
    for (tag_t o : {item.item, item.revs[0], readable}) VT_grant_privilege(o, anna, "READ");
    // A row is configuration name, path and an optional filter. The "id" row has an empty path, so
    // the start object itself is filtered: the full build matches item_id A-100 against ^A.*,
    // while the reduced ones hold the whole text "item_id:^A.*" against the name Alpha and find
    // nothing.
    const std::vector<const char*> rows = {"named;PRIM2SEC:ROMB_reference;^Alpha", "rev;REV:LATEST",
                                           "all;PRIM2SEC:ROMB_reference", "id;;item_id:^A.*"};
    struct Case {
        const char* config;
        std::vector<tag_t> onFull, onReduced;
    };
    const Case cases[] = {
        {"named", {readable}, {readable}},
        {"rev", {item.revs[0]}, {item.revs[0]}},
        // The reduced build asks no READ privilege.
        {"all", {readable}, {readable, hidden}},
        // The full build reads "attribute:pattern"; the reduced one takes it whole on the name.
        {"id", {item.item}, {}},
    };
    for (const Case& c : cases) {
        // Starts as a failure value, and is checked after each call because the next call
        // overwrites it.
        int status = -1;
        EXPECT_EQ(objects_of(full, rows, item.item, c.config, &status), c.onFull) << c.config;
        EXPECT_EQ(status, 0) << c.config;
        EXPECT_EQ(objects_of(reduced, rows, item.item, c.config, &status), c.onReduced) << c.config;
        EXPECT_EQ(status, 0) << c.config;
        EXPECT_EQ(objects_of(serverExits, rows, item.item, c.config, &status), c.onReduced) << c.config;
        EXPECT_EQ(status, 0) << c.config;
    }
    // Shows that the privilege was really asked for, so the shorter "all" list is not due to some
    // other filter.
    EXPECT_GT(VT_call_count("GRD_check_privilege"), 0);
}

}  // namespace
