// The status manager on one object in one pass, its rules read from jolv_statusmanager.ini in the
// configuration directory: sections, the skip rule, the test-pass checks, forms, release statuses,
// dataset deletion and the workflow start.
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dataset_fixture.hpp"
#include "jolv_statmgr.hpp"
#include "saved_on_windows.hpp"
#include "turkish_case.hpp"

namespace {

using namespace jolv::statmgr;

// process() calls the manager directly for one pass, without going through the service, so a test
// sees the status of that pass alone. The user has CHANGE and WRITE on the objects made through
// item(); a test takes one away to see it missed.
class StatusManager : public jolvtest::DatasetTest {
protected:
    void SetUp() override {
        DatasetTest::SetUp();
        setenv("JOLV_CONFIG", dir_.path().c_str(), 1);
        setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);  // every case writes its own file
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna Smith", "pw", false, "dba");
        VT_login("anna", nullptr);
        // String fields of the revision master form, written by the form tests and the
        // needed-field test.
        for (const char* field : {"f1", "f2", "f3", "f4", "f5"})
            VT_define_property("ItemRevision Master", field, PRV_string, false);
        part = item("P-1");
        // Taken last, so that blocks the set-up leaves allocated are already part of the number.
        live_ = VT_live_hpa_blocks();
    }
    void TearDown() override {
        unsetenv("JOLV_DISABLE_PROPFILE_CACHE");
        DatasetTest::TearDown();
    }
    VT_item_t item(const char* id) {
        VT_item_t built = VT_build_item("Item", id, "Part", "A");
        for (tag_t t : {built.item, built.item_master, built.revs[0], built.rev_masters[0]}) grant(t);
        return built;
    }
    tag_t grant(tag_t object, const char* privilege = "CHANGE") {
        VT_grant_privilege(object, user, privilege);
        VT_grant_privilege(object, user, "WRITE");
        return object;
    }
    void ini(const std::string& text) { jolvtest::write_file(dir_.file("jolv_statusmanager.ini"), text); }
    // One pass of process Release on the object, the manager active as the test pass finds it.
    int process(tag_t object, int pass, const char* type = "ItemRevision", CJOLV_StatusManager* manager = nullptr) {
        // A manager made here reads the file as it stands at this call. A test passes its own
        // manager when state has to last from one call to the next, such as the shared status
        // objects or the inactivity after a refusal; m_bActive is then left to the test.
        CJOLV_StatusManager own("Release");
        CJOLV_StatusManager& m = manager ? *manager : own;
        if (!manager) m.m_bActive = 1;
        return m.Process(type, object, JOLV_STATMGR_CHANGEALL, pass, "");
    }
    std::vector<std::string> statuses(tag_t object) {
        int n = 0;
        tag_t* tags = nullptr;
        PRV_ask_value_tags(object, "release_status_list", &n, &tags);
        std::vector<std::string> names;
        for (tag_t t : take(n, tags)) names.push_back(VT_get_prop_string(t, "name") ? VT_get_prop_string(t, "name") : "?");
        return names;
    }
    // Returns the objects rather than their names, for a test that must tell one shared status
    // from two of the same name.
    std::vector<tag_t> status_tags(tag_t object) {
        int n = 0;
        tag_t* tags = nullptr;
        PRV_ask_value_tags(object, "release_status_list", &n, &tags);
        return take(n, tags);
    }
    // Reads the saved value, so a change that was set but not saved does not show. "<null>" keeps
    // a missing value apart from an empty one.
    static std::string field(tag_t form, const char* name) {
        const char* v = VT_get_saved_prop_string(form, name);
        return v ? v : "<null>";
    }
    tag_t rev() const { return part.revs[0]; }
    tag_t user = 0;
    VT_item_t part{};
};

