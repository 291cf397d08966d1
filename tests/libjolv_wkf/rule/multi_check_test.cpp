// The multi-check JOLV-RH-MultiCheck with the dummy check: configured rows per keyword, the numbered
// summary on the error stack, condition tasks, the preferences read once; the growable text list.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rh_multi_check.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>

#include <string>

#include "handler_fixture.hpp"
#include "jolv_multi_check.hpp"

namespace {

// Runs the multi-check rule on an in-memory server with the dummy check as its sub-check, and
// exercises the text list that collects error messages. A test first writes preferences through
// pref(), then calls check(), then compares the decision with the error stack read by
// texts_from(). The order matters because preferences are cached between calls: a test that
// changes them after a first call turns the cache off with JOLV_SetDisableLocPrefCache(true). The
// list tests call the helpers directly and free the returned texts themselves.
class MultiCheck : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        VT_set_text("web_vo_result_pass", "PASS");
        VT_set_text("web_vo_result_fail", "FAIL");
        // A definition row holds the function, its module and a title; the title is what the
        // summary shows, as in "01. Dummy: FAIL".
        pref("JOLV_RH_MULTI_FCTS", {"JOLV_RH_DummyTest;libjolv_wkf;Dummy"});
    }
    void pref(const char* name, std::vector<const char*> values) {
        VT_set_preference(name, static_cast<int>(values.size()), values.data());
    }
    // The sub-task's name is what the fourth field of a configuration row refers to. It is made a
    // condition task with WRITE granted so that a result can be set on it.
    tag_t condition_task(const char* name) {
        tag_t t = VT_create_sub_task(root, name);
        VT_set_task_type(t, eWKFConditionTask);
        return grant(t, "WRITE");
    }
    // Joins code and text as "919109 FAIL", so one vector comparison covers both along with the
    // order. Entries before first are skipped, and a first beyond the end gives an empty vector.
    std::vector<std::string> texts_from(size_t first) const {
        std::vector<std::string> out;
        auto e = errors();
        for (size_t i = first; i < e.size(); ++i) out.push_back(std::to_string(e[i].code) + " " + e[i].text);
        return out;
    }
    WKF_decision_t check(std::initializer_list<const char*> args) { return run_rule(JOLV_RH_MultiCheck, args); }
};

TEST_F(MultiCheck, SummaryOfOneFailingCheck) {
    pref("JOLV_RH_MULTI_CHECK_CONFIGS", {"REL;JOLV_RH_DummyTest"});
    // The row above has no third field, so the arguments come from a preference named after the
    // keyword and the function. With a third field, as in "REL;JOLV_RH_DummyTest;A", that field
    // names the preference.
    pref("JOLV_RH_MULTI-REL-JOLV_RH_DummyTest", {"-error_text=Missing drawing"});
    // An entry stored before the call has to survive at index 0, which is why the handler's own
    // lines are compared from index 1.
    DGN_store_error_s1(DGN_severity_warning, 4711, "already there");
    EXPECT_EQ(check({"-config=REL"}), WKF_nogo);
    auto e = errors();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].code, 4711);
    EXPECT_EQ(e[0].text, "already there");
    EXPECT_EQ(texts_from(1), (std::vector<std::string>{"919108 \tError: Missing drawing (22115)", "919108 01. Dummy: FAIL",
                                                       "919109 FAIL"}));
    // The check's message and its numbered line arrive as information although the check failed;
    // the closing line alone carries the error severity.
    EXPECT_EQ(e[1].severity, DGN_severity_information);
    EXPECT_EQ(e[2].severity, DGN_severity_information);
    EXPECT_EQ(e[3].severity, DGN_severity_error);
}

