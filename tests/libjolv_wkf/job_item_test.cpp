// Job items (JOLV_createJobItem), the job-item handler JOLV-AH-createJobItem and the library's
// version block.
#include <jolv/jolv_ah_job_item.h>
#include <jolv/jolv_wkf.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_job_item.h"

namespace {

// Makes job items, first straight through JOLV_createJobItem and then through the handler, and
// reads back the master form, relations and locks they leave. JobItems defines the QUAVJob type
// and holds the lookups by id; JobItemHandler adds the target the handler needs. Ids count up from
// 000001 within a test, so a test finds the job item of each call by its place. Calls armed with
// VT_fail_call show what stays behind when a step fails. The last two tests cover the version
// block in the log.
const char* const kFields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                               "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                               "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};

class JobItems : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        define_job_item_type("QUAVJob Master");
        VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    }
    static void define_job_item_type(const char* master) {
        VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", master, "QUAVJob Revision Master");
        int types[12];
        // Runs parallel to kFields: indexes 0 to 8 are the string fields, 9 and 10 the logical
        // ones and 11 the integer. A change of order there must be made here too.
        for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
        VT_define_form_type("QUAVJob Master", 12, kFields, types);
    }
    // Each text setting gets its own short value, so a form field shows which parameter landed in
    // it: "OW" in quav_m_job_s_02 is the owner, for example. NULLTAG as with_job makes the job
    // item without a job.
    int create(std::vector<tag_t> objects, tag_t with_job, bool all = false, bool target = false) {
        return JOLV_createJobItem(static_cast<int>(objects.size()), objects.data(), with_job, "Q", "T", all, target,
                                  "R", "J", "O", "U", "S", "OW", "G");
    }
    // The job item with that id (0 when none), its revision and its master form.
    static tag_t job_item(const char* id = "000001") {
        const char* keys[] = {"item_id"};
        const char* values[] = {id};
        int n = 0;
        tag_t* items = nullptr;
        ART_find_items_by_key_attributes(1, keys, values, &n, &items);
        tag_t found = n > 0 ? items[0] : NULLTAG;
        // The found array is an HPA block, and TearDown fails the test when one is left over.
        HPA_free(items);
        return found;
    }
    static tag_t revision_of(tag_t item) {
        tag_t rev = NULLTAG;
        ART_ask_latest_rev(item, &rev);
        return rev;
    }
    // Takes the first object under ROMB_master_form and gives NULLTAG when there is none, which
    // the tests use to tell that no form was made.
    static tag_t master_of(tag_t item) {
        const tag_t* forms = nullptr;
        return VT_secondary_objects(item, "ROMB_master_form", &forms) > 0 ? forms[0] : NULLTAG;
    }
    // Keeps the order in which the platform lists the relations, so the tests also compare order,
    // with the job ahead of the revisions.
    static std::vector<tag_t> related(tag_t item) {
        const tag_t* objects = nullptr;
        int n = VT_secondary_objects(revision_of(item), "ROMB_specification", &objects);
        return std::vector<tag_t>(objects, objects + n);
    }
    static std::string field(tag_t form, const char* name) {
        char* text = nullptr;
        PRV_UIF_ask_value(form, name, &text);
        // A null text becomes "<fails>", which keeps a value that could not be read apart from an
        // empty field.
        std::string out = text ? text : "<fails>";
        HPA_free(text);
        return out;
    }
};