TEST_F(StatusManager, SectionsAreFoundWithoutRegardToCaseAndMissingFilesGiveDefaults) {
    CJOLV_StatusManager defaults("Release");
    EXPECT_EQ(defaults.m_cPrivilegName, "CHANGE") << "no file";
    EXPECT_EQ(process(rev(), kPassAttribute), 0);
    EXPECT_TRUE(statuses(rev()).empty());
    EXPECT_EQ(std::string(GetStatusManagerIniPath()), dir_.path() + "/jolv_statusmanager.ini");

    // The section name differs in case from the Release_ItemRevision that process() leads to.
    ini("[GLOBAL]\nPrivilegName=WRITE\n[RELEASE_itemrevision]\nSetReleaseState=Released\n");
    EXPECT_EQ(CJOLV_StatusManager("Release").m_cPrivilegName, "WRITE");
    EXPECT_EQ(process(rev(), kPassAttribute), 0) << log();
    EXPECT_EQ(statuses(rev()), std::vector<std::string>{"Released"});
}

// The file saved on Windows keeps its settings: a byte-order mark before [GLOBAL] lost the privilege, and
// every release was refused as "You have not change privilege".
TEST_F(StatusManager, AFileSavedOnWindowsKeepsItsSettings) {
    // Without CHANGE the user has just WRITE left, so the test pass succeeds only if PrivilegName
    // was read. A lost [GLOBAL] shows as a refusal.
    VT_revoke_privilege(rev(), user, "CHANGE");
    for (const auto& form : jolvtest::saved_forms()) {
        SCOPED_TRACE(form.name);
        ini(jolvtest::saved_as(form, "[GLOBAL]\nPrivilegName=WRITE\n[RELEASE_itemrevision]\nSetReleaseState=Released\n"));
        EXPECT_EQ(CJOLV_StatusManager("Release").m_cPrivilegName, "WRITE");
        // Only the test pass runs in the loop, as it changes nothing. After an attribute pass the
        // revision would hold a status, and the empty PrevReleaseStatus would refuse it in the
        // next form's round.
        EXPECT_EQ(process(rev(), kPassTest), 0) << log();
    }
    EXPECT_EQ(process(rev(), kPassAttribute), 0) << log();
    EXPECT_EQ(statuses(rev()), std::vector<std::string>{"Released"});
}

// Sections and keys in any case on a Turkish server, where the C library takes "I" and "i" for two letters.
TEST_F(StatusManager, SectionsAreFoundInAnyCaseUnderATurkishLocale) {
    JOLVTEST_TURKISH_CASE(turkish);
    VT_revoke_privilege(rev(), user, "CHANGE");
    ini("[global]\nPRIVILEGNAME=WRITE\n[RELEASE_ITEMREVISION]\nSETRELEASESTATE=Released\n");
    EXPECT_EQ(CJOLV_StatusManager("Release").m_cPrivilegName, "WRITE");
    EXPECT_EQ(process(rev(), kPassTest), 0) << log();
    EXPECT_EQ(process(rev(), kPassAttribute), 0) << log();
    EXPECT_EQ(statuses(rev()), std::vector<std::string>{"Released"});
}

TEST_F(StatusManager, WithoutAConfigurationVariableNothingIsRead) {
    unsetenv("JOLV_CONFIG");
    unsetenv("JOLV_LOCAL");
    ini("[GLOBAL]\nPrivilegName=WRITE\n");
    // A file also stands at the path the function gives without the variables, and it is ignored
    // too: the privilege stays CHANGE.
    jolvtest::write_file(std::string(GetStatusManagerIniPath()), "[GLOBAL]\nPrivilegName=WRITE\n");
    EXPECT_EQ(CJOLV_StatusManager("Release").m_cPrivilegName, "CHANGE");
}

