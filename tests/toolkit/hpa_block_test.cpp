// The one owner of a platform block (jolv::HpaBlock, HpaText) and the one way a text array is given back
// (jolv::free_text_array, HpaTexts): every block is freed once, on every path, and a holder filled twice
// frees the first block before it takes the second.
#include <jolv/jolv_hpa_block.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

char* platform_text(const char* text) {
    char* block = static_cast<char*>(HPA_alloc(std::strlen(text) + 1));
    std::strcpy(block, text);
    return block;
}

// What a platform call does with its out argument: hands out a fresh block.
int hand_out(const char* text, char** out) {
    *out = platform_text(text);
    return 0;
}

class HpaBlockOwner : public ::testing::Test {
protected:
    void SetUp() override { before = VT_live_hpa_blocks(); }
    long live() const { return VT_live_hpa_blocks() - before; }
    long before = 0;
};

TEST_F(HpaBlockOwner, FreedWithTheHolderAndWhenFilledAgain) {
    {
        jolv::HpaText text;
        EXPECT_FALSE(text);
        EXPECT_STREQ(text.c_str(), "") << "no text reads as the empty one";
        hand_out("first", text.out());
        EXPECT_EQ(live(), 1);
        hand_out("second", text.out());
        EXPECT_EQ(live(), 1) << "the first block is freed when the slot is given again";
        EXPECT_STREQ(text.get(), "second");
        EXPECT_EQ(text[0], 's');
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(HpaBlockOwner, TakesReleasesResetsAndMoves) {
    jolv::HpaText taken(platform_text("taken"));
    EXPECT_TRUE(taken);
    char* released = taken.release();
    EXPECT_FALSE(taken);
    EXPECT_EQ(live(), 1) << "a released block is the caller's";
    HPA_free(released);
    EXPECT_EQ(live(), 0);

    taken.reset(platform_text("one"));
    taken.reset(platform_text("two"));
    EXPECT_EQ(live(), 1);
    taken.reset(taken.get());  // the same block again is kept, not freed
    EXPECT_STREQ(taken.get(), "two");
    jolv::HpaText moved(std::move(taken));
    EXPECT_FALSE(taken);
    EXPECT_STREQ(moved.c_str(), "two");
    jolv::HpaText assigned(platform_text("three"));
    assigned = std::move(moved);
    EXPECT_EQ(live(), 1) << "the assigned holder's own block is freed";
    EXPECT_STREQ(assigned.get(), "two");
    assigned.reset();
    EXPECT_EQ(live(), 0);
}

TEST_F(HpaBlockOwner, TextArraysFreedWholeAlsoWithGapsOrNone) {
    char** texts = static_cast<char**>(HPA_alloc(3 * sizeof(char*)));
    texts[0] = platform_text("a");
    texts[1] = nullptr;  // an entry the platform left unset
    texts[2] = platform_text("c");
    EXPECT_EQ(live(), 3);
    jolv::free_text_array(3, texts);
    EXPECT_EQ(live(), 0);
    jolv::free_text_array(5, nullptr);  // no array, whatever the count
    {
        jolv::HpaTexts list;
        list.texts = static_cast<char**>(HPA_alloc(2 * sizeof(char*)));
        list.texts[0] = platform_text("x");
        list.texts[1] = platform_text("y");
        list.count = 2;
        EXPECT_EQ(live(), 3);
    }
    EXPECT_EQ(live(), 0);
}

}  // namespace
