// PST: envelopes with receivers and contents, and the refusals of the stand-in.
#include <velmora/fld.h>
#include <velmora/pst.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>

#include <gtest/gtest.h>

namespace {

// Takes one envelope from creation to sending, on a reset model with a single user. The order
// matters: the first send is refused because no receiver is listed yet, and the send after
// receiver and contents were added succeeds and marks the envelope as sent.
class PstTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_define_standard_model();
        user = VT_add_user("jdoe", nullptr, nullptr, false, nullptr);
    }
    tag_t user = 0;
};

TEST_F(PstTest, AnEnvelopeGoesOutToItsReceiversWithItsContents) {
    tag_t envelope = NULLTAG;
    ASSERT_EQ(PST_create_envelope("S", "T", &envelope), 0);
    EXPECT_EQ(PST_send_envelope(envelope), PST_no_receivers) << "an envelope without receivers";
    EXPECT_EQ(PST_add_envelope_receiver(envelope, user), 0);
    EXPECT_EQ(PST_add_envelope_receiver(envelope, user), 0);
    EXPECT_EQ(VT_envelope_receiver_count(envelope), 1) << "a receiver is listed once";
    EXPECT_NE(PST_add_envelope_receiver(envelope, envelope), 0) << "only users receive";
    tag_t a = VT_create_workspace_object("Folder", "a"), b = VT_create_workspace_object("Folder", "b");
    // Both inserts go to position 0, so the later one lands in front: b at index 0, a at index 1.
    EXPECT_EQ(FLD_insert(envelope, a, 0), 0);
    EXPECT_EQ(FLD_insert(envelope, b, 0), 0);
    const tag_t* contents = nullptr;
    ASSERT_EQ(VT_envelope_contents(envelope, &contents), 2);
    EXPECT_EQ(contents[0], b);
    EXPECT_EQ(contents[1], a);
    EXPECT_FALSE(VT_envelope_sent(envelope));
    EXPECT_EQ(PST_send_envelope(envelope), 0);
    EXPECT_TRUE(VT_envelope_sent(envelope));
    // Here a is an existing object of the wrong kind, a folder, and not an unknown tag.
    EXPECT_EQ(PST_send_envelope(a), PST_invalid_envelope);
    EXPECT_NE(FLD_insert(user, a, 0), 0) << "a user is no folder";
}

}  // namespace
