// The storage volumes (FSX) of the stand-in, seeded from site lines: what the queries hand out, how wrong
// tags and kinds fail, and that changes need a session and stay with the volume they name.
#include <velmora/fsx.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_site.hpp>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include "test_env.hpp"

#include <string>
#include <vector>

namespace {

// Each test starts from a freshly seeded site with two volumes that differ on purpose: V1 has
// paths, a user and a group with access, while V2 has one path and no access at all. Nobody is
// logged in after the setup, and a test that changes volumes has to log in itself.
class Volumes : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        // The access lines name u1 and g1, which the user line above them brings in. Quotes keep
        // an empty path or a path with a blank together as one field, as for V2, whose Unix path
        // is empty and whose Windows path is "D:\my vol2".
        jolvtest::write_file(dir_.file("site.cfg"), "user infodba dba sa Site Administrator\n"
                                                    "user u1 g1 Volume User\n"
                                                    "volume V1 node1 Unix /vol1 C:\\vol1\n"
                                                    "access V1 USER u1\n"
                                                    "access V1 GROUP g1\n"
                                                    "volume V2 node2 Windows \"\" \"D:\\my vol2\"\n");
        VT_site site;
        ASSERT_TRUE(VT_seed_site(dir_.file("site.cfg").c_str(), &site));
        ASSERT_EQ(FSX_find("V1", &v1), 0);
        ASSERT_EQ(FSX_find("V2", &v2), 0);
        URG_find_user("u1", &u1);
        URG_find_group("g1", &g1);
        URG_find_group("dba", &dba);
        // A lookup that finds nothing can still return 0, as FSX_find does for an unknown name, so
        // the tags themselves are checked before a test relies on them.
        ASSERT_NE(v1, NULLTAG);
        ASSERT_NE(u1, NULLTAG);
        ASSERT_NE(g1, NULLTAG);
    }
    // The seeded site lives in the process and not in the fixture, so it is dropped here rather
    // than left to whichever test runs next.
    void TearDown() override { VT_reset(); }

    // Works for each query that hands out one string for a volume, passed in as a function
    // pointer. The text is copied before the block is freed, and a null answer becomes "<null>" so
    // that it cannot pass for an empty string.
    static std::string text(int (*ask)(tag_t, char**), tag_t volume) {
        char* value = nullptr;
        EXPECT_EQ(ask(volume, &value), 0);
        std::string copy = value ? value : "<null>";
        HPA_free(value);
        return copy;
    }
    // A failure is folded into the returned text as its status in angle brackets, so status 33080
    // gives "<33080>". One comparison can then expect either a path or a refusal.
    static std::string path(tag_t volume, int kind) {
        char* value = nullptr;
        int rc = FSX_ask_path(volume, kind, &value);
        std::string copy = rc != 0 ? "<" + std::to_string(rc) + ">" : value ? value : "<null>";
        HPA_free(value);
        return copy;
    }
    // The count starts at -1, so a query that leaves it unset fails the check below instead of
    // looking like an empty list.
    static std::vector<tag_t> access(tag_t volume) {
        int n = -1;
        tag_t* tags = nullptr;
        EXPECT_EQ(FSX_ask_access_list(volume, &n, &tags), 0);
        // An empty list has to come as a null pointer, and a null pointer only with a count of
        // zero.
        EXPECT_EQ(n == 0, tags == nullptr);
        std::vector<tag_t> list(tags, tags + (n > 0 ? n : 0));
        HPA_free(tags);
        return list;
    }

    jolvtest::TempDir dir_;
    tag_t v1 = NULLTAG, v2 = NULLTAG, u1 = NULLTAG, g1 = NULLTAG, dba = NULLTAG;
};

