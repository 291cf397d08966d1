// The client calls that hand work on: dispatcher requests (JOLV_SrvCallDispatcherFromVantix), the pack and
// resequence of BOM lines (JOLV_ZTR_PackAndResequenceBom), job items (JOLV_SrvCallCRIFromVantix) and job
// files with a program started on them (JOLV_SrvCallCRJFromVantix), each called through libjolv and the host
// as a client calls it.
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

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "durable_steps.hpp"
#include "error_lines_only.hpp"
#include "file_tree.hpp"
#include "full_disk.hpp"
#include "release.hpp"
#include "service_fixture.hpp"
#include "unwritten_job_file.hpp"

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
    {"job_files", "JOLV_SrvCallCRJFromVantix",
     {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE",
      "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_ARRAY_TYPE"},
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

// ---- job files ----

constexpr int kInvalidArgument = 919998;
constexpr int kJobDirectoryExists = 515186;
const char kRecorder[] = JOLV_ARGV_RECORDER;

struct JobFiles {
    std::string types = "NQPART;NQMASTER", winDestination = "C:\\jobs", destination, jobType = "JT", state = "ST",
                options = "opts", allTypes = "false", relation = "ROMB_specification", program;
    Tags targets;
};

// anna (group dba, city Springfield, mail anna@x); 4711/A holds the NQPART datasets d1 and d2 and the
// NQMASTER dataset m by ROMB_specification, and the NQPART dataset r1 by ROMB_reference. Job files go below
// the root <tmp>/jobs; the recording program is the one program listed.
class JobFileCallTest : public ClientCallsTest {
protected:
    void SetUp() override {
        ClientCallsTest::SetUp();
        setenv("VL_TMP_DIR", tmp.path().c_str(), 1);
        setenv("JOLV_TEST_ARGV_FILE", tmp.file("argv").c_str(), 1);
        unsetenv("JOLV_TEST_EXIT_CODE");
        root = tmp.file("jobs");
        mkdir(root.c_str(), 0777);
        const char* attrs[9] = {"", "Springfield", "", "", "", "", "", "", "anna@x"};
        VT_set_person("anna", "Anna", 9, attrs);
        for (const char* t : {"NQPART", "NQMASTER"}) VT_define_dataset_type(t, nullptr, 0, 0, nullptr);
        item = VT_build_item("Item", "4711", "Lever", "A");
        for (const char* name : {"d1", "d2"})
            VT_relate(item.revs[0], VT_create_workspace_object("NQPART", name), "ROMB_specification");
        VT_relate(item.revs[0], VT_create_workspace_object("NQMASTER", "m"), "ROMB_specification");
        VT_relate(item.revs[0], VT_create_workspace_object("NQPART", "r1"), "ROMB_reference");
        set_list("JOLV_CRJ_DESTINATION_ROOTS", {root});
        set_list("JOLV_CRJ_PROGRAMS", {kRecorder});
        blocks = VT_live_hpa_blocks();
    }
    void TearDown() override {
        ClientCallsTest::TearDown();
        for (const char* v : {"VL_TMP_DIR", "JOLV_TEST_ARGV_FILE", "JOLV_TEST_EXIT_CODE", "JOBROOT", "LONGROOT"})
            unsetenv(v);
    }
    static void set_list(const char* name, const std::vector<std::string>& values) {
        std::vector<const char*> texts;
        for (const std::string& v : values) texts.push_back(v.c_str());
        VT_set_preference(name, static_cast<int>(texts.size()), texts.data());
    }
    // A new folder below the root, so that every call makes its job directory whatever the second.
    std::string fresh() {
        std::string d = root + "/c" + std::to_string(++made);
        mkdir(d.c_str(), 0777);
        return d;
    }
    JobFiles job() {
        JobFiles j;
        j.destination = fresh();
        j.targets = {item.revs[0]};
        return j;
    }
    // The status; the client is handed 0 whatever happened.
    int write_jobs(const JobFiles& j) {
        ServiceResult r = call("job_files", {text_arg(j.types), text_arg(j.winDestination), text_arg(j.destination),
                                             text_arg(j.jobType), text_arg(j.state), text_arg(j.options),
                                             text_arg(j.allTypes), text_arg(j.relation), text_arg(j.program),
                                             tags_arg(j.targets)});
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.value, 0) << "the client is handed 0";
        return r.status;
    }
    // The job directories the calls made in the folder.
    static std::vector<std::string> job_dirs(const std::string& folder) {
        std::vector<std::string> out;
        for (const std::string& name : names_in(folder))
            if (std::regex_match(name, std::regex("[0-9]{14}anna"))) out.push_back(folder + "/" + name);
        return out;
    }
    // The job files of the one job directory in the folder, as their texts in name order.
    static std::vector<std::string> job_texts(const std::string& folder) {
        std::vector<std::string> dirs = job_dirs(folder), out;
        if (dirs.size() != 1) return {"<" + std::to_string(dirs.size()) + " job directories>"};
        for (const std::string& name : names_in(dirs[0]))
            if (name != "options.txt") out.push_back(read_file(dirs[0] + "/" + name));
        return out;
    }
    static std::string job_file(const char* type, const char* object, const char* relation = "ROMB_specification") {
        return std::string("-typ=") + type +
               "\n-iid=4711\n-irv=A\n-user=anna\n-usersgroup=dba\n-mailto=anna@x\n-city=Springfield\n-jobtype=JT\n"
               "-state=ST\n-obj=" + object + "\n-rel=" + relation + "\n";
    }
    // The arguments the recording program was started with (none when it was not started); read once.
    std::vector<std::string> started() {
        std::string text = read_file(tmp.file("argv"));
        std::remove(tmp.file("argv").c_str());
        std::vector<std::string> args;
        for (size_t from = 0; from < text.size();) {
            size_t end = text.find('\0', from);
            args.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        return args;
    }
    bool newest_error_is(int code, const std::string& text) const {
        int n = VT_error_count();
        return n > 0 && VT_error_code(n - 1) == code && VT_error_text(n - 1) && text == VT_error_text(n - 1);
    }
    TempDir tmp;
    std::string root;
    VT_item_t item{};
    int made = 0;
};

TEST_F(JobFileCallTest, TheWritersFilesAndTheListedProgramOnTheJobDirectory) {
    JobFiles j = job();
    j.program = kRecorder;
    ASSERT_EQ(write_jobs(j), 0) << log();
    std::vector<std::string> dirs = job_dirs(j.destination);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(names_in(dirs[0]), (std::vector<std::string>{"4711_A_001.job", "4711_A_002.job", "options.txt"}));
    EXPECT_EQ(job_texts(j.destination), (std::vector<std::string>{job_file("NQPART", "d1"), job_file("NQPART", "d2")}));
    EXPECT_EQ(read_file(dirs[0] + "/options.txt"), "opts");
    EXPECT_EQ(started(), (std::vector<std::string>{kRecorder, dirs[0]}));
    EXPECT_TRUE(logged("system_command <" + std::string(kRecorder) + " " + dirs[0] + ">\n")) << log();

    // The program's exit code is not looked at.
    setenv("JOLV_TEST_EXIT_CODE", "3", 1);
    j.destination = fresh();
    EXPECT_EQ(write_jobs(j), 0);
    EXPECT_EQ(started().size(), 2u);
}

TEST_F(JobFileCallTest, TypeListAllTypesAndRelationListWithTheirDefaults) {
    const std::string d1 = job_file("NQPART", "d1"), d2 = job_file("NQPART", "d2"), m = job_file("NQMASTER", "m"),
                      r1 = job_file("NQPART", "r1", "ROMB_reference");
    struct Case {
        const char* types;
        const char* allTypes;
        const char* relation;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"", "false", "ROMB_specification", {d1, d2}},
        {" ", "", " ", {d1, d2}},
        {"  ", "false", "ROMB_specification", {}},
        {"NQMASTER;NQPART", " ", "ROMB_specification", {m}},
        {"NQPART;NQMASTER", "true", "ROMB_specification", {d1, d2, m}},
        {"NQPART", "false", "all", {d1, d2, r1}},
        {"NQPART", "false", "ROMB_reference", {r1}},
    };
    for (const Case& c : cases) {
        JobFiles j = job();
        j.types = c.types;
        j.allTypes = c.allTypes;
        j.relation = c.relation;
        EXPECT_EQ(write_jobs(j), 0) << "[" << c.types << "] " << c.relation << log();
        EXPECT_EQ(job_texts(j.destination), c.files) << "[" << c.types << "] [" << c.allTypes << "] " << c.relation;
    }
    EXPECT_EQ(count_in_log("New stringToServer = NQPART;NQMASTER\n"), 4u)
        << "two defaults traced once, the list given twice";
}

