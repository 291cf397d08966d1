#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class StandInCore : public ::testing::Test {
protected:
    void SetUp() override { VT_reset(); }
};

TEST_F(StandInCore, LiveBlocksAreCounted) {
    long before = VT_live_hpa_blocks();
    void* a = HPA_alloc(10);
    void* b = HPA_alloc(20);
    EXPECT_EQ(VT_live_hpa_blocks(), before + 2);
    // Growing a block replaces it, possibly at another address, so the count must stay at two. The
    // returned pointer is the one to free.
    b = HPA_realloc(b, 200);
    EXPECT_EQ(VT_live_hpa_blocks(), before + 2);
    HPA_free(a);
    HPA_free(b);
    HPA_free(nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), before);
}

TEST_F(StandInCore, InjectedFailureFailsTheNthCallAndPushesItsStatus) {
    // The failure hits the second call only: the first and third succeed. The failed call is still
    // counted, which makes three calls in all.
    VT_fail_call("HPA_alloc", 2, 2002);
    void* a = HPA_alloc(1);
    void* b = HPA_alloc(1);
    void* c = HPA_alloc(1);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(VT_call_count("HPA_alloc"), 3);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2002);
    HPA_free(a);
    HPA_free(c);
}

// The nth call of any function fails; the stand-in names it and says which call of
// its function it was, counted from the count reset.
TEST_F(StandInCore, NthCallOfAnyFunctionFailsAndIsNamed) {
    VT_reset_call_counts();
    // The number counts calls across functions. The calls are alloc, crealloc, alloc, alloc, so
    // the fourth overall fails, and it is the third of HPA_alloc.
    VT_fail_nth_call(4, 2002);
    void* a = HPA_alloc(1);
    void* b = HPA_crealloc(nullptr, 1, 4);
    void* c = HPA_alloc(1);
    EXPECT_EQ(VT_nth_call_failed(), nullptr) << "not reached yet";
    EXPECT_EQ(VT_nth_call_failed_occurrence(), 0);
    void* d = HPA_alloc(1);
    EXPECT_EQ(d, nullptr);
    EXPECT_STREQ(VT_nth_call_failed(), "HPA_alloc");
    EXPECT_EQ(VT_nth_call_failed_occurrence(), 3);
    EXPECT_EQ(VT_failable_call_count(), 4);
    // Zero switches the injection off and also clears the record of the call that failed.
    VT_fail_nth_call(0, 0);
    EXPECT_EQ(VT_nth_call_failed(), nullptr);
    EXPECT_EQ(VT_nth_call_failed_occurrence(), 0);
    HPA_free(a);
    HPA_free(b);
    HPA_free(c);
}

TEST_F(StandInCore, CreallocCountsAsItsOwnCall) {
    // Growing from a null pointer acts as a first allocation, so one function serves for the first
    // element and for later growth.
    void* a = HPA_crealloc(nullptr, 1, 4);
    a = HPA_crealloc(a, 2, 4);
    EXPECT_EQ(VT_call_count("HPA_crealloc"), 2);
    EXPECT_EQ(VT_call_count("HPA_realloc"), 0);
    VT_fail_call("HPA_crealloc", 1, 2002);
    EXPECT_EQ(HPA_crealloc(a, 3, 4), nullptr) << "the old block stays valid";
    HPA_free(a);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

// A growth the system refuses leaves the old block valid, recorded and counted; a granted one moves its
// record to the new address.
TEST_F(StandInCore, RefusedGrowthKeepsTheBlockRecordedAndTheCountExact) {
    long before = VT_live_hpa_blocks();
    char* a = static_cast<char*>(HPA_alloc(8));
    std::memcpy(a, "kept", 5);
    // Refuses the request to the system itself, unlike an injected call failure. Each setting is
    // used up by the refusal, so it is set again for the second growth and the third one succeeds.
    VT_fail_system_allocation(1);
    EXPECT_EQ(HPA_realloc(a, 1 << 20), nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), before + 1);
    EXPECT_STREQ(a, "kept");
    VT_fail_system_allocation(1);
    EXPECT_EQ(HPA_crealloc(a, 1 << 10, 1 << 10), nullptr);
    EXPECT_EQ(VT_live_hpa_blocks(), before + 1);

    char* grown = static_cast<char*>(HPA_realloc(a, 1 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "kept");
    EXPECT_EQ(VT_live_hpa_blocks(), before + 1);

    VT_fail_system_allocation(2);
    void* first = HPA_alloc(1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(HPA_alloc(1), nullptr) << "the second request is refused";
    EXPECT_EQ(VT_live_hpa_blocks(), before + 2);
    HPA_free(first);
    HPA_free(grown);  // a block not recorded would abort here
    EXPECT_EQ(VT_live_hpa_blocks(), before);
}

TEST_F(StandInCore, EveryFailingCallPushesItsStatus) {
    EXPECT_EQ(DGN_ask_error_text(1, nullptr), 33080);
    EXPECT_EQ(DGN_clear_protect_mark(99), 33080);
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), 33080);
}

TEST_F(StandInCore, ResetStartsTheBlockCountAnew) {
    void* kept = HPA_alloc(8);
    VT_reset();
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
    // Freeing a block from before the reset must not lower the new count, which would otherwise
    // fall to -1.
    HPA_free(kept);  // a block of before the reset can still be freed
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(StandInCore, ErrorStackOrderClearAndProtectMarks) {
    DGN_store_error_s1(DGN_severity_error, 100, "first");
    DGN_store_error(DGN_severity_warning, 200);
    int mark = 0;
    // The mark is set with two entries on the stack and protects those two. The third, stored
    // afterwards, is the only one the next clear removes.
    DGN_set_protect_mark(&mark);
    DGN_store_error_s1(DGN_severity_error, 100, "third");
    int n = 0;
    const int* sev = nullptr;
    const int* codes = nullptr;
    const char** texts = nullptr;
    ASSERT_EQ(DGN_ask_errors(&n, &sev, &codes, &texts), 0);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(texts[0], "first");
    EXPECT_EQ(codes[1], 200);
    EXPECT_EQ(sev[1], DGN_severity_warning);
    EXPECT_STREQ(texts[2], "third");

    DGN_clear_errors();
    EXPECT_EQ(VT_error_count(), 2) << "entries below the mark survive";
    DGN_clear_protect_mark(mark);
    // The entry with code 100 lies below the one with code 200. It is found by its code and
    // removed from under the other, so 200 remains.
    DGN_clear_last_error(100);
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 200);
    DGN_clear_errors();
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(StandInCore, EveryCodeHasAText) {
    char* text = nullptr;
    ASSERT_EQ(DGN_ask_error_text(123456, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::string(text).size(), 0u);
    HPA_free(text);
}

}  // namespace