TEST_F(Volumes, SeededVolumesAnswerTheirDataInTheOrderOfTheSite) {
    // Taken after the seeding, so the comparison at the end covers only what the queries of this
    // test hand out and the helpers free.
    long live = VT_live_hpa_blocks();
    int n = 0;
    tag_t* all = nullptr;
    ASSERT_EQ(FSX_extent(&n, &all), 0);
    EXPECT_EQ(std::vector<tag_t>(all, all + n), (std::vector<tag_t>{v1, v2}));
    HPA_free(all);
    // Each row gives a volume's expected answers. A path the site left empty is expected as an
    // empty string, which the helper keeps apart from a null one.
    struct Case {
        tag_t volume;
        std::string name, node;
        int kind;
        std::string windows, vms, unix_path;
    } cases[] = {{v1, "V1", "node1", FSX_machine_unix, "C:\\vol1", "", "/vol1"},
                 {v2, "V2", "node2", FSX_machine_windows, "D:\\my vol2", "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(FSX_ask_name, c.volume), c.name);
        EXPECT_EQ(text(FSX_ask_node_name, c.volume), c.node);
        int kind = -1;
        EXPECT_EQ(FSX_ask_machine_type(c.volume, &kind), 0);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(path(c.volume, FSX_machine_windows), c.windows);
        EXPECT_EQ(path(c.volume, FSX_machine_vms), c.vms);
        EXPECT_EQ(path(c.volume, FSX_machine_unix), c.unix_path);
    }
    // The order is that of the access lines, the user first and then the group, with users and
    // groups in one list.
    EXPECT_EQ(access(v1), (std::vector<tag_t>{u1, g1}));
    EXPECT_TRUE(access(v2).empty());
    EXPECT_EQ(VT_live_hpa_blocks(), live);
}

TEST_F(Volumes, WrongVolumesKindsAndNamesFail) {
    char* value = nullptr;
    int kind = -1, n = 0;
    tag_t* tags = nullptr;
    // The null tag names nothing, while u1 is a valid tag of the wrong kind. Both must give the
    // same status.
    for (tag_t wrong : {NULLTAG, u1}) {
        EXPECT_EQ(FSX_ask_name(wrong, &value), FSX_invalid_volume);
        EXPECT_EQ(FSX_ask_node_name(wrong, &value), FSX_invalid_volume);
        EXPECT_EQ(FSX_ask_machine_type(wrong, &kind), FSX_invalid_volume);
        EXPECT_EQ(FSX_ask_path(wrong, FSX_machine_unix, &value), FSX_invalid_volume);
        EXPECT_EQ(FSX_ask_access_list(wrong, &n, &tags), FSX_invalid_volume);
        // The outputs are never reset between the two rounds, so a refused query that wrote to
        // them in either round would show here.
        EXPECT_EQ(value, nullptr);
        EXPECT_EQ(tags, nullptr);
    }
    // These two kinds lie just outside the range on either side, since the valid ones run from 0
    // to FSX_machine_kinds - 1.
    EXPECT_EQ(path(v1, -1), "<33080>");
    EXPECT_EQ(path(v1, FSX_machine_kinds), "<33080>");
    // Starts as a real volume, so the null tag expected below can only come from the lookup. An
    // unknown name is no error: the status is 0 and the tag alone tells that nothing was found.
    tag_t found = v1;
    EXPECT_EQ(FSX_find("V9", &found), 0);
    EXPECT_EQ(found, NULLTAG);
    EXPECT_EQ(FSX_find("v1", &found), 0);
    EXPECT_EQ(found, NULLTAG) << "volume names are exact";
}

TEST_F(Volumes, ChangesNeedASessionAndStayWithTheirVolume) {
    std::string windows = "E:\\vol9", vms, unix_path = "/vol9";
    // The array is indexed by machine kind, in the order Windows, VMS, Unix. It only points into
    // the three strings, which therefore have to stay alive and unchanged while it is used.
    char* paths[FSX_machine_kinds] = {windows.data(), vms.data(), unix_path.data()};
    // The arguments of these four calls are valid, so the missing session is the only reason to
    // refuse them. The node name read afterwards shows that the refused changes left no trace.
    EXPECT_EQ(FSX_modifyEx(v1, "V1", "node9", paths, FSX_machine_unix), 515142);
    EXPECT_EQ(FSX_moveEx(v1, "node9", paths, FSX_machine_unix), 515142);
    EXPECT_EQ(FSX_grant_access(v2, u1), 515142);
    EXPECT_EQ(FSX_revoke_access(v1, u1), 515142);
    EXPECT_EQ(text(FSX_ask_node_name, v1), "node1");

    ASSERT_TRUE(VT_login("infodba", "dba"));
    // With the session in place the machine kind is what fails, with the same status that the path
    // query gives for a kind out of range.
    EXPECT_EQ(FSX_modifyEx(v1, "V1", "node9", paths, 7), 33080);
    EXPECT_EQ(FSX_modifyEx(v2, "V2", "node9", paths, FSX_machine_unix), 0);
    EXPECT_EQ(text(FSX_ask_node_name, v2), "node9");
    EXPECT_EQ(path(v2, FSX_machine_unix), "/vol9");
    EXPECT_EQ(path(v2, FSX_machine_windows), "E:\\vol9");
    EXPECT_EQ(text(FSX_ask_node_name, v1), "node1") << "the other volume keeps its data";
    unix_path = "/moved";
    // The pointers are taken anew because assigning to a string may move its characters, which
    // would leave the first array pointing at old memory.
    char* moved[FSX_machine_kinds] = {windows.data(), vms.data(), unix_path.data()};
    // The machine kind changes from Unix to Windows while the name stays, as a move takes no name.
    // The Unix path is still replaced, so all kinds of path are taken from the array and not just
    // that of the new machine.
    EXPECT_EQ(FSX_moveEx(v1, "node7", moved, FSX_machine_windows), 0);
    int kind = -1;
    FSX_ask_machine_type(v1, &kind);
    EXPECT_EQ(kind, FSX_machine_windows);
    EXPECT_EQ(text(FSX_ask_name, v1), "V1");
    EXPECT_EQ(path(v1, FSX_machine_unix), "/moved");

    // Granting g1 twice succeeds both times but adds one entry, so g1, g1, u1 leaves the list g1,
    // u1.
    EXPECT_EQ(FSX_grant_access(v2, g1), 0);
    EXPECT_EQ(FSX_grant_access(v2, g1), 0);
    EXPECT_EQ(FSX_grant_access(v2, u1), 0);
    EXPECT_EQ(access(v2), (std::vector<tag_t>{g1, u1})) << "granted once, in the order of the grants";
    // The group dba was never on the list of V1. Revoking it counts as success and removes
    // nothing, so only the next call shortens the list from u1, g1 to g1.
    EXPECT_EQ(FSX_revoke_access(v1, dba), 0) << "revoking one without access";
    EXPECT_EQ(FSX_revoke_access(v1, u1), 0);
    EXPECT_EQ(access(v1), std::vector<tag_t>{g1});
    // A volume is a valid tag but cannot be given access, which has its own status, apart from
    // that of a wrong volume.
    EXPECT_EQ(FSX_grant_access(v1, v2), FSX_invalid_accessor);
    EXPECT_EQ(FSX_grant_access(NULLTAG, u1), FSX_invalid_volume);
}

TEST_F(Volumes, SiteGroupsAndSitesById) {
    long live = VT_live_hpa_blocks();
    int n = 0;
    tag_t* groups = nullptr;
    void* reserved = nullptr;
    char** names = nullptr;
    ASSERT_EQ(URG_list_h_groups(&n, &groups, &reserved, &names), 0);
    std::vector<std::string> listed;
    // The names and tags are parallel arrays, so each tag is compared with a lookup of the name at
    // the same index. Every name is a block of its own and is freed here, before the array that
    // holds it.
    for (int i = 0; i < n; ++i) {
        listed.push_back(names[i]);
        tag_t g = NULLTAG;
        URG_find_group(names[i], &g);
        EXPECT_EQ(groups[i], g) << names[i];
        HPA_free(names[i]);
    }
    HPA_free(names);
    HPA_free(groups);
    HPA_free(reserved);
    EXPECT_EQ(listed, (std::vector<std::string>{"dba", "g1"}));
    EXPECT_EQ(VT_live_hpa_blocks(), live);

    VT_define_site(4, "Plant");
    // Any value other than the null tag serves here, so that the lookup has to write the tag.
    tag_t site = 99;
    ASSERT_EQ(URG_find_site_by_id(4, &site), 0);
    char* name = nullptr;
    int id = 0;
    ASSERT_EQ(URG_ask_site_info(site, &name, &id), 0);
    EXPECT_STREQ(name, "Plant");
    EXPECT_EQ(id, 4);
    HPA_free(name);
    // The variable still holds the site with id 4. An unknown id returns 0 and must replace that
    // tag with the null tag.
    EXPECT_EQ(URG_find_site_by_id(5, &site), 0);
    EXPECT_EQ(site, NULLTAG);
}

}  // namespace