TEST_F(JobItems, SettingsOnTheMasterFormAndTheirWriteOrder) {
    EXPECT_EQ(create({}, NULLTAG), 0);
    tag_t form = master_of(job_item());
    ASSERT_NE(form, NULLTAG);
    // In the order of kFields, not of the parameters: the queue "Q" comes first in the call but
    // sits in quav_m_job_s_04.
    const char* want[] = {"U", "OW", "S", "Q", "T", "G", "J", "O", "R", "False", "False", "1"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(field(form, kFields[i]), want[i]) << kFields[i];
    EXPECT_EQ(VT_error_count(), 0);

    VT_fail_call("PRV_set_value_string", 9, 919001);
    EXPECT_EQ(create({}, NULLTAG, true, true), 919001) << "the ninth write is quav_m_job_s_06";
    EXPECT_EQ(job_item("000002"), NULLTAG) << "the half-made job item is deleted";
    // The entry at index 1 is the one that carries the id of the deleted job item.
    ASSERT_EQ(VT_error_count(), 2);
    EXPECT_EQ(VT_error_code(1), 919400);
    EXPECT_STREQ(VT_error_text(1), "000002");
    EXPECT_EQ(VT_error_severity(1), 3);
}

TEST_F(JobItems, RelationsToTheJobAndTheItemRevisions) {
    VT_item_t it = item("4711", "A,B");
    tag_t ds = dataset("d");
    // The dataset is passed over in both calls. With a job, the job itself is related first and
    // then the revision given.
    EXPECT_EQ(create({it.item, it.revs[0], ds}, job), 0);
    EXPECT_EQ(related(job_item()), (std::vector<tag_t>{job, it.revs[0]})) << "with a job the item is passed over";
    // The item has revisions A and B, so the item stands for revs[1], the later one.
    EXPECT_EQ(create({it.item, ds}, NULLTAG), 0);
    EXPECT_EQ(related(job_item("000002")), (std::vector<tag_t>{it.revs[1]})) << "without a job its latest revision";

    // Unlike a failed form write, a failed relation does not undo the job item: the error comes
    // back, but the job item stays saved and no 919400 is pushed.
    VT_fail_call("LNK_create_relation", 1, 919002);
    EXPECT_EQ(create({it.revs[0]}, job), 919002);
    tag_t kept = job_item("000003");
    EXPECT_NE(kept, NULLTAG);
    EXPECT_TRUE(VT_is_saved(kept));
    for (int i = 0; i < VT_error_count(); ++i) EXPECT_NE(VT_error_code(i), 919400);
}

TEST_F(JobItems, TypeWithoutMasterFormWritesNothing) {
    // Replaces the type from SetUp by one without master forms. The call must then succeed without
    // a single string write.
    VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", nullptr, nullptr);
    EXPECT_EQ(create({}, NULLTAG), 0);
    EXPECT_NE(job_item(), NULLTAG);
    EXPECT_EQ(master_of(job_item()), NULLTAG);
    EXPECT_EQ(VT_call_count("PRV_set_value_string"), 0);
}

// Without the master-form relation type the job item is made, 2010 names the type, and neither the job
// item nor its revision stays locked; nor do they after a relation to an object that failed.
TEST_F(JobItems, NoMasterFormRelationTypeAndFailedRelationsGiveTheLocksBack) {
    auto locked = [](tag_t object) {
        // Starts at -1, which is replaced by the lock the platform reports; whatever is not
        // KDB_no_lock counts as locked.
        int lock = -1;
        EXPECT_EQ(KDB_ask_instance_lock(object, &lock), 0);
        return lock != KDB_no_lock;
    };
    VT_item_t it = item("4711", "A");
    // Taken away after SetUp defined the standard model, so the type for the job item exists but
    // its form cannot be related.
    VT_remove_type("ROMB_master_form");
    testing::internal::CaptureStderr();
    EXPECT_EQ(create({it.revs[0]}, job), 2010);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: unknown relation type ROMB_master_form\n");
    ASSERT_EQ(VT_error_count(), 1);
    EXPECT_EQ(VT_error_code(0), 2010);
    EXPECT_STREQ(VT_error_text(0), "Unknown relation type ROMB_master_form\n");
    tag_t made = job_item();
    ASSERT_NE(made, NULLTAG);
    // The relations to the job and the revision are made in spite of the 2010 the call returns.
    EXPECT_EQ(related(made), (std::vector<tag_t>{job, it.revs[0]}));
    EXPECT_FALSE(locked(made));
    EXPECT_FALSE(locked(revision_of(made)));

    // Armed for the second relation, so the job is related before the failure and the locks have
    // to be given back halfway through the work.
    VT_fail_call("LNK_create_relation", 2, 919002);
    EXPECT_EQ(create({it.revs[0]}, job), 919002);
    tag_t kept = job_item("000002");
    ASSERT_NE(kept, NULLTAG);
    EXPECT_FALSE(locked(kept));
    EXPECT_FALSE(locked(revision_of(kept)));
}

// A master form that cannot be filled (a write answering 2002, as when the platform finds no memory) leaves no
// object locked by this session: neither the deleted job item's revision nor, when the deletion fails too, the
// job item (decision D-JI-564).
TEST_F(JobItems, AFormThatCannotBeFilledLeavesNoLock) {
    auto locked_objects = [] {
        int n = 0;
        // Tries the tags 1 to 65535 one by one and counts those whose lock holder is session 1. An
        // object with a higher tag would go unseen.
        for (tag_t t = 1; t < (1 << 16); ++t) n += VT_lock_holder(t) == 1;
        return n;
    };
    struct Case {
        const char* failing;  // the call that fails after the form's first write failed ("" none)
        bool kept;            // whether the job item stays
    };
    // With "" the deletion works and the job item goes. When the deletion itself or the refresh
    // that locks for it fails, the job item stays, yet must not stay locked.
    const Case cases[] = {{"", false}, {"PRV_delete", true}, {"PRV_refresh", true}};
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        VT_reset_call_counts();
        // The first write to the form fails in all three cases; it is this failure that starts the
        // deletion.
        VT_fail_call("PRV_set_value_string", 1, HPA_ERR_NO_MEMORY);
        // the deletion's locking refresh: after the item's and the revision's locks, the form's lock and its
        // give-back, and the revision's give-back
        if (*c.failing) VT_fail_call(c.failing, std::string(c.failing) == "PRV_refresh" ? 6 : 1, HPA_ERR_NO_MEMORY);
        EXPECT_EQ(create({}, NULLTAG), HPA_ERR_NO_MEMORY);
        // Disarms the failures before the lookups below, which are calls to the platform
        // themselves.
        VT_clear_failures();
        char id[16];
        // Counts the cases, not the job items left: the one deleted in the first case has used up
        // 000001, so the second case looks for 000002.
        std::snprintf(id, sizeof id, "%06d", ++made);
        EXPECT_EQ(job_item(id) != NULLTAG, c.kept);
        EXPECT_EQ(locked_objects(), 0);
    }
}