TEST_F(JobFileCallTest, ABadFlagOrRelationEndsTheCallBeforeAnyFile) {
    struct Case {
        const char* allTypes;
        const char* relation;
        const char* pushed;
        const char* logged;
    };
    const Case cases[] = {
        {"TRUE", "ROMB_specification", "Argument [all_types] value is not valid.\n",
         "Argument [all_types] value is not valid.\n"},
        {"false", "ROMB_specification;Foo", "type NOT found: no:2; name:Foo\n",
         "Argument [reference] value is not valid.\n"},
        {"false", "ALL", "type NOT found: no:1; name:ALL\n", "Argument [reference] value is not valid.\n"},
    };
    for (const Case& c : cases) {
        DGN_clear_errors();
        JobFiles j = job();
        j.allTypes = c.allTypes;
        j.relation = c.relation;
        j.program = kRecorder;
        EXPECT_EQ(write_jobs(j), kInvalidArgument) << c.relation;
        EXPECT_TRUE(newest_error_is(kInvalidArgument, c.pushed)) << c.relation;
        EXPECT_TRUE(logged(c.logged)) << c.relation;
        EXPECT_TRUE(names_in(j.destination).empty()) << c.relation;
        EXPECT_TRUE(started().empty()) << c.relation;
    }
}

TEST_F(JobFileCallTest, TheDestinationStaysInsideTheConfiguredRoots) {
    setenv("JOBROOT", root.c_str(), 1);
    for (const char* name : {"a", "b"}) mkdir((root + "/" + name).c_str(), 0777);
    const std::pair<std::string, std::string> accepted[] = {
        {root + "/a", root + "/a"}, {"%JOBROOT%/b", root + "/b"}, {root + "/./", root}};
    for (const auto& a : accepted) {
        JobFiles j;
        j.destination = a.first;
        EXPECT_EQ(write_jobs(j), 0) << a.first << log();
        EXPECT_EQ(job_dirs(a.second).size(), 1u) << a.first;
    }

    // Outside the root, climbing out of it, relative, or through a link that leads out: nothing written.
    const std::string outside = tmp.file("outside");
    mkdir(outside.c_str(), 0777);
    mkdir(tmp.file("x").c_str(), 0777);
    ASSERT_EQ(symlink(outside.c_str(), (root + "/out").c_str()), 0);
    const std::string refused[] = {root + "/../x", "/etc", "jobs/a", root + "/out", root + "/out/sub", root + "/a/.."};
    for (const std::string& destination : refused) {
        DGN_clear_errors();
        JobFiles j;
        j.destination = destination;
        j.program = kRecorder;
        EXPECT_EQ(write_jobs(j), kInvalidArgument) << destination;
        EXPECT_TRUE(newest_error_is(kInvalidArgument, "Argument [destination] value is not valid.\n")) << destination;
        EXPECT_TRUE(started().empty()) << destination;
    }
    EXPECT_TRUE(names_in(outside).empty());
    EXPECT_TRUE(names_in(tmp.file("x")).empty());

    // Expanded beyond 256 characters: the expansion's own refusal.
    setenv("LONGROOT", (root + "/" + std::string(250, 'l')).c_str(), 1);
    DGN_clear_errors();
    JobFiles longer;
    longer.destination = "%LONGROOT%/a";
    EXPECT_EQ(write_jobs(longer), 2010);
    EXPECT_TRUE(newest_error_is(2010, "Maximum path length [256] exceeded.\n"));

    // A root written with a trailing "/", through a link, or "/" itself holds what lies below it; a name that
    // merely starts like the root does not lie below it.
    const std::string link = tmp.file("jobs-link"), lookalike = root + "x";
    ASSERT_EQ(symlink(root.c_str(), link.c_str()), 0);
    mkdir(lookalike.c_str(), 0777);
    for (const std::string& value : {root + "/", link, std::string("/")}) {
        set_list("JOLV_CRJ_DESTINATION_ROOTS", {value});
        JobFiles j = job();
        EXPECT_EQ(write_jobs(j), 0) << value << log();
        JobFiles beside;
        beside.destination = lookalike;
        EXPECT_EQ(write_jobs(beside), value == "/" ? 0 : kInvalidArgument) << value;
    }

    // Without the preference the one root is <tmp>/job, where an empty destination writes.
    VT_remove_preference("JOLV_CRJ_DESTINATION_ROOTS");
    mkdir(tmp.file("job").c_str(), 0777);
    JobFiles plain;
    EXPECT_EQ(write_jobs(plain), 0) << log();
    EXPECT_EQ(job_dirs(tmp.file("job")).size(), 1u);
    plain.destination = root + "/a";
    EXPECT_EQ(write_jobs(plain), kInvalidArgument);
}

