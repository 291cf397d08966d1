// The client calls that hand work on: dispatcher requests (JOLV_SrvCallDispatcherFromVantix), the pack and
// resequence of BOM lines (JOLV_ZTR_PackAndResequenceBom) and job items (JOLV_SrvCallCRIFromVantix), each
// called through libjolv and the host as a client calls it.
#include <jolv/jolv_dates.h>
#include <jolv/jolv_se.h>

#include <velmora/art.h>
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_requests.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "service_fixture.hpp"

using namespace jolvtest;

namespace {

using Tags = std::vector<tag_t>;

constexpr int kMissingArgument = 33032;
constexpr int kInvalidValue = 33092;
constexpr int kInjected = 515170;
const char kNoPathWarning[] = "WARNING: invalid path given to JOLV_SrvCallDispatcherFromVantix(). Will use NULLTAG.\n";

// The three services as the demo registers them, with the client's argument types.
const std::vector<ServiceSection> kSections = {
    {"dispatch", "JOLV_SrvCallDispatcherFromVantix",
     {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
      "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_ARRAY_TYPE"},
     "UAX_INT_TYPE"},
    {"pack", "JOLV_ZTR_PackAndResequenceBom", {"UAX_TAG_TYPE", "UAX_TAG_ARRAY_TYPE", "UAX_INT_TYPE", "UAX_INT_TYPE"},
     "UAX_TAG_TYPE"},
    {"job_item", "JOLV_SrvCallCRIFromVantix",
     {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
      "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_ARRAY_TYPE"},
     "UAX_INT_TYPE"},
};

class ClientCallsTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        log_all();
        VT_define_standard_model();
        VT_add_user("anna", "Anna", nullptr, false, "dba");
        VT_login("anna", nullptr);
        ASSERT_EQ(register_services(kSections), 0) << log();
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "HPA blocks left behind"; }

    size_t count_in_log(const std::string& text) const {
        std::string all = log();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    bool on_stack(int code) const {
        for (int i = 0; i < VT_error_count(); ++i)
            if (VT_error_code(i) == code) return true;
        return false;
    }
    long blocks = 0;
};

// ---- dispatcher requests ----

struct Dispatch {
    std::string provider = "DEMO", service = "pdfconvert", type = "convert", interval = "5", priority = "high",
                start = "", end = "", path = "", arguments = "";
    Tags inputs;
};

class DispatcherCallTest : public ClientCallsTest {
protected:
    // The requests the call made and its status (the result slot must hold the status too).
    std::vector<const VT_request_t*> dispatch(const Dispatch& d, int* status) {
        int before = VT_request_count();
        ServiceResult r = call("dispatch", {text_arg(d.provider), text_arg(d.service), text_arg(d.type),
                                            text_arg(d.interval), text_arg(d.priority), text_arg(d.start),
                                            text_arg(d.end), text_arg(d.path), text_arg(d.arguments),
                                            tags_arg(d.inputs)});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.value, r.status) << "the slot holds the status";
        *status = r.status;
        std::vector<const VT_request_t*> made;
        for (int i = before; i < VT_request_count(); ++i) made.push_back(VT_request(i));
        return made;
    }
    static Tags objects(int n) {
        Tags out;
        for (int i = 0; i < n; ++i)
            out.push_back(VT_create_workspace_object("Folder", ("input" + std::to_string(i)).c_str()));
        return out;
    }
    static std::vector<std::string> arguments_of(const VT_request_t* r) {
        return std::vector<std::string>(r->arguments, r->arguments + r->argument_count);
    }
};

TEST_F(DispatcherCallTest, OneRequestPerInputWithTheFirstObjectThePathFinds) {
    Dispatch d;
    d.inputs = objects(3);
    int status = -1;
    auto made = dispatch(d, &status);
    EXPECT_EQ(status, 0) << log();
    ASSERT_EQ(made.size(), 3u);
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(made[i]->object_count, 1);
        EXPECT_EQ(made[i]->primary_objects[0], d.inputs[i]);
        EXPECT_EQ(made[i]->secondary_objects[0], NULLTAG);
        EXPECT_STREQ(made[i]->provider, "DEMO");
        EXPECT_STREQ(made[i]->service, "pdfconvert");
        EXPECT_STREQ(made[i]->request_type, "convert");
    }
    EXPECT_EQ(count_in_log(kNoPathWarning), 1u) << log();

    // Each of two inputs reaches three related objects: its request takes the first as secondary object.
    Dispatch withPath;
    withPath.inputs = objects(2);
    withPath.path = "PRIM2SEC:ROMB_specification";
    Tags firsts;
    for (tag_t input : withPath.inputs) {
        Tags found = objects(3);
        for (tag_t f : found) VT_relate(input, f, "ROMB_specification");
        firsts.push_back(found[0]);
    }
    VT_reset_call_counts();
    made = dispatch(withPath, &status);
    EXPECT_EQ(status, 0) << log();
    ASSERT_EQ(made.size(), 2u);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i]->primary_objects[0], withPath.inputs[i]);
        EXPECT_EQ(made[i]->secondary_objects[0], firsts[i]);
    }
    EXPECT_EQ(count_in_log(kNoPathWarning), 1u) << "a valid row warns of nothing";
    EXPECT_EQ(VT_call_count("CFG_ask_value_count"), 0) << "the rows are the client's: no path preference is read";

}