class JobItemHandler : public JobItems {
protected:
    void SetUp() override {
        JobItems::SetUp();
        // The handler answers 33030 for a task without targets, so each test starts with one
        // revision attached.
        attach(item("4711", "A").revs[0]);
    }
    // The handler's status and printed text with the arguments.
    int run(std::initializer_list<const char*> args, int action = kCompleteAction) {
        return run_action(JOLV_AH_createJobItem, args, action);
    }
    // Reads the job item 000001. A test that runs the handler again has to look up the later ones
    // by id.
    std::string setting(const char* name) { return field(master_of(job_item()), name); }
};

TEST_F(JobItemHandler, ArgumentsAsTheSettings) {
    // -typ sets the same field as -type, and the later one wins, so A gives way to B. The flag
    // behaves differently: -target=no after -target=true leaves it True.
    EXPECT_EQ(run({"-type=A", "-typ=B", "-target=true", "-target=no"}), 0);
    EXPECT_EQ(setting("quav_m_job_s_05"), "B");
    EXPECT_EQ(setting("quav_m_job_l_02"), "True");
    EXPECT_EQ(VT_error_count(), 0);
}

TEST_F(JobItemHandler, RefusedArgumentsCreateNothingAndPushNothing) {
    // One character past the limit of 32. The string has to outlive the rows, which hold just its
    // c_str().
    std::string status33 = "-status=" + std::string(33, 's');
    struct Row {
        std::vector<const char*> args;
        int action, status;
        const char* printed;
    } rows[] = {
        {{"-user=jobowner"}, kCompleteAction, 33092, "Invalid argument to handler \"JOLV-AH-createJobItem\": \"user\"\n"},
        {{status33.c_str()}, kCompleteAction, 33092,
         "ERROR: argument \"status\" for handler \"JOLV-AH-createJobItem\" exceeds max length of 32 charactes.\n"},
        {{"-all_types=maybe"}, kCompleteAction, 33092, "\"all_types\"\n"},
        {{"-foo=1"}, kCompleteAction, 33020, "Invalid argument to handler \"JOLV-AH-createJobItem\": \"foo\"\n"},
        {{}, kCompleteAction, 33032, "No arguments supplied to handler \"JOLV-AH-createJobItem\"!"},
        {{"-type=A"}, 1, 0, ""},
    };
    // Each row must leave both the error stack and 000001 empty, so the rows do not affect one
    // another. The last row is no refusal: under action 1 the handler returns 0 and makes nothing.
    for (const Row& r : rows) {
        // Calls the export without run(), since an initializer list cannot be built from a row's
        // vector. The output is therefore captured here and does not reach printed().
        jolvtest::ArgList list(r.args);
        testing::internal::CaptureStdout();
        EXPECT_EQ(JOLV_AH_createJobItem({root, r.action, list.get()}), r.status);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(r.printed), std::string::npos) << out;
        // Index 1 is the letter after the dash, so this leaves out the over-long -status row, for
        // which no usage text is expected. The status is tested first because the row without
        // arguments has no args[0]; its 33032 ends the condition early.
        if (r.status == 33092 && r.args[0][1] != 's') {
            EXPECT_NE(out.find("Usage: [-queue_name="), std::string::npos);
        }
        EXPECT_EQ(VT_error_count(), 0);
        EXPECT_EQ(job_item(), NULLTAG);
    }
}

