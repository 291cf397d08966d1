// The attach handlers: primary objects by a relation, part-family members and objects found by
// object-path rows, the status expression of their rows and the growable tag list they collect into.
#include <jolv/jolv_ah_attach.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_ah_attach.hpp"
#include "jolv_tag_list.hpp"

namespace {

using jolvtest::HandlerTest;
using Tags = std::vector<tag_t>;
using jolvtest::ArgList;

// Tests the attach handlers from their building blocks upwards: the status expression, the two
// growable tag lists, then the handlers on a job's root task. A handler test builds objects and
// relations, attaches the starting objects, runs the handler with its arguments and compares the
// target and reference attachments in order. That order follows the order in which relations and
// rows were set up, so moving a setup line changes the expected lists. Argument errors are read
// from the error stack and the log, and new_job() gives a further run an empty root task.
constexpr int kMissingArgument = 33032;

// ---- The status expression ----

struct RegexCase {
    // Entries may be null or empty; the function is expected to pass over them.
    std::vector<const char*> allowed, disallowed;
    const char* expected;
};

// An allowed name becomes (^name$), and the disallowed names share one negative lookahead; the
// parts are joined by |. For Released allowed and Obsolete disallowed, Released matches the first
// part, Pending the second and Obsolete neither.
TEST(StatusRegex, AllowAndDisallowListsGiveOneExpression) {
    // The words any and none are read without regard to case, and none also with a leading $. They
    // turn into (..*) for some status and (^$) for no status, with their meanings swapped in the
    // disallow list, and stay outside the lookahead. Two empty lists give an empty expression.
    const RegexCase cases[] = {
        {{"Released"}, {"Obsolete"}, "(^Released$)|^(?!(Obsolete$)).*$"},  // the allow list does not narrow
        {{"any"}, {}, "(..*)"},
        {{"ANY"}, {}, "(..*)"},
        {{}, {"none"}, "(..*)"},
        {{}, {"$NONE"}, "(..*)"},
        {{}, {"any"}, "(^$)"},
        {{"none", "Released"}, {}, "(^$)|(^Released$)"},
        {{}, {"Obsolete", "Withdrawn"}, "^(?!(Obsolete$)|(Withdrawn$)).*$"},
        {{"", nullptr, "Released"}, {nullptr, "", "Obsolete"}, "(^Released$)|^(?!(Obsolete$)).*$"},
        {{"Released"}, {"none", "any"}, "(^Released$)|(..*)|(^$)"},
        {{}, {}, ""},
    };
    for (const RegexCase& c : cases) {
        // The function takes char** as the argument parser would supply it, so the constant
        // literals are cast and collected in arrays of their own.
        std::vector<char*> allowed, disallowed;
        for (const char* s : c.allowed) allowed.push_back(const_cast<char*>(s));
        for (const char* s : c.disallowed) disallowed.push_back(const_cast<char*>(s));
        std::string regex;
        EXPECT_EQ(CreateRegexForStatusAllowAndDisallow(static_cast<int>(allowed.size()), allowed.data(),
                                                       static_cast<int>(disallowed.size()), disallowed.data(), &regex),
                  0);
        EXPECT_EQ(regex, c.expected);
    }
}

TEST(StatusRegex, LongListsAreNotCut) {
    std::vector<std::string> names;
    for (int i = 0; i < 600; ++i) names.push_back("Status_" + std::to_string(i));
    std::vector<char*> disallowed;
    // These pointers go into the strings of names, which must not grow or change from here on.
    for (std::string& n : names) disallowed.push_back(&n[0]);
    std::string regex;
    CreateRegexForStatusAllowAndDisallow(0, nullptr, static_cast<int>(disallowed.size()), disallowed.data(), &regex);
    // 600 names at 12 to 14 characters, such as (Status_0$)|, come to roughly 8300 characters,
    // well beyond this bound. The start and end checks below show that neither the first nor the
    // last name was lost.
    EXPECT_GT(regex.size(), 4000u);
    EXPECT_EQ(regex.compare(0, 16, "^(?!(Status_0$)|"), 0);
    const std::string end = "|(Status_599$)).*$";
    EXPECT_EQ(regex.compare(regex.size() - end.size(), end.size(), end), 0);
}

// ---- The tag list ----

class TagList : public HandlerTest {
protected:
    // The array comes from the platform's heap and belongs to the caller of AddToTagList, so the
    // test has to free it.
    void TearDown() override {
        HPA_free(list);
        HandlerTest::TearDown();
    }
    // AddToTagList keeps no state of its own: the caller holds room, fill and array, and passes
    // the same three to every call. Both numbers count tags, not bytes.
    int capacity = 0, count = 0;
    tag_t* list = nullptr;
};

// The list grows when an addition would fill the last slot, not when it is already full. With room
// for 200, the 199th tag still fits and the 200th makes it 400, so one slot stays spare.
TEST_F(TagList, GrowsBy200AndKeepsEachTagOnceUnlessDuplicatesAreAllowed) {
    bool added = false;
    ASSERT_EQ(AddToTagList(1, &capacity, &count, &list, &added, false), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(capacity, 200);
    EXPECT_EQ(count_in_log("Initial allocation\n"), 1);
    // Tags 2 to 199 bring the count to 199, the last fill that needs no growth.
    for (tag_t t = 2; t < 200; ++t) ASSERT_EQ(AddToTagList(t, &capacity, &count, &list, &added, false), 0);
    EXPECT_EQ(capacity, 200) << "199 tags fit without growing";
    EXPECT_EQ(count_in_log("Re-allocation"), 0);
    ASSERT_EQ(AddToTagList(200, &capacity, &count, &list, &added, false), 0);
    EXPECT_EQ(capacity, 400) << "the 200th add grows the list";
    // The trace names the room before growing, so it says 200 while the capacity is already 400.
    EXPECT_EQ(count_in_log("Re-allocation to 200 elements\n"), 1);
    EXPECT_EQ(count, 200);
    // Growing must keep the tags and their order.
    for (tag_t t = 1; t <= 200; ++t) ASSERT_EQ(list[t - 1], t);

    // A duplicate is no error: the call returns 0 and reports through added that the list stayed
    // as it was.
    ASSERT_EQ(AddToTagList(7, &capacity, &count, &list, &added, false), 0);
    EXPECT_FALSE(added);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(count_in_log("Revision 7 already in list\n"), 1);
    // With duplicates allowed the same tag is appended, here as the 201st entry at index 200.
    ASSERT_EQ(AddToTagList(7, &capacity, &count, &list, &added, true), 0);
    EXPECT_TRUE(added);
    EXPECT_EQ(count, 201);
    EXPECT_EQ(list[200], 7u);
}

TEST_F(TagList, RefusedMemoryLeavesTheListAsItWas) {
    // Starts as true so that the check below proves the function clears it on failure.
    bool added = true;
    VT_fail_call("HPA_alloc", 1, 2002);
    EXPECT_EQ(AddToTagList(1, &capacity, &count, &list, &added, false), 2002);
    EXPECT_FALSE(added);
    EXPECT_EQ(list, nullptr);
    VT_clear_failures();
    // Fills up to 199 so that the next addition is the one that has to call HPA_realloc.
    for (tag_t t = 1; t < 200; ++t) ASSERT_EQ(AddToTagList(t, &capacity, &count, &list, &added, false), 0);
    VT_fail_call("HPA_realloc", 1, 2002);
    EXPECT_EQ(AddToTagList(200, &capacity, &count, &list, &added, false), 2002);
    EXPECT_FALSE(added);
    EXPECT_EQ(capacity, 200);
    EXPECT_EQ(count, 199);
    // The old array must still be valid and in use after the refused growth; its last tag is read
    // to show it.
    EXPECT_EQ(list[198], 199u);
}

// The list the handlers collect into: each tag once in the order of its first addition, with the traces
// of AddToTagList, and room that doubles (200, 400, 800, 1600) instead of growing by 200.
TEST_F(TagList, HeldListKeepsEachTagOnceAndDoublesItsRoom) {
    HeldTagList held;
    Tags expected;
    for (tag_t t = 1; t <= 1000; ++t) {
        bool added = false;
        ASSERT_EQ(held.add(t, &added), 0);
        EXPECT_TRUE(added) << t;
        expected.push_back(t);
        // t / 2 + 1 is at most t for every t from 1 up (1 gives 1, 2 gives 2, 3 gives 2), so the
        // tag is in the list by now.
        ASSERT_EQ(held.add(t / 2 + 1, &added), 0);  // a tag added before
        EXPECT_FALSE(added) << t;
    }
    EXPECT_EQ(Tags(held.list, held.list + held.count), expected);
    // The 200th, 400th and 800th additions double the room, which leaves 1600 for 1000 tags.
    // Growing by 200 would have ended at 1200.
    EXPECT_EQ(held.capacity, 1600);
    EXPECT_TRUE(held.holds(1000));
    EXPECT_FALSE(held.holds(1001));
    EXPECT_EQ(count_in_log("Initial allocation\n"), 1);
    for (const char* line : {"Re-allocation to 200 elements\n", "Re-allocation to 400 elements\n",
                             "Re-allocation to 800 elements\n"})
        EXPECT_EQ(count_in_log(line), 1) << line;
    // The common prefix is counted as well, which rules out a fourth growth under some other
    // number.
    EXPECT_EQ(count_in_log("Re-allocation to "), 3);
    EXPECT_EQ(count_in_log("Revision 7 already in list\n"), 2) << "added again after 12 and 13";
    // Refused duplicates do not write this line, so it counts true additions: 1000 out of 2000
    // calls.
    EXPECT_EQ(count_in_log("Adding element to bottom of the list\n"), 1000);
}

TEST_F(TagList, HeldListRefusedRoomLeavesTheTagUnheld) {
    HeldTagList held;
    bool added = true;
    VT_fail_call("HPA_alloc", 1, 2002);
    EXPECT_EQ(held.add(1, &added), 2002);
    EXPECT_FALSE(added);
    EXPECT_EQ(held.list, nullptr);
    EXPECT_FALSE(held.holds(1));
    VT_clear_failures();
    for (tag_t t = 1; t < 200; ++t) ASSERT_EQ(held.add(t, &added), 0);
    VT_fail_call("HPA_realloc", 1, 2002);
    EXPECT_EQ(held.add(200, &added), 2002);
    EXPECT_FALSE(added);
    EXPECT_EQ(held.capacity, 200);
    EXPECT_EQ(held.count, 199);
    // The lookup must not know a tag that the array has no room for. If it did, the retry below
    // would be turned away as a duplicate and the tag would be lost.
    EXPECT_FALSE(held.holds(200));
    VT_clear_failures();
    // This add needs the growth that was refused before, so it also shows that the list can still
    // grow after a failure.
    EXPECT_EQ(held.add(200, &added), 0);
    EXPECT_TRUE(added) << "the refused tag goes in once there is room";
    EXPECT_EQ(held.count, 200);
    EXPECT_EQ(held.list[199], 200u);
}

// ---- The handlers ----

class AttachTest : public HandlerTest {
protected:
    // A fresh job for each case of a table; its root task becomes `root`.
    void new_job() {
        // Static, so that job names stay unique across the tests of the process and not just
        // within one.
        static int n = 0;
        job = VT_create_job(("job" + std::to_string(++n)).c_str(), &root);
    }
    // Returns the first revision of the list, which is the latest one only when revs names a
    // single revision.
    tag_t revision(const char* id, const char* revs = "A") { return item(id, revs).revs[0]; }
    // Writes code/severity and a blank for each entry, so one missing-argument error reads
    // "33032/3 " with the blank at the end.
    std::string stack_text() const {
        std::string s;
        for (const StackEntry& e : errors()) s += std::to_string(e.code) + "/" + std::to_string(e.severity) + " ";
        return s;
    }
};

// A dataset held by two revisions and a folder by ROMB_specification, and by a revision by another relation.
class AttachPrimaryTest : public AttachTest {
protected:
    void SetUp() override {
        AttachTest::SetUp();
        spec = dataset("spec");
        r1 = revision("000100");
        r2 = revision("000200");
        folder = grant(VT_create_workspace_object("Folder", "drawings"));
        other = revision("000300");
        // The holders are related in the order r1, folder, r2, and the expected lists below repeat
        // that order rather than the order of creation.
        relate(r1, spec, "ROMB_specification");
        relate(folder, spec, "ROMB_specification");
        relate(r2, spec, "ROMB_specification");
        relate(other, spec, "ROMB_reference");
    }
    tag_t spec = 0, r1 = 0, r2 = 0, folder = 0, other = 0;
};

struct PrimaryCase {
    std::vector<const char*> args;
    int specAttachment;  // how the dataset is attached
    Tags targets, references;  // the attachments afterwards, besides the dataset
};

TEST_F(AttachPrimaryTest, AttachesTheHoldersByTheRelation) {
    const int target = WKF_target_attachment, reference = WKF_reference_attachment;
    // Without options the handler reads targets and attaches to targets. Both -to_att and
    // -att_type choose the destination, and an empty -type does not filter. Attachment type 9 is
    // reached by task and all but not by both, and an unknown -from_att finds nothing on the
    // reference. Argument names ignore case, and $REL is replaced by its keyword value.
    const PrimaryCase cases[] = {
        {{"-relation=ROMB_specification"}, target, {r1, folder, r2}, {}},
        {{"-relation=ROMB_specification", "-to_att=reference"}, target, {}, {r1, folder, r2}},
        {{"-relation=ROMB_specification", "-att_type=REFERENCE"}, target, {}, {r1, folder, r2}},
        {{"-relation=ROMB_specification", "-to_att=target"}, target, {r1, folder, r2}, {}},
        {{"-relation=ROMB_specification", "-type=ItemRevision"}, target, {r1, r2}, {}},
        {{"-relation=ROMB_specification", "-type="}, target, {r1, folder, r2}, {}},
        {{"-relation=ROMB_reference"}, target, {other}, {}},
        {{"-relation=ROMB_specification"}, reference, {}, {}},  // only targets are read
        {{"-relation=ROMB_specification", "-from_att=reference"}, reference, {r1, folder, r2}, {}},
        {{"-relation=ROMB_specification", "-from_att=task"}, 9, {r1, folder, r2}, {}},
        {{"-relation=ROMB_specification", "-from_att=both"}, 9, {}, {}},
        {{"-relation=ROMB_specification", "-from_att=all"}, 9, {r1, folder, r2}, {}},
        {{"-relation=ROMB_specification", "-from_att=nonsense"}, reference, {}, {}},
        {{"-RELATION=$REL"}, target, {r1, folder, r2}, {}},
    };
    for (const PrimaryCase& c : cases) {
        SCOPED_TRACE(std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : ""));
        // A fresh root task, because attachments left from the previous case would count as
        // already attached.
        new_job();
        keyword("$REL", "ROMB_specification");
        attach(spec, c.specAttachment);
        ArgList list(c.args);
        ASSERT_EQ(JOLV_AH_AttachPrimary({root, kCompleteAction, list.get()}), 0);
        Tags targets = attachments(WKF_target_attachment), references = attachments(WKF_reference_attachment);
        Tags expectedTargets = c.targets, expectedReferences = c.references;
        // The dataset was attached before the handler ran, so it stands at the head of its own
        // list. With type 9 it belongs to neither list, and the expectations stay as written.
        if (c.specAttachment == target) expectedTargets.insert(expectedTargets.begin(), spec);
        if (c.specAttachment == reference) expectedReferences.insert(expectedReferences.begin(), spec);
        EXPECT_EQ(targets, expectedTargets);
        EXPECT_EQ(references, expectedReferences);
        EXPECT_EQ(VT_error_count(), 0);
    }
    EXPECT_EQ(count_in_log("Argument = [RELATION]\tValue = [$REL]\n"), 1) << "the trace shows the raw value";
    EXPECT_GT(count_in_log(" ->JOLV_AH_AttachPrimary "), 0);
    EXPECT_GT(count_in_log(" <-JOLV_AH_AttachPrimary "), 0);
}

TEST_F(AttachPrimaryTest, WithoutARelationNothingIsAttached) {
    // Three ways to lack the value: no argument at all, an empty value, and the name without an
    // equals sign. A valid -type beside it does not help.
    for (std::initializer_list<const char*> args :
         {std::initializer_list<const char*>{}, {"-relation="}, {"-relation", "-type=ItemRevision"}}) {
        new_job();
        attach(spec);
        // Cleared per round, so that stack_text() shows the entry of this run alone.
        DGN_clear_errors();
        EXPECT_EQ(run_action(JOLV_AH_AttachPrimary, args), kMissingArgument);
        EXPECT_EQ(stack_text(), "33032/3 ");
        EXPECT_EQ(attachments(WKF_target_attachment), Tags{spec});
    }
    EXPECT_EQ(count_in_log("JOLV-AH-attachPrimaryRelatedObjects: missing required argument (-relation)\n"), 3);
}

// The allow list does not narrow the disallow list: every status that is not disallowed, and no
// status at all, passes; an object that carries a disallowed status among others does not.
TEST_F(AttachTest, AllowAndDisallowTogetherAcceptWhatIsNotDisallowed) {
    tag_t spec = dataset("spec");
    tag_t pending = revision("000100"), bare = revision("000200"), mixed = revision("000300"),
          released = revision("000400"), obsolete = revision("000500");
    // Obsolete goes onto mixed after Released; the -latest_status_only run at the end depends on
    // that order.
    status(pending, "Pending");
    status(mixed, "Released");
    status(mixed, "Obsolete");
    status(released, "Released");
    status(obsolete, "Obsolete");
    for (tag_t holder : {pending, bare, mixed, released, obsolete}) relate(holder, spec, "ROMB_specification");
    attach(spec);
    EXPECT_EQ(run_action(JOLV_AH_AttachPrimary,
                         {"-relation=ROMB_specification", "-status_allow=Released", "-status_disallow=Obsolete"}),
              0);
    // Pending and bare pass through the second half of the expression. Mixed stays out although
    // its Released matches the first half: one disallowed status is enough to reject the object.
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{spec, pending, bare, released}));
    EXPECT_EQ(count_in_log("Regex for status allow/disallow: (^Released$)|^(?!(Obsolete$)).*$\n"), 1);

    new_job();
    attach(spec);
    // The blank after the comma does not belong to the name, since Pending is found. With an allow
    // list alone, an object needs a status, so bare is no longer attached.
    EXPECT_EQ(run_action(JOLV_AH_AttachPrimary, {"-relation=ROMB_specification", "-status_allow=Released, Pending"}),
              0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{spec, pending, mixed, released})) << "one status suffices";

    new_job();
    attach(spec);
    // Mixed is judged by Obsolete, the status it got last, and passes along with obsolete;
    // released carries nothing that is allowed.
    EXPECT_EQ(run_action(JOLV_AH_AttachPrimary,
                         {"-relation=ROMB_specification", "-status_allow=Obsolete", "-latest_status_only"}),
              0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{spec, mixed, obsolete}));
}