TEST_F(DispatcherCallTest, ArgumentsInOrderAndTheRequestsOwnSchedule) {
    const long long end = [] {
        long long t = 0;
        EXPECT_EQ(ConvertStringToTimeUsingFormat("13-Mar-2014 10:00:00", "%d-%b-%Y %H:%M:%S", &t), 0);
        return t;
    }();
    struct Case {
        const char* arguments;
        const char* start;
        const char* end;
        std::vector<std::string> expected;
        long long endTime;
    };
    const Case cases[] = {
        {"a|b|c", "", "", {"a", "b", "c"}, 0},
        {"", "", "", {}, 0},
        {"job=1", "12-Mar-2014 15:30:00", "13-Mar-2014 10:00:00", {"job=1"}, end},
    };
    for (const Case& c : cases) {
        Dispatch d;
        d.inputs = objects(1);
        d.arguments = c.arguments;
        d.start = c.start;
        d.end = c.end;
        int status = -1;
        auto made = dispatch(d, &status);
        EXPECT_EQ(status, 0) << c.arguments << log();
        ASSERT_EQ(made.size(), 1u) << c.arguments;
        EXPECT_EQ(arguments_of(made[0]), c.expected) << c.arguments;
        // priority "high", interval "5" and the start time are not handed on
        EXPECT_EQ(made[0]->priority, 2) << c.arguments;
        EXPECT_EQ(made[0]->interval, 0) << c.arguments;
        EXPECT_EQ(made[0]->start_time, 0) << c.arguments;
        EXPECT_EQ(made[0]->end_time, c.endTime) << c.arguments;
    }
    EXPECT_EQ(count_in_log("Will start DEMO.pdfconvert dispatcher request with 0 arguments\n"), 1u) << log();
}

TEST_F(DispatcherCallTest, MissingNamesAndBadTimesMakeNoRequest) {
    struct Case {
        const char* what;
        const char* provider;
        const char* service;
        const char* start;
        const char* end;
        int status;
    };
    const Case cases[] = {
        {"empty provider", "", "pdfconvert", "", "", kMissingArgument},
        {"empty service", "DEMO", "", "", "", kMissingArgument},
        {"start time not in the form", "DEMO", "pdfconvert", "12-03-2014", "", kInvalidValue},
        {"end time not in the form", "DEMO", "pdfconvert", "", "13.03.2014", kInvalidValue},
    };
    for (const Case& c : cases) {
        DGN_clear_errors();
        Dispatch d;
        d.inputs = objects(2);
        d.provider = c.provider;
        d.service = c.service;
        d.start = c.start;
        d.end = c.end;
        int status = -1;
        EXPECT_TRUE(dispatch(d, &status).empty()) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(on_stack(kMissingArgument), c.status == kMissingArgument) << c.what;
    }
    EXPECT_EQ(count_in_log("We are missing -provider and/or -service\n"), 2u) << log();
}

TEST_F(DispatcherCallTest, FailuresStopTheRequestsThatFollow) {
    // The creation for input 2 fails: input 1 keeps its request, input 3 gets none.
    Dispatch d;
    d.inputs = objects(3);
    VT_fail_call("RQS_create_request", 2, kInjected);
    int status = -1;
    auto made = dispatch(d, &status);
    EXPECT_EQ(status, kInjected);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->primary_objects[0], d.inputs[0]);
    EXPECT_EQ(count_in_log("Will start DEMO.pdfconvert dispatcher request with 0 arguments\n"), 3u)
        << "every input is traced";

    // The read of argument 4 fails: no later argument is read, no request made.
    VT_clear_failures();
    VT_reset_call_counts();
    VT_fail_call("UAX_get_string_argument", 4, kInjected);
    EXPECT_TRUE(dispatch(d, &status).empty());
    EXPECT_EQ(status, kInjected);
    EXPECT_EQ(VT_call_count("UAX_get_string_argument"), 4);
    EXPECT_EQ(VT_call_count("UAX_get_tag_array_argument"), 0);

    // No inputs: nothing to do, and nothing failed.
    VT_clear_failures();
    Dispatch none;
    EXPECT_TRUE(dispatch(none, &status).empty());
    EXPECT_EQ(status, 0);
}