TEST_F(StatusManager, SkipAndAllowByReleaseStatus) {
    VT_define_process_template("Flow", nullptr);
    struct Case {
        const char* what;
        const char* rules;   // of [Release_ItemRevision]
        const char* latest;  // the revision's status, "" for none
        int pass;
        int status;
        bool skipped;
    };
    // The held status need not equal the rule: Rel is skipped by a rule naming Released. The skip
    // applies to the test and attribute passes but not to the action pass. An empty
    // PrevReleaseStatus admits just an object without a status, and "none" in the list stands for
    // having no status.
    const Case cases[] = {
        {"Released skips Rel, test pass", "DoNothingOnReleaseStatus=Released\n", "Rel", kPassTest, 0, true},
        {"Released skips Rel, attribute pass", "DoNothingOnReleaseStatus=Released\nSetReleaseState=X\n", "Rel",
         kPassAttribute, 0, true},
        {"no skip in the action pass", "DoNothingOnReleaseStatus=Released\nStartJob=Flow\n", "Rel", kPassAction, 0,
         false},
        {"empty PrevReleaseStatus, no status", "", "", kPassTest, 0, false},
        {"empty PrevReleaseStatus, a status", "SetReleaseState=Obsolete\n", "Frozen", kPassTest, kStatusNotAllowed,
         false},
        {"none;Frozen, no status", "PrevReleaseStatus=none;Frozen\n", "", kPassTest, 0, false},
        {"none;Frozen, Frozen", "PrevReleaseStatus=none;Frozen\n", "Frozen", kPassTest, 0, false},
        {"none;Frozen, Released", "PrevReleaseStatus=none;Frozen\n", "Released", kPassTest, kStatusNotAllowed, false},
    };
    for (const Case& c : cases) {
        VT_item_t it = item("S-1");
        tag_t r = it.revs[0];
        if (*c.latest) VT_add_release_status(r, c.latest, date_s{2020, 1, 1, 0, 0, 0});
        ini(std::string("[Release_ItemRevision]\n") + c.rules);
        const int skips = count_in_log("   Skip Process on:Release_ItemRevision Status:");
        // Built after the file is written and kept for the whole row, because the refusal is
        // remembered in the manager.
        CJOLV_StatusManager m("Release");
        m.m_bActive = 1;
        VT_reset_call_counts();
        EXPECT_EQ(process(r, c.pass, "ItemRevision", &m), c.status) << c.what;
        EXPECT_EQ(count_in_log("   Skip Process on:Release_ItemRevision Status:") - skips, c.skipped ? 1 : 0) << c.what;
        if (c.pass == kPassAction) {
            EXPECT_EQ(VT_call_count("WKF_create_process"), 1) << c.what;
        }
        if (c.skipped) {
            // The skip comes before the check-out check, so a skipped object is not even asked.
            EXPECT_EQ(VT_call_count("CKO_is_checked_out"), 0) << c.what;
        }
        if (c.pass == kPassAttribute) {
            // X from the rule was not set: the object keeps exactly the status it had.
            EXPECT_EQ(statuses(r), std::vector<std::string>{c.latest}) << c.what;
        }
        if (c.status == kStatusNotAllowed) {
            // The message takes the new status from SetReleaseState, which just one of the refused
            // rows has. For the other it is empty, which leaves two spaces between "to" and "not
            // allowed".
            EXPECT_EQ(count_in_log(std::string("Change of Release Status from ") + c.latest + " to " +
                                   (std::string(c.rules).find("Obsolete") != std::string::npos ? "Obsolete" : "") +
                                   " not allowed.\n"),
                      1)
                << c.what;
            VT_reset_call_counts();
            EXPECT_EQ(process(r, kPassTest, "ItemRevision", &m), 0) << c.what << ": inactive after a refusal";
            EXPECT_EQ(VT_call_count("CKO_is_checked_out"), 0) << c.what;
        }
    }
}