TEST_F(AttachTest, RelatedObjectsAreAttachedOnceAndNeverAgain) {
    tag_t start = revision("000100");
    tag_t a = grant(VT_create_workspace_object("Folder", "Alpha"));
    tag_t b = grant(VT_create_workspace_object("Folder", "Beta"));
    tag_t c = grant(VT_create_workspace_object("Folder", "Gamma"));
    relate(start, a, "ROMB_reference");
    relate(start, b, "ROMB_reference");
    relate(start, c, "ROMB_specification");
    attach(start);
    attach(b, WKF_reference_attachment);
    // A row gives the direction and relation and, after the semicolon, a pattern for the name.
    // Both rows find Alpha, the second also finds Beta, and Gamma hangs on a relation that no row
    // follows.
    EXPECT_EQ(run_action(JOLV_AH_attachRelatedObjects,
                         {"-path=PRIM2SEC:ROMB_reference;^Al.*", "-path=PRIM2SEC:ROMB_reference"}),
              0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{start, a})) << "Alpha once; Beta is a reference already";
    EXPECT_EQ(attachments(WKF_reference_attachment), Tags{b});
    // The number in the trace is what remains after duplicates and existing attachments are
    // dropped: one of the two objects found.
    EXPECT_EQ(count_in_log("Adding 1 new target attachments\n"), 1);
}

