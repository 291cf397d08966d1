// The path language: the keyword reader and the reading of one path step.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects_fixture.hpp"

namespace {

using jolv::objpath::PathStep;
using jolv::objpath::ReadPathStep;

// What one token leaves in the outputs, from the defaults of a step.
struct Parsed {
    jolv_dyn_attr_source_e source = DYN_ATTR_SRC_OBJ;
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_ALL;
    bool relation = false, property = false, reverse = false, active = false, force = false;
    int max = 0, length = 0, index = 0;
    std::string separator = "<none>", locale = "<none>";
    std::vector<std::string> statuses;
    // Slots allocated for the statuses, used or not.
    int capacity = 0;
};

// Starts the reader from the defaults and copies what it allocated into Parsed before freeing it.
// The freeing of the statuses runs over capacity and not count, so it relies on the unused slots
// being null.
Parsed parse(const char* token) {
    Parsed p;
    char* separator = nullptr;
    char* locale = nullptr;
    int capacity = 0, count = 0;
    char** statuses = nullptr;
    ParseKeywordOrModifier(token, &p.source, &p.modifier, &p.relation, &p.property, &p.reverse, &p.active, &p.force,
                           &p.max, &p.length, &p.index, &separator, &locale, &capacity, &count, &statuses);
    if (separator) p.separator = separator;
    if (locale) p.locale = locale;
    for (int i = 0; i < count; ++i) p.statuses.push_back(statuses[i]);
    for (int i = 0; i < capacity; ++i) HPA_free(statuses[i]);
    HPA_free(statuses);
    HPA_free(separator);
    HPA_free(locale);
    p.capacity = capacity;
    return p;
}

class PathLanguage : public jolvtest::ObjectsTest {};

// A row starts from fresh defaults, so an expected value equal to the default means that the token
// left that output alone.
TEST_F(PathLanguage, KeywordsFromTheDefaults) {
    struct Case {
        const char* token;
        jolv_dyn_attr_source_e source;
        jolv_dyn_attr_flags_e modifier;
        bool relation, property, reverse, force;
        int max, index;
        const char* separator;
        const char* locale;
        std::vector<std::string> statuses;
    };
    const auto OBJ = DYN_ATTR_SRC_OBJ;
    const auto ALL = DYN_ATTR_MOD_ALL;
    // A token is read up to its colon: LAST3:REV sets LAST with a maximum of 3, and the source
    // stays OBJ. SEP is different, since a separator may contain a colon, as in a:b. Keywords
    // match by their beginning, so RELEASED sets the relation flag and items_tag the item source,
    // and lower case is accepted, as in irm. REL2SEC and REL2PRIM choose a source and leave the
    // relation flag alone. STATUS with nothing behind it adds no status.
    const Case cases[] = {
        {"ALLMAX5", OBJ, ALL, false, false, false, false, 5, 0, "<none>", "<none>", {}},
        {"MAX3", OBJ, ALL, false, false, false, false, 3, 0, "<none>", "<none>", {}},
        {"LAST3:REV", OBJ, DYN_ATTR_MOD_LAST, false, false, false, false, 3, 0, "<none>", "<none>", {}},
        {"LASTONE", OBJ, DYN_ATTR_MOD_LAST, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"INDEX-1", OBJ, DYN_ATTR_MOD_INDEX, false, false, false, false, 0, -1, "<none>", "<none>", {}},
        {"RELEASED", OBJ, ALL, true, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"REL2SEC", DYN_ATTR_SRC_PRIM2SEC, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"REL2PRIM", DYN_ATTR_SRC_SEC2PRIM, ALL, false, false, true, false, 0, 0, "<none>", "<none>", {}},
        {"REFBY", DYN_ATTR_SRC_REFBY, ALL, false, true, true, false, 0, 0, "<none>", "<none>", {}},
        {"PROJOBJS", DYN_ATTR_SRC_PROJOBJS, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"PROPERTY", DYN_ATTR_SRC_PROP, ALL, false, true, false, false, 0, 0, "<none>", "<none>", {}},
        {"items_tag", DYN_ATTR_SRC_ITEM, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"SEPa:b", OBJ, ALL, false, false, false, false, 0, 0, "a:b", "<none>", {}},
        {"LOCALEde", OBJ, ALL, false, false, false, false, 0, 0, "<none>", "de", {}},
        {"FORCE", OBJ, ALL, false, false, false, true, 0, 0, "<none>", "<none>", {}},
        {"STATUSReleased:REV", OBJ, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {"Released"}},
        {"STATUS", OBJ, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"ROMB_specification", OBJ, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"irm", DYN_ATTR_SRC_IRM, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"DEFAULT", OBJ, DYN_ATTR_MOD_DEFAULT, false, false, false, false, 0, 0, "<none>", "<none>", {}},
        {"FINALPROP:X", DYN_ATTR_SRC_FINAL, ALL, false, false, false, false, 0, 0, "<none>", "<none>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Parsed p = parse(c.token);
        EXPECT_EQ(p.source, c.source);
        EXPECT_EQ(p.modifier, c.modifier);
        EXPECT_EQ(p.relation, c.relation);
        EXPECT_EQ(p.property, c.property);
        EXPECT_EQ(p.reverse, c.reverse);
        EXPECT_EQ(p.force, c.force);
        EXPECT_EQ(p.max, c.max);
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.separator, c.separator);
        EXPECT_EQ(p.locale, c.locale);
        EXPECT_EQ(p.statuses, c.statuses);
    }
    // The log runs on through the whole table, so a new row can change these counts.
    EXPECT_EQ(count_in_log("+++ ParseKeywordOrModifier: ALLMAX5\n"), 1);
    EXPECT_EQ(count_in_log("+++ ParseKeywordOrModifier: modifier=5, source=13\n"), 2);
}

TEST_F(PathLanguage, NullTokenOnlyWarns) {
    // Source, modifier, flags and numbers hold values other than a step's defaults, so a reset on
    // a null token would show.
    jolv_dyn_attr_source_e source = DYN_ATTR_SRC_REV;
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_FIRST;
    bool flags[5] = {true, true, true, true, true};
    int max = 7, length = 7, index = 7, capacity = 0, count = 0;
    char* separator = nullptr;
    char* locale = nullptr;
    char** statuses = nullptr;
    JOLV_SetLogLevel(JOLV_LEVEL_WARNING);  // a warning, not a trace line
    ParseKeywordOrModifier(nullptr, &source, &modifier, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &max,
                           &length, &index, &separator, &locale, &capacity, &count, &statuses);
    EXPECT_EQ(source, DYN_ATTR_SRC_REV);
    EXPECT_EQ(modifier, DYN_ATTR_MOD_FIRST);
    EXPECT_EQ(max, 7);
    EXPECT_EQ(statuses, nullptr);
    const std::string all = log();
    EXPECT_NE(all.find("+++ ParseKeywordOrModifier: Given null input!\n"), std::string::npos) << all;
}

// The outputs are carried from token to token, which is how several statuses collect in one list.
// The first status makes room for five; the sixth, f, finds them taken and raises capacity to 10.
// The bare STATUS uses no slot, so seven tokens give six entries, and f is cut at the colon.
TEST_F(PathLanguage, StatusListGrowsByFive) {
    jolv_dyn_attr_source_e source = DYN_ATTR_SRC_OBJ;
    jolv_dyn_attr_flags_e modifier = DYN_ATTR_MOD_ALL;
    bool flags[5] = {};
    int max = 0, length = 0, index = 0, capacity = 0, count = 0;
    char* separator = nullptr;
    char* locale = nullptr;
    char** statuses = nullptr;
    const char* tokens[] = {"STATUSa", "STATUSb", "STATUS", "STATUSc", "STATUSd", "STATUSe", "STATUSf:REV"};
    for (const char* t : tokens)
        ParseKeywordOrModifier(t, &source, &modifier, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4], &max,
                               &length, &index, &separator, &locale, &capacity, &count, &statuses);
    EXPECT_EQ(capacity, 10);
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(statuses[5], "f");
    // Slots past count have to be null after growing, because parse frees all of capacity.
    for (int i = 6; i < capacity; ++i) EXPECT_EQ(statuses[i], nullptr);
    for (int i = 0; i < count; ++i) HPA_free(statuses[i]);
    HPA_free(statuses);
}

