/*
 * Checks the questions asked about an object's class and type, the copying of their names, and the
 * collection of a class's attributes along its parents. Objects, types and classes are made in the
 * simulated platform, then the helper's status, answer and log are compared. Outputs are preset to
 * a value the call must change or must leave alone, so an output that was never written cannot
 * pass unnoticed.
 */
#include <jolv/jolv_class_test.h>

#include <velmora/kdb.h>
#include <velmora/knd.h>

#include <cstring>

#include "objects_fixture.hpp"

namespace {

using ClassAndType = jolvtest::ObjectsTest;

TEST_F(ClassAndType, ClassTestsOnARevision) {
    tag_t rev = VT_build_item(nullptr, "1", "x", "A").revs[0];
    struct Case {
        // A parent class counts as a match, so the revision is also a WorkspaceObject. An unknown
        // class gives an error status and the answer false.
        const char* class_name;
        int status;
        bool answer;
    } cases[] = {
        {"ItemRevision", 0, true},
        {"WorkspaceObject", 0, true},
        {"Item", 0, false},
        {"NoSuchClass", KDB_class_not_found, false},
    };
    for (const Case& c : cases) {
        // Starts from the opposite of the expected answer, so the check fails if the call does not
        // write it.
        bool answer = !c.answer;
        EXPECT_EQ(JOLV_isObjectOfClass(rev, c.class_name, &answer), c.status) << c.class_name;
        EXPECT_EQ(answer, c.answer) << c.class_name;
    }
    bool workspace = false;
    EXPECT_EQ(JOLV_isWorkspaceObject(rev, &workspace), 0);
    EXPECT_TRUE(workspace);
    // A release status serves as an object that is no workspace object.
    tag_t status = VT_add_release_status(rev, "Released", date_s{});
    EXPECT_EQ(JOLV_isWorkspaceObject(status, &workspace), 0);
    EXPECT_FALSE(workspace);
}

TEST_F(ClassAndType, ClassIdTestOfAnUnknownObjectPassesTheStatusOn) {
    tag_t cls = 0;
    KDB_class_id_of_class("Item", &cls);
    bool answer = true;
    EXPECT_EQ(JOLV_isObjectOfClassId(987654, cls, &answer), KDB_invalid_tag);
    EXPECT_FALSE(answer);
}

TEST_F(ClassAndType, SubtypesCountOnlyWhenAsked) {
    // An item of type "Part" has a revision of type "Part Revision", a subtype of ItemRevision.
    // The exact test therefore says no to ItemRevision, and the test with subtypes says yes.
    tag_t rev = VT_build_item("Part", "P", "p", "A").revs[0];
    bool answer = true;
    EXPECT_EQ(JOLV_isObjectOfTypeExt(rev, "ItemRevision", &answer, false), 0);
    EXPECT_FALSE(answer);
    EXPECT_NE(log().find("Object is NOT of type ItemRevision\n"), std::string::npos) << log();
    EXPECT_EQ(JOLV_isObjectOfTypeExt(rev, "ItemRevision", &answer, true), 0);
    EXPECT_TRUE(answer);
    EXPECT_NE(log().find("Object is of type ItemRevision\n"), std::string::npos);
    EXPECT_EQ(JOLV_isObjectOfType(rev, "Part Revision", &answer), 0);
    EXPECT_TRUE(answer);
    EXPECT_EQ(JOLV_isObjectOfType(rev, "ItemRevision", &answer), 0);
    EXPECT_FALSE(answer);
    // Unlike an unknown class, an unknown type is no error: the status is 0 and the answer false.
    EXPECT_EQ(JOLV_isObjectOfTypeExt(rev, "NoSuchType", &answer, true), 0);
    EXPECT_FALSE(answer);
}

TEST_F(ClassAndType, TypeNamesAreCutAt32Characters) {
    const std::string long_name(40, 'T');
    tag_t type = VT_define_type(long_name.c_str(), "Folder", "Folder");
    char name[64];
    // With the buffer full of x, a missing terminator after the 32 characters would show up in the
    // comparison. The caller must provide 33 bytes.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(JOLV_KND_ask_name(type, name), 0);
    EXPECT_EQ(std::string(name), long_name.substr(0, 32));
    char untouched[33] = "keep";
    EXPECT_EQ(JOLV_KND_ask_name(0, untouched), KND_type_not_found);
    EXPECT_STREQ(untouched, "keep");
}

TEST_F(ClassAndType, ClassNameOfAnInstance) {
    tag_t rev = VT_build_item(nullptr, "1", "x", "A").revs[0];
    char class_name[KND_class_name_size + 1] = "";
    EXPECT_EQ(JOLV_kdb_ask_class_name_of_instance(rev, class_name), 0);
    EXPECT_STREQ(class_name, "ItemRevision");
    EXPECT_NE(log().find("type_name:<ItemRevision>\n"), std::string::npos);
    char untouched[KND_class_name_size + 1] = "keep";
    // For a tag without an object the status is still 0 and the buffer is not written, so a caller
    // has to preset the name to notice it.
    EXPECT_EQ(JOLV_kdb_ask_class_name_of_instance(4242, untouched), 0);
    EXPECT_STREQ(untouched, "keep");
}

TEST_F(ClassAndType, AllAttributesOfADeepParentChainOwnFirst) {
    VT_define_class("Base2", nullptr);
    VT_define_class("Base1", "Base2");
    VT_define_class("Leaf", "Base1");
    std::vector<tag_t> own;
    for (int i = 0; i < 3; ++i) own.push_back(VT_define_attribute("Leaf", ("leaf" + std::to_string(i)).c_str()));
    // The class has 3 attributes of its own, its parent 100 and the grandparent 50, 153 in all.
    // The parents' share is large enough to force the array to grow past its first 100 places.
    for (int i = 0; i < 100; ++i) VT_define_attribute("Base1", ("b1_" + std::to_string(i)).c_str());
    for (int i = 0; i < 50; ++i) VT_define_attribute("Base2", ("b2_" + std::to_string(i)).c_str());
    tag_t leaf = 0;
    KDB_class_id_of_class("Leaf", &leaf);
    int count = 0, capacity = 0;
    tag_t* ids = nullptr;
    EXPECT_EQ(ListAllClassAttributes(leaf, &count, &ids, &capacity), 0);
    EXPECT_EQ(count, 153);
    // Growth goes to the number needed, 153, while the 50 attributes of the second call below fit
    // into the initial 100 places.
    EXPECT_EQ(capacity, 153);
    std::vector<tag_t> all = take(count, ids);
    // The order of the result is part of the contract: the first three entries are the class's own
    // attributes, in the order of their definition.
    EXPECT_EQ(std::vector<tag_t>(all.begin(), all.begin() + 3), own);

    tag_t root = 0;
    KDB_class_id_of_class("Base2", &root);
    count = capacity = 0;
    EXPECT_EQ(ListAllClassAttributes(root, &count, &ids, &capacity), 0);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(capacity, 100);
    HPA_free(ids);
}

TEST_F(ClassAndType, AttributeArrayThatCannotGrowIsKept) {
    VT_define_class("Wide", nullptr);
    for (int i = 0; i < 120; ++i) VT_define_attribute("Wide", ("w" + std::to_string(i)).c_str());
    tag_t wide = 0;
    KDB_class_id_of_class("Wide", &wide);
    int count = 0, capacity = 0;
    tag_t* ids = nullptr;
    // The 120 attributes do not fit the first block of 100, so a reallocation is needed and fails.
    // The status stays 0, the count 0 and the capacity 100; the first block remains the caller's
    // to free.
    VT_fail_call("HPA_realloc", 1, 2002);
    EXPECT_EQ(ListAllClassAttributes(wide, &count, &ids, &capacity), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(capacity, 100);
    ASSERT_NE(ids, nullptr);
    HPA_free(ids);
}

}  // namespace
