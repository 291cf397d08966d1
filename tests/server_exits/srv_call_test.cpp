// Log control and environment queries, called by clients through the user-service frame.
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>

#include <velmora/testing.h>

#include <cstdlib>
#include <regex>

#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

const ServiceSection kSrvCall = {"srv_call", "JOLV_SrvCall", {"UAX_INT_TYPE", "UAX_INT_TYPE", "UAX_STRING_TYPE"},
                                 "UAX_STRING_TYPE"};
const ServiceSection kGetEnv = {"get_env", "JOLV_SrvCallGetEnv", {"UAX_STRING_TYPE"}, "UAX_STRING_TYPE"};

// Both services are registered anew for each test, so the tests reach them by service name, as a
// client does. count() reads the whole log, so its numbers add up over a test.
class SrvCallTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        ASSERT_EQ(register_services({kSrvCall, kGetEnv}), 0) << log();
        log_all();
    }
    ServiceResult srv_call(int type, int value = 0, const std::string& text = "") {
        // All three arguments are sent, defaults included. A test of missing arguments has to use
        // call() itself.
        return call("srv_call", {int_arg(type), int_arg(value), text_arg(text)});
    }
    // The environment query through either service.
    ServiceResult ask_env(bool through_srv_call, const std::string& name) {
        return through_srv_call ? srv_call(10, 0, name) : call("get_env", {text_arg(name)});
    }
    size_t count(const std::string& text) const {
        std::string l = log();
        size_t n = 0;
        for (size_t at = l.find(text); at != std::string::npos; at = l.find(text, at + 1)) ++n;
        return n;
    }
};

TEST_F(SrvCallTest, LogControlByType) {
    // The rows build on each other, so their order matters. Type 2 sets the level: 5 stays 5,
    // while 0 and -3 both give 1. Type 3 answers the level the row before left, "5" and later "1".
    // Types 4 and 9 answer ok and change nothing. A null result stands for the log file path.
    const struct {
        int type, value;
        const char* text;
        const char* result;
        int level_after;  // JOLV_GetLogLevel afterwards, 0: not looked at
    } cases[] = {
        {2, 0, "", "SRV_call_ok", 1},  {2, 5, "", "SRV_call_ok", 5}, {3, 0, "", "5", 5},
        {2, -3, "", "SRV_call_ok", 1}, {3, 0, "", "1", 1},           {4, 0, "", "SRV_call_ok", 1},
        {9, 0, "", "SRV_call_ok", 1},  {1, 0, "", nullptr, 1},
    };
    for (const auto& c : cases) {
        ServiceResult r = srv_call(c.type, c.value, c.text);
        EXPECT_EQ(r.status, 0) << c.type;
        ASSERT_TRUE(r.has_text) << c.type;
        EXPECT_EQ(r.text, c.result ? c.result : JOLV_GetLogFilePath()) << "type " << c.type;
        EXPECT_EQ(JOLV_GetLogLevel(), c.level_after) << "type " << c.type << " value " << c.value;
    }
    // Types 4 and 9 answer just like type 2, so the log alone shows that nothing was done. Both
    // rows run at level 1, and the message is written even there.
    EXPECT_EQ(count("JOLV_SrvCall Type:4 not supported\n"), 1u) << log();
    EXPECT_EQ(count("JOLV_SrvCall Type:9 not supported\n"), 1u) << log();
}

TEST_F(SrvCallTest, TextIsLoggedAtLevelSixAndNeverUsedAsAFormat) {
    JOLV_SetLogLevel(6);
    // The conversions have no arguments behind them, so the text must reach the log as it is. At
    // level 6 it is written; at 7 the call answers ok as well but logs nothing, so the log is what
    // tells the two apart.
    EXPECT_EQ(srv_call(0, 0, "%s%d%n").text, "SRV_call_ok");
    JOLV_SetLogLevel(7);
    EXPECT_EQ(srv_call(0, 0, "above the threshold").text, "SRV_call_ok");
    EXPECT_TRUE(logged("%s%d%n")) << log();
    EXPECT_FALSE(logged("above the threshold")) << log();
}

