// The depth limits of the walks along configured relations, at their edge: the attribute copy copies the
// pair it starts on and 32 related levels below it, the status manager follows 64 nested levels; the
// level one past the limit is left with an error line, whatever lies beyond it.
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

// Objects of the type, named c0, c1 ..., each related to the next by ROMB_reference.
std::vector<tag_t> chain(const char* type, size_t length, const char* description) {
    // Builds the chain from its head, relating each object to the one before it as soon as it
    // exists, so the index in the returned vector is also the depth below the start.
    std::vector<tag_t> objects;
    for (size_t i = 0; i < length; ++i) {
        objects.push_back(VT_create_workspace_object(type, ("c" + std::to_string(i)).c_str()));
        VT_set_prop_string(objects.back(), "object_desc", description);
        if (i > 0) VT_relate(objects[i - 1], objects[i], "ROMB_reference");
    }
    return objects;
}

// Reads the saved value rather than the one in memory, so a change that was set but never saved
// doesn't count; a null value reads as empty.
std::string saved_desc(tag_t object) {
    const char* d = VT_get_saved_prop_string(object, "object_desc");
    return d ? d : "";
}

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& all, const std::string& text) {
    size_t n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

class CopyAttrDepth : public ServiceTest {
protected:
    // The base fixture is set up first, and a failed registration stops the test here with the log
    // instead of failing later at the call.
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        VT_define_standard_model();
        ASSERT_EQ(register_services({{"copy_attr", "JOLV_CopyAttr", {"UAX_TAG_TYPE", "UAX_TAG_ARRAY_TYPE"},
                                      "UAX_INT_TYPE"}}),
                  0)
            << log();
    }
};

TEST_F(CopyAttrDepth, ThePairAnd32LevelsBelowItAreCopiedTheNextIsNot) {
    VT_define_form_type("F", 0, nullptr, nullptr);
    // The chains consist of F objects only, so the form entry and the relation entry with F at
    // both ends fit every level, and nothing but the depth limit can stop the copy.
    const char* elo[] = {"X;object_desc"};
    const char* forms[] = {"F;object_desc"};
    const char* relations[] = {"F;ROMB_reference;F"};
    VT_set_preference("JOLV_CopyAttributes_ELO", 1, elo);
    VT_set_preference("JOLV_CopyAttributes_Form", 1, forms);
    VT_set_preference("JOLV_CopyAttributes_Relation", 1, relations);
    // With 35 objects the indices run from 0 to 34: the start pair, levels 1 to 32 within the
    // limit, 33 just past it and 34 beyond. The destinations start empty, so "copied" can only
    // come from the service.
    const std::vector<tag_t> source = chain("F", 35, "copied"), destination = chain("F", 35, "");
    ServiceResult r = call("copy_attr", {tag_arg(source[0]), tags_arg({destination[0]})});
    EXPECT_EQ(r.status, 0) << log();
    for (size_t level = 0; level <= 32; ++level) EXPECT_EQ(saved_desc(destination[level]), "copied") << level;
    EXPECT_EQ(saved_desc(destination[33]), "") << "one level past the limit";
    EXPECT_EQ(saved_desc(destination[34]), "");
    const std::string line = "ERROR: the objects " + std::to_string(source[33]) + " and " +
                             std::to_string(destination[33]) + " are more than 32 related levels deep, so skip them.\n";
    EXPECT_EQ(count_of(log(), line), 1u) << log();
    // The count above pins the line to the pair at level 33; this wider text would also catch a
    // line for another pair, such as level 34.
    EXPECT_EQ(count_of(log(), "related levels deep"), 1u) << "only the level past the limit";
}

// Folders c0 -> c1 -> ... by ROMB_reference, the start c0 and every folder reached following the relation
// forward and getting the status Deep in the action pass.
class StatusManagerDepth : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        // The environment belongs to the whole process, so TearDown removes the variable again
        // before other tests run.
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        VT_define_standard_model();
        ASSERT_EQ(register_services({{"JOLV_StatusManager", "JOLV_StatusManager",
                                      {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_TYPE"}, "UAX_INT_TYPE"}}),
                  0)
            << log();
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna", "pw", false, "dba");
        VT_login("anna", nullptr);
        // The first Release section only follows the relation and sets no status, so the start
        // folder gets none. The second sets Deep and names the same relation again, which leads
        // back to itself and makes every further folder one more nested level.
        write_file(dir.file("jolv_statusmanager.ini"),
                   "[SelectELO]\nWorkspaceObject=1\n[Release_WorkspaceObject]\nChangeForward=Rel.ROMB_reference.*\n"
                   "[Release_ROMB_reference.*]\nSetReleaseState=Deep\nChangeForward=Rel.ROMB_reference.*\n");
    }
    void TearDown() override { unsetenv("JOLV_DISABLE_PROPFILE_CACHE"); }
    // Looks through the whole status list, so other statuses on the object don't matter; a status
    // without a name is passed over.
    bool deep(tag_t object) const {
        const tag_t* tags = nullptr;
        int n = VT_get_prop_tags(object, "release_status_list", &tags);
        for (int i = 0; i < n; ++i) {
            const char* name = VT_get_prop_string(tags[i], "name");
            if (name && std::string(name) == "Deep") return true;
        }
        return false;
    }
    tag_t user = 0;
};

TEST_F(StatusManagerDepth, SixtyFourNestedLevelsAreFollowedTheNextIsNot) {
    // With 67 folders the indices run from 0 to 66: the start, 64 levels to follow, 65 just past
    // the limit and 66 beyond it.
    const std::vector<tag_t> folders = chain("Folder", 67, "");
    // The rights are granted on the folders past the limit too, so a missing status there can't be
    // put down to a missing privilege.
    for (tag_t f : folders)
        for (const char* p : {"CHANGE", "WRITE"}) VT_grant_privilege(f, user, p);
    ServiceResult r = call("JOLV_StatusManager", {text_arg("Release"), text_arg("WorkspaceObject"), tag_arg(folders[0])});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value, 0) << log();
    // Starts at 1 because the start folder's own section sets no status.
    for (size_t level = 1; level <= 64; ++level) EXPECT_TRUE(deep(folders[level])) << level;
    EXPECT_FALSE(deep(folders[65])) << "one level past the limit";
    EXPECT_FALSE(deep(folders[66]));
    // The walk stops at level 65 and never reaches 66, so each pass adds a single line.
    EXPECT_EQ(count_of(log(), "CJOLV_StatusManager::ChangeRel more than 64 levels below Release_ROMB_reference.*, "
                              "not followed\n"),
              3u)
        << "once in each pass";
}

}  // namespace