TEST_F(AttachTest, PathRowsComeFromArgumentsOrAPreference) {
    tag_t start = revision("000100");
    tag_t a = grant(VT_create_workspace_object("Folder", "Alpha"));
    tag_t b = grant(VT_create_workspace_object("Folder", "Beta"));
    relate(start, a, "ROMB_reference");
    relate(start, b, "ROMB_reference");
    attach(start);
    const char* rows[] = {"PRIM2SEC:ROMB_reference;^Be.*"};
    VT_set_preference("ATTACH_ROWS", 1, rows);
    // The arguments are worked through in order: -path collects the Alpha row, then -path_pref
    // puts its Beta row in its place.
    EXPECT_EQ(run_action(JOLV_AH_attachRelatedObjects, {"-path=PRIM2SEC:ROMB_reference;^Al.*",
                                                        "-path_pref=ATTACH_ROWS", "-to_att=reference"}),
              0);
    EXPECT_EQ(attachments(WKF_reference_attachment), Tags{b}) << "the preference's rows replace the -path rows";
    EXPECT_EQ(count_in_log("Adding 1 new reference attachments\n"), 1);

    new_job();
    attach(start);
    // The same two arguments the other way round: the preference sets the list first, then -path
    // adds to it, so Beta is found before Alpha.
    EXPECT_EQ(run_action(JOLV_AH_attachRelatedObjects,
                         {"-path_pref=ATTACH_ROWS", "-path=PRIM2SEC:ROMB_reference;^Al.*"}),
              0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{start, b, a})) << "a later -path is appended";
}