// The default root <tmp>/job lies in a shared folder: made when missing (then the call writes there); a link
// there, to a folder or to nowhere, or a file, is refused as a destination outside the roots, also as the
// default destination below configured roots, and nothing is written where the link points.
TEST_F(JobFileCallTest, TheDefaultRootIsMadeWhenMissingAndNeverALink) {
    const std::string job_root = tmp.file("job"), elsewhere = tmp.file("elsewhere");
    mkdir(elsewhere.c_str(), 0777);
    const struct {
        const char* what;
        std::string target;  // the link's target; none: a file
    } refused[] = {{"link to a folder", elsewhere}, {"link to nowhere", elsewhere + "/nowhere"}, {"a file", ""}};
    for (const auto& c : refused) {
        for (bool roots_configured : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (roots_configured ? ", below a configured root" : ", the one root"));
            if (c.target.empty()) write_file(job_root, "x");
            else ASSERT_EQ(symlink(c.target.c_str(), job_root.c_str()), 0);
            if (roots_configured) set_list("JOLV_CRJ_DESTINATION_ROOTS", {tmp.path()});
            else VT_remove_preference("JOLV_CRJ_DESTINATION_ROOTS");
            for (const std::string& destination : {std::string(""), job_root}) {
                if (roots_configured && !destination.empty()) continue;  // a destination given: the roots decide
                DGN_clear_errors();
                JobFiles j;
                j.destination = destination;
                j.program = kRecorder;
                EXPECT_EQ(write_jobs(j), kInvalidArgument) << destination;
                EXPECT_TRUE(newest_error_is(kInvalidArgument, "Argument [destination] value is not valid.\n"));
                EXPECT_TRUE(started().empty());
            }
            EXPECT_TRUE(names_in(elsewhere).empty()) << "nothing where the link points";
            unlink(job_root.c_str());
        }
    }
    // Missing: made as a folder of the server's own, and the job directory made in it.
    VT_remove_preference("JOLV_CRJ_DESTINATION_ROOTS");
    JobFiles plain;
    EXPECT_EQ(write_jobs(plain), 0) << log();
    struct stat st;
    ASSERT_EQ(lstat(job_root.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(job_dirs(job_root).size(), 1u);
}

TEST_F(JobFileCallTest, OnlyListedProgramsStartWithTheJobDirectoryAsTheirOneArgument) {
    // Blanks, ";" and "$(...)" in the program's path and in the job directory reach the program unchanged.
    const std::string bin = tmp.file("bin dir; $(touch hacked)");
    mkdir(bin.c_str(), 0777);
    const std::string program = bin + "/rec `id` $HOME";
    ASSERT_EQ(symlink(kRecorder, program.c_str()), 0);
    set_list("JOLV_CRJ_PROGRAMS", {kRecorder, program});
    JobFiles odd = job();
    odd.destination = root + "/a b;c$(touch hacked)";
    mkdir(odd.destination.c_str(), 0777);
    odd.program = program;
    ASSERT_EQ(write_jobs(odd), 0) << log();
    std::vector<std::string> dirs = job_dirs(odd.destination);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(started(), (std::vector<std::string>{program, dirs[0]}));

    // Not listed: refused before the writer runs.
    for (const char* name : {"/bin/sh", "jolv_test_argv_recorder", "None", "/bin/../bin/sh"}) {
        DGN_clear_errors();
        JobFiles j = job();
        j.program = name;
        EXPECT_EQ(write_jobs(j), kInvalidArgument) << name;
        EXPECT_TRUE(newest_error_is(kInvalidArgument, "Argument [programexe] value is not valid.\n")) << name;
        EXPECT_TRUE(names_in(j.destination).empty()) << name;
    }
    // Nothing to start: the files alone.
    for (const char* name : {"none", "", " "}) {
        JobFiles j = job();
        j.program = name;
        EXPECT_EQ(write_jobs(j), 0) << "[" << name << "]";
        EXPECT_EQ(job_dirs(j.destination).size(), 1u) << "[" << name << "]";
        EXPECT_TRUE(started().empty()) << "[" << name << "]";
    }
    // Listed but not startable: the files stay, the start is reported.
    set_list("JOLV_CRJ_PROGRAMS", {"None", "/nonexistent/jolv-program"});
    for (const char* name : {"None", "/nonexistent/jolv-program"}) {
        DGN_clear_errors();
        JobFiles j = job();
        j.program = name;
        ::testing::internal::CaptureStdout();
        int status = write_jobs(j);
        std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, kInvalidArgument) << name;
        EXPECT_NE(console.find("ERROR starting the server!\n"), std::string::npos) << name << ": " << console;
        EXPECT_TRUE(newest_error_is(kInvalidArgument, "ERROR: \"JOLV_CRJ_from_vantix\" did not start the server.\n"))
            << name;
        EXPECT_EQ(job_dirs(j.destination).size(), 1u) << name;
    }
    // Without the list no program starts.
    VT_remove_preference("JOLV_CRJ_PROGRAMS");
    JobFiles j = job();
    j.program = kRecorder;
    EXPECT_EQ(write_jobs(j), kInvalidArgument);
    EXPECT_TRUE(started().empty());
}

