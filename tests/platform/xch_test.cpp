// The stand-in's export sessions and BOM windows as the test control counts them: made and not yet given
// back, until a reset.
#include <velmora/asb.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/xch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.hpp"
#include "xml_check.hpp"

namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    while (times-- > 0) out += text;
    return out;
}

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

// An export is well-formed XML 1.0 whatever the names hold: tab, line feed and carriage return as
// character references, every other control character and every byte that is no UTF-8 character as
// U+FFFD, the markup characters as entities, UTF-8 characters as they are.
TEST(StandInExport, TheFileIsWellFormedXmlWhateverTheNamesHold) {
    VT_reset();
    VT_define_standard_model();
    std::string controls;
    for (char c = 1; c < 0x20; ++c) controls += c;
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string name;
        std::string written;  // as the attribute value stands in the file
    } cases[] = {
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"the other control characters", "x\x01y\x1f\x7f", "x" + replacement + "y" + replacement + "\x7f"},
        {"markup", "<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
        {"UTF-8 kept", "Schraube \xC3\xB6 \xE2\x82\xAC \xF0\x9F\x94\xA9", "Schraube \xC3\xB6 \xE2\x82\xAC \xF0\x9F\x94\xA9"},
        {"no UTF-8", "\xC3(\xC0\xAF\xED\xA0\x80\xEF\xBF\xBE\xF4\x90\x80\x80\xE2\x82",
         replacement + "(" + repeated(replacement, 2 + 3 + 3 + 4 + 2)},
        {"every control character", controls, ""},
    };
    jolvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const tag_t mode = VT_create_workspace_object("TransferMode", c.name.c_str());
        const tag_t object = VT_create_workspace_object("Folder", c.name.c_str());
        tag_t session = NULLTAG;
        ASSERT_EQ(XCH_create_session(&session), 0);
        const std::string file = dir.file("export.xml");
        ASSERT_EQ(XCH_session_set_file(session, file.c_str()), 0);
        ASSERT_EQ(XCH_session_set_transfer_mode(session, mode), 0);
        ASSERT_EQ(XCH_session_export_objects(session, 1, &object), 0);
        EXPECT_EQ(XCH_delete_session(session), 0);
        const std::string xml = jolvtest::read_file(file);
        EXPECT_EQ(jolvtest::xml_10_faults(xml), "") << xml;
        if (!c.written.empty()) {
            EXPECT_NE(xml.find("<export transfer_mode=\"" + c.written + "\">"), std::string::npos) << xml;
        }
    }
}

}  // namespace