TEST_F(JobItemHandler, QueueFromPreferenceAndDefaults) {
    const char* p[] = {"P"};
    // The queue name given is looked up as a preference: Q has the value P, and P lands in the
    // field.
    VT_set_preference("Q", 1, p);
    EXPECT_EQ(run({"-queue_name=Q"}), 0);
    EXPECT_EQ(setting("quav_m_job_s_04"), "P");
    // Here the keyword becomes "night", which is not set up as a preference, so the text itself is
    // stored.
    keyword("$QUEUE", "night");
    EXPECT_EQ(run({"-queue_name=$QUEUE"}), 0);
    EXPECT_EQ(field(master_of(job_item("000002")), "quav_m_job_s_04"), "night");

    // One argument is enough for the handler to run, and the other fields then show their
    // defaults. The job type in quav_m_job_s_07 has an empty one.
    EXPECT_EQ(run({"-options=x"}), 0);
    tag_t form = master_of(job_item("000003"));
    const char* want[] = {"SIGNOFF", "IREV", "IREV", "default", "NQPART;NQMASTER", "IREV", "", "x",
                          "ROMB_specification", "False", "False", "1"};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(field(form, kFields[i]), want[i]) << kFields[i];
}

TEST_F(JobItemHandler, NoTargetsAndAFailingSubstitution) {
    // The first substitution serves -type and the second fails on -jobtype, so A is stored, B is
    // lost and the status is still 0.
    VT_fail_call("WKF_substitute_keyword", 2, 919003);
    EXPECT_EQ(run({"-type=A", "-jobtype=B"}), 0) << "the job item is still made with what was read";
    EXPECT_EQ(setting("quav_m_job_s_05"), "A");
    EXPECT_EQ(setting("quav_m_job_s_07"), "");
    VT_remove_preference("unused");
    tag_t empty_root = NULLTAG;
    // A second job whose root task has no attachments. The check below looks for 000002 because
    // the call above has already made 000001.
    VT_create_job("empty", &empty_root);
    jolvtest::ArgList list({"-type=A"});
    EXPECT_EQ(JOLV_AH_createJobItem({empty_root, kCompleteAction, list.get()}), 33030);
    EXPECT_EQ(job_item("000002"), NULLTAG);
}

TEST_F(JobItemHandler, RunsThroughTheServer) {
    // Has to come before call_action, which loads libjolv and reads the bindings on its first use.
    bind_action("JOLV-AH-createJobItem", "JOLV_AH_createJobItem");
    EXPECT_EQ(call_action("JOLV-AH-createJobItem", {"-type=Part"}), 0);
    EXPECT_EQ(setting("quav_m_job_s_05"), "Part");
}

