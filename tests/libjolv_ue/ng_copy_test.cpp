// Copies of the naming-rule object: the copy constructor and the assignment take the format, the counter
// name and both tags; an assignment to the object itself keeps them.
#include <jolv/jolv_ng.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

CJOLV_Ng rule(const char* format, const char* counter, tag_t counter_tag, tag_t attribute) {
    CJOLV_Ng ng;
    std::strcpy(ng.m_csFormat, format);
    std::strcpy(ng.m_csSeedCounter, counter);
    ng.m_tagSeedCounter = counter_tag;
    ng.m_tagAttrId = attribute;
    return ng;
}

void expect_rule(const CJOLV_Ng& ng, const char* format, const char* counter, tag_t counter_tag, tag_t attribute,
                 const char* how) {
    EXPECT_STREQ(ng.m_csFormat, format) << how;
    EXPECT_STREQ(ng.m_csSeedCounter, counter) << how;
    EXPECT_EQ(ng.m_tagSeedCounter, counter_tag) << how;
    EXPECT_EQ(ng.m_tagAttrId, attribute) << how;
}

TEST(NgCopy, CopyAssignmentAndSelfAssignment) {
    const std::string long_format = "P" + std::string(CJOLV_Ng::kTextSize - 6, 'x') + "%04d";
    const CJOLV_Ng from = rule(long_format.c_str(), "UX_item_id", 17, 23);

    CJOLV_Ng copied(from);
    expect_rule(copied, long_format.c_str(), "UX_item_id", 17, 23, "copy constructor");

    CJOLV_Ng assigned = rule("%06d", "other", 5, 6);
    assigned = from;
    expect_rule(assigned, long_format.c_str(), "UX_item_id", 17, 23, "assignment");

    CJOLV_Ng& same = assigned;
    assigned = same;
    expect_rule(assigned, long_format.c_str(), "UX_item_id", 17, 23, "assignment to itself");
}

}  // namespace