TEST_F(SrvCallTest, MissingArgumentsCountAsZeroOrEmpty) {
    // Level 5 first, so that the 1 expected below can only come from the missing value.
    srv_call(2, 5);
    ServiceResult r = call("srv_call", {int_arg(2)});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, "SRV_call_ok");
    EXPECT_EQ(JOLV_GetLogLevel(), 1) << "the missing value is 0";
    r = call("srv_call");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, "SRV_call_ok") << "type 0 with the empty text";
}

TEST_F(SrvCallTest, GetEnvWithAnotherKindOfArgumentReturnsTheReadsStatus) {
    int errors = VT_error_count();
    ServiceResult r = call("get_env", {tag_arg(42)});
    EXPECT_EQ(r.status, UAX_ERR_WRONG_ARGUMENT_TYPE);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(logged("##QDK_err_515171: UAX_get_string_argument")) << log();
    EXPECT_EQ(VT_error_count(), errors + 1) << "the platform's own entry of the refused read";
}

TEST_F(SrvCallTest, EnvironmentRuleOfBothServices) {
    // The variable exists, so status 1 further down comes from the rule and not from a missing
    // value. TMP is the opposite case: allowed but unset.
    setenv("SECRET_TOKEN", "s3cret", 1);
    unsetenv("TMP");
    for (bool through_srv_call : {true, false}) {
        SCOPED_TRACE(through_srv_call ? "JOLV_SrvCall type 10" : "JOLV_SrvCallGetEnv");
        // The first round ends with a list holding just JOLV_CONFIG; without this removal the
        // second round would not start from the default list.
        VT_remove_preference("JOLV_SRV_ENV_ALLOWED");
        ServiceResult r = ask_env(through_srv_call, "JOLV_CONFIG");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.text, dir.path());

        int errors = VT_error_count();
        r = ask_env(through_srv_call, "SECRET_TOKEN");
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(VT_error_count(), errors);

        // Allowed but unset gives status 0 and an empty text, unlike the refusal, which gives 1
        // and writes nothing.
        r = ask_env(through_srv_call, "TMP");
        EXPECT_EQ(r.status, 0);
        ASSERT_TRUE(r.has_text);
        EXPECT_EQ(r.text, "");

        // Set but empty answers the same as unset; the difference is that no "not found" is
        // logged, which is checked after the loop.
        setenv("TEMP", "", 1);
        r = ask_env(through_srv_call, "TEMP");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.text, "");
        setenv("TEMP", dir.path().c_str(), 1);

        const char* only_x[] = {"X"};
        VT_set_preference("JOLV_SRV_ENV_ALLOWED", 1, only_x);
        setenv("X", "x-value", 1);
        EXPECT_EQ(ask_env(through_srv_call, "X").text, "x-value");
        EXPECT_EQ(ask_env(through_srv_call, "JOLV_CONFIG").status, 1) << "the list replaces the default one";
        EXPECT_EQ(ask_env(through_srv_call, "x").status, 1) << "names are compared exactly";
        const char* config[] = {"JOLV_CONFIG"};
        VT_set_preference("JOLV_SRV_ENV_ALLOWED", 1, config);
        EXPECT_EQ(ask_env(through_srv_call, "JOLV_CONFIG").text, dir.path()) << "a change is seen at the next call";
        // X still has its value here, so the refusal is the list's.
        EXPECT_EQ(ask_env(through_srv_call, "X").status, 1);
    }
    // Two means once for each way of asking: both services log under the name JOLV_SrvCallGetEnv.
    EXPECT_EQ(count("JOLV_SrvCallGetEnv: env:SECRET_TOKEN not allowed\n"), 2u) << log();
    EXPECT_EQ(count("JOLV_SrvCallGetEnv: env:TMP not found\n"), 2u) << log();
    EXPECT_EQ(count("env:TEMP not found"), 0u) << log();
    EXPECT_EQ(count("JOLV_SrvCallGetEnv: env:JOLV_CONFIG not allowed\n"), 2u) << log();
}

