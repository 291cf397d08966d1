// The workflow parameter classes: the argument table, preferences with defaults, the job's attachments.
#include "HXPreference.h"
#include "HXWKFActionMessageParser.h"
#include "HXWKFTaskUtil.h"

#include <velmora/testing_structure.h>

#include "handler_fixture.hpp"

namespace {

using jolvtest::ArgList;

// The preference tests need just the base fixture. The argument tests build a Parsed on its root
// task, whose constructor already runs the parse, so they read a finished table; the
// failing-reader test drives the parser by hand instead.
class ParametersTest : public jolvtest::HandlerTest {
protected:
    // A parser of the arguments, parsed on the root task.
    struct Parsed {
        // The status is kept rather than asserted, so tests can also expect a failing parse. The
        // list is declared before the parser, so it is built first and destroyed last, and the
        // pointers handed to setMessage stay valid as long as the parser lives.
        explicit Parsed(std::initializer_list<const char*> texts, tag_t task) : list(texts) {
            parser.setMessage({task, 4, list.get()});
            status = parser.parse();
        }
        ArgList list;
        HXWKFActionMessageParser parser;
        int status = 0;
    };
};

TEST_F(ParametersTest, ArgumentTableAnswersByNameWithoutCaseAndWithDefaults) {
    // The name depth comes three times, in two spellings. The first and last values are both 3, so
    // the rows below prove the match without case, while the choice of the first value is settled
    // by the next test.
    Parsed p({"-DEPTH=3", "-depth=2", "-depth=3", "-empty=", "-num=abc", "-lead=12abc", "-b1=yes", "-b2=True",
              "-b3=no", "-b4=false", "-b5=1", "-b6=0", "-b7=on", "-flag"},
             root);
    ASSERT_EQ(p.status, 0);
    const char* def = "default";
    struct Row {
        const char* name;
        const char* expected;  // null: the default pointer itself
    } rows[] = {{"depth", "3"}, {"DePtH", "3"}, {"empty", nullptr}, {"missing", nullptr}, {"flag", nullptr}};
    for (const Row& r : rows) {
        const char* got = p.parser.getParameterString(r.name, def);
        // EXPECT_EQ on two char pointers compares addresses. The caller's own default pointer must
        // therefore come back for an empty value, a missing name and a flag without an equals
        // sign; a copy of the text would fail.
        if (r.expected) EXPECT_STREQ(got, r.expected) << r.name;
        else EXPECT_EQ(got, def) << r.name;
    }
    // A value that is present but has no leading digits reads as 0, not as the default 7, and
    // 12abc reads as 12. The default answers only for an empty or missing value.
    EXPECT_EQ(p.parser.getParameterInt("num", 7), 0);
    EXPECT_EQ(p.parser.getParameterInt("lead", 7), 12);
    EXPECT_EQ(p.parser.getParameterInt("empty", 7), 7);
    EXPECT_EQ(p.parser.getParameterInt("missing", 7), 7);
    // The words yes, True, no and false are understood. The texts 1, 0 and on are not, so the
    // default comes back: b5 follows its default both ways, and b6=0 with default true stays true.
    struct BoolRow {
        const char* name;
        bool def;
        bool expected;
    } bools[] = {{"b1", false, true},  {"b2", false, true}, {"b3", true, false}, {"b4", true, false},
                 {"b5", false, false}, {"b5", true, true},  {"b6", true, true},  {"b7", false, false},
                 {"b7", true, true},   {"missing", true, true}};
    for (const BoolRow& r : bools) EXPECT_EQ(p.parser.getParameterBool(r.name, r.def), r.expected) << r.name;
}

TEST_F(ParametersTest, FirstOfTwoEqualNamesWins) {
    Parsed p({"-depth=2", "-depth=3"}, root);
    EXPECT_STREQ(p.parser.getParameterString("depth", "x"), "2");
}

TEST_F(ParametersTest, EachArgumentIsTracedBeforeAndAfterSubstitution) {
    keyword("$USER", "anna");
    Parsed p({"-owner=$USER", "-x=plain"}, root);
    ASSERT_EQ(p.status, 0);
    EXPECT_STREQ(p.parser.getParameterString("owner", ""), "anna");
    // The first trace line shows the raw text and the NormalValue line the text after
    // substitution, so $USER appears in the one and anna in the other.
    EXPECT_EQ(count_in_log("Key = [owner]\tValue = [$USER]"), 1) << log();
    EXPECT_EQ(count_in_log("NormalValue = [anna]\n"), 1);
    EXPECT_EQ(count_in_log("Key = [x]\tValue = [plain]"), 1);
}

TEST_F(ParametersTest, FailingSubstitutionKeepsTheArgumentWithAnEmptyValueAndEndsTheParse) {
    // Substitution is called once per argument, so the second call belongs to -b. The entry for -a
    // is complete, b is entered with an empty value, and -c is not reached, which gives a count of
    // 2.
    VT_fail_call("WKF_substitute_keyword", 2, 38015);
    Parsed p({"-a=1", "-b=2", "-c=3"}, root);
    EXPECT_EQ(p.status, 38015);
    ASSERT_EQ(p.parser.count(), 2);
    EXPECT_EQ(p.parser.key(1), "b");
    EXPECT_EQ(p.parser.value(1), "");
    EXPECT_STREQ(p.parser.getParameterString("a", ""), "1");
    EXPECT_STREQ(p.parser.getParameterString("c", "none"), "none");
}

TEST_F(ParametersTest, FailingArgumentReaderLeavesTheTableEmpty) {
    VT_fail_call("WKF_ask_root_task", 1, 515146);
    ArgList list({"-a=1"});
    HXWKFActionMessageParser parser;
    // The reader fails while asking for the root task, before an argument is entered. Lookups on
    // the empty table still work and give the default.
    parser.setMessage({job, 4, list.get()});
    EXPECT_NE(parser.parse(), 0);
    EXPECT_EQ(parser.count(), 0);
    EXPECT_STREQ(parser.getParameterString("a", "d"), "d");
}

TEST_F(ParametersTest, UnsetIntPreferenceGivesTheDefaultWithAWarning) {
    int value = 0;
    // An unset preference is no failure for the caller: the status is 0 and the default is written
    // to the output.
    EXPECT_EQ(HXPreference::getIntValue("X", 10, &value), 0);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(count_in_log("Pref:X not set use default=10\n"), 1) << log();
    EXPECT_EQ(VT_error_count(), 1);  // the platform's own entry of the refused read, nothing pushed here
    const char* v[] = {"25"};
    VT_set_preference("Y", 1, v);
    EXPECT_EQ(HXPreference::getIntValue("Y", 10, &value), 0);
    EXPECT_EQ(value, 25);
    EXPECT_EQ(count_in_log("HXPreference::getIntValue(Y) returns [25]\n"), 1);
}

TEST_F(ParametersTest, WarningIsLoggedAtWarningLevel) {
    // At level 3 the warning about the default still reaches the log, while no trace of a returned
    // value does.
    JOLV_SetLogLevel(3);
    int value = 0;
    HXPreference::getIntValue("X", 10, &value);
    EXPECT_EQ(count_in_log("Pref:X not set use default=10\n"), 1);
    EXPECT_EQ(count_in_log("returns"), 0);
}

TEST_F(ParametersTest, IntPreferenceThatIsNoNumberReturnsThePlatformStatus) {
    const char* v[] = {"abc"};
    // The preference is set, so the default does not step in for text that is no number; the
    // platform status 1701 is returned and traced.
    VT_set_preference("X", 1, v);
    int value = 0;
    EXPECT_EQ(HXPreference::getIntValue("X", 10, &value), 1701);
    EXPECT_EQ(count_in_log("##QDK_err_1701"), 1) << log();
}

TEST_F(ParametersTest, FailedInitialisationIsTriedAgainByTheNextCall) {
    // The first call hides the failed initialisation behind status 0 and the default 10. The
    // second initialises again and reads 5, and the third relies on that success, so the total is
    // 2 initialisations for 3 calls.
    VT_fail_call("CFG_initialize", 1, 1702);
    const char* v[] = {"5"};
    VT_set_preference("X", 1, v);
    int value = 0;
    EXPECT_EQ(HXPreference::getIntValue("X", 10, &value), 0);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(HXPreference::getIntValue("X", 10, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(HXPreference::getIntValue("X", 10, &value), 0);
    EXPECT_EQ(VT_call_count("CFG_initialize"), 2);
}

TEST_F(ParametersTest, StringPreferenceWithDefault) {
    std::string value;
    EXPECT_EQ(HXPreference::getStringValue("S", "dflt", &value), 0);
    EXPECT_EQ(value, "dflt");
    EXPECT_EQ(count_in_log("Pref:S not set use default=dflt\n"), 1);
    const char* v[] = {"given"};
    VT_set_preference("S", 1, v);
    EXPECT_EQ(HXPreference::getStringValue("S", "dflt", &value), 0);
    EXPECT_EQ(value, "given");
    EXPECT_EQ(count_in_log("HXPreference::getStringValue(S) returns [given]\n"), 1);
    // The preference is set by now, so a refused read is passed on as 1703 instead of being
    // covered by the default.
    VT_fail_call("CFG_ask_char_value", 1, 1703);
    EXPECT_EQ(HXPreference::getStringValue("S", "dflt", &value), 1703);
}

class TaskUtilTest : public jolvtest::HandlerTest {
protected:
    // A view revision of the view type under a new item's revision.
    tag_t bvr_of(const char* id, tag_t view_type) {
        VT_item_t it = item(id, "A");
        return grant(VT_create_bvr(VT_create_bom_view(it.item, view_type), it.revs[0], true));
    }
};

TEST_F(TaskUtilTest, FindsTheTargetViewRevisionOfTheViewTypeOfExactlyThatClass) {
    tag_t view = VT_define_view_type("view"), design = VT_define_view_type("design");
    // The subclass object has a design view and is attached first, so a search that accepted
    // subclasses would return it. The expected answer for design is the later object of exactly
    // PSBOMViewRevision.
    VT_define_class("SubBVR", "PSBOMViewRevision");
    VT_define_type("SubBVR", "PSBOMViewRevision", "SubBVR");
    tag_t sub = VT_create_object("SubBVR", "SubBVR");
    VT_set_prop_tag(sub, "bom_view", VT_create_bom_view(item("S", "A").item, design));
    tag_t first = bvr_of("P1", view), second = bvr_of("P2", design);
    attach(sub);
    attach(first);
    attach(second);
    HXWKFTaskUtil util;
    util.setTask(root);
    ASSERT_EQ(util.init(), 0);
    EXPECT_EQ(util.getRootTask(), root);
    EXPECT_EQ(util.findTargetViewRevision("design"), second);
    EXPECT_EQ(util.findTargetViewRevision("view"), first);
    EXPECT_EQ(util.findTargetViewRevision("none"), 0u);
}

TEST_F(TaskUtilTest, NoTargetsAnswerZeroWithoutViewTypeCalls) {
    HXWKFTaskUtil util;
    util.setTask(root);
    ASSERT_EQ(util.init(), 0);
    // The counts are cleared after init, so what is measured is the lookup alone: without targets
    // it returns before it resolves the view type or the class.
    VT_reset_call_counts();
    EXPECT_EQ(util.findTargetViewRevision("view"), 0u);
    EXPECT_EQ(VT_call_count("OCC_find_view_type"), 0);
    EXPECT_EQ(VT_call_count("KDB_class_id_of_class"), 0);
}

TEST_F(TaskUtilTest, FindsAReferenceByExactTypeAndName) {
    VT_seed_text_dataset_type();
    VT_define_dataset_type("Other", nullptr, 0, 0, nullptr);
    // Two near misses are attached ahead of the wanted dataset, one with the right name but
    // another type and one whose name differs only in case, so taking the first partial match
    // would fail.
    tag_t other = dataset("LOG", "Other"), lower = dataset("log"), wanted = dataset("LOG");
    attach(other, WKF_reference_attachment);
    attach(lower, WKF_reference_attachment);
    attach(wanted, WKF_reference_attachment);
    HXWKFTaskUtil util;
    util.setTask(root);
    ASSERT_EQ(util.init(), 0);
    EXPECT_EQ(util.findReference("Text", "LOG"), wanted);
    attach(dataset("LATE"), WKF_reference_attachment);
    EXPECT_EQ(util.findReference("Text", "LATE"), 0u);  // attachments are read once, by init
}

TEST_F(TaskUtilTest, FailingAttachmentReadEndsInit) {
    // The status of the failed read is returned unchanged, and a later search on the object finds
    // nothing rather than failing.
    VT_fail_call("WKF_ask_attachments", 1, 515146);
    HXWKFTaskUtil util;
    util.setTask(root);
    EXPECT_EQ(util.init(), 515146);
    EXPECT_EQ(util.findReference("Text", "LOG"), 0u);
}

}  // namespace