TEST_F(JobFileCallTest, ItemsBecomeTheirLatestRevisionsBeforeTheWriterRuns) {
    VT_item_t two = VT_build_item("Item", "4720", "Crank", "A,B");
    VT_relate(two.revs[1], VT_create_workspace_object("NQPART", "b1"), "ROMB_specification");
    VT_item_t bare = VT_build_item("Item", "4730", "Bare", "");
    JobFiles j = job();
    j.targets = {two.item, bare.item, item.revs[0]};
    j.program = kRecorder;
    ASSERT_EQ(write_jobs(j), 0) << log();
    std::vector<std::string> dirs = job_dirs(j.destination);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(names_in(dirs[0]), (std::vector<std::string>{"4711_A_002.job", "4711_A_003.job", "4720_B_001.job",
                                                          "options.txt"}))
        << "the item without revision is passed over";
    EXPECT_EQ(count_in_log("Latest ItemRevision for Item found.\n"), 1u) << log();
    EXPECT_TRUE(logged("> has no revision\n"));

    // No targets: the directory, "options.txt" and the program all the same.
    JobFiles none = job();
    none.targets = {};
    none.program = kRecorder;
    ASSERT_EQ(write_jobs(none), 0);
    dirs = job_dirs(none.destination);
    ASSERT_EQ(dirs.size(), 1u);
    EXPECT_EQ(names_in(dirs[0]), std::vector<std::string>{"options.txt"});
    EXPECT_EQ(started(), (std::vector<std::string>{kRecorder, dirs[0]}));

    // A type test that fails ends the call at once: no file, no program.
    JobFiles failing = job();
    failing.program = kRecorder;
    VT_fail_call("KND_ask_object_type", 1, kInjected);
    EXPECT_EQ(write_jobs(failing), kInjected);
    EXPECT_TRUE(names_in(failing.destination).empty());
    EXPECT_TRUE(started().empty());
}