// ---- pack and resequence ----

class PackCallTest : public ClientCallsTest {
protected:
    void SetUp() override {
        ClientCallsTest::SetUp();
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(store.path().c_str());
        setenv("VL_TMP_DIR", tmp.path().c_str(), 1);
        tag_t view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        VT_item_t top = VT_build_item("Item", "TOP", "Top", "A");
        tag_t bvr = VT_create_bvr(VT_create_bom_view(top.item, view), top.revs[0], true);
        VT_grant_privilege(bvr, VT_add_group("dba"), "WRITE");
        VT_add_occurrence(bvr, VT_build_item("Item", "P1", "P1", "A").revs[0], "10", nullptr);
        VT_add_occurrence(bvr, VT_build_item("Item", "P2", "P2", "A").revs[0], "30", nullptr);
        line = VT_open_window(top.revs[0], 0, nullptr);
    }
    ServiceResult pack(int level, int sort) {
        return call("pack", {tag_arg(line), tags_arg({line}), int_arg(level), int_arg(sort)});
    }
    // The find numbers below the top line, in order.
    std::vector<std::string> numbers() const {
        std::vector<std::string> out;
        for (int i = 0; i < VT_child_line_count(line); ++i) {
            const char* s = VT_get_prop_string(VT_child_line(line, i), "bl_sequence_no");
            out.push_back(s ? s : "");
        }
        return out;
    }
    static std::string log_text(tag_t dataset) {
        tag_t file = VT_dataset_ref(dataset, 0, nullptr, nullptr);
        const char* stored = file ? VT_file_stored_path(file) : nullptr;
        return stored ? read_file(stored) : "";
    }
    TempDir store, tmp;
    tag_t line = NULLTAG;
};

TEST_F(PackCallTest, SortAboveZeroRenumbersAndTheSlotHoldsTheLogDataset) {
    struct Case {
        int sort;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {{0, {"10", "30"}}, {-1, {"10", "30"}}, {1, {"10", "20"}}};
    for (const Case& c : cases) {
        ServiceResult r = pack(1, c.sort);
        EXPECT_EQ(r.status, 0) << c.sort << log();
        ASSERT_TRUE(r.written) << c.sort;
        tag_t dataset = static_cast<tag_t>(r.value);
        ASSERT_NE(dataset, NULLTAG) << c.sort;
        EXPECT_STREQ(VT_get_prop_string(dataset, "object_name"), "ZTR_RPBOM_anna");
        EXPECT_EQ(numbers(), c.numbers) << c.sort;
        std::string text = log_text(dataset);
        EXPECT_EQ(text.find("\t\tP2/A\t\t30\t\t20\t\t") != std::string::npos, c.sort > 0) << c.sort << "\n" << text;
    }
}

TEST_F(PackCallTest, AFailedReadEndsTheCallAndInsideFailuresStillAnswerZero) {
    VT_reset_call_counts();
    VT_fail_call("UAX_get_tag_array_argument", 1, kInjected);
    ServiceResult r = pack(1, 1);
    EXPECT_EQ(r.status, kInjected);
    EXPECT_FALSE(r.written) << "the slot stays untouched";
    EXPECT_EQ(VT_call_count("UAX_get_int_argument"), 0) << "neither level nor sort is read";
    EXPECT_EQ(VT_call_count("ASB_line_ask_child_lines"), 0) << "no line is touched";
    EXPECT_EQ(numbers(), (std::vector<std::string>{"10", "30"}));

    // The operation fails inside (the user id cannot be asked): 0 all the same.
    VT_clear_failures();
    VT_fail_from("KDB_ask_user_id", 1, kInjected);
    r = pack(1, 1);
    EXPECT_EQ(r.status, 0) << log();
    EXPECT_TRUE(r.written);
}

// ---- job items ----

const char* const kFields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                               "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                               "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};

struct JobItemCall {
    std::string types = "A;B", queue = "Q", jobType = "JT", status = "anything", options = "opts",
                allTypes = "TrUe", relation = "rel";
    Tags targets;
};

