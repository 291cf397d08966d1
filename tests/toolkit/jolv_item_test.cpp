/*
 * Tests the item and text helpers: lookups by id, strings in the platform's allocator, the
 * temporary folder and job root, the local time, relation types, replicas and splitting. A lookup
 * that finds nothing returns status 0 with tag 0, so callers must check the tag as well as the
 * status. Returned texts are owned by the caller and go through take_text. Several tests change
 * environment variables and put TEMP back to the fixture's folder at the end.
 */
#include <jolv/jolv_item.h>

#include <velmora/hpa.h>
#include <velmora/lnk.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>

#include "objects_fixture.hpp"

namespace {

using ItemLookup = jolvtest::ObjectsTest;

// Copies the text before freeing it, so the result can be compared without a leak. A null pointer
// becomes "<null>", which keeps it apart from an empty text.
std::string take_text(char* text) {
    std::string s = text ? text : "<null>";
    HPA_free(text);
    return s;
}

TEST_F(ItemLookup, FindsItemsAndRevisionsById) {
    VT_item_t it = VT_build_item(nullptr, "4711", "shaft", "A,B");
    tag_t item = 0, rev = 0;
    EXPECT_EQ(JOLV_ART_find_item("4711", &item), 0);
    EXPECT_EQ(item, it.item);
    EXPECT_EQ(JOLV_ART_find_rev("4711", "B", &rev), 0);
    EXPECT_EQ(rev, it.revs[1]);
    // Both tags are spoiled first, so the zeros below prove that a search without a hit writes its
    // output.
    item = rev = 99;
    EXPECT_EQ(JOLV_ART_find_item("0815", &item), 0);
    EXPECT_EQ(item, 0u);
    EXPECT_EQ(JOLV_ART_find_rev("4711", "C", &rev), 0);
    EXPECT_EQ(rev, 0u);
    // A failing search passes its status on and clears the tag too, here one that was 0 already.
    VT_fail_call("ART_find_items_by_key_attributes", 1, 5151);
    EXPECT_EQ(JOLV_ART_find_item("4711", &item), 5151);
    EXPECT_EQ(item, 0u);
}

TEST_F(ItemLookup, CopiesAndAppendsInThePlatformAllocator) {
    EXPECT_EQ(JOLV_CopyString(nullptr), nullptr);
    EXPECT_EQ(take_text(JOLV_CopyString("")), "");
    // Only the next allocation fails. The copy then returns null and leaves a log line in place of
    // a status.
    VT_fail_call("HPA_alloc", 1, 2002);
    EXPECT_EQ(JOLV_CopyString("x"), nullptr);
    EXPECT_NE(log().find("JOLV_CopyString alloc Memory"), std::string::npos);

    char* text = nullptr;
    // Appending to a null text starts a new one. The append returns the text itself, so a copy is
    // made for take_text to free, and text stays alive for the next step.
    EXPECT_EQ(take_text(JOLV_CopyString(JOLV_string_append(&text, "ab"))), "ab");
    char* grown = JOLV_string_append(&text, "cd");
    EXPECT_EQ(grown, text);
    EXPECT_STREQ(text, "abcd");
    // Appending null changes nothing and still returns the text, so null as a result means failure
    // alone.
    EXPECT_EQ(JOLV_string_append(&text, nullptr), text);
    EXPECT_STREQ(text, "abcd");

    // On a failed growth the old block remains valid and still belongs to the caller; assigning
    // the returned null to the only pointer would lose it.
    VT_fail_call("HPA_realloc", 1, 2002);
    char* kept = text;
    EXPECT_EQ(JOLV_string_append(&text, "ef"), nullptr);
    EXPECT_EQ(text, kept);
    EXPECT_STREQ(text, "abcd");
    HPA_free(text);
}

TEST_F(ItemLookup, TemporaryDirectoryFromTheFirstSetVariable) {
    // The variables are removed one after another to show the order: TEMP wins over TMP,
    // SystemRoot gets "/temp" added, and with none of them left the answer is "/tmp".
    unsetenv("VL_TMP_DIR");
    setenv("TEMP", "/t/emp", 1);
    setenv("TMP", "/t/mp", 1);
    char* dir = nullptr;
    getTmpDir(&dir);
    EXPECT_EQ(take_text(dir), "/t/emp");
    unsetenv("TEMP");
    unsetenv("TMP");
    setenv("SystemRoot", "/sys", 1);
    getTmpDir(&dir);
    EXPECT_EQ(take_text(dir), "/sys/temp");
    unsetenv("SystemRoot");
    getTmpDir(&dir);
    EXPECT_EQ(take_text(dir), "/tmp");
    setenv("TEMP", dir_.path().c_str(), 1);
}

// The default job root <temp>/job: made (0755 under the umask) when missing, kept when it is a folder of
// this user; a link (to a folder or to nowhere), a file, or no temporary folder at all refuse it with an
// error line, and nothing is made where a link points.
TEST_F(ItemLookup, DefaultJobRootIsAFolderOfTheProcessOwnAndNeverALink) {
    const std::string root = dir_.file("job"), target = dir_.file("target"), nowhere = dir_.file("nowhere");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const struct {
        const char* what;
        std::function<void()> plant;
        int status;
    } cases[] = {
        {"missing", [] {}, 0},
        {"a folder of its own", [&] { mkdir(root.c_str(), 0700); }, 0},
        {"a link to a folder", [&] { ASSERT_EQ(symlink(target.c_str(), root.c_str()), 0); }, 1},
        {"a link to nowhere", [&] { ASSERT_EQ(symlink(nowhere.c_str(), root.c_str()), 0); }, 1},
        {"a file", [&] { jolvtest::write_file(root, "x"); }, 1},
        {"no temporary folder", [&] { setenv("TEMP", dir_.file("none").c_str(), 1); }, 1},
        // Only root can give a folder to another user; other runs leave this case out.
        {"another user's folder",
         [&] {
             mkdir(root.c_str(), 0755);
             ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
         },
         1},
    };
    // umask can be read only by setting it, so the second call restores the old mask at once.
    const mode_t mask = umask(0);
    umask(mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's folder" && geteuid() != 0) continue;
        c.plant();
        // Worked out after the plant step, because the case without a temporary folder changes
        // TEMP.
        const std::string expected = std::string(std::getenv("TEMP")) + "/job";
        const size_t errors_before = jolvtest::occurrences(log(), "ERROR: ");
        char* text = nullptr;
        EXPECT_EQ(JOLV_getDefaultJobRoot(&text), c.status);
        EXPECT_EQ(take_text(text), expected) << "handed out in either case";
        // A refusal adds exactly one error line and a success adds none; counting from the state
        // before the call keeps earlier cases out.
        EXPECT_EQ(jolvtest::occurrences(log(), "ERROR: "), static_cast<int>(errors_before) + (c.status ? 1 : 0));
        struct stat st;
        if (c.status == 0) {
            ASSERT_EQ(lstat(root.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            if (std::string(c.what) == "missing") {
                EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask);
            }
        }
        EXPECT_NE(lstat(nowhere.c_str(), &st), 0) << "nothing made where a link points";
        // rmdir succeeds only on an empty folder, so this doubles as the check that nothing was
        // written through the link. The folder is made again for the next case.
        EXPECT_EQ(rmdir(target.c_str()), 0) << "the link's folder is still empty";
        mkdir(target.c_str(), 0700);
        // lstat looks at the link itself, so a link to a folder is unlinked and not taken for a
        // folder. The name has to be free again, since symlink fails on one that exists.
        if (lstat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) rmdir(root.c_str());
        else unlink(root.c_str());
        setenv("TEMP", dir_.path().c_str(), 1);
    }
}

// The local time, the month counted from 0: the date of the clock read before and after it (asked again
// should a day have ended in between).
TEST_F(ItemLookup, LocalTimeWithMonthFromZero) {
    auto local_today = [] {
        std::time_t t = std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        return local;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::tm before = local_today();
        date_s now{};
        JOLV_GetTime(&now);
        // If midnight passes between the two clock readings, the result could belong to either
        // day, so the attempt is repeated.
        if (local_today().tm_mday != before.tm_mday) continue;
        EXPECT_EQ(now.year, before.tm_year + 1900);
        EXPECT_EQ(now.month, before.tm_mon);
        EXPECT_EQ(now.day, before.tm_mday);
        return;
    }
    ADD_FAILURE() << "a day ended during every attempt";
}

TEST_F(ItemLookup, RelationTypeBetweenTwoObjects) {
    tag_t a = VT_create_workspace_object("Folder", "a");
    tag_t b = VT_create_workspace_object("Text", "b");
    tag_t c = VT_create_workspace_object("Text", "c");
    // The relation runs from a to b; c is left unrelated for the second half of the test.
    tag_t ref = VT_relate(a, b, "ROMB_reference");
    (void)ref;
    tag_t type = 0;
    char name[33] = "old";
    EXPECT_EQ(JOLV_ask_attachment_type(a, b, &type, name), 0);
    tag_t expected = 0;
    LNK_find_relation_type("ROMB_reference", &expected);
    EXPECT_EQ(type, expected);
    EXPECT_STREQ(name, "ROMB_reference");
    type = 0;
    // No relation is a success with type 0 and an empty name, which must replace the name left
    // from the call before.
    EXPECT_EQ(JOLV_ask_attachment_type(a, c, &type, name), 0);
    EXPECT_EQ(type, 0u);
    EXPECT_STREQ(name, "");
}

TEST_F(ItemLookup, ReplicasAreItemsOfOtherSites) {
    VT_define_site(1, "here");
    VT_define_site(2, "there");
    tag_t local = VT_build_item(nullptr, "L", "l", "").item;
    tag_t foreign = VT_build_item(nullptr, "F", "f", "").item;
    VT_set_owning_site(foreign, 2);
    tag_t explicit_local = VT_build_item(nullptr, "E", "e", "").item;
    VT_set_owning_site(explicit_local, 1);
    // An item without an owning site, one owned by site 1 and a null tag all count as local; only
    // the one owned by site 2 is a replica.
    struct Case {
        tag_t item;
        bool replica;
    } cases[] = {{local, false}, {foreign, true}, {explicit_local, false}, {NULLTAG, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so an output left untouched fails the
        // check.
        bool replica = !c.replica;
        EXPECT_EQ(JOLV_isItemReplica(c.item, &replica), 0);
        EXPECT_EQ(replica, c.replica) << c.item;
    }
    // Even for a true replica the answer falls back to false when the own site cannot be read, so
    // the status has to be looked at first.
    VT_fail_call("KDB_site_id", 1, 6161);
    bool replica = true;
    EXPECT_EQ(JOLV_isItemReplica(foreign, &replica), 6161);
    EXPECT_FALSE(replica);
}

TEST_F(ItemLookup, SplitAtTheFirstSeparator) {
    struct Case {
        const char* text;
        const char* head;
        const char* tail;
    } cases[] = {{"a:b:c", "a", "b:c"}, {"abc", "abc", ""}, {"ab:", "ab", ""}, {":x", "", "x"}};
    for (const Case& c : cases) {
        char head[16] = "?", tail[16] = "?";
        EXPECT_EQ(JOLV_splitToFirstSeparator(c.text, ':', head, tail), 0);
        EXPECT_STREQ(head, c.head) << c.text;
        EXPECT_STREQ(tail, c.tail) << c.text;
    }
    EXPECT_NE(log().find(" separator is [:]\n"), std::string::npos);
}

}  // namespace
