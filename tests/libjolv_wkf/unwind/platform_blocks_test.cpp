// The workflow handlers keep no platform block when an allocation fails anywhere in the call: each row's
// handler is called on a world built anew, with every allocation of the call failing in turn
// (allocation_sweep.hpp), and the platform blocks live after the call are counted against those before it;
// the job-file handler's answers at every such point beside.
#include <jolv/jolv_ah_attach.h>
#include <jolv/jolv_ah_cut_relation.h>
#include <jolv/jolv_ah_dispatcher.h>
#include <jolv/jolv_ah_job_file.h>
#include <jolv/jolv_ah_job_item.h>
#include <jolv/jolv_delete_handlers.h>
#include <jolv/jolv_profile.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../action/delete_fixture.hpp"
#include "allocation_sweep.hpp"
#include "jolv_report_keywords.hpp"

namespace {

using Texts = std::vector<std::string>;

// The job's target revision P-100/A holds "drawing" and "sheet" by ROMB_specification and a folder by
// ROMB_reference; P-200/A holds "drawing" by ROMB_reference; "drawing" is a target too.
class PlatformBlocks : public jolvtest::DeleteTest {
protected:
    void build() {
        VT_reset();
        SetUp();
        sheet = grant(dataset("sheet"), "DELETE");
        relate(rev, sheet, "ROMB_specification");
        relate(rev, grant(VT_create_workspace_object("Folder", "notes"), "WRITE"), "ROMB_reference");
        relate(other.revs[0], drawing, "ROMB_reference");
        attach(rev);
        attach(drawing);
        attach(other.revs[0], WKF_reference_attachment);
        VT_create_sub_task(root, "Review");
        keyword("$REL", "ROMB_specification");
        VT_define_dataset_type("NQPART", nullptr, 0, 0, nullptr);
        VT_set_person("anna", "Anna A", 0, nullptr);
        define_job_item_type();
    }
    static void define_job_item_type() {
        const char* fields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                                "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                                "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};
        int types[12];
        for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
        VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", "QUAVJob Master", "QUAVJob Revision Master");
        VT_define_form_type("QUAVJob Master", 12, fields, types);
    }
    tag_t sheet = 0;
    jolvtest::TempDir destination;
};

// One handler and its arguments; the destination folder stands for the job file's.
struct HandlerRow {
    const char* name;
    WKF_action_handler_t handler;
    Texts arguments;
};

// The row as gtest names it in a failure.
void PrintTo(const HandlerRow& row, std::ostream* out) { *out << row.name; }

const HandlerRow kRows[] = {
    {"DispatcherRequest", JOLV_AH_CreateDispatcherRequest,
     {"-provider=P", "-service=S", "-priority=high", "-argument=$TASK", "-argument=WKFTask:Review"}},
    {"DeleteDataset", JOLV_AH_delete_dataset, {"-dataset_type=Text"}},
    {"DeleteObject", JOLV_AH_delete_object, {"-object_type=Text", "-relation=ROMB_specification"}},
    {"CutRelation", JOLV_AH_CutRelation, {"-relation=ROMB_reference", "-secondary=reference"}},
    {"AttachPrimary", JOLV_AH_AttachPrimary, {"-relation=ROMB_reference", "-from_att=target"}},
    {"AttachRelated", JOLV_AH_attachRelatedObjects, {"-path=PRIM2SEC:ROMB_specification"}},
    // texts longer than a string keeps inside itself, so that each copy allocates
    {"JobItem", JOLV_AH_createJobItem,
     {"-queue_name=conversion-queue-name", "-typ=ItemRevision;DirectModelAssembly", "-target=true"}},
    {"JobFile", JOLV_AH_createJobFile, {"-win_destination_path=<destination>", "-typ=NQPART"}},
};