TEST_F(StatusManager, TestPassChecksCheckOutModifiabilityPrivilegeAndNeededFields) {
    ini("[Release_ItemRevision]\n");
    // Each of the first two obstacles is taken away again before the next check, so the status has
    // a single cause. The CHANGE revoked further down stays revoked, which is why the files after
    // it name WRITE.
    VT_set_checked_out(rev(), true);
    EXPECT_EQ(process(rev(), kPassTest), kCheckedOut);
    EXPECT_EQ(count_in_log("Frg prozess fail: ItemRevision Part is checked out\n"), 1);
    VT_set_checked_out(rev(), false);

    VT_set_modifiable(rev(), false);
    EXPECT_EQ(process(rev(), kPassTest), kNoPrivilege);
    EXPECT_EQ(count_in_log("Object is checked out by other user\n"), 1);
    EXPECT_EQ(count_in_log("You have not change privilege on ItemRevision Part\n"), 1);
    VT_set_modifiable(rev(), true);

    VT_revoke_privilege(rev(), user, "CHANGE");
    EXPECT_EQ(process(rev(), kPassTest), kNoPrivilege) << "CHANGE not granted";
    // [GLOBAL] asks for APPROVE, which was not granted, and the section for WRITE, which was.
    // Success shows that the section's entry is used.
    ini("[GLOBAL]\nPrivilegName=APPROVE\n[Release_ItemRevision]\nPrivilegName=WRITE\n");
    EXPECT_EQ(process(rev(), kPassTest), 0) << "the section's privilege replaces [GLOBAL]'s";

    // The needed fields are read from the revision master form. f1 is filled and f2 is not, so one
    // empty field of the list is enough to fail.
    VT_set_prop_string(part.rev_masters[0], "f1", "filled");
    ini("[Release_ItemRevision]\nPrivilegName=WRITE\nCheckNeedFields=f1;f2\n");
    const int errorLines = count_in_log("ERROR");
    EXPECT_EQ(process(rev(), kPassTest), kNeedFieldEmpty);
    EXPECT_EQ(count_in_log("ERROR"), errorLines) << "nothing logged";
    VT_set_prop_string(part.rev_masters[0], "f2", "filled too");
    EXPECT_EQ(process(rev(), kPassTest), 0);

    // The revision is checked out again and still lacks CHANGE, so either check would refuse it.
    // The type name BOMLine alone keeps them from being asked.
    VT_set_checked_out(rev(), true);
    VT_reset_call_counts();
    EXPECT_EQ(process(rev(), kPassTest, "BOMLine"), 0) << "a BOM line gets no checks";
    EXPECT_EQ(VT_call_count("CKO_is_checked_out"), 0);
    EXPECT_EQ(VT_call_count("GRD_check_privilege"), 0);
}

TEST_F(StatusManager, FormsAreFilledFromTheirSections) {
    tag_t form = part.rev_masters[0];
    VT_set_prop_string(form, "f1", "old");
    VT_set_prop_string(form, "f2", "");
    VT_set_prop_string(form, "f3", "");
    // The form's section is the object's section with the form name added. SetDefault overwrites,
    // so f1 goes from old to x. SetDefaultOnEmpty fills the empty f2 with y, but f1=never does
    // nothing because f1 has a value. f3, f4 and f5 get the user's id, the revision id and the
    // group.
    ini("[Release_ItemRevision]\nSetAttributes=MasterForm;Other\n"
        "[Release_ItemRevision_MasterForm]\nSetDefault=f1=x\nSetDefaultOnEmpty=f2=y;f1=never\n"
        "SetActUserIdOnEmpty=f3\nSetActRevId=f4\nSetActGroup=f5\n");
    ASSERT_EQ(process(rev(), kPassAttribute), 0) << log();
    EXPECT_EQ(field(form, "f1"), "x");
    EXPECT_EQ(field(form, "f2"), "y");
    EXPECT_EQ(field(form, "f3"), "anna");
    EXPECT_EQ(field(form, "f4"), "A");
    EXPECT_EQ(field(form, "f5"), "dba");
    EXPECT_EQ(VT_lock_holder(form), 0);
    EXPECT_EQ(count_in_log("Form:Other not supported\n"), 1);

    VT_set_prop_string(form, "f3", "kept");
    ini("[Release_ItemRevision]\nSetAttributes=MasterForm\n[Release_ItemRevision_MasterForm]\n"
        "SetDefault=f1=z\nSetActUserIdOnEmpty=f3\n");
    // The first save fails. The pass still answers 0, so its caller does not learn of it; what
    // shows is that the saved f1 stays x until the next run writes z.
    VT_fail_call("PRV_save", 1, 515183);
    EXPECT_EQ(process(rev(), kPassAttribute), 0) << "the form's status is not passed on";
    EXPECT_EQ(VT_lock_holder(form), 0) << "unlocked after the failing save";
    EXPECT_EQ(field(form, "f1"), "x") << "not saved";
    ASSERT_EQ(process(rev(), kPassAttribute), 0);
    EXPECT_EQ(field(form, "f1"), "z");
    EXPECT_EQ(field(form, "f3"), "kept");

    // A class of its own below ItemRevision. SetAttributes() is called directly, asks for the
    // class once and then touches no form.
    VT_define_class("DesignRevision", "ItemRevision");
    VT_define_type("Design Revision", "ItemRevision", "DesignRevision");
    tag_t design = grant(VT_create_workspace_object("Design Revision", "design"));
    VT_reset_call_counts();
    EXPECT_EQ(CJOLV_StatusManager("Release").SetAttributes("Release_ItemRevision", design), 0);
    EXPECT_EQ(VT_call_count("PRV_refresh"), 0) << "a class of its own fills nothing";
    EXPECT_EQ(VT_call_count("KDB_class_of_instance"), 1);
}

