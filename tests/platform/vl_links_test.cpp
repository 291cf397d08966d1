// The platform's object links per client kind and the cached-object flag.
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/vl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class VlLinks : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        object = VT_create_workspace_object("Folder", "f");
    }
    tag_t object = 0;
};

TEST_F(VlLinks, OneFormPerKindAroundTheUid) {
    char* uid = nullptr;
    ASSERT_EQ(KDB_tag_to_uid(object, &uid), 0);
    const std::string id = uid;
    // The uid has been copied into a string by now, because the expected links below still need it
    // after the block is given back.
    HPA_free(uid);
    const std::pair<int, std::string> kinds[] = {
        {VL_url_rich_client, "velmora://object/" + id},
        {VL_url_web_client, "http://velmora.local/vl/webclient?argument=" + id},
        {VL_url_newest_web_client, "http://velmora.local/vlx/#/object/" + id},
    };
    for (const auto& [kind, expected] : kinds) {
        char* url = nullptr;
        ASSERT_EQ(VL_tag_to_url(object, kind, &url), 0);
        EXPECT_EQ(url, expected);
        HPA_free(url);
    }
    // Kind 2 is refused with 33080, unlike the three kinds above, and an unknown object fails even
    // with kind 0.
    char* url = nullptr;
    EXPECT_EQ(VL_tag_to_url(object, 2, &url), 33080);
    EXPECT_EQ(url, nullptr);
    EXPECT_NE(VL_tag_to_url(999999, 0, &url), 0);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(VlLinks, CachedOnlyWhenMarkedAndUntilReset) {
    // Starting from true proves that the call itself writes false.
    bool cached = true;
    ASSERT_EQ(KDB_is_cached(object, &cached), 0);
    EXPECT_FALSE(cached);
    VT_set_cached(object, true);
    ASSERT_EQ(KDB_is_cached(object, &cached), 0);
    EXPECT_TRUE(cached);
    VT_reset();
    VT_define_standard_model();
    tag_t other = VT_create_workspace_object("Folder", "g");
    // The flag still holds true from the marked folder, so false here must come from this call.
    ASSERT_EQ(KDB_is_cached(other, &cached), 0);
    EXPECT_FALSE(cached);
}

}  // namespace