// A step ends at "->" and its tokens at colons. The last token is also taken as the name, keyword
// or not, so REV:LATEST:STATUSReleased is named STATUSReleased while REV still sets the source.
// What follows the dot is the object type. A later token can override an earlier one: in
// ALL:PROP:items_tag the source goes from PROP to ITEM.
TEST_F(PathLanguage, StepsAreReadTokenByToken) {
    struct Case {
        const char* path;
        jolv_dyn_attr_source_e source;
        jolv_dyn_attr_flags_e modifier;
        const char* name;
        const char* type;  // null: none
        std::vector<std::string> statuses;
        bool last;
    };
    // PRIMSEC is no keyword and leaves the source at OBJ. The minus of -Obsolete stays in the
    // status text. FINALPROP behind the arrow does not count as a further step, so A is already
    // the last one; an empty path gives a step of defaults that is the last as well.
    const Case cases[] = {
        {"FIRST:PRIM2SEC:ROMB_specification", DYN_ATTR_SRC_PRIM2SEC, DYN_ATTR_MOD_FIRST, "ROMB_specification",
         nullptr, {}, true},
        {"ALL:PROP:items_tag", DYN_ATTR_SRC_ITEM, DYN_ATTR_MOD_ALL, "items_tag", nullptr, {}, true},
        {"PROP:contents", DYN_ATTR_SRC_PROP, DYN_ATTR_MOD_ALL, "contents", nullptr, {}, true},
        {"REV:LATEST:STATUSReleased", DYN_ATTR_SRC_REV, DYN_ATTR_MOD_LATEST, "STATUSReleased", nullptr,
         {"Released"}, true},
        {"SEC2PRIM:ROMB_specification.ItemRevision", DYN_ATTR_SRC_SEC2PRIM, DYN_ATTR_MOD_ALL, "ROMB_specification",
         "ItemRevision", {}, true},
        {"PRIMSEC:ROMB_specification", DYN_ATTR_SRC_OBJ, DYN_ATTR_MOD_ALL, "ROMB_specification", nullptr, {}, true},
        {"STATUSReleased:STATUS-Obsolete:REV", DYN_ATTR_SRC_REV, DYN_ATTR_MOD_ALL, "REV", nullptr,
         {"Released", "-Obsolete"}, true},
        {"PROJOBJS.ItemRevision", DYN_ATTR_SRC_PROJOBJS, DYN_ATTR_MOD_ALL, "PROJOBJS", "ItemRevision", {}, true},
        {"A->FINALPROP:X", DYN_ATTR_SRC_OBJ, DYN_ATTR_MOD_ALL, "A", nullptr, {}, true},
        {"ITEM->PRIM2SEC:ROMB_reference.Folder", DYN_ATTR_SRC_ITEM, DYN_ATTR_MOD_ALL, "ITEM", nullptr, {}, false},
        {"", DYN_ATTR_SRC_OBJ, DYN_ATTR_MOD_ALL, "", nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PathStep step;
        ReadPathStep(c.path, &step);
        EXPECT_EQ(step.settings.source, c.source);
        EXPECT_EQ(step.settings.modifier, c.modifier);
        EXPECT_EQ(step.name, c.name);
        EXPECT_EQ(step.hasObjectType, c.type != nullptr);
        // The text of the type is compared where one is expected; for the other rows hasObjectType
        // being false is enough.
        if (c.type) {
            EXPECT_EQ(step.objectType, c.type);
        }
        std::vector<std::string> statuses(step.settings.statuses, step.settings.statuses + step.settings.statusCount);
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(step.last, c.last);
    }
    // remaining points behind the first arrow and keeps all later steps, so it can be read as a
    // path in its turn.
    PathStep step;
    ReadPathStep("ITEM->PRIM2SEC:ROMB_reference.Folder->PROP:contents", &step);
    EXPECT_STREQ(step.remaining, "PRIM2SEC:ROMB_reference.Folder->PROP:contents");
}

}  // namespace
