/*
 * Checks the tag array helpers: adding, removing, excluding and searching elements and dropping
 * duplicates or invalid tags. A table of cases runs each operation on a platform-allocated array
 * and compares the result code and the contents left behind. Two further tests let the
 * reallocation fail and check that the caller still holds a usable array with a matching count.
 */
#include <jolv/jolv_arrays.h>

#include <velmora/hpa.h>

#include <functional>

#include "objects_fixture.hpp"

namespace {

using TagArrays = jolvtest::ObjectsTest;

// The arrays must come from the platform's allocator because the operations resize them with its
// reallocation calls. No elements means a null pointer, the form the operations also leave behind
// when they empty an array.
tag_t* hpa_tags(const std::vector<tag_t>& v) {
    if (v.empty()) return nullptr;
    auto* out = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * v.size()));
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
    return out;
}

TEST_F(TagArrays, OperationsOnArraysOfTheCaller) {
    tag_t a = VT_create_workspace_object("Folder", "a");
    tag_t b = VT_create_workspace_object("Folder", "b");
    tag_t gone = VT_create_workspace_object("Folder", "gone");
    // The tag keeps its value but no longer names an object, which makes it the invalid one
    // between a and b.
    VT_delete_object(gone);
    using Op = std::function<int(int*, tag_t**)>;
    // Each case states the array before and after. Order matters in the comparison: dropping the
    // duplicates of {5,7,5,9,7,5} gives {9,5,7}, so the single 9 moves ahead of the values that
    // were repeated.
    struct Case {
        const char* name;
        std::vector<tag_t> before;
        Op op;
        int result;
        std::vector<tag_t> after;
    } cases[] = {
        {"eliminate {5,7,5,9,7,5}", {5, 7, 5, 9, 7, 5},
         [](int* n, tag_t** t) { return JOLV_eliminateRedundances(*t, n); }, 0, {9, 5, 7}},
        {"eliminate without duplicates", {3, 1, 2}, [](int* n, tag_t** t) { return JOLV_eliminateRedundances(*t, n); }, 0,
         {3, 1, 2}},
        {"add into empty", {}, [](int* n, tag_t** t) { return JOLV_addElement(4, n, t); }, 0, {4}},
        {"add twice", {4}, [](int* n, tag_t** t) { return JOLV_addElement(4, n, t); }, 0, {4}},
        {"add null tag", {4}, [](int* n, tag_t** t) { return JOLV_addElement(NULLTAG, n, t); }, 1, {4}},
        {"remove the only element", {4}, [](int* n, tag_t** t) { return JOLV_removeElement(4, n, t); }, 0, {}},
        {"remove every copy", {4, 6, 4}, [](int* n, tag_t** t) { return JOLV_removeElement(4, n, t); }, 0, {6}},
        {"remove absent tag", {4, 6}, [](int* n, tag_t** t) { return JOLV_removeElement(9, n, t); }, 0, {4, 6}},
        {"remove invalid tags", {a, gone, b}, [](int* n, tag_t** t) { return JOLV_removeInvalidTags(n, t); }, 0, {a, b}},
        {"exclude {3} from {1,2,3,2}", {7},
         [](int* n, tag_t** t) {
             // The results are appended to what the array already holds: 7 stays, 1 and 2 are
             // added, 3 is excluded and the second 2 is dropped as a duplicate.
             tag_t in[] = {1, 2, 3, 2}, ex[] = {3};
             return JOLV_excludeObjects(4, in, 1, ex, n, t);
         },
         0, {7, 1, 2}},
        {"exclude stops at a null tag", {},
         [](int* n, tag_t** t) {
             // The null tag ends the run with 1, but the element before it has already been added
             // and stays; the 2 is not reached.
             tag_t in[] = {1, 0, 2};
             return JOLV_excludeObjects(3, in, 0, nullptr, n, t);
         },
         1, {1}},
    };
    for (const Case& c : cases) {
        int count = static_cast<int>(c.before.size());
        tag_t* array = hpa_tags(c.before);
        EXPECT_EQ(c.op(&count, &array), c.result) << c.name;
        EXPECT_EQ(take(count, array), c.after) << c.name;
        if (c.after.empty()) {
            EXPECT_EQ(array, nullptr) << c.name;
        }
    }
}

TEST_F(TagArrays, SearchesAndTexts) {
    tag_t three[] = {1, 2, 3};
    bool found = true;
    // A null array counts as empty although the count says 3, and the flag, true beforehand, is
    // set to false.
    tag_t* none = nullptr;
    int count = 3;
    EXPECT_EQ(JOLV_searchElement(2, &none, &count, &found), 0);
    EXPECT_FALSE(found);
    tag_t* some = three;
    EXPECT_EQ(JOLV_searchElement(3, &some, &count, &found), 0);
    EXPECT_TRUE(found);
    // The first argument is the tag sought and the third the count. Tag 3 sits at index 2, outside
    // the first two elements, so it is not found.
    EXPECT_EQ(JOLV_searchElementInArray(3, three, 2, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(JOLV_searchElementInArray(3, three, 0, &found), 0);
    EXPECT_FALSE(found);
    char t0[] = "a", t1[] = "B", t2[] = "c";
    char* texts[] = {t0, t1, t2};
    EXPECT_EQ(JOLV_ifStringInArray("c", 3, texts, &found), 0);
    EXPECT_TRUE(found);
    // The array holds "B", so the comparison respects case.
    EXPECT_EQ(JOLV_ifStringInArray("b", 3, texts, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_NE(log().find("Object does not exist in array\n"), std::string::npos);
    EXPECT_NE(log().find("Object exists\n"), std::string::npos);
}

TEST_F(TagArrays, GrowthFailureKeepsTheCallersArray) {
    int count = 1;
    tag_t* array = hpa_tags({5});
    tag_t* before = array;
    VT_fail_call("HPA_crealloc", 1, 2002);
    EXPECT_EQ(JOLV_addElement(6, &count, &array), 1);
    EXPECT_EQ(array, before);
    EXPECT_EQ(take(count, array), std::vector<tag_t>{5});
}

TEST_F(TagArrays, ShrinkFailureOfRemoveSaysSo) {
    int count = 2;
    tag_t* array = hpa_tags({5, 6});
    // The element is taken out before the block is shrunk. When shrinking fails the result is 1,
    // yet the count is already down to one and the array holds just 6.
    VT_fail_call("HPA_realloc", 1, 2002);
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_removeElement(5, &count, &array), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "System Panik!\n");
    EXPECT_EQ(take(count, array), std::vector<tag_t>{6});
}

}  // namespace