class JobItemCallTest : public ClientCallsTest {
protected:
    void SetUp() override {
        ClientCallsTest::SetUp();
        VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", "QUAVJob Master", "QUAVJob Revision Master");
        int types[12];
        for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
        VT_define_form_type("QUAVJob Master", 12, kFields, types);
        VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    }
    // The status; the client is handed 0 whatever happened.
    int create(const JobItemCall& j) {
        ServiceResult r = call("job_item", {text_arg(j.types), text_arg(j.queue), text_arg(j.jobType),
                                            text_arg(j.status), text_arg(j.options), text_arg(j.allTypes),
                                            text_arg(j.relation), tags_arg(j.targets)});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.value, 0) << "the client is handed 0";
        return r.status;
    }
    // The job items made so far, in the order of their ids.
    static Tags job_items() {
        Tags out;
        for (int n = 1; n < 10; ++n) {
            char id[8];
            std::snprintf(id, sizeof id, "%06d", n);
            const char* keys[] = {"item_id"};
            const char* values[] = {id};
            int count = 0;
            tag_t* items = nullptr;
            ART_find_items_by_key_attributes(1, keys, values, &count, &items);
            if (count > 0) out.push_back(items[0]);
            HPA_free(items);
        }
        return out;
    }
    static std::string field(tag_t item, const char* name) {
        const tag_t* forms = nullptr;
        if (VT_secondary_objects(item, "ROMB_master_form", &forms) < 1) return "<no form>";
        char* text = nullptr;
        PRV_UIF_ask_value(forms[0], name, &text);
        std::string out = text ? text : "<fails>";
        HPA_free(text);
        return out;
    }
    static Tags related(tag_t item) {
        tag_t rev = NULLTAG;
        ART_ask_latest_rev(item, &rev);
        const tag_t* objects = nullptr;
        int n = VT_secondary_objects(rev, "ROMB_specification", &objects);
        return Tags(objects, objects + n);
    }
};

TEST_F(JobItemCallTest, TheClientsSettingsOnTheJobItemsMasterForm) {
    JobItemCall j;
    j.targets = {VT_build_item("Item", "000100", "Shaft", "A").revs[0],
                 VT_build_item("Item", "000200", "Gear", "A").revs[0]};
    EXPECT_EQ(create(j), 0) << log();
    Tags made = job_items();
    ASSERT_EQ(made.size(), 1u) << log();
    const std::pair<const char*, const char*> expected[] = {
        {"quav_m_job_s_04", "Q"},    {"quav_m_job_s_05", "A;B"},  {"quav_m_job_s_01", "JOLVJOBITEMOWNER"},
        {"quav_m_job_s_03", "IREV"}, {"quav_m_job_s_02", "IREV"}, {"quav_m_job_s_06", "IREV"},
        {"quav_m_job_s_07", "JT"},   {"quav_m_job_s_08", "opts"}, {"quav_m_job_s_09", "rel"},
        {"quav_m_job_l_01", "True"}, {"quav_m_job_l_02", "False"},
    };
    for (const auto& e : expected) EXPECT_EQ(field(made[0], e.first), e.second) << e.first;
    EXPECT_EQ(related(made[0]), j.targets);
    EXPECT_EQ(count_in_log("szAllTypesFlag = true\n"), 1u) << log();
    EXPECT_EQ(count_in_log("iCountTargets = 2\n"), 1u);

    // Only "true" in any case sets the all-types flag; an empty target array still makes a job item.
    const std::pair<const char*, const char*> flags[] = {{"TRUE", "True"}, {"true ", "False"}, {"", "False"},
                                                         {"yes", "False"}};
    for (const auto& f : flags) {
        JobItemCall plain;
        plain.allTypes = f.first;
        EXPECT_EQ(create(plain), 0) << f.first;
        Tags all = job_items();
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(field(all.back(), "quav_m_job_l_01"), f.second) << "[" << f.first << "]";
        EXPECT_TRUE(related(all.back()).empty());
    }
    EXPECT_EQ(job_items().size(), 5u);
}

TEST_F(JobItemCallTest, FailuresAreStoredAndTheClientStillGetsZero) {
    // The read of argument 3 fails: nothing after it is read, no job item made.
    VT_reset_call_counts();
    VT_fail_call("UAX_get_string_argument", 3, kInjected);
    DGN_clear_errors();
    EXPECT_EQ(create(JobItemCall()), kInjected);
    EXPECT_EQ(VT_call_count("UAX_get_string_argument"), 3);
    EXPECT_EQ(VT_call_count("UAX_get_tag_array_argument"), 0);
    ASSERT_GT(VT_error_count(), 0);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), kInjected) << "stored by the service";
    EXPECT_EQ(VT_error_count(), 2) << "the failed read's entry and the service's";
    EXPECT_TRUE(job_items().empty());

    // The job item cannot be made: the failure is stored too.
    VT_clear_failures();
    DGN_clear_errors();
    VT_fail_call("ART_create_item", 1, kInjected);
    EXPECT_EQ(create(JobItemCall()), kInjected);
    EXPECT_EQ(VT_error_code(VT_error_count() - 1), kInjected);
    EXPECT_TRUE(job_items().empty());
}

}  // namespace