class HandlerBlocks : public PlatformBlocks, public ::testing::WithParamInterface<HandlerRow> {
protected:
    Texts arguments() const {
        Texts texts = GetParam().arguments;
        for (std::string& text : texts) {
            const size_t at = text.find("<destination>");
            if (at != std::string::npos) text.replace(at, 13, destination.path());
        }
        return texts;
    }
};

TEST_P(HandlerBlocks, NoneIsKeptWhereverAnAllocationFails) {
    const HandlerRow& row = GetParam();
    std::unique_ptr<jolvtest::ArgList> list;
    const std::string faults = jolvtest::platform_blocks_kept(
        [&] {
            build();
            list = std::make_unique<jolvtest::ArgList>(arguments());
        },
        [&] {
            row.handler({root, kCompleteAction, list->get()});
            DGN_clear_errors();
        });
    EXPECT_EQ(faults, "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerBlocks, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<HandlerRow>& info) { return info.param.name; });

// The job item's handler leaves no object locked by this session wherever an allocation fails, the
// stand-in's own included (its calls then answer 2002): the locks it takes and those its new objects come with.
TEST_F(PlatformBlocks, AJobItemLeavesNoLockWhereverAnAllocationFails) {
    std::unique_ptr<jolvtest::ArgList> list;
    int locked = 0;
    const std::string faults = jolvtest::at_every_allocation(
        [&] {
            build();
            list = std::make_unique<jolvtest::ArgList>(Texts{"-queue_name=conversion-queue-name", "-target=true"});
            locked = VT_session_lock_count();
        },
        [&] {
            JOLV_AH_createJobItem({root, kCompleteAction, list->get()});
            DGN_clear_errors();
        },
        [&]() -> std::string {
            const int left = VT_session_lock_count() - locked;
            return left != 0 ? std::to_string(left) + " locks left" : "";
        });
    EXPECT_EQ(faults, "");
}

// The job-file handler short of memory anywhere answers 0, 2002 with 2002 on the error stack, or a failure
// of its own (positive): never the splitter's own answers of exhausted memory (-1, 1) for its types and
// relation names.
TEST_F(PlatformBlocks, TheJobFileHandlerShortOfMemoryAnswersWhatTheErrorStackHolds) {
    std::unique_ptr<jolvtest::ArgList> list;
    int answer = 0;
    const std::string faults = jolvtest::at_every_allocation(
        [&] {
            build();
            list = std::make_unique<jolvtest::ArgList>(Texts{"-win_destination_path=" + destination.path(),
                                                             "-typ=NQPART;NQMASTER",
                                                             "-relation=ROMB_specification;all"});
            DGN_clear_errors();
        },
        [&] { answer = JOLV_AH_createJobFile({root, kCompleteAction, list->get()}); },
        [&]() -> std::string {
            int count = 0;
            const int *severities = nullptr, *codes = nullptr;
            const char** texts = nullptr;
            DGN_ask_errors(&count, &severities, &codes, &texts);
            bool stacked = false;
            for (int i = 0; i < count && !stacked; ++i) stacked = codes[i] == HPA_ERR_NO_MEMORY;
            if (answer == HPA_ERR_NO_MEMORY && !stacked) return "answered 2002 with it not on the error stack";
            if (answer == -1 || answer == 1) return "answered " + std::to_string(answer);
            return "";
        });
    EXPECT_EQ(faults, "");
}

// The mail's web links, their preferences read at every call.
TEST_F(PlatformBlocks, AWebLinkKeepsNoBlockWhereverAnAllocationFails) {
    const std::string faults = jolvtest::platform_blocks_kept(
        [&] {
            build();
            JOLV_SetDisableLocPrefCache(true);
            const char* server[] = {"legacy.example"};
            VT_set_preference("JOLV_AH_SEND_MAIL_WEBSERVER", 1, server);
        },
        [&] {
            char* link = nullptr;
            CreateURL(rev, 0, JOLV_web_link_settings(), "&x", &link);
            HPA_free(link);
        });
    EXPECT_EQ(faults, "");
}

}  // namespace
