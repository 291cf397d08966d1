// The argument queue of a user-service call: reads in order, refusals that change nothing.
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_services.h>
#include <velmora/uax.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The queue lives in the store that VT_reset empties, so no argument left by one test can be read
// by the next.
class ServiceArguments : public ::testing::Test {
protected:
    void SetUp() override { VT_reset(); }
};

// Arguments come out first in, first out, and each getter must match the kind at the head of the
// queue. Texts and filled arrays are copies that the caller frees, which the block count at the
// end confirms.
TEST_F(ServiceArguments, EveryKindIsReadInTheOrderItWasQueued) {
    const tag_t tags[] = {11, 12, 13};
    VT_queue_int_argument(-5);
    VT_queue_string_argument("text");
    VT_queue_tag_argument(42);
    VT_queue_tag_array_argument(3, tags);
    VT_queue_string_argument(nullptr);
    VT_queue_tag_array_argument(0, nullptr);
    int number = 0;
    char* text = nullptr;
    tag_t tag = 0;
    int count = -1;
    tag_t* list = nullptr;
    EXPECT_EQ(UAX_get_int_argument(&number), 0);
    EXPECT_EQ(number, -5);
    EXPECT_EQ(UAX_get_string_argument(&text), 0);
    EXPECT_STREQ(text, "text");
    HPA_free(text);
    EXPECT_EQ(UAX_get_tag_argument(&tag), 0);
    EXPECT_EQ(tag, 42u);
    EXPECT_EQ(UAX_get_tag_array_argument(&count, &list), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[2], 13u);
    HPA_free(list);
    EXPECT_EQ(UAX_get_string_argument(&text), 0);
    EXPECT_STREQ(text, "") << "a null text is sent as the empty one";
    HPA_free(text);
    // count was 3 from the earlier read, so the 0 is written by this call. An empty array comes as
    // a null list with nothing to free.
    EXPECT_EQ(UAX_get_tag_array_argument(&count, &list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(VT_service_arguments_left(), 0);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(ServiceArguments, ReadOfAnotherKindOrPastTheEndFailsAndWritesNothing) {
    VT_queue_tag_argument(7);
    int number = 99;
    // Both pointers get an address that is only compared and not read through, so that a refused
    // getter which stores even a null would be noticed.
    char* text = reinterpret_cast<char*>(&number);
    int count = 99;
    tag_t* list = reinterpret_cast<tag_t*>(&number);
    EXPECT_EQ(UAX_get_int_argument(&number), UAX_ERR_WRONG_ARGUMENT_TYPE);
    EXPECT_EQ(UAX_get_string_argument(&text), UAX_ERR_WRONG_ARGUMENT_TYPE);
    EXPECT_EQ(UAX_get_tag_array_argument(&count, &list), UAX_ERR_WRONG_ARGUMENT_TYPE);
    EXPECT_EQ(number, 99);
    EXPECT_EQ(text, reinterpret_cast<char*>(&number));
    EXPECT_EQ(count, 99);
    EXPECT_EQ(VT_service_arguments_left(), 1) << "the position stays on the tag";
    // Each of the three refused reads records an error, while the tag remains at the head and can
    // still be read with the right getter.
    EXPECT_EQ(VT_error_count(), 3);
    EXPECT_EQ(VT_error_code(0), UAX_ERR_WRONG_ARGUMENT_TYPE);
    tag_t tag = 0;
    EXPECT_EQ(UAX_get_tag_argument(&tag), 0);
    EXPECT_EQ(tag, 7u);
    // Reading past the end also leaves the output alone: tag keeps the 7.
    EXPECT_EQ(UAX_get_tag_argument(&tag), UAX_ERR_NO_MORE_ARGUMENTS);
    EXPECT_EQ(tag, 7u);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(ServiceArguments, FailedCopyLeavesTheTextToTheNextRead) {
    VT_queue_string_argument("kept");
    // Makes the first HPA_alloc fail, which the getter needs for its copy. The position must move
    // on only after the copy succeeded, or "kept" would be lost to the second read.
    VT_fail_call("HPA_alloc", 1, HPA_ERR_NO_MEMORY);
    char* text = nullptr;
    EXPECT_EQ(UAX_get_string_argument(&text), HPA_ERR_NO_MEMORY);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(UAX_get_string_argument(&text), 0);
    EXPECT_STREQ(text, "kept");
    HPA_free(text);
}

// Both ways of emptying the queue are tried, each with an argument waiting, so an already empty
// queue cannot pass for a cleared one.
TEST_F(ServiceArguments, ResetAndClearEmptyTheQueue) {
    VT_queue_int_argument(1);
    VT_clear_service_arguments();
    EXPECT_EQ(VT_service_arguments_left(), 0);
    VT_queue_int_argument(2);
    VT_reset();
    int number = 0;
    EXPECT_EQ(UAX_get_int_argument(&number), UAX_ERR_NO_MORE_ARGUMENTS);
}

}  // namespace