// -status, -owner and -group through the server: each lands in its field after keyword substitution, the
// later of two wins, and each is refused one character past its longest value.
TEST_F(JobItemHandler, StatusOwnerAndGroupThroughTheServer) {
    bind_action("JOLV-AH-createJobItem", "JOLV_AH_createJobItem");
    keyword("$WHO", "pat");
    // Exactly the longest values accepted: 32 characters for status and owner, 128 for group. The
    // rows keep c_str() pointers into these strings, so they must live as long as the rows do.
    const std::string s32(32, 's'), o32(32, 'o'), g128(128, 'g');
    const std::string status32 = "-status=" + s32, owner32 = "-owner=" + o32, group128 = "-group=" + g128;
    const std::string owner33 = owner32 + "o", group129 = group128 + "g", status33 = status32 + "s";
    struct Row {
        std::vector<std::string> args;
        int status;
        // Null in the refused rows, where the loop goes on to the next row before reading them.
        const char *s03, *s02, *s06;  // status, owner, group
        const char* printed;
    } rows[] = {
        {{"-status=REL", "-owner=$WHO", "-group=Eng"}, 0, "REL", "pat", "Eng", ""},
        {{"-group=A", "-group=B", "-status=X", "-status=Y"}, 0, "Y", "IREV", "B", ""},
        {{status32, owner32, group128}, 0, s32.c_str(), o32.c_str(), g128.c_str(), ""},
        {{owner33}, 33092, nullptr, nullptr, nullptr, "\"owner\" for handler \"JOLV-AH-createJobItem\" exceeds max length of 32"},
        {{group129}, 33092, nullptr, nullptr, nullptr, "\"group\" for handler \"JOLV-AH-createJobItem\" exceeds max length of 128"},
        {{"-group=G", status33}, 33092, nullptr, nullptr, nullptr, "\"status\" for handler \"JOLV-AH-createJobItem\" exceeds max length of 32"},
    };
    // Counts the job items made, not the rows. After the three accepted rows it stays at 3, so
    // each refused row checks that 000004 does not exist.
    int made = 0;
    for (const Row& r : rows) {
        // Cut to 12 characters, since an argument at the limit would fill the trace.
        SCOPED_TRACE(r.args[0].substr(0, 12));
        EXPECT_EQ(call_action_texts("JOLV-AH-createJobItem", r.args), r.status);
        // An empty expected text is found in whatever was printed, so the accepted rows check
        // nothing here.
        EXPECT_NE(printed().find(r.printed), std::string::npos) << printed();
        char id[16];
        std::snprintf(id, sizeof id, "%06d", made + 1);
        if (r.status != 0) {
            EXPECT_EQ(job_item(id), NULLTAG);
            continue;
        }
        ++made;
        tag_t form = master_of(job_item(id));
        ASSERT_NE(form, NULLTAG);
        EXPECT_EQ(field(form, "quav_m_job_s_03"), r.s03);
        EXPECT_EQ(field(form, "quav_m_job_s_02"), r.s02);
        EXPECT_EQ(field(form, "quav_m_job_s_06"), r.s06);
    }
}

// The first call uses up the block even though the thresholds keep it out of the log. Lowering the
// level to 7 afterwards must not bring it back.
TEST(WorkflowVersion, TheWholeBlockOnceAtLevelSeven) {
    jolvtest::LogCapture capture(8, 8, 8);  // thresholds above 7: the first call shows nothing
    JOLV_Version();
    JOLV_SetLogLevel(7);
    JOLV_Version();
    EXPECT_EQ(capture.log().find("JOLV Workflow Handlers"), std::string::npos) << "nothing on the second call";
}

// Needs a process in which JOLV_Version has not yet been called, because the block is written once
// per process.
TEST(WorkflowVersion, ThirtyNineLinesInTheTablesOrder) {
    jolvtest::LogCapture capture(7, 0, 0);
    JOLV_Version();
    std::string log = capture.log();
    size_t at = log.find("JOLV Workflow Handlers             (V11.2.2.1)  ");
    ASSERT_NE(at, std::string::npos) << log;
    // Cut at the title line, so that whatever was logged before it does not enter the count.
    std::string block = log.substr(at);
    int lines = 0;
    // Blank lines between the groups count towards the 39 as well.
    for (char c : block) lines += c == '\n';
    EXPECT_EQ(lines, 39) << block;
    size_t sign = block.find("   JOLV-AH-storeSignoffData            (V11.2.1.3)\n");
    // The text runs over the blank line into the next group, which pins both the end of this group
    // and the start of the one that follows.
    size_t xml = block.find("   JOLV-AH-xmlExport                   (V11.2.1.2)\n\n   JOLV-RH-checkApprover");
    size_t pack = block.find("   JOLV-RH-MultiCheck              (V11.2.1.2)\n\n   JOLV-AH-PackAndResequenceBom    "
                             "(V11.2.1.2)\n\n");
    EXPECT_NE(sign, std::string::npos);
    EXPECT_NE(xml, std::string::npos);
    EXPECT_NE(pack, std::string::npos);
    EXPECT_LT(sign, xml);
}

}  // namespace
