// The stand-in's export sessions and BOM windows as the test control counts them: made and not yet given
// back, until a reset.
#include <velmora/asb.h>
#include <velmora/testing.h>
#include <velmora/xch.h>

#include <gtest/gtest.h>

namespace {

TEST(StandInHandles, SessionsAndWindowsCountUntilGivenBack) {
    VT_reset();
    tag_t first = NULLTAG, second = NULLTAG, window = NULLTAG;
    ASSERT_EQ(XCH_create_session(&first), 0);
    ASSERT_EQ(XCH_create_session(&second), 0);
    ASSERT_EQ(ASB_create_window(&window), 0);
    EXPECT_EQ(VT_open_session_count(), 2);
    EXPECT_EQ(VT_open_window_count(), 1);

    EXPECT_EQ(XCH_delete_session(first), 0);
    EXPECT_EQ(XCH_delete_session(first), XCH_not_a_session);
    EXPECT_EQ(XCH_session_set_file(first, "x.xml"), XCH_not_a_session);
    EXPECT_EQ(VT_open_session_count(), 1);
    EXPECT_EQ(ASB_close_window(window), 0);
    EXPECT_EQ(ASB_close_window(window), ASB_not_a_window);
    EXPECT_EQ(VT_open_window_count(), 0);

    // A failing give-back keeps what it was to give back.
    VT_fail_call("XCH_delete_session", 1, 919001);
    EXPECT_EQ(XCH_delete_session(second), 919001);
    VT_clear_failures();
    EXPECT_EQ(VT_open_session_count(), 1);

    VT_reset();
    EXPECT_EQ(VT_open_session_count(), 0);
    EXPECT_EQ(XCH_delete_session(second), XCH_not_a_session);
}

}  // namespace
