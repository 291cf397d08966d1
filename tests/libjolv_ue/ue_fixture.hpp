// The user-exits library as the server calls it: libjolv loaded and registered
// through the host with a libuxhooks.ini that binds the naming exits to
// libjolv_ue, the standard model, a logged-in user, the log at every level.
#pragma once
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.hpp"

namespace jolvtest {

// What a naming exit of a new id answered: result, decision, the flag and the id ("(none)" without id).
struct NamingAnswer {
    int result = -1;
    int decision = -1;
    bool modifiable = false;
    std::string id;
};

// Calls the id exit (UX_new_item_id, UX_new_revision_id) through the host; the id is freed.
inline NamingAnswer call_naming_exit(const char* exit, tag_t object, tag_t type) {
    NamingAnswer a;
    char* id = nullptr;
    a.result = VLH_call_exit(exit, &a.decision, object, type, &a.modifiable, &id);
    a.id = id ? id : "(none)";
    HPA_free(id);
    return a;
}

// What a dataset naming exit (UX_new_dataset_name, UX_copied_dataset_name) answered: result, decision,
// the flag and the name ("(none)" without name).
struct DatasetNameAnswer {
    int result = -1;
    int decision = -1;
    bool modifiable = true;
    std::string name = "(none)";
};

// Calls a dataset naming exit through the host with its four leading arguments (the last is the basis
// name or the new owner); the name is freed.
template <typename Last>
inline DatasetNameAnswer call_dataset_name_exit(const char* exit, tag_t owner, tag_t what, tag_t relation,
                                                Last last) {
    DatasetNameAnswer a;
    char* name = nullptr;
    a.result = VLH_call_exit(exit, &a.decision, owner, what, relation, last, &name, &a.modifiable);
    if (name) a.name = name;
    HPA_free(name);
    return a;
}

class UserExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_own_directories(dir);
        write_file(dir.file("libuxhooks.ini"), global_section() + exit_section("UX_new_item_id", "JOLV_new_item_id") +
                                                     exit_section("UX_new_revision_id", "JOLV_new_revision_id") +
                                                     exit_section("UX_create_item", "JOLV_create_item") +
                                                     exit_section("UX_create_revision", "JOLV_create_revision") +
                                                     exit_section("UX_validate_item_rev_id", "JOLV_validate_item_rev_id") +
                                                     exit_section("UX_ask_new_seqno", "JOLV_ask_new_seqno") +
                                                     exit_section("UX_ask_seq_numbers", "JOLV_ask_seq_numbers") +
                                                     exit_section("UX_new_dataset_name", "JOLV_new_dataset_name") +
                                                     exit_section("UX_copied_dataset_name", "JOLV_copied_dataset_name") +
                                                     exit_section("UX_copied_datasets_details",
                                                                  "JOLV_copied_datasets_details"));
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
        VT_reset();
        VT_define_standard_model();
        VT_add_group("eng");
        VT_add_user("anna", "Anna", nullptr, false, "eng");
        ASSERT_TRUE(VT_login("anna", nullptr));
        void* library = VLH_load_library("libjolv");
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(VLH_register_callbacks(library), 0);
    }
    // The start-up settings of libjolv (no module check unless a test asks for it).
    virtual std::string global_section() const { return "[Global]\nJOLVModulCheck=0\n"; }
    static std::string exit_section(const char* exit, const char* function) {
        return std::string("[") + exit + "]\nModule=libjolv_ue\nFunction=" + function + "\n";
    }
    // The rows of a multi-valued preference.
    static void preference(const char* name, std::vector<const char*> rows) {
        VT_set_preference(name, static_cast<int>(rows.size()), rows.data());
    }
    static tag_t type_tag(const char* name) {
        tag_t t = NULLTAG;
        KND_find_type(name, nullptr, &t);
        return t;
    }
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    TempDir dir;
};

// With the item type Design (revision type DesignRevision), and rows read anew at every call.
class DesignExitTest : public UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        VT_define_item_type("Design", "Item", "DesignRevision", "Design Master", "Design Revision Master");
        JOLV_SetDisableLocPrefCache(true);
    }
};

}  // namespace jolvtest