TEST_F(MultiCheck, ConditionTasks) {
    tag_t task = condition_task("Check");
    // Fields four to six of a row are the task, the result for a pass and the result for a
    // failure. Without the last two the results are "True" and "False". A failing check tied to a
    // task still gives go, because its outcome goes to the task instead.
    struct Case {
        const char* row;
        const char* arguments;  // of the dummy check
        WKF_decision_t decision;
        const char* result;
    } cases[] = {
        {"REL;JOLV_RH_DummyTest;;Check;OK;NOK", "-error_text=Missing", WKF_go, "NOK"},
        {"REL;JOLV_RH_DummyTest;;Check", "-error_text=Missing", WKF_go, "False"},
        {"REL;JOLV_RH_DummyTest;;Check", "-info_text=fine", WKF_go, "True"},
    };
    // The cases rewrite the same two preferences; with the cache on, the later cases would still
    // run on the first row.
    JOLV_SetDisableLocPrefCache(true);
    for (const Case& c : cases) {
        DGN_clear_errors();
        pref("JOLV_RH_MULTI_CHECK_CONFIGS", {c.row});
        pref("JOLV_RH_MULTI-REL-JOLV_RH_DummyTest", {c.arguments});
        EXPECT_EQ(check({"-config=REL"}), c.decision) << c.row;
        ASSERT_NE(VT_task_result(task), nullptr);
        EXPECT_STREQ(VT_task_result(task), c.result) << c.row;
        bool failLine = false;
        for (const auto& t : texts_from(0)) failLine = failLine || t == "919108 01. Dummy: FAIL";
        // rfind with position 0 tests for a prefix, so a FAIL line is expected for the two
        // "-error_text" cases and not for "-info_text".
        EXPECT_EQ(failLine, std::string(c.arguments).rfind("-error", 0) == 0) << "the check's own result is shown";
    }
    DGN_clear_errors();
    // A task name that the job does not have turns the decision into no-go even though the dummy
    // check itself has nothing to report.
    pref("JOLV_RH_MULTI_CHECK_CONFIGS", {"REL;JOLV_RH_DummyTest;;NoSuchTask"});
    EXPECT_EQ(check({"-config=REL"}), WKF_nogo);
    bool missing = false;
    for (const auto& t : texts_from(0)) missing = missing || (t.rfind("919108 \tError: ", 0) == 0 && t.find("33080") != std::string::npos);
    EXPECT_TRUE(missing);
}

TEST_F(MultiCheck, RowsKeywordsAndTheReadingOfThePreferences) {
    // Two rows match REL, as the keyword ignores case. "REL;Undefined" has no definition and
    // counts as a failure under its own name, while the OTHER row and "lonely" add nothing to the
    // summary.
    pref("JOLV_RH_MULTI_CHECK_CONFIGS", {"REL;JOLV_RH_DummyTest;A", "rel;JOLV_RH_DummyTest;B", "OTHER;Nothing",
                                         "REL;Undefined", "lonely"});
    pref("A", {"-info_text=first", "-warn_text=second"});
    pref("B", {"-error_text=third"});
    tag_t tmpl = VT_define_process_template("REL", "");
    VT_set_job_template(job, tmpl);
    EXPECT_EQ(check({}), WKF_nogo) << "no -config: the process template's name";
    EXPECT_EQ(texts_from(0), (std::vector<std::string>{"919108 \tWarning: second (22115)", "919108 \tInfo: first (22115)",
                                                       "919108 01. Dummy: PASS", "919108 \tError: third (22115)",
                                                       "919108 02. Dummy: FAIL", "919108 03. Undefined: FAIL",
                                                       "919109 FAIL"}));
    long reads = VT_call_count("CFG_ask_value_count");
    DGN_clear_errors();
    EXPECT_EQ(check({"-config=NONE"}), WKF_go);
    EXPECT_EQ(texts_from(0), std::vector<std::string>{"919109 PASS"});
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), reads) << "read once per process";
    JOLV_SetDisableLocPrefCache(true);
    // The read count is taken after this call, not before it, because the call may still use
    // values cached earlier.
    check({"-config=OTHER"});  // frees what was read, at its end
    long before = VT_call_count("CFG_ask_value_count");
    check({"-config=OTHER"});
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), before + 2) << "both read again on every call without the cache";
}

TEST_F(MultiCheck, OnlyTheThreeSeveritiesAreCopied) {
    DGN_store_error_s1(DGN_severity_error, 1, "kept");
    DGN_store_error_s1(DGN_severity_user_error, 2, "user");
    DGN_store_error_s1(DGN_severity_warning, 3, "");
    StringList list;
    // Copying starts at index 1, so "kept" is passed over; the user error is not copied; the
    // warning without a text gets the platform's text for code 3. One of three entries remains.
    ASSERT_EQ(CopyErrorsIntoList(&list, 1), 0);
    ASSERT_EQ(list.count, 1);
    EXPECT_STREQ(list.texts[0], "\tWarning: Platform error 3. (3)");
    for (int i = 0; i < list.count; ++i) HPA_free(list.texts[i]);
    HPA_free(list.texts);
}