TEST_F(JobFileCallTest, FailuresOfTheWriterAndOfTheReadsAreTheStatus) {
    // The job directories of this second and the next two exist: the writer's 515186, no program.
    JobFiles j = job();
    j.program = kRecorder;
    for (std::time_t t = std::time(nullptr), end = t + 3; t < end; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32] = "";
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
        mkdir((j.destination + "/" + stamp + "anna").c_str(), 0777);
    }
    EXPECT_EQ(write_jobs(j), kJobDirectoryExists);
    EXPECT_TRUE(started().empty());

    // No directory name (the user id query fails): refused as a directory not made, nothing written into the
    // destination itself (where the files of another call of the same names would be replaced), no program.
    VT_fail_call("KDB_get_user_id", 1, kInjected);
    JobFiles flat = job();
    flat.program = kRecorder;
    EXPECT_EQ(write_jobs(flat), kJobDirectoryExists) << log();
    EXPECT_TRUE(newest_error_is(kJobDirectoryExists, "JOLV_fct_CRJ_from_vantix"));
    EXPECT_TRUE(logged("ERROR: Unable to create directory " + flat.destination + "/.\n")) << log();
    EXPECT_TRUE(names_in(flat.destination).empty());
    EXPECT_TRUE(started().empty());

    // A read that fails ends the call with its status: nothing after it is read.
    for (int nth : {1, 3, 9}) {
        VT_clear_failures();
        VT_reset_call_counts();
        VT_fail_call("UAX_get_string_argument", nth, kInjected);
        JobFiles k = job();
        k.program = kRecorder;
        EXPECT_EQ(write_jobs(k), kInjected) << nth;
        EXPECT_EQ(VT_call_count("UAX_get_string_argument"), nth);
        EXPECT_EQ(VT_call_count("UAX_get_tag_array_argument"), 0);
        EXPECT_TRUE(names_in(k.destination).empty()) << nth;
    }
}