TEST_F(AttachTest, RelatedObjectsNeedRows) {
    tag_t start = revision("000100");
    attach(start);
    VT_set_preference("EMPTY_ROWS", 0, nullptr);
    // An empty preference, an unknown preference and no argument at all end alike: without any
    // rows the handler reports the missing argument instead of succeeding with nothing to do.
    for (std::initializer_list<const char*> args :
         {std::initializer_list<const char*>{"-path_pref=EMPTY_ROWS"}, {"-path_pref=NO_SUCH_PREFERENCE"}, {}}) {
        DGN_clear_errors();
        EXPECT_EQ(run_action(JOLV_AH_attachRelatedObjects, args), kMissingArgument);
        EXPECT_EQ(stack_text(), "33032/3 ");
    }
    EXPECT_EQ(count_in_log("JOLV-AH-attach-related-objects: missing required argument (-path= or -path_pref=)\n"), 3);
    EXPECT_EQ(attachments(WKF_target_attachment), Tags{start});
}

TEST_F(AttachTest, AFailingEvaluationAttachesNothing) {
    tag_t first = revision("000100"), second = revision("000200");
    tag_t a = grant(VT_create_workspace_object("Folder", "Alpha"));
    tag_t b = grant(VT_create_workspace_object("Folder", "Beta"));
    relate(first, a, "ROMB_reference");
    relate(second, b, "ROMB_reference");
    attach(first);
    attach(second);
    // The first input has been evaluated and Alpha found by the time this call fails.
    VT_fail_call("LNK_list_secondary_objects_only", 2, 515001);  // the second input's evaluation
    EXPECT_EQ(run_action(JOLV_AH_attachRelatedObjects, {"-path=PRIM2SEC:ROMB_reference"}), 515001);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{first, second}));
    // The handler evaluates all inputs before it attaches, so a late failure leaves the task
    // untouched. The counter shows that no attachment was tried, not merely that none remained.
    EXPECT_EQ(VT_call_count("WKF_add_attachments"), 0);
}