TEST_F(StatusManager, DatasetsGetTheFormOfTheirNamedReference) {
    VT_define_form_type("NR1", 1, std::vector<const char*>{"a"}.data(), nullptr);
    const char* refs[] = {"NR1"};
    VT_define_dataset_type("Sheet", nullptr, text_tool, 1, refs);
    tag_t sheet = grant(dataset("Sheet", "sheet-1"));
    // For a dataset the word in SetAttributes is the name of a named reference. The sheet has no
    // form there yet, so the pass first makes one and then fills its field a.
    ini("[Release_Sheet]\nSetAttributes=NR1\n[Release_Sheet_NR1]\nSetDefault=a=1\n");
    ASSERT_EQ(process(sheet, kPassAttribute, "Sheet"), 0) << log();
    int refType = 0;
    tag_t form = NULLTAG;
    ASSERT_EQ(DSK_ask_dataset_named_ref(sheet, "NR1", &refType, &form), 0);
    ASSERT_NE(form, NULLTAG) << "created";
    EXPECT_EQ(field(form, "a"), "1");
}

TEST_F(StatusManager, TwoSharedReleaseStatusesAndATemporaryThird) {
    // T1, T2 and the others are passed as the type, which here merely picks the section; the
    // objects are plain item revisions.
    ini("[Release_T1]\nSetReleaseState=N1\n[Release_T2]\nSetReleaseState=N2\n[Release_T3]\nSetReleaseState=N3\n"
        "[Release_LONG]\nSetReleaseState=" + std::string(33, 'L') + "\n[Release_NONE]\nSetReleaseState=none\n");
    std::vector<tag_t> revs;
    for (const char* id : {"R-1", "R-2", "R-3", "R-4"}) revs.push_back(item(id).revs[0]);
    {
        CJOLV_StatusManager m("Release");
        m.m_bActive = 1;
        const char* types[] = {"T1", "T2", "T3", "T1"};
        // One manager serves four objects. N1 and N2 take its two shared places, N3 is logged as
        // one too many but is set all the same, and the fourth object, again T1, gets the same
        // status object as the first.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(process(revs[i], kPassAttribute, types[i], &m), 0) << i << log();
        EXPECT_EQ(count_in_log("More than 2 ReleaseState defined in process"), 1);
        EXPECT_EQ(statuses(revs[0]), std::vector<std::string>{"N1"});
        EXPECT_EQ(statuses(revs[1]), std::vector<std::string>{"N2"});
        EXPECT_EQ(statuses(revs[2]), std::vector<std::string>{"N3"});
        EXPECT_EQ(status_tags(revs[0]), status_tags(revs[3])) << "one status object shared";
    }
    tag_t longOne = item("R-5").revs[0];
    EXPECT_EQ(process(longOne, kPassAttribute, "LONG"), 0);
    EXPECT_TRUE(statuses(longOne).empty()) << "a 33-character name sets nothing";
    // This revision still holds N1 from above, so the empty list is the work of "none".
    EXPECT_EQ(process(revs[0], kPassAttribute, "NONE"), 0);
    EXPECT_TRUE(statuses(revs[0]).empty()) << "none strips every status";
}

