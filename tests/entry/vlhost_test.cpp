// The stand-in server with a site library that registers a handler, an exit and a service itself.
#include <velmora/hpa.h>
#include <velmora/vlhost.h>

#include "entry_fixture.hpp"

#include <cstdio>

using jolvtest::EntryTest;

namespace {

// Loads jolvtest_site and runs its registration before each test, so the tests find its exit,
// action handler and service in place and reach them by name through the host's calls. The later
// tests add methods and property callbacks of their own, whose results come back through g_calls.
class HostTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        site = VLH_load_library("jolvtest_site");
        ASSERT_NE(site, nullptr);
        ASSERT_EQ(VLH_register_callbacks(site), 0);
    }
    void* site = nullptr;
};

TEST_F(HostTest, RegistrationsAreListedInCallOrder) {
    ASSERT_EQ(VT_exit_count(), 1);
    EXPECT_STREQ(VT_exit(0)->library, "jolvtest_site");
    EXPECT_STREQ(VT_exit(0)->exit_name, "UX_new_item_id");
    char buffer[1024] = "";
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    VLH_list_registrations(out);
    // The stream buffers its output; closing it flushes the text into buffer, so the comparison
    // has to come after.
    std::fclose(out);
    EXPECT_STREQ(buffer,
                 "exit     jolvtest_site UX_new_item_id\n"
                 "action    SITE-AH-check \"site handler\"\n"
                 "service  site_service (1 arguments)\n");
}

TEST_F(HostTest, ExitGetsTheDecisionAndItsArgumentsInPlace) {
    int decision = 0;
    const char* answer = nullptr;
    EXPECT_EQ(VLH_call_exit("UX_new_item_id", &decision, static_cast<tag_t>(42), &answer), 0);
    EXPECT_EQ(decision, 2);
    EXPECT_STREQ(answer, "forty-two");
    EXPECT_EQ(VLH_call_exit("UX_new_revision_id", &decision), VLH_NOT_REGISTERED);
}

TEST_F(HostTest, HandlerAndServiceAreCalledBack) {
    WKF_action_message_t message = {1001, 4, nullptr};
    EXPECT_EQ(VLH_call_action_handler("SITE-AH-check", message), 0);
    // Only the action differs from the call before, so 0 and then 17 show that the handler sees
    // the message and its return value comes back unchanged.
    message.action = 2;
    EXPECT_EQ(VLH_call_action_handler("SITE-AH-check", message), 17);
    EXPECT_EQ(VLH_call_action_handler("SITE-AH-none", message), VLH_NOT_REGISTERED);
    int result = 0;
    EXPECT_EQ(VLH_call_service("site_service", &result), 0);
    EXPECT_EQ(result, 7);
    int status = 0;
    // A rule handler's result is a decision, so a missing one shows twice: WKF_nogo is returned
    // and the reason goes to status.
    EXPECT_EQ(VLH_call_rule_handler("SITE-RH-none", {1001, nullptr}, &status), WKF_nogo);
    EXPECT_EQ(status, VLH_NOT_REGISTERED);
}

TEST_F(HostTest, LibraryWithoutEntryPointIsReported) {
    EXPECT_EQ(VLH_register_callbacks(VLH_load_library("jolvtest_mod_b")), VLH_NOT_REGISTERED);
    EXPECT_EQ(VLH_load_library("jolvtest_missing"), nullptr);
}

// Method actions run around the method with the message and the caller's arguments.
int g_calls[3];
// Each callback takes the first variadic argument, so each needs a va_list that stands at the
// start. With object tag 100 and argument 21 the slots become 100 + 21 = 121, 21 and 21 * 2 = 42.
int pre_action(HKS_message_t* m, va_list args) { g_calls[0] = va_arg(args, int) + static_cast<int>(m->object_tag); return 0; }
int own_method(HKS_message_t*, va_list args) { g_calls[1] = va_arg(args, int); return 0; }
int post_action(HKS_message_t*, va_list args) { g_calls[2] = va_arg(args, int) * 2; return 0; }
int property_callback(HKS_message_t*, va_list args) { g_calls[0] = static_cast<int>(va_arg(args, tag_t)); return 0; }

TEST_F(HostTest, MethodRunsPreActionsMethodAndPostActions) {
    VT_define_type("Item", nullptr, "Item");
    HKS_method_t m = 0;
    ASSERT_EQ(HKS_register_method("Item", "save", own_method, nullptr, &m), 0);
    // Added before the pre action on purpose of the constants: HKS_post_action and HKS_pre_action
    // choose the side of the method, not the order of these calls.
    ASSERT_EQ(HKS_add_action(m, HKS_post_action, post_action, nullptr), 0);
    ASSERT_EQ(HKS_add_action(m, HKS_pre_action, pre_action, nullptr), 0);
    EXPECT_EQ(VLH_call_method("Item", nullptr, "save", 100, 21), 0);
    EXPECT_EQ(g_calls[0], 121);
    EXPECT_EQ(g_calls[1], 21);
    EXPECT_EQ(g_calls[2], 42);
}

TEST_F(HostTest, PropertyCallbacksGetTheTypeTag) {
    tag_t item = VT_define_type("Item", nullptr, "Item");
    auto* entries = static_cast<KND_property_registration_t*>(HPA_alloc(2 * sizeof(KND_property_registration_t)));
    // Four letters and the closing NUL. The test frees neither this block nor entries after
    // handing them over.
    char* name = static_cast<char*>(HPA_alloc(5));
    std::snprintf(name, 5, "Item");
    entries[0] = {name, property_callback, nullptr};
    // An empty entry after the last one; the count passed below is 1 and leaves it out.
    entries[1] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(KND_register_properties(entries, 1), 0);
    EXPECT_EQ(VLH_call_property_callbacks(), 0);
    EXPECT_EQ(g_calls[0], static_cast<int>(item));
}

}  // namespace