// Each target's item references folders; their items' latest revisions are attached once, in the order
// first found.
TEST_F(AttachTest, PartfamilyMembersAreTheLatestRevisionsOfTheFoldersItems) {
    VT_item_t family1 = item("F-1", "A"), family2 = item("F-2", "A");
    VT_item_t x = item("X", "A,B"), y = item("Y", "A"), z = item("Z", "A,B,C");
    tag_t f1 = grant(VT_create_workspace_object("Folder", "family one"));
    tag_t f2 = grant(VT_create_workspace_object("Folder", "family two"));
    tag_t note = dataset("note");
    // The dataset among the contents is no item and has no revisions, so it must be passed over
    // without an error.
    tag_t contents1[] = {x.item, y.item, note};
    tag_t contents2[] = {z.item, y.item};
    VT_set_prop_tags(f1, "contents", 3, contents1);
    VT_set_prop_tags(f2, "contents", 2, contents2);
    // The folders hang on the items while the targets are revisions, so the handler has to go from
    // a target to its item first.
    relate(family1.item, f1, "ROMB_reference");
    relate(family2.item, f2, "ROMB_reference");
    // The first folder is reached from both families, and Y also lies in both folders; neither may
    // lead to a second attachment.
    relate(family2.item, f1, "ROMB_reference");
    attach(family1.revs[0]);
    attach(family2.revs[0]);
    EXPECT_EQ(run_action(JOLV_AH_attachPartfamilyMembers, {}), 0);
    // Family one yields X and Y, family two adds Z. The latest revisions are B of X (revs[1]), A
    // of Y (revs[0]) and C of Z (revs[2]).
    EXPECT_EQ(attachments(WKF_target_attachment),
              (Tags{family1.revs[0], family2.revs[0], x.revs[1], y.revs[0], z.revs[2]}));
    EXPECT_EQ(VT_error_count(), 0);

    new_job();
    status(z.revs[2], "Released");
    attach(family2.revs[0]);
    // X and Y carry no status and stay out even though the allow list says none; the Released
    // revision of Z is what remains.
    EXPECT_EQ(run_action(JOLV_AH_attachPartfamilyMembers, {"-status=Released", "-status_allow=none"}), 0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{family2.revs[0], z.revs[2]})) << "-status filters in mode 2";
}

