// The values of a keyword land where the keyword stood, whatever bytes the line (or a value written
// before) holds: also the bytes of a placeholder, of the line's own or formed by the line's text
// around a keyword that came out empty.
#include <jolv/jolv_item.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jolv_report_keywords.hpp"
#include "mail_report_fixture.hpp"

namespace {

const std::string kMarker = "\x01$XXXX\x02";

// Two target revisions "P1/01" (name A) and "P2/01" (B), a reference "D1" whose name holds the
// marker, the recipients anna and bert, and both as reviewers of the level, bert decided.
class KeywordValuesTest : public jolvtest::MailReportTest {
protected:
    void SetUp() override {
        MailReportTest::SetUp();
        VT_attach(root, VT_build_item("Part", "P1", "A", "01").revs[0], WKF_target_attachment);
        VT_attach(root, VT_build_item("Part", "P2", "B", "01").revs[0], WKF_target_attachment);
        const std::string marked_name = "N" + kMarker + "!";
        VT_attach(root, VT_build_item("Part", "D1", marked_name.c_str(), "01").item, WKF_reference_attachment);
        sign(level, VT_group_member("anna", "Eng"), SIGNOFF_GROUPMEMBER);
        sign(level, VT_group_member("bert", "Eng"), SIGNOFF_GROUPMEMBER, 89);
        recipients = {anna, bert};
        mail.recipientTags = RecipientTagList{2, recipients.data()};
        live_ = VT_live_hpa_blocks();
    }
    std::vector<tag_t> recipients;
};

TEST_F(KeywordValuesTest, ValuesLandWhereTheKeywordStoodWhateverBytesTheLineHolds) {
    const struct {
        const char* what;
        std::string line;
        std::string expected;
    } cases[] = {
        {"the line's own marker in front of an object list", kMarker + " L: $TARGET{object_name}",
         kMarker + " L: P1/01 A\n" + kMarker + " L: P2/01 B"},
        {"a marker formed around a keyword that came out empty", "\x01$X$JOBDESCXXX\x02 L: $TARGET{object_name}",
         kMarker + " L: P1/01 A\n" + kMarker + " L: P2/01 B"},
        {"a marker formed by a signoff keyword that lists nobody", "\x01$X$SIGNOFFS(Nobody)XXX\x02 S: $SIGNOFFS",
         kMarker + " S: Anna A\n" + kMarker + " S: Bert B"},
        {"the line's own marker in front of the recipients", kMarker + " To: $RECIPIENTS",
         kMarker + " To: Anna A\n" + kMarker + " To: Bert B"},
        {"a marker behind a person form stays", "$PERSON.PA0 " + kMarker, "Bert B " + kMarker},
        {"a marker in a value written before", "R: $REFERENCE{object_name,object_type}",
         "R: D1 N" + kMarker + "! Part"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(substitute(c.line.c_str()), c.expected);
    }
}

TEST_F(KeywordValuesTest, AValueThatCannotBeWrittenIsLeftOutTheFirstKeepsTheToken) {
    const struct {
        long failed_write;  // 0: none
        const char* expected;
    } cases[] = {{0, "[a,b,c] $K"}, {1, "[$K] $K"}, {2, "[a,c] $K"}, {3, "[a,b] $K"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed_write);
        char* line = JOLV_CopyString("[$K] $K");
        if (c.failed_write) VT_fail_call("HPA_realloc", c.failed_write, HPA_ERR_NO_MEMORY);
        KeywordValues values("$K", &line);
        values.add(nullptr, "a");
        values.add(",", "b");
        values.add(",", "c");
        values.finish();
        VT_clear_failures();
        EXPECT_STREQ(line, c.expected);
        HPA_free(line);
    }
}

}  // namespace
