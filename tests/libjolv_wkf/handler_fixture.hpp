// The handler-test fixture of the workflow handler library.
//
// A test derives from jolvtest::HandlerTest. SetUp gives a clean stand-in with the standard object
// model, the user "anna" (group "dba") logged in, a job "job" with its root task `root`, the log file
// at every level and a private configuration directory (JOLV_CONFIG).
//   - Build what the handler works on with item(), dataset(), relate() and status(); attach() puts an
//     object on the root task with any attachment type (9 included, kept as given). Everything built
//     gets READ for anna. keyword() sets a keyword of the job for WKF_substitute_keyword.
//   - Call the export directly (it is linked through libjolv_wkf_testlink):
//       EXPECT_EQ(run_action(JOLV_AH_some_handler, {"-relation=ROMB_specification"}), 0);
//     run_rule() does the same for a rule handler and hands back its decision.
//   - Or bind it as the entry library does and call it as the server does: bind_action() / bind_rule()
//     write a numbered [WKF_register_action_handler_<n>] / [WKF_register_rule_handler_<n>] section of
//     libuxhooks.ini (Module=libjolv_wkf unless another module is named); the first call_action() /
//     call_rule() loads libjolv, runs its registration (and the registration exits) and calls the
//     handler through VLH_call_action_handler / VLH_call_rule_handler. Bind everything before the first
//     call: the entry library reads its file once per process (every test case runs in a process of
//     its own).
//     call_action_texts() takes arguments built at run time.
//   - Each call keeps what the handler printed on standard output (printed()); errors() is the
//     platform's error stack, log() and count_in_log() the log file after its header, attachments()
//     the root task's attachments of a type.
// TearDown checks that every HPA block handed out during the test was released.
#pragma once
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/urg.h>
#include <velmora/vlhost.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "arg_list.hpp"
#include "log_capture.hpp"
#include "test_env.hpp"

namespace jolvtest {

// The content of the "Text" file of the first dataset of that name ("<no dataset>" when there is
// none, "<no Text reference>" when its first reference is another); *count is how many there are.
inline std::string text_dataset_content(const char* name, int* count = nullptr) {
    const tag_t* found = nullptr;
    int n = VT_datasets_named(name, &found);
    if (count) *count = n;
    if (n == 0) return "<no dataset>";
    const char* ref = nullptr;
    tag_t file = VT_dataset_ref(found[0], 0, &ref, nullptr);
    if (std::string(ref ? ref : "") != "Text") return "<no Text reference>";
    return read_file(VT_file_stored_path(file));
}

// The handlers' private run directories ("jolv_wkf_...") left in the folder.
inline int private_run_dirs(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) n += std::string(e->d_name).rfind("jolv_wkf_", 0) == 0;
        closedir(d);
    }
    return n;
}

class HandlerTest : public ::testing::Test {
protected:
    static constexpr int kCompleteAction = 4;  // the task action handlers normally run under

    struct StackEntry {
        int code;
        int severity;
        std::string text;
    };

    HandlerTest() : capture_(1, 9, 9) {}

