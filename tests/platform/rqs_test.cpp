// Dispatcher requests: what a request is given is kept as given, and what no request can be made of
// is refused.
#include <velmora/rqs.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Hands requests to RQS_create_request and reads them back by index through VT_request. The first
// test compares a fully filled and a minimal request with what was passed in; the second spoils
// one thing per call and expects a refusal that records nothing. SetUp makes two folders that
// serve as primary and secondary objects.
class Requests : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        a = VT_create_workspace_object("Folder", "a");
        b = VT_create_workspace_object("Folder", "b");
    }
    tag_t a = 0, b = 0;
};

TEST_F(Requests, EveryFieldIsKeptInCreationOrder) {
    const char* args[] = {"job=ABC", "mode=full"};
    const char* keys[] = {"input"};
    const char* files[] = {"/tmp/in.txt"};
    tag_t secondary = NULLTAG, first = NULLTAG, second = NULLTAG;
    // Priority, start, end and interval all differ, so that two swapped arguments would show in
    // the checks below.
    ASSERT_EQ(RQS_create_request("P", "S", 3, 100, 200, 60, 1, &a, &b, 2, args, "T", 1, keys, files, &first), 0);
    // The smallest request accepted here: no times, arguments, type or files. The secondary array
    // still has one entry for the one primary object, and that entry may be NULLTAG.
    ASSERT_EQ(RQS_create_request("P2", "S2", 2, 0, 0, 0, 1, &b, &secondary, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                 &second),
              0);
    ASSERT_EQ(VT_request_count(), 2);
    // Indexes start at 0 and follow creation; an index past the last request gives null, as
    // checked further down.
    const VT_request_t* r = VT_request(0);
    EXPECT_EQ(r->tag, first);
    EXPECT_STREQ(r->provider, "P");
    EXPECT_STREQ(r->service, "S");
    EXPECT_STREQ(r->request_type, "T");
    EXPECT_EQ(r->priority, 3);
    EXPECT_EQ(r->start_time, 100);
    EXPECT_EQ(r->end_time, 200);
    EXPECT_EQ(r->interval, 60);
    ASSERT_EQ(r->object_count, 1);
    EXPECT_EQ(r->primary_objects[0], a);
    EXPECT_EQ(r->secondary_objects[0], b);
    ASSERT_EQ(r->argument_count, 2);
    EXPECT_STREQ(r->arguments[1], "mode=full");
    ASSERT_EQ(r->datafile_count, 1);
    EXPECT_STREQ(r->datafile_keys[0], "input");
    EXPECT_STREQ(r->datafiles[0], "/tmp/in.txt");
    r = VT_request(1);
    EXPECT_EQ(r->tag, second);
    // A type passed as null stays null and does not turn into an empty string.
    EXPECT_EQ(r->request_type, nullptr);
    EXPECT_EQ(r->secondary_objects[0], NULLTAG) << "a request without secondary object";
    EXPECT_EQ(r->argument_count, 0);
    EXPECT_EQ(VT_request(2), nullptr);
    VT_reset();
    EXPECT_EQ(VT_request_count(), 0);
}

TEST_F(Requests, IncompleteRequestsAreRefused) {
    // A null secondary object is allowed, so none does not cause the refusals; unknown is meant as
    // a tag without an object.
    tag_t none = NULLTAG, request = 7, unknown = 999999;
    EXPECT_EQ(RQS_create_request(nullptr, "S", 2, 0, 0, 0, 1, &a, &none, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                 &request),
              33080);
    // An empty service name is refused just like a missing provider.
    EXPECT_EQ(RQS_create_request("P", "", 2, 0, 0, 0, 1, &a, &none, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                 &request),
              33080);
    EXPECT_EQ(RQS_create_request("P", "S", 2, 0, 0, 0, 0, &a, &none, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                 &request),
              33080);
    EXPECT_EQ(RQS_create_request("P", "S", 2, 0, 0, 0, 1, &unknown, &none, 0, nullptr, nullptr, 0, nullptr,
                                 nullptr, &request),
              33080);
    // One argument is announced but the array is null. Null arrays are fine in the other calls
    // because their counts are 0.
    EXPECT_EQ(RQS_create_request("P", "S", 2, 0, 0, 0, 1, &a, &none, 1, nullptr, nullptr, 0, nullptr, nullptr,
                                 &request),
              33080);
    // Without a place for the new tag the request is refused as well, and the count of 0 below
    // shows that it was not created unnoticed.
    EXPECT_EQ(RQS_create_request("P", "S", 2, 0, 0, 0, 1, &a, &none, 0, nullptr, nullptr, 0, nullptr, nullptr,
                                 nullptr),
              33080);
    EXPECT_EQ(VT_request_count(), 0);
    // One error is recorded for each of the six refused calls.
    EXPECT_EQ(VT_error_count(), 6);
}

}  // namespace
