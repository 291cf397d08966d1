// A user service bound from libsvhooks.ini and called by name with the client's typed arguments.
#include <velmora/testing_services.h>

#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

// Each test starts with one service, "echo", bound to jt_echo_service with an int, a string and a
// tag argument and a string result. The tests call it by name and check the status, whether a
// result was written, and that neither arguments nor HPA blocks are left over.
class ServiceCallTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        ASSERT_EQ(register_services({{"echo", "jt_echo_service", {"UAX_INT_TYPE", "UAX_STRING_TYPE", "UAX_TAG_TYPE"},
                                      "UAX_STRING_TYPE", "jolvtest_mod_a"}}),
                  0)
            << log();
        // Counted after the registration, so blocks it keeps are in the baseline and a later
        // difference comes from the calls.
        blocks = VT_live_hpa_blocks();
    }
    long blocks = 0;
};

TEST_F(ServiceCallTest, ArgumentsAreReadInTheClientsOrder) {
    ServiceResult r = call("echo", {int_arg(-7), text_arg("a b"), tag_arg(4711)});
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(r.has_text);
    EXPECT_EQ(r.text, "-7|a b|4711");
    EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "the argument text is the service's to free, the result the caller's";
    EXPECT_EQ(VT_service_arguments_left(), 0);
}

// The rows fail at the third, second and first argument: one too few, a tag where the string is
// declared, none at all.
TEST_F(ServiceCallTest, FailedReadIsTheStatusAndTheSlotStaysUntouched) {
    const struct {
        std::vector<ServiceArgument> arguments;
        int status;
    } cases[] = {
        {{int_arg(1), text_arg("x")}, UAX_ERR_NO_MORE_ARGUMENTS},
        {{int_arg(1), tag_arg(5), text_arg("x")}, UAX_ERR_WRONG_ARGUMENT_TYPE},
        {{}, UAX_ERR_NO_MORE_ARGUMENTS},
    };
    for (const auto& c : cases) {
        ServiceResult r = call("echo", c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(VT_service_arguments_left(), 0) << "the next call starts with its own arguments";
        EXPECT_EQ(VT_live_hpa_blocks(), blocks);
    }
    // An empty text and a zero tag count as values, not as missing arguments.
    EXPECT_EQ(call("echo", {int_arg(2), text_arg(""), tag_arg(0)}).text, "2||0");
}

TEST_F(ServiceCallTest, UnknownServiceIsNotCalled) {
    ServiceResult r = call("nothing", {int_arg(1)});
    EXPECT_EQ(r.status, VLH_NOT_REGISTERED);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(VT_service_arguments_left(), 0);
}

}  // namespace