TEST_F(StatusManager, DatasetsAreDeletedWithEveryVersionOrKeptWhenTheyCannotBe) {
    VT_define_dataset_type("NQPART", nullptr, text_tool, 0, nullptr);
    auto related = [&](const char* type, const char* name) {
        tag_t d = grant(dataset(type, name));
        VT_relate(rev(), d, "ROMB_specification");
        return d;
    };
    tag_t text = related("Text", "spec"), nq = related("NQPART", "nq"), form = related("Form", "kept form");
    PRV_refresh(text, true);
    PRV_save(text);  // a second version
    PRV_refresh(text, false);
    tag_t older = NULLTAG;
    DSK_ask_dataset_prev_rev(text, &older);
    ASSERT_NE(older, NULLTAG);

    // An entry is the relation and the type joined by a dot; * in place of the type takes the
    // related datasets whatever their type.
    ini("[Release_ItemRevision]\nDeleteDatasets=ROMB_specification.NQPART\n");
    ASSERT_EQ(process(rev(), kPassAttribute), 0) << log();
    EXPECT_FALSE(VT_object_exists(nq));
    EXPECT_TRUE(VT_object_exists(text)) << "only the type named";

    ini("[Release_ItemRevision]\nDeleteDatasets=ROMB_specification.*\n");
    VT_set_checked_out(text, true);
    EXPECT_EQ(process(rev(), kPassTest), kCheckedOut) << "a dataset to delete, checked out";
    EXPECT_EQ(count_in_log("Frg prozess fail: Text spec is checked out\n"), 1);
    EXPECT_TRUE(VT_object_exists(text));
    VT_set_checked_out(text, false);

    // The deletion fails once. The relation was cut before it and has to come back, and it comes
    // back at the end: text was related first, yet the list now reads form, text.
    VT_fail_call("DSK_delete_all_dataset_revs", 1, 32011);
    ASSERT_EQ(process(rev(), kPassAttribute), 0);
    const tag_t* held = nullptr;
    int n = VT_secondary_objects(rev(), "ROMB_specification", &held);
    EXPECT_EQ(std::vector<tag_t>(held, held + n), (std::vector<tag_t>{form, text})) << "relation restored";
    EXPECT_EQ(VT_lock_holder(rev()), 0);
    // The restored relation is an object with a lock of its own, separate from the revision's, so
    // it is looked up and checked as well.
    int restored = 0;
    tag_t* restoredRelations = nullptr;
    ASSERT_EQ(LNK_list_relations(rev(), text, NULLTAG, NULLTAG, &restored, &restoredRelations), 0);
    ASSERT_EQ(restored, 1);
    EXPECT_EQ(VT_lock_holder(restoredRelations[0]), 0) << "the restored relation's lock given back";
    HPA_free(restoredRelations);

    ASSERT_EQ(process(rev(), kPassAttribute), 0);
    EXPECT_FALSE(VT_object_exists(text));
    EXPECT_FALSE(VT_object_exists(older)) << "with every version";
    EXPECT_TRUE(VT_object_exists(form));
    n = VT_secondary_objects(rev(), "ROMB_specification", &held);
    EXPECT_EQ(std::vector<tag_t>(held, held + n), std::vector<tag_t>{form}) << "the form keeps its relation";
    // Two, because the failed and the successful attribute pass with * each met the form. The
    // NQPART pass did not pick it, and the test pass does not log it.
    EXPECT_EQ(count_in_log("DeleteDatasets: kept form is no dataset, not deleted\n"), 2);

    // A failing listing is another way out on which the revision's lock has to be given back; the
    // pass still answers 0.
    VT_fail_call("LNK_list_secondary_objects", 1, 515146);
    EXPECT_EQ(process(rev(), kPassAttribute), 0);
    EXPECT_EQ(VT_lock_holder(rev()), 0) << "unlocked after the failing listing";
}

