// The module loader and JOLV-RH-runActionHandler: bare module names, the records handed to the action
// handler, its status as the decision, and the refusals.
#include <jolv/jolv_rh_run_action_handler.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>

#include <unistd.h>

#include <string>

#include "handler_fixture.hpp"
#include "jolv_load_named_module.hpp"
#include "modules/jt_recorded_action.h"

namespace {

// Loads modules by bare name and runs the rule handler that calls an action function found in such
// a module, taking that function's status as its decision. The action used here records what it
// was called with; this helper finds the same module again by name and asks it for the record,
// which the tests compare with what they passed in. If the asking function is not found, an empty
// record comes back, so a count of calls reads 0. Within a test the count adds up over the runs,
// and each test expects it to start from 0.
const JtRecordedAction& recorded() {
    void* module = LoadNamedModule("jolvtest_wkf", nullptr);
    auto ask = reinterpret_cast<const JtRecordedAction* (*)()>(JOLV_named_module_function(module, "jt_recorded_action"));
    static JtRecordedAction none{};
    return ask ? *ask() : none;
}

TEST(LoadNamedModule, BareNamesOnly) {
    // This handle is the yardstick for the names below: an equal handle means that the same
    // library was found again.
    void* wkf = LoadNamedModule("libjolv_wkf", nullptr);
    ASSERT_NE(wkf, nullptr) << "the library itself is found beside the suite";
    // Whatever follows the first point is dropped and the platform's own ending is used, so a name
    // written with .dll still finds the .so.
    for (const char* same : {"libjolv_wkf.dll", "libjolv_wkf.x.dll", "libjolv_wkf.so"})
        EXPECT_EQ(LoadNamedModule(same, nullptr), wkf) << same;
    // The location does not change the result, whether it is empty, a path that does not hold the
    // library or the name of a variable.
    for (const char* location : {"", "/somewhere/else", "VL_USER_LIB"})
        EXPECT_EQ(LoadNamedModule("libjolv_wkf", location), wkf) << location;
    EXPECT_NE(LoadNamedModule("jolvtest_wkf.checks.dll", nullptr), nullptr) << "cut at the first point";
    EXPECT_EQ(LoadNamedModule("my.checks.dll", nullptr), nullptr) << "looks for my.so, which is not there";

    // 100 characters are kept before the point is sought: a point at 105 is cut away with the rest.
    std::string hundred(100, 'm');
    std::string link = std::string(JOLV_LIB_DIR) + "/" + hundred + ".so";
    // A link left behind by an interrupted run would make `symlink` fail because the name already
    // exists.
    unlink(link.c_str());
    ASSERT_EQ(symlink((std::string(JOLV_LIB_DIR) + "/jolvtest_wkf.so").c_str(), link.c_str()), 0);
    // 100 + 5 + 11 = 116 characters. Without the limit, the cut at the point would leave 105
    // characters ending in "yyyyy", and no link of that name was made.
    std::string long_name = hundred + "yyyyy.checks.dll";
    ASSERT_EQ(long_name.size(), 116u);
    EXPECT_NE(LoadNamedModule((long_name + "zzzz").c_str(), nullptr), nullptr);
    // The link lies in the library directory itself, so it is removed again. A module that is
    // already loaded does not need it any more.
    unlink(link.c_str());

    // Path separators of either kind are refused. The last name has none, but it starts with
    // points, and a cut at the first one would leave nothing.
    for (const char* refused : {"../m", "a/m", "/x/m", "a\\m", "..libjolv_wkf"})
        EXPECT_EQ(LoadNamedModule(refused, nullptr), nullptr) << refused;
}

class RunActionHandler : public jolvtest::HandlerTest {
protected:
    // The handler's standard output is captured and dropped, only to keep it out of the test's
    // own.
    WKF_decision_t run(std::initializer_list<const char*> arguments, int proposed = 4, tag_t object = 0) {
        jolvtest::ArgList list(arguments);
        testing::internal::CaptureStdout();
        WKF_decision_t d = JOLV_RH_runActionHandler({root, proposed, list.get(), object});
        testing::internal::GetCapturedStdout();
        return d;
    }
};

TEST_F(RunActionHandler, HandsTheTasksOwnRecordsOn) {
    const char* extra[] = {"-extra=1"};
    VT_set_preference("P", 1, extra);
    tag_t object = VT_create_workspace_object("Folder", "f");
    // Six arguments go in and three come out. -handler_fct, -handler_module (in any case) and
    // -module_location are used up by the handler; the others are passed on in their order.
    EXPECT_EQ(run({"-handler_fct=jt_record_action", "-stop=y", "-HANDLER_MODULE=jolvtest_wkf", "-mode=x",
                   "-module_location=anywhere", "-args_from_pref=P"},
                  8, object),
              WKF_go);
    const JtRecordedAction& r = recorded();
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.task, root);
    EXPECT_EQ(r.action, 8);
    EXPECT_EQ(r.proposed_state, 1);
    EXPECT_EQ(r.object, object);
    EXPECT_EQ(r.position, 0);
    ASSERT_EQ(r.count, 3) << "the preference's argument has no record of the task";
    EXPECT_STREQ(r.texts[0], "-stop=y");
    EXPECT_STREQ(r.texts[1], "-mode=x");
    EXPECT_STREQ(r.texts[2], "-args_from_pref=P");
}