// Each export as the entry library binds it and the server calls it.
TEST_F(AttachTest, TheThreeHandlersRunThroughTheServer) {
    // The first name is the one the server is called with, the second the exported function that
    // it must reach.
    bind_action("JOLV-AH-attachPrimaryRelatedObjects", "JOLV_AH_AttachPrimary");
    bind_action("JOLV-AH-attachPartfamilyMembers", "JOLV_AH_attachPartfamilyMembers");
    bind_action("JOLV-AH-attach-related-objects", "JOLV_AH_attachRelatedObjects");
    tag_t spec = dataset("spec");
    VT_item_t family = item("F-1", "A"), member = item("M", "A,B");
    tag_t folder = grant(VT_create_workspace_object("Folder", "family"));
    tag_t contents[] = {member.item};
    VT_set_prop_tags(folder, "contents", 1, contents);
    relate(family.item, folder, "ROMB_reference");
    // The dataset hangs on the family's revision and the folder on its item, which lets the
    // handlers run as a chain, with the attachments of one serving as input to the next.
    relate(family.revs[0], spec, "ROMB_specification");
    attach(spec);
    keyword("$REL", "ROMB_specification");

    EXPECT_EQ(call_action("JOLV-AH-attachPrimaryRelatedObjects", {"-relation=$REL"}), 0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{spec, family.revs[0]}));
    // Starts from the family revision that the call before attached; the folder then leads to the
    // member, whose latest revision is B.
    EXPECT_EQ(call_action("JOLV-AH-attachPartfamilyMembers", {}), 0);
    EXPECT_EQ(attachments(WKF_target_attachment), (Tags{spec, family.revs[0], member.revs[1]}));
    EXPECT_EQ(call_action("JOLV-AH-attach-related-objects", {"-path=ITEM", "-to_att=reference"}), 0);
    // The row ITEM leads from a revision to its item. The two attached revisions give two items,
    // and the dataset adds none.
    EXPECT_EQ(attachments(WKF_reference_attachment), (Tags{family.item, member.item}));
    EXPECT_EQ(call_action("JOLV-AH-attach-related-objects", {}), kMissingArgument);
    // A single entry also shows that the three successful calls before left nothing on the stack.
    EXPECT_EQ(stack_text(), "33032/3 ");
    // The trace prints the name as it was given, here in lower case, and the keyword before it is
    // replaced.
    EXPECT_EQ(count_in_log("Argument = [relation]\tValue = [$REL]\n"), 1);
    // The leaving trace of every handler must be there, including the one whose last call ended in
    // an error.
    for (const char* name : {"JOLV_AH_AttachPrimary", "JOLV_AH_attachPartfamilyMembers", "JOLV_AH_attachRelatedObjects"})
        EXPECT_GT(count_in_log(std::string(" <-") + name + " "), 0) << name;
}

}  // namespace