    void SetUp() override {
        setenv("JOLV_CONFIG", config_.path().c_str(), 1);
        VT_define_standard_model();
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna", nullptr, false, "dba");
        ASSERT_TRUE(VT_login("anna", nullptr));
        job = VT_create_job("job", &root);
        live_ = VT_live_hpa_blocks();
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), live_) << "HPA blocks left behind"; }

    // ---- What the handler works on ----
    tag_t grant(tag_t object, const char* privilege = "READ") {
        VT_grant_privilege(object, user, privilege);
        return object;
    }
    // An item of the standard type with its revisions ("A,B"), each with its master form.
    VT_item_t item(const char* id, const char* revs, const char* name = nullptr) {
        VT_item_t it = VT_build_item(nullptr, id, name ? name : id, revs);
        grant(it.item);
        grant(it.item_master);
        for (int i = 0; i < it.rev_count; ++i) {
            grant(it.revs[i]);
            grant(it.rev_masters[i]);
        }
        return it;
    }
    tag_t dataset(const char* name, const char* type = "Text") {
        if (std::string(type) == "Text") VT_seed_text_dataset_type();
        return grant(VT_create_workspace_object(type, name));
    }
    // A saved relation of the type (defined as a relation type when it is new).
    tag_t relate(tag_t primary, tag_t secondary, const char* relation) {
        VT_define_type(relation, "RombRelation", "RombRelation");
        return grant(VT_relate(primary, secondary, relation));
    }
    tag_t status(tag_t object, const char* name, date_s released = {2026, 0, 1, 12, 0, 0}) {
        return grant(VT_add_release_status(object, name, released));
    }
    void attach(tag_t object, int type = WKF_target_attachment) {
        VT_attach(root, grant(object), type);
    }
    void keyword(const char* name, const char* value) { VT_set_keyword(job, name, value); }
    std::vector<tag_t> attachments(int type) const {
        const tag_t* objects = nullptr;
        int n = VT_attachments(root, type, &objects);
        return std::vector<tag_t>(objects, objects + n);
    }

    // ---- Direct calls of an export ----
    int run_action(WKF_action_handler_t handler, std::initializer_list<const char*> arguments,
                   int action = kCompleteAction) {
        ArgList list(arguments);
        testing::internal::CaptureStdout();
        int status = handler({root, action, list.get()});
        printed_ = testing::internal::GetCapturedStdout();
        return status;
    }
    WKF_decision_t run_rule(WKF_rule_handler_t handler, std::initializer_list<const char*> arguments) {
        ArgList list(arguments);
        testing::internal::CaptureStdout();
        WKF_decision_t decision = handler({root, list.get()});
        printed_ = testing::internal::GetCapturedStdout();
        return decision;
    }

    // ---- Bound as the entry library binds it, called as the server calls it ----
    void bind_action(const char* handler, const char* function, const char* module = "libjolv_wkf") {
        bind("action", ++action_sections_, handler, function, module);
    }
    void bind_rule(const char* handler, const char* function, const char* module = "libjolv_wkf") {
        bind("rule", ++rule_sections_, handler, function, module);
    }
    int call_action(const char* handler, std::initializer_list<const char*> arguments,
                    int action = kCompleteAction) {
        ArgList list(arguments);
        return call_action_with(handler, list, action);
    }
    // The same with arguments built at run time.
    int call_action_texts(const char* handler, const std::vector<std::string>& arguments,
                          int action = kCompleteAction) {
        ArgList list(arguments);
        return call_action_with(handler, list, action);
    }
    // The decision; *status is VLH_NOT_REGISTERED when no handler of that name was registered.
    WKF_decision_t call_rule(const char* handler, std::initializer_list<const char*> arguments,
                             int* status = nullptr, int proposedAction = 0) {
        start_server();
        ArgList list(arguments);
        int registered = 0;
        testing::internal::CaptureStdout();
        WKF_decision_t decision =
            VLH_call_rule_handler(handler, {root, proposedAction, list.get(), NULLTAG}, &registered);
        printed_ = testing::internal::GetCapturedStdout();
        if (status) *status = registered;
        return decision;
    }

    // ---- What the handler left ----
    const std::string& printed() const { return printed_; }
    std::vector<StackEntry> errors() const {
        std::vector<StackEntry> out;
        for (int i = 0; i < VT_error_count(); ++i)
            out.push_back({VT_error_code(i), VT_error_severity(i), VT_error_text(i) ? VT_error_text(i) : ""});
        return out;
    }
    std::string log() const { return capture_.log(); }
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    const TempDir& config_dir() const { return config_; }

    tag_t user = 0, job = 0, root = 0;

private:
    int call_action_with(const char* handler, ArgList& list, int action) {
        start_server();
        testing::internal::CaptureStdout();
        int status = VLH_call_action_handler(handler, {root, action, list.get()});
        printed_ = testing::internal::GetCapturedStdout();
        return status;
    }
    void bind(const char* kind, int n, const char* handler, const char* function, const char* module) {
        ASSERT_FALSE(started_) << "bind every handler before the first call through the server";
        ini_ += "[WKF_register_" + std::string(kind) + "_handler_" + std::to_string(n) + "]\nHandler=" + handler +
                "\nModule=" + module + "\nFunction=" + function + "\n\n";
        write_file(config_.file("libuxhooks.ini"), ini_);
    }
    // Loads libjolv and runs its registration as the server does, once per test; what that allocates
    // for the registrations stays with the stand-in and does not count against the test.
    void start_server() {
        if (started_) return;
        started_ = true;
        long before = VT_live_hpa_blocks();
        void* library = VLH_load_library("libjolv");
        ASSERT_NE(library, nullptr) << "libjolv cannot be loaded";
        ASSERT_EQ(VLH_register_callbacks(library), 0);
        ASSERT_EQ(VLH_run_registration_exits(), 0);
        live_ += VT_live_hpa_blocks() - before;
    }

    LogCapture capture_;
    TempDir config_;
    std::string ini_;
    std::string printed_;
    int action_sections_ = 0, rule_sections_ = 0;
    bool started_ = false;
    long live_ = 0;
};

}  // namespace jolvtest