// With roots configured, a call without a destination takes the default root <tmp>/job only when it lies
// within them: checked before the root is made, so a call refused leaves nothing made.
TEST_F(JobFileCallTest, AnEmptyDestinationOutsideTheRootsIsRefusedBeforeAnythingIsMade) {
    for (const char* destination : {"", " "}) {
        DGN_clear_errors();
        JobFiles j;
        j.destination = destination;
        j.program = kRecorder;
        EXPECT_EQ(write_jobs(j), kInvalidArgument) << "[" << destination << "]";
        EXPECT_TRUE(newest_error_is(kInvalidArgument, "Argument [destination] value is not valid.\n"));
        struct stat st;
        EXPECT_NE(lstat(tmp.file("job").c_str(), &st), 0) << "the default root is not made";
        EXPECT_TRUE(started().empty());
    }
    // Within the roots: made, and the job directory made in it.
    set_list("JOLV_CRJ_DESTINATION_ROOTS", {root, tmp.path()});
    JobFiles inside;
    inside.destination = "";
    EXPECT_EQ(write_jobs(inside), 0) << log();
    EXPECT_EQ(job_dirs(tmp.file("job")).size(), 1u);
}

// A file of the call that cannot be written whole: the call fails as for a file not created (2010), names
// the file and the system's reason, starts no program and leaves nothing in the destination (no job
// directory with the files written before, nothing under a private name) for a job processor to take up.
class JobFileNotWholeTest : public JobFileCallTest {
protected:
    void expect_nothing_left(const char* what, const std::string& destination, const char* file, int reason,
                             const std::string& options) {
        SCOPED_TRACE(what);
        DGN_clear_errors();
        JobFiles j = job();
        j.destination = destination;
        j.types = "NQPART;NQMASTER";
        j.allTypes = "true";
        j.options = options;
        j.program = kRecorder;
        int status = -1;
        {
            ErrorLinesOnly quiet;
            status = write_jobs(j);
        }
        EXPECT_EQ(status, 2010);
        const int n = VT_error_count();
        ASSERT_GT(n, 0);
        EXPECT_EQ(VT_error_code(n - 1), 2010);
        EXPECT_TRUE(std::regex_match(VT_error_text(n - 1) ? VT_error_text(n - 1) : "",
                                     std::regex("ERROR: File .*/[0-9]{14}anna/" + std::string(file) +
                                                " couldn't be created!\n")))
            << VT_error_text(n - 1);
        EXPECT_TRUE(names_unwritten_job_file(log(), destination, "anna", file, reason)) << log();
        EXPECT_TRUE(started().empty()) << "no program on a cut file";
        // A full disk's own filler left out.
        EXPECT_EQ(names_in_but(destination, ".filler"), std::vector<std::string>{}) << "nothing of the call";
    }
};