TEST_F(StatusManager, PurgeOnlyWithOne) {
    tag_t text = grant(dataset("Text", "log"));
    // Each locked save adds a version, so two rounds make three with the first.
    for (int i = 0; i < 2; ++i) {
        PRV_refresh(text, true);
        PRV_save(text);
        PRV_refresh(text, false);
    }
    auto versions = [&] {
        tag_t anchor = NULLTAG;
        int n = 0;
        DSK_ask_dataset_anchor(text, &anchor);
        DSK_count_anchor_revisions(anchor, &n);
        return n;
    };
    ASSERT_EQ(versions(), 3);
    // Purge is a switch and not a number of versions to keep: 2 does nothing, 1 leaves one
    // version.
    ini("[Release_Text]\nPurge=2\n");
    EXPECT_EQ(process(text, kPassAttribute, "Text"), 0);
    EXPECT_EQ(versions(), 3);
    ini("[Release_Text]\nPurge=1\n");
    EXPECT_EQ(process(text, kPassAttribute, "Text"), 0);
    EXPECT_EQ(versions(), 1);
}

TEST_F(StatusManager, StartJobNamesTheJobByPrefixAndTime) {
    VT_define_process_template("Flow", nullptr);
    struct Case {
        const char* rules;
        const char* prefix;
    } cases[] = {{"StartJob=Flow\n", "STATMGR_"}, {"StartJob=Flow\nJobPrefix=X_\n", "X_"}};
    for (const Case& c : cases) {
        ini(std::string("[Release_ItemRevision]\n") + c.rules);
        // The job's name is the prefix followed by the time in seconds. The clock is read on both
        // sides of the run, so the number must lie between the two, also when a second passes
        // meanwhile.
        const long before = static_cast<long>(std::time(nullptr));
        ASSERT_EQ(process(rev(), kPassAction), 0) << log();
        const long after = static_cast<long>(std::time(nullptr));
        int n = 0;
        tag_t* stages = nullptr;
        ASSERT_EQ(PRV_ask_value_tags(rev(), "process_stage_list", &n, &stages), 0);
        std::vector<tag_t> tasks = take(n, stages);  // the root tasks of the running jobs
        ASSERT_FALSE(tasks.empty());
        tag_t job = NULLTAG;
        ASSERT_EQ(WKF_ask_job(tasks.back(), &job), 0);
        std::string name = VT_get_prop_string(job, "object_name");
        // rfind() with position 0 tests for the start of the name. The digits then begin after the
        // prefix: 2 characters for X_, 8 for STATMGR_.
        ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
        long seconds = std::atol(name.c_str() + std::string(c.prefix).size());
        EXPECT_GE(seconds, before);
        EXPECT_LE(seconds, after);
        const char* description = VT_get_prop_string(job, "object_desc");
        EXPECT_STREQ(description, "Release_ItemRevision");
        // The job runs to its end, so the revision may be the target of the next case's.
        tag_t root = NULLTAG;
        ASSERT_EQ(WKF_ask_root_task(job, &root), 0);
        VT_set_task_state(root, WKF_completed);
    }
}