TEST_F(MultiCheck, AddToStringListGrowsAndSorts) {
    StringList list;
    bool added = false;
    // An empty text is no error, but nothing is added or allocated.
    EXPECT_EQ(AddToStringList("", &list, &added, false, true), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.capacity, 0);
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(AddToStringList(("t" + std::to_string(1000 + i)).c_str(), &list, &added, true, false), 0);
        // The list grows as soon as it is full, not at the next add: i = 198 leaves 199 of 200
        // slots used, i = 199 fills the last one and the capacity becomes 400.
        int expected = i < 199 ? 200 : 400;  // grown at the 200th
        if (i == 0 || i == 198 || i == 199) {
            EXPECT_EQ(list.capacity, expected) << i;
        }
    }
    EXPECT_EQ(list.count, 250);
    EXPECT_STREQ(list.texts[249], "t1249");
    for (int i = 0; i < list.count; ++i) HPA_free(list.texts[i]);
    HPA_free(list.texts);

    StringList sorted;
    std::vector<bool> flags;
    // The second "b" is refused and logged, so four adds leave three texts, kept sorted whatever
    // the order of adding.
    for (const char* t : {"b", "a", "b", "c"}) {
        AddToStringList(t, &sorted, &added, false, true);
        flags.push_back(added);
    }
    EXPECT_EQ(flags, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(count_in_log("String b already in list\n"), 1);
    ASSERT_EQ(sorted.count, 3);
    EXPECT_STREQ(sorted.texts[0], "a");
    EXPECT_STREQ(sorted.texts[1], "b");
    EXPECT_STREQ(sorted.texts[2], "c");
    for (int i = 0; i < sorted.count; ++i) HPA_free(sorted.texts[i]);
    HPA_free(sorted.texts);
}

TEST_F(MultiCheck, ThroughTheServer) {
    bind_rule("JOLV-RH-MultiCheck", "JOLV_RH_MultiCheck");
    pref("JOLV_RH_MULTI_CHECK_CONFIGS", {"REL;JOLV_RH_DummyTest"});
    EXPECT_EQ(call_rule("JOLV-RH-MultiCheck", {"-config=REL"}), WKF_go);
    // No arguments preference is set here, so the dummy check passes without a message and just
    // the two summary lines appear.
    EXPECT_EQ(texts_from(0), (std::vector<std::string>{"919108 01. Dummy: PASS", "919109 PASS"}));
}

// A definition whose module cannot be loaded, or whose module has no such function: that check says no-go
// with 22115 in its messages and its condition task is left as it was; the checks after it still run.
TEST_F(MultiCheck, ADefinitionThatCannotBeBound) {
    tag_t task = condition_task("Check");
    // The second row names a module that loads but lacks the function, the third a module that
    // cannot be loaded; both must end in the same message.
    pref("JOLV_RH_MULTI_FCTS", {"JOLV_RH_DummyTest;libjolv_wkf;Dummy", "JOLV_RH_Nowhere;libjolv_wkf;No function",
                                "JOLV_RH_Elsewhere;libjolv_nothere;No module"});
    pref("JOLV_RH_MULTI_CHECK_CONFIGS",
         {"REL;JOLV_RH_Nowhere;;Check;OK;NOK", "REL;JOLV_RH_Elsewhere;;Check;OK;NOK", "REL;JOLV_RH_DummyTest"});
    pref("JOLV_RH_MULTI-REL-JOLV_RH_DummyTest", {"-info_text=fine"});
    EXPECT_EQ(check({"-config=REL"}), WKF_nogo);
    // The line break before the code belongs to the stored text.
    const std::string unbound = "919108 \tError: Could not find given function and/or module\n (22115)";
    EXPECT_EQ(texts_from(0), (std::vector<std::string>{unbound, "919108 01. No function: FAIL", unbound,
                                                       "919108 02. No module: FAIL", "919108 \tInfo: fine (22115)",
                                                       "919108 03. Dummy: PASS", "919109 FAIL"}));
    EXPECT_EQ(VT_task_result(task), nullptr) << "no result set for a check that did not run";
    EXPECT_EQ(count_in_log("WKF_nogo: iRetcode = 22115\n"), 2) << log();
}

}  // namespace