// The job files (4711_A_001.job to 4711_A_003.job) fit, options.txt is cut.
TEST_F(JobFileNotWholeTest, OptionsCutAtAFileSizeLimit) {
    const rlim_t room = static_cast<rlim_t>(log_size()) + 65536;  // the log's own lines stay below the limit
    FileSizeLimit limit(room);
    expect_nothing_left("options.txt past the limit", fresh(), "options.txt", EFBIG, std::string(2 * room, 'o'));
}

TEST_F(JobFileNotWholeTest, AFullDiskAtTheCloseOrFillingInTheCall) {
    SmallFileSystem disk(root, 64);
    if (!disk.available()) GTEST_SKIP() << disk.skip_reason();
    expect_nothing_left("the disk fills with options.txt", disk.path(), "options.txt", ENOSPC,
                        std::string(256 * 1024, 'o'));
    disk.fill();
    expect_nothing_left("a full disk refuses the first job file at its close", disk.path(), "4711_A_001.job", ENOSPC,
                        "o");
    disk.free();
}

// Server processes of one user writing into one destination at the same time, round after round: calls of
// one second share the job directory's name. The first to claim it answers 0 with its files whole; every
// other answers 515186 and leaves nothing; no call's files are lost, replaced or mixed with another's.
TEST_F(JobFileCallTest, ProcessesIntoOneDestinationEachWholeOrRefused) {
    constexpr int kProcesses = 16, kRounds = 4;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string destination = fresh();
        Release release;  // every process let go at once
        ASSERT_TRUE(release.ready());
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            children.push_back(start_on(release, [&, p] {
                JobFiles j;
                j.destination = destination;
                j.targets = {item.revs[0]};
                j.options = "process " + std::to_string(p);
                const int status = write_jobs(j);
                return status == 0 ? 0 : status == kJobDirectoryExists ? 1 : 2;
            }));
        }
        release.go();
        std::vector<std::string> answered;  // the options of the calls that answered 0
        int refused = 0;
        for (int p = 0; p < kProcesses; ++p) {
            int status = 0;
            ASSERT_EQ(waitpid(children[p], &status, 0), children[p]);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            EXPECT_TRUE(code == 0 || code == 1) << "process " << p << ": exit code " << code;
            if (code == 0) answered.push_back("process " + std::to_string(p));
            refused += code == 1;
        }
        EXPECT_GE(answered.size(), 1u);
        EXPECT_EQ(answered.size() + refused, static_cast<size_t>(kProcesses));
        const std::vector<std::string> dirs = job_dirs(destination);
        EXPECT_EQ(names_in(destination).size(), dirs.size()) << "nothing but the job directories";
        std::vector<std::string> found;
        for (const std::string& d : dirs) {
            EXPECT_EQ(names_in(d), (std::vector<std::string>{"4711_A_001.job", "4711_A_002.job", "options.txt"})) << d;
            EXPECT_EQ(read_file(d + "/4711_A_001.job"), job_file("NQPART", "d1")) << d;
            EXPECT_EQ(read_file(d + "/4711_A_002.job"), job_file("NQPART", "d2")) << d;
            found.push_back(read_file(d + "/options.txt"));
        }
        std::sort(found.begin(), found.end());
        std::sort(answered.begin(), answered.end());
        EXPECT_EQ(found, answered) << "one whole job directory for every call that answered 0";
    }
}

}  // namespace