// An object already a target of a running process gets no second workflow: the platform refuses it, the
// pass goes on with the other objects and answers the refusal.
TEST_F(StatusManager, AWorkflowRefusedOnARunningTargetIsThePassStatusAndTheOthersStart) {
    VT_define_process_template("Flow", nullptr);
    tag_t flow = NULLTAG;
    ASSERT_EQ(WKF_find_process_template("Flow", &flow), 0);
    ini("[Release_ItemRevision]\nChangeNoRek=Rel.ROMB_reference.*\nStartJob=Flow\n"
        "[Release_ROMB_reference.*]\nStartJob=Flow\n");
    auto workflows = [](tag_t object) {
        const tag_t* stages = nullptr;
        return VT_get_prop_tags(object, "process_stage_list", &stages);
    };
    const char* cases[] = {"the first dataset", "the revision"};  // already running, the one refused
    int round = 0;
    for (const char* running : cases) {
        tag_t revision = item(("W-" + std::to_string(++round)).c_str()).revs[0];
        tag_t first = dataset("Text", "first"), second = dataset("Text", "second");
        for (tag_t d : {first, second}) VT_relate(revision, d, "ROMB_reference");
        // The table's text picks the object that is already running. For the dataset the refusal
        // comes on the first of the three creations, for the revision on the last, since the
        // related objects start before it.
        tag_t earlier = std::string(running) == "the revision" ? revision : first;
        int target = WKF_target_attachment;
        tag_t job = NULLTAG;
        ASSERT_EQ(WKF_create_process("earlier", "", flow, 1, &earlier, &target, &job), 0);
        // Reset after the earlier process, so the three counted are the pass's own: one refused,
        // two started.
        VT_reset_call_counts();
        EXPECT_EQ(process(revision, kPassAction), WKF_ERR_ALREADY_IN_PROCESS) << running << log();
        EXPECT_EQ(VT_call_count("WKF_create_process"), 3) << running;
        for (tag_t t : {first, second, revision}) EXPECT_EQ(workflows(t), 1) << running << ": " << t;
    }
}

// Every form key through the status manager, with the form-value function libjolv_se exports: a prefix
// pattern, the user, the date as text and as a date, the null date, the group and the only-if-empty keys.
TEST_F(StatusManager, EveryFormKeyWritesItsKindOfValue) {
    for (const char* field : {"d1", "d2"}) VT_define_property("ItemRevision Master", field, PRV_date, false);
    tag_t form = part.rev_masters[0];
    for (const char* f : {"f1", "f2", "f3", "f4", "f5"}) VT_set_prop_string(form, f, "");
    // d2 needs a real date first, so that the null date afterwards is the work of Del_Date.
    VT_set_prop_date(form, "d2", date_s{2020, 1, 2, 3, 4, 5});
    // The prefix pattern f* first gives v to the empty fields f1 to f5; the other keys then work
    // on top. SetActUserName overwrites f1 and SetActDate f2. The two only-if-empty keys find v in
    // f3 and f4 and leave it. In f5;;f4 the empty entry ends the list, so the group goes to f5 and
    // not to f4.
    ini("[Release_ItemRevision]\nSetAttributes=MasterForm\n[Release_ItemRevision_MasterForm]\n"
        "SetDefault=f*=v\nSetActUserIdOnEmpty=f3\nSetActUserName=f1\nSetActDate=f2=%Y\nSetActDateDate=d1\n"
        "Del_Date=d2\nSetActRevIdOnEmpty=f4\nSetActGroup=f5;;f4\n");
    auto this_year = [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return 1900 + local.tm_year;
    };
    const int year_before = this_year();
    ASSERT_EQ(process(rev(), kPassAttribute), 0) << log();
    const int year_after = this_year();  // the year of the run: either, should a year end during it
    auto of_the_run = [&](int year) { return year == year_before || year == year_after; };
    EXPECT_EQ(field(form, "f1"), "Anna Smith");
    EXPECT_TRUE(of_the_run(std::atoi(field(form, "f2").c_str()))) << field(form, "f2");
    EXPECT_EQ(field(form, "f3"), "v") << "only-if-empty keeps the value the prefix wrote";
    EXPECT_EQ(field(form, "f4"), "v");
    EXPECT_EQ(field(form, "f5"), "dba") << "the list ends at its empty entry";
    date_s d{};
    ASSERT_EQ(PRV_ask_value_date(form, "d1", &d), 0);
    EXPECT_TRUE(of_the_run(d.year)) << d.year;
    ASSERT_EQ(PRV_ask_value_date(form, "d2", &d), 0);
    EXPECT_EQ(d.year, 0) << "the null date";
    EXPECT_EQ(VT_lock_holder(form), 0);
}

}  // namespace