// Through the test link, before anything of the process was logged.
TEST(SrvCallFresh, BeforeTheFirstMessageTheLevelIsUnsetAndThereIsNoLogFile) {
    clear_jolv_environment();
    TempDir dir;
    setenv("TEMP", dir.path().c_str(), 1);
    VT_reset();
    // Called directly and without the fixture, whose registration already writes the version block
    // to the log.
    ServiceResult r = call_service_function(JOLV_SrvCall, UAX_STRING_TYPE, {int_arg(3), int_arg(0), text_arg("")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.text, "-3");
    r = call_service_function(JOLV_SrvCall, UAX_STRING_TYPE, {int_arg(1), int_arg(0), text_arg("")});
    EXPECT_EQ(r.text, "SRV_call_fail");
    JOLV_SetLogLevel(1);
    JOLV_TRACE("the first message opens the log file\n");
    r = call_service_function(JOLV_SrvCall, UAX_STRING_TYPE, {int_arg(1), int_arg(0), text_arg("")});
    // Fatal, because comparing a std::string with a null pointer would be undefined.
    ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
    EXPECT_EQ(r.text, JOLV_GetLogFilePath());
}

TEST_F(SrvCallTest, VersionBlockIsPrintedWhenTheHostLoadsTheLibrary) {
    // The match results point into this string, so it has to outlive them.
    const std::string l = log();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(l, m,
                                  std::regex(R"(JOLV Server Exits                   \(V10\.1\.5\.1\)  )"
                                             R"([A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d\n)")))
        << l;
    const std::string lines =
        "   JOLV_SrvCallCRIFromVantix        (V10.1.1.0)\n"
        "   JOLV_SrvCallCRJFromVantix        (V10.1.3.7)\n"
        "   JOLV_SrvCallDispatcherFromVantix (V10.1.3.6)\n"
        "   JOLV_CopyAttr                    (V10.1.1.0)\n"
        "   JOLV_DeleteDeluxe                (V10.1.3.1)\n"
        "   JOLV_ZTR_PackAndResequenceBom    (V10.1.1.0)\n"
        "   JOLV_SrvCallGetEnv               (V10.1.1.0)\n"
        "   JOLV_SrvCall                     (V10.1.1.0)\n"
        "   JOLV_BatchReName                 (V10.1.3.3)\n"
        "   JOLV_ReNameItem                  (V10.1.3.4)\n"
        "   JOLV_ReNameItemExtended          (V10.1.1.0)\n"
        "   JOLV_HandlerReName               (V10.1.4.2)\n"
        "   JOLV_StatusManager               (V10.1.1.1)\n"
        "\n";
    // The block is logged inside the registration's trace: every line carries the banner's indentation.
    const size_t banner = static_cast<size_t>(m.position(0));
    // The banner's offset in its line. With a newline at 99 and the banner at 104 it is 104 - 100
    // = 4. On the log's first line rfind() gives npos, and npos + 1 wraps to 0.
    const size_t indent = banner - (l.rfind('\n', banner) + 1);
    std::string block;
    for (size_t at = banner + static_cast<size_t>(m.length(0)); block.size() < lines.size() && at < l.size();) {
        size_t end = l.find('\n', at);
        std::string line = l.substr(at, end - at + 1);
        // Takes the indentation off. A line no longer than the indentation becomes a bare newline,
        // which matches the empty line closing the block.
        block += line.size() > indent ? line.substr(indent) : "\n";
        at = end + 1;
    }
    EXPECT_EQ(block, lines) << l;
}

}  // namespace