namespace {

// The job processor started on the job directory finds it whole: every file with all its bytes (a stand-in
// processor lists what it found), and the files, the folder and its name synced before it was started.
TEST_F(JobFileCallTest, TheProcessorStartedFindsTheWholeJobDirectory) {
    const std::string processor = tmp.file("processor.sh"), found = tmp.file("found");
    write_file(processor, "#!/bin/sh\nfor f in \"$1\"/*; do echo \"${f##*/} $(wc -c < \"$f\")\"; done > \"$JOLV_TEST_FOUND\"\n");
    ASSERT_EQ(chmod(processor.c_str(), 0755), 0);
    set_list("JOLV_CRJ_PROGRAMS", {processor});
    setenv("JOLV_TEST_FOUND", found.c_str(), 1);
    JobFiles j = job();
    j.program = processor;
    jolvtest::CallProbe probe(j.destination);
    EXPECT_EQ(write_jobs(j), 0) << log();
    unsetenv("JOLV_TEST_FOUND");
    const std::vector<std::string> dirs = job_dirs(j.destination);
    ASSERT_EQ(dirs.size(), 1u);
    const std::string d1 = job_file("NQPART", "d1"), d2 = job_file("NQPART", "d2");
    EXPECT_EQ(read_file(found), "4711_A_001.job " + std::to_string(d1.size()) + "\n4711_A_002.job " +
                                    std::to_string(d2.size()) + "\noptions.txt 4\n");
    const std::vector<std::string> steps = probe.steps();
    jolvtest::expect_folder_synced_before_published(steps, dirs[0]);
    EXPECT_EQ(steps.back(), "fsync " + j.destination) << "the last step before the start";
}

// A root that is relative or climbs with ".." is never used: it admits nothing, not even a destination
// below the folder it would name ("." would otherwise stand for "/", every folder), and a sound root listed
// after it still serves.
TEST_F(JobFileCallTest, ARelativeRootOrOneWithDotDotIsNotUsed) {
    const std::string outside = tmp.file("outside");
    mkdir(outside.c_str(), 0777);
    mkdir((root + "/a").c_str(), 0777);
    const std::string bad_roots[] = {"jobs", ".", "./", root + "/../jobs", ""};
    for (const std::string& bad : bad_roots) {
        SCOPED_TRACE("root <" + bad + ">");
        set_list("JOLV_CRJ_DESTINATION_ROOTS", {bad});
        for (const std::string& destination : {root + "/a", outside}) {
            DGN_clear_errors();
            JobFiles j;
            j.destination = destination;
            j.program = kRecorder;
            EXPECT_EQ(write_jobs(j), kInvalidArgument) << destination;
            EXPECT_TRUE(newest_error_is(kInvalidArgument, "Argument [destination] value is not valid.\n"))
                << destination;
            EXPECT_TRUE(names_in(destination).empty()) << destination;
            EXPECT_TRUE(started().empty()) << destination;
        }
        EXPECT_TRUE(logged("WARNING: destination root <" + bad +
                           "> of JOLV_CRJ_DESTINATION_ROOTS is not an absolute path without \"..\"; not used.\n"))
            << log();
        set_list("JOLV_CRJ_DESTINATION_ROOTS", {bad, root});
        JobFiles j = job();
        EXPECT_EQ(write_jobs(j), 0) << log();
        EXPECT_EQ(job_dirs(j.destination).size(), 1u);
    }
}

}  // namespace
