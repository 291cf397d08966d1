// The status manager as a client runs it through the user service JOLV_StatusManager (bound in
// libsvhooks.ini): the type gate, the three passes with the bypass around the attribute pass, and the
// traversal entries that carry each pass to the objects around the start object.
#include <velmora/dgn.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jolv_statmgr.hpp"
#include "service_fixture.hpp"

namespace {

using namespace jolvtest;
using namespace jolv::statmgr;

// The logged-in user gets CHANGE and WRITE on each object made through item() or grant(), so a
// refusal comes from what the test itself sets up. part holds the revisions A, B and C as rev(0),
// rev(1) and rev(2).
class StatusManagerService : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        // The tests write jolv_statusmanager.ini several times within one process; with the cache
        // off each run sees the text written last.
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
        VT_define_standard_model();
        VT_seed_text_dataset_type();
        ASSERT_EQ(register_services({{"JOLV_StatusManager", "JOLV_StatusManager",
                                      {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_TYPE"}, "UAX_INT_TYPE"}}),
                  0)
            << log();
        DGN_clear_errors();
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna", "pw", false, "dba");
        VT_login("anna", nullptr);
        VT_define_process_template("Flow", nullptr);
        // Comes last: item() grants to user, which is still 0 until the user has been added above.
        part = item("P-1", "A,B,C");
    }
    void TearDown() override { unsetenv("JOLV_DISABLE_PROPFILE_CACHE"); }
    tag_t grant(tag_t object) {
        for (const char* p : {"CHANGE", "WRITE"}) VT_grant_privilege(object, user, p);
        return object;
    }
    VT_item_t item(const char* id, const char* revs = "A", const char* type = "Item") {
        VT_item_t built = VT_build_item(type, id, "Part", revs);
        grant(built.item);
        grant(built.item_master);
        for (int i = 0; i < built.rev_count; ++i) {
            grant(built.revs[i]);
            grant(built.rev_masters[i]);
        }
        return built;
    }
    void ini(const std::string& text) { write_file(dir.file("jolv_statusmanager.ini"), text); }
    // The run's status, checked to stand in the result while the service itself answers 0.
    int run(const std::string& process, const std::string& type, tag_t object) {
        // Two results are kept apart: the service's own status, checked here to be 0, and the
        // manager's status, which comes back as the service's int result and is what the tests
        // compare.
        ServiceResult r = call("JOLV_StatusManager", {text_arg(process), text_arg(type), tag_arg(object)});
        EXPECT_EQ(r.status, 0) << "the service returns 0";
        EXPECT_TRUE(r.written);
        return r.value;
    }
    std::vector<std::string> statuses(tag_t object) {
        const tag_t* tags = nullptr;
        int n = VT_get_prop_tags(object, "release_status_list", &tags);
        // Copied first, so that the names are read from a list the test owns.
        std::vector<tag_t> held(tags, tags + n);
        std::vector<std::string> names;
        for (tag_t t : held) names.push_back(VT_get_prop_string(t, "name") ? VT_get_prop_string(t, "name") : "?");
        return names;
    }
    bool has_status(tag_t object, const char* name) {
        for (const std::string& s : statuses(object))
            if (s == name) return true;
        return false;
    }
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    // The workflows the object is a target of (the root tasks among its stages).
    int workflows(tag_t object) const {
        const tag_t* stages = nullptr;
        return VT_get_prop_tags(object, "process_stage_list", &stages);
    }
    tag_t rev(int i) const { return part.revs[i]; }
    tag_t user = 0;
    VT_item_t part{};
};

TEST_F(StatusManagerService, SelectedTypesRunAndOthersAreRefused) {
    // The client writes the type in lower case and the section is still found, while the log
    // repeats the type as the client wrote it. Item has no entry under SelectELO, so its run ends
    // with kTypeNotSelected and the item stays without a status.
    ini("[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nSetReleaseState=Released\n");
    EXPECT_EQ(run("Release", "itemrevision", rev(0)), 0) << log();
    EXPECT_TRUE(has_status(rev(0), "Released"));
    EXPECT_EQ(count_in_log("JOLV_StatusManager set Release  on itemrevision:" + std::to_string(rev(0)) + "\n"), 1);

    EXPECT_EQ(run("Release", "Item", part.item), kTypeNotSelected);
    EXPECT_EQ(count_in_log("CJOLV_StatusManager::ManageStatus selected Type:Item not configurated\n"), 1);
    EXPECT_TRUE(statuses(part.item).empty());
}

// The release status given in place of an old one that only this object carried: the old status object is
// deleted, or, while another session holds its lock, left and logged; the object gets its status either way.
TEST_F(StatusManagerService, AnOldStatusLockedByAnotherSessionIsLeftAndTheNewOneSetAllTheSame) {
    ini("[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nPrevReleaseStatus=Old\nSetReleaseState=Released\n");
    // The counter serves three times: it picks a fresh revision, decides on the lock, and is the
    // expected count of the clean-up message, 0 in the free round and 1 in the locked one.
    for (int locked = 0; locked < 2; ++locked) {
        SCOPED_TRACE(locked ? "old status locked by another session" : "old status free");
        const tag_t object = rev(locked);
        const tag_t old = VT_add_release_status(object, "Old", date_s{2016, 5, 1, 0, 0, 0});
        // A release date in the past, so that a date left standing would show up below.
        VT_set_prop_date(object, "date_released", date_s{2016, 5, 1, 0, 0, 0});
        if (locked) VT_lock_by_other_session(old, "bob", "node7");
        EXPECT_EQ(run("Release", "ItemRevision", object), 0) << log();
        EXPECT_EQ(statuses(object), std::vector<std::string>{"Released"});
        date_s released{};
        EXPECT_EQ(PRV_ask_value_date(object, "date_released", &released), 0);
        EXPECT_GT(released.year, 2016) << "dated now";
        EXPECT_EQ(VT_object_exists(old), locked == 1);
        // The message names the old status by its tag, so a message about another status object is
        // not counted.
        EXPECT_EQ(count_in_log("CJOLV_Status1::DelAllState status object " + std::to_string(old) +
                               " left for a later clean-up (33030)\n"),
                  locked);
        EXPECT_EQ(VT_lock_holder(object), 0);
    }
}

TEST_F(StatusManagerService, TheTypeNamedMustBeTheObjectsOrAParentType) {
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    tag_t design = item("D-1", "A", "Design").revs[0];
    // The section follows the type the client names, not the object's own. As ItemRevision the
    // object gets R1; as Design Revision it needs R1 by PrevReleaseStatus and gets R2. R2 alone at
    // the end thus shows that both runs did their work in this order.
    ini("[SelectELO]\nItemRevision=1\nDesign Revision=1\nItem=1\nDataset=1\n"
        "[Release_ItemRevision]\nSetReleaseState=R1\n[Release_Design Revision]\nPrevReleaseStatus=R1\nSetReleaseState=R2\n"
        "[Release_Item]\nSetReleaseState=R3\n[Release_Dataset]\nSetReleaseState=R4\n");
    EXPECT_EQ(run("Release", "ItemRevision", design), 0) << log();
    EXPECT_EQ(run("Release", "Design Revision", design), 0);
    EXPECT_EQ(statuses(design), std::vector<std::string>{"R2"});
    // Both types are selected in the file, so the refusal comes from the comparison with the
    // object. It answers the same kTypeNotSelected as a type that is not selected; the log message
    // tells which it was.
    for (const char* other : {"Item", "Dataset"}) {
        VT_reset_call_counts();
        EXPECT_EQ(run("Release", other, design), kTypeNotSelected) << other;
        EXPECT_EQ(count_in_log(std::string("CJOLV_StatusManager::ManageStatus Type:") + other +
                               " does not match object type Design Revision\n"),
                  1);
        EXPECT_EQ(VT_call_count("GRD__set_application_bypass"), 0) << other;
        EXPECT_EQ(VT_call_count("PRV_save"), 0) << other;
    }
    EXPECT_EQ(statuses(design), std::vector<std::string>{"R2"});
}

struct Snapshot {
    // -1 cannot be a call count, so a hook that was not called fails the checks.
    long checks = -1, saves = -1;
};
void snapshot(void* data) {
    auto* s = static_cast<Snapshot*>(data);
    s->checks = VT_call_count("CKO_is_checked_out");
    s->saves = VT_call_count("PRV_save");
}

TEST_F(StatusManagerService, EveryCheckComesBeforeTheFirstChangeAndTheBypassOnlyAroundTheAttributePass) {
    tag_t spec = grant(VT_create_workspace_object("Text", "spec"));
    VT_relate(rev(0), spec, "ROMB_specification");
    ini("[SelectELO]\nItemRevision=1\n"
        "[Release_ItemRevision]\nChangeNoRek=Rel.ROMB_specification.*\nSetReleaseState=Released\nStartJob=Flow\n"
        "[Release_ROMB_specification.*]\nSetReleaseState=Released\n");
    Snapshot before;
    VT_reset_call_counts();
    // The hook runs ahead of the first bypass call and records the counts at that moment, when the
    // test pass is over and no attribute has been changed. Read after the run, the counts would no
    // longer tell the order.
    VT_before_call("GRD__set_application_bypass", 1, snapshot, &before);
    ASSERT_EQ(run("Release", "ItemRevision", rev(0)), 0) << log();
    EXPECT_EQ(before.checks, 2) << "the revision and its dataset checked";
    EXPECT_EQ(before.saves, 0) << "before any change";
    // One character for each call, 1 for on and 0 for off.
    EXPECT_EQ(VT_application_bypass_calls(), std::string("10"));
    EXPECT_TRUE(has_status(spec, "Released"));
    EXPECT_EQ(VT_call_count("WKF_create_process"), 1);

    tag_t next = item("P-2").revs[0];
    tag_t locked = grant(VT_create_workspace_object("Text", "locked"));
    VT_relate(next, locked, "ROMB_specification");
    // The obstacle sits on the related dataset, not on the start object. The test pass finds it
    // there, and the revision itself stays without a status.
    VT_set_checked_out(locked, true);
    VT_reset_call_counts();
    EXPECT_EQ(run("Release", "ItemRevision", next), kCheckedOut);
    EXPECT_TRUE(statuses(next).empty());
    EXPECT_EQ(VT_call_count("GRD__set_application_bypass"), 0) << "nothing changed";

    ini("[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nPurge=1\nStartJob=Flow\n");
    VT_reset_call_counts();
    EXPECT_NE(run("Release", "ItemRevision", rev(1)), 0) << "a purge of no dataset fails the attribute pass";
    // This record keeps running through VT_reset_call_counts(): the first two characters are from
    // the first run, the checked-out run added none, and the last two are this run's. The bypass
    // is thus switched off after a failure as well.
    EXPECT_EQ(VT_application_bypass_calls(), std::string("1010")) << "off again";
    EXPECT_FALSE(VT_application_bypass());
    EXPECT_EQ(VT_call_count("WKF_create_process"), 0) << "no workflow after a failing attribute pass";
}

TEST_F(StatusManagerService, EachEntryReachesItsObjects) {
    tag_t spec = grant(VT_create_workspace_object("Text", "spec"));
    tag_t sheet = grant(VT_create_workspace_object("Folder", "sheet"));
    VT_relate(rev(2), spec, "ROMB_specification");
    VT_relate(rev(2), sheet, "ROMB_specification");
    tag_t view = grant(VT_create_bom_view(part.item, VT_define_view_type("view")));
    tag_t bvr = grant(VT_create_bvr(view, rev(2), false));
    struct Case {
        const char* what;
        const char* start;  // "item" or "rev" (revision C)
        const char* key;
        std::vector<tag_t> reached;
        std::vector<tag_t> not_reached;
    };
    const std::vector<Case> cases = {
        {"LastItemRevision", "item", "ChangeForward=LastItemRevision", {rev(2)}, {}},
        {"ItemOfRev", "rev", "ChangeForward=ItemOfRev", {part.item}, {}},
        {"BOM", "rev", "ChangeForward=BOM", {bvr}, {}},
        {"Old_BOM", "rev", "ChangeBack=Old_BOM", {bvr}, {}},
        {"Rel.R.*", "rev", "ChangeNoRek=Rel.ROMB_specification.*", {spec, sheet}, {}},
        {"Rel.R.T", "rev", "ChangeNoRek=Rel.ROMB_specification.Text", {spec}, {sheet}},
        {"Old_Rel", "rev", "ChangeNoRek=Old_Rel.ROMB_specification.Folder", {sheet}, {spec}},
        {"unknown word, then", "rev", "ChangeForward=Nope;ItemOfRev", {part.item}, {}},
        {"a;;b stops after a", "rev", "ChangeForward=BOM;;ItemOfRev", {bvr}, {part.item}},
        {"ChangeNoRek follows no key", "rev", "ChangeNoRek=ItemOfRev", {part.item}, {rev(2)}},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string mark = "S" + std::to_string(++round);
        // Every object reached gets the round's status; an item reached leads on to its latest revision. The
        // start's section is named by the type the client gives: for a revision its parent type
        // WorkspaceObject, so that a revision reached (section of its own type) is told from the start.
        const bool fromItem = std::string(c.start) == "item";
        // A section without PrevReleaseStatus refuses an object that already has a status. spec,
        // for instance, gets S5 in the fifth round and is reached again in the sixth, so the list
        // has to name the earlier marks and to grow with the table.
        const std::string any = "PrevReleaseStatus=none;S1;S2;S3;S4;S5;S6;S7;S8;S9;S10\n";  // earlier rounds'
        // An item reached from a revision leads on through ChangeForward. In the last case
        // ChangeNoRek reaches the item, the item's own keys are not followed, and revision C
        // therefore stays without the mark.
        const std::string itemSection =
            fromItem ? std::string(c.key) : "SetReleaseState=" + mark + "\nChangeForward=LastItemRevision";
        ini("[SelectELO]\nItem=1\nWorkspaceObject=1\n[Release_Item]\n" + any + itemSection +
            "\n[Release_WorkspaceObject]\n" + any + c.key + "\n[Release_ItemRevision]\n" + any +
            "SetReleaseState=" + mark + "\n[Release_BOM]\n" + any + "SetReleaseState=" + mark +
            "\n[Release_ROMB_specification.*]\n" + any + "SetReleaseState=" + mark +
            "\n[Release_ROMB_specification.Text]\n" + any + "SetReleaseState=" + mark +
            "\n[Release_ROMB_specification.Folder]\n" + any + "SetReleaseState=" + mark + "\n");
        ASSERT_EQ(run("Release", fromItem ? "Item" : "WorkspaceObject", fromItem ? part.item : rev(2)), 0)
            << c.what << log();
        for (tag_t t : c.reached) EXPECT_TRUE(has_status(t, mark.c_str())) << c.what << ": " << t;
        for (tag_t t : c.not_reached) EXPECT_FALSE(has_status(t, mark.c_str())) << c.what << ": " << t;
    }
    // One round holds the unknown word, and each of the three passes logs it once.
    EXPECT_EQ(count_in_log("CJOLV_StatusManager::ChangeRel Relation Nope not supported\n"), 3);
}

TEST_F(StatusManagerService, OlderRevisionsAreCheckedAndChangedUnderTheirOldSections) {
    ini("[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nChangeForward=OldItemRevision\nSetReleaseState=New\n"
        "[Release_Old_ItemRevision]\nSetReleaseState=Old\nStartJob=Flow\n");
    // A has no older revision, so the forward step reaches nothing and the Old_ section is not
    // used.
    ASSERT_EQ(run("Release", "ItemRevision", rev(0)), 0) << log();
    EXPECT_EQ(statuses(rev(0)), std::vector<std::string>{"New"}) << "nothing before A";

    // The run starts at C; B is reached through OldItemRevision, and its check-out ends the run
    // before C gets a status.
    VT_set_checked_out(rev(1), true);
    EXPECT_EQ(run("Release", "ItemRevision", rev(2)), kCheckedOut) << "B checked out, found in the test pass";
    EXPECT_TRUE(statuses(rev(2)).empty());
    VT_set_checked_out(rev(1), false);

    // B now has a status while its section has no PrevReleaseStatus, and f9 is a field this test
    // does not fill. Under a normal section either would be a reason to refuse; under the Old_
    // section neither is looked at.
    VT_add_release_status(rev(1), "Released", date_s{2020, 1, 1, 0, 0, 0});
    ini("[SelectELO]\nItemRevision=1\n[Release_ItemRevision]\nChangeForward=OldItemRevision\nSetReleaseState=New\n"
        "[Release_Old_ItemRevision]\nSetReleaseState=Old\nStartJob=Flow\nCheckNeedFields=f9\n");
    VT_reset_call_counts();
    ASSERT_EQ(run("Release", "ItemRevision", rev(2)), 0) << "no PrevReleaseStatus or CheckNeedFields for B"
                                                         << log();
    EXPECT_EQ(statuses(rev(2)), std::vector<std::string>{"New"});
    EXPECT_EQ(statuses(rev(1)), std::vector<std::string>{"Old"});
    EXPECT_EQ(statuses(rev(0)), std::vector<std::string>{"Old"});
    EXPECT_EQ(VT_call_count("WKF_create_process"), 2) << "A and B in the action pass";
}

// Revision C leads to its dataset, to its older revisions A and B, and back to its item. B leads to the same
// dataset again, under its "Old_" section: the platform refuses that second workflow (the dataset is a
// target of a running process), and every later object still gets its own.
TEST_F(StatusManagerService, AWorkflowRefusedOnAnObjectReachedAgainEndsNoOtherAndIsTheRunsStatus) {
    ini("[SelectELO]\nItemRevision=1\n"
        "[Release_ItemRevision]\nChangeNoRek=Rel.ROMB_reference.*\nChangeForward=OldItemRevision\n"
        "ChangeBack=ItemOfRev\nSetReleaseState=Released\nStartJob=Flow\n"
        "[Release_ROMB_reference.*]\nSetReleaseState=Released\nStartJob=Flow\n"
        "[Release_Old_ItemRevision]\nChangeNoRek=Rel.ROMB_reference.*\nSetReleaseState=Old\nStartJob=Flow\n"
        "[Release_Old_ROMB_reference.*]\nStartJob=Flow\n"
        "[Release_Item]\nSetReleaseState=Released\nStartJob=Flow\n");
    // A code the test injects, so that it can be told from the platform's own refusal.
    constexpr int kFailed = 515999;
    struct Case {
        const char* what;
        long failing;  // which workflow creation fails besides the refused third one; 0 for none
        int result;
        int without;   // the object left without a workflow by that failure (index below); -1 for none
    };
    // In the order of the action pass: the dataset, A, the dataset again (refused), B, C, the item.
    const Case cases[] = {
        {"only the refusal", 0, WKF_ERR_ALREADY_IN_PROCESS, -1},
        {"a failure before the refusal is the run's", 2, kFailed, 1},
        {"the refusal before a failure is the run's", 5, WKF_ERR_ALREADY_IN_PROCESS, 3},
    };
    int round = 0;
    for (const Case& c : cases) {
        // New objects for each round, since those of the round before are targets of running
        // workflows and would be refused.
        VT_item_t p = item(("L-" + std::to_string(++round)).c_str(), "A,B,C");
        tag_t drawing = grant(VT_create_workspace_object("Text", "drawing"));
        VT_relate(p.revs[2], drawing, "ROMB_reference");
        // B's relation is what makes the run reach the dataset a second time.
        VT_relate(p.revs[1], drawing, "ROMB_reference");
        VT_reset_call_counts();
        if (c.failing) VT_fail_call("WKF_create_process", c.failing, kFailed);
        EXPECT_EQ(run("Release", "ItemRevision", p.revs[2]), c.result) << c.what << log();
        VT_clear_failures();
        EXPECT_EQ(VT_call_count("WKF_create_process"), 6) << c.what << ": every workflow is tried";
        const tag_t targets[] = {drawing, p.revs[0], p.revs[1], p.revs[2], p.item};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(workflows(targets[i]), i == c.without ? 0 : 1) << c.what << ": " << i;
        // The second visit has a section without SetReleaseState, so the status from the first
        // visit stays.
        EXPECT_EQ(statuses(drawing), std::vector<std::string>{"Released"}) << c.what;
        EXPECT_EQ(statuses(p.revs[1]), std::vector<std::string>{"Old"}) << c.what;
        EXPECT_EQ(statuses(p.item), std::vector<std::string>{"Released"}) << c.what;
    }
}

TEST_F(StatusManagerService, ConfigurationsThatLeadBackEndAndLongKeysAndNamesWork) {
    // The item and its latest revision lead to each other. Neither is handled twice in one pass,
    // which ends the loop: three messages for each section, one a pass.
    ini("[SelectELO]\nItem=1\n[Release_Item]\nChangeForward=LastItemRevision\n"
        "[Release_ItemRevision]\nChangeForward=ItemOfRev\n");
    ASSERT_EQ(run("Release", "Item", part.item), 0) << log();
    EXPECT_EQ(count_in_log("### Process on:Release_Item LastStat:"), 3) << "once per pass";
    EXPECT_EQ(count_in_log("### Process on:Release_ItemRevision LastStat:"), 3);

    std::string words;
    // 129 unknown words, W0 to W128, stand before the one that counts. With the 150-character
    // process, the start section's name has 150 + 13 = 163 characters.
    for (int i = 0; i < 129; ++i) words += "W" + std::to_string(i) + ";";
    const std::string process(150, 'P');
    ini("[SelectELO]\nItemRevision=1\n[" + process + "_ItemRevision]\nChangeForward=" + words +
        "ItemOfRev\n[" + process + "_Item]\nSetReleaseState=Far\n");
    ASSERT_EQ(run(process, "ItemRevision", rev(2)), 0) << log();
    EXPECT_TRUE(has_status(part.item, "Far")) << "the 130th entry is followed; the long name finds its sections";
}

}  // namespace

namespace {

TEST_F(StatusManagerService, BomLinesAreFollowedWithoutChecksOrChangesButStartTheirJobs) {
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "CH", nullptr, "10"}};
    tag_t revs[2];
    VT_build_structure(nodes, 2, false, revs);
    for (tag_t r : revs) grant(r);
    tag_t top = VT_open_window(revs[0], 0, nullptr);
    // "Never" must not show up: a BOM line's own SetReleaseState has no effect. ChildBomLines
    // leads to the child line, which uses the same section, and bl_revision leads from either line
    // to its revision.
    ini("[SelectELO]\nBOMLine=1\n[Release_BOMLine]\nChangeForward=ChildBomLines;bl_revision\nStartJob=Flow\n"
        "SetReleaseState=Never\n[Release_ItemRevision]\nSetReleaseState=Reached\n");
    VT_reset_call_counts();
    ASSERT_EQ(run("Release", "BOMLine", top), 0) << log();
    EXPECT_EQ(statuses(revs[0]), std::vector<std::string>{"Reached"}) << "bl_revision of the top line";
    EXPECT_EQ(statuses(revs[1]), std::vector<std::string>{"Reached"}) << "through the child line";
    EXPECT_EQ(VT_call_count("CKO_is_checked_out"), 2) << "only the two revisions are checked";
    // The revisions' section has no StartJob, so both workflows belong to the lines.
    EXPECT_EQ(VT_call_count("WKF_create_process"), 2) << "a job for each line";
}

}  // namespace