TEST_F(RunActionHandler, StatusesAndRefusals) {
    struct Case {
        std::vector<const char*> args;
        WKF_decision_t decision;
        int code;  // the newest error-stack entry (0: none)
        const char* log;
        int calls;  // of the action handler
    } cases[] = {
        {{"-handler_fct=jt_record_action", "-handler_module=jolvtest_wkf"}, WKF_go, 0, "returned 0\n", 1},
        {{"-handler_fct=jt_record_action", "-handler_module=jolvtest_wkf", "-status=919105"}, WKF_nogo, 0,
         "WKF_nogo: iRetcode = 919105\n", 1},
        {{"-handler_fct=jt_record_action", "-handler_module"}, WKF_nogo, 33032,
         "Need both -handler_fct and -handler_module\n", 0},
        {{"-handler_fct=jt_no_such_function", "-handler_module=jolvtest_wkf"}, WKF_nogo, 22115,
         "WKF_nogo: iRetcode = 22115\n", 0},
        {{"-handler_fct=jt_record_action", "-handler_module=../jolvtest_wkf"}, WKF_nogo, 22115,
         "Module name ../jolvtest_wkf refused", 0},
    };
    // The expected sum runs 1, 2, 2, 2, 2: the first two rows reach the action, and the three
    // refusals must not.
    int calls = 0;
    for (const Case& c : cases) {
        DGN_clear_errors();
        jolvtest::ArgList list(c.args);
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_RH_runActionHandler({root, 4, list.get(), 0}), c.decision) << c.args[0];
        testing::internal::GetCapturedStdout();
        calls += c.calls;
        EXPECT_EQ(recorded().calls, calls) << c.args.back();
        EXPECT_GE(count_in_log(c.log), 1) << c.log;
        // A failing status from the action itself, such as 919105, gives no-go but no entry on the
        // error stack. Only the handler's own refusals push one.
        if (c.code) {
            ASSERT_FALSE(errors().empty());
            EXPECT_EQ(errors().back().code, c.code);
            // A function that is not found and a module name that is refused share this text; the
            // log tells them apart.
            if (c.code == 22115) {
                EXPECT_EQ(errors().back().text, "Could not find given function and/or module\n");
            }
        } else {
            EXPECT_TRUE(errors().empty());
        }
    }
}

TEST_F(RunActionHandler, ThroughTheServer) {
    bind_rule("JOLV-RH-runActionHandler", "JOLV_RH_runActionHandler");
    EXPECT_EQ(call_rule("JOLV-RH-runActionHandler",
                        {"-handler_fct=jt_record_action", "-handler_module=jolvtest_wkf", "-status=5"}),
              WKF_nogo);
    // The one recorded call shows that the no-go comes from the action's status 5 and not from a
    // failed load.
    EXPECT_EQ(recorded().calls, 1);
}

}  // namespace
