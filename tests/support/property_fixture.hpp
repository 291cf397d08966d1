// Runtime properties as the platform reaches them: the property rows written into the
// sections UX_register_properties_Types and UX_register_properties_<type> of a libuxhooks.ini
// in the test's configuration directory, libjolv loaded and started through the stand-in
// server, and the properties of seeded objects read and written through their method messages.
//
//   class MyTest : public jolvtest::PropertyTest {};
//   TEST_F(MyTest, ...) {
//       ASSERT_EQ(bind({{"ItemRevision", "p", "string", "JOLV_RTP_dyn_prop_ask", "JOLV_RTP_dyn_prop_set"}}), 0);
//       jolvtest::TextValue v = ask_text("ItemRevision", "p", revision);   // v.status, v.has_text, v.text
//       EXPECT_EQ(set_text("ItemRevision", "p", revision, "new"), 0);
//   }
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace jolvtest {

// One row of UX_register_properties_<type>; the property is defined on the type by bind().
struct PropertyRow {
    std::string type;
    std::string property;
    std::string value_type;  // "string", "strings", "tags", ...
    std::string getter;
    std::string setter;  // empty: none
    std::string module = "libjolv_rtp";
};

// A text getter's answer: its status and the text it handed out (freed once copied).
struct TextValue {
    int status = 0;
    bool has_text = false;
    std::string text;
};

// An array getter's answer.
struct TextsValue {
    int status = 0;
    bool has_array = false;
    std::vector<std::string> texts;
};
struct TagsValue {
    int status = 0;
    bool has_array = false;
    std::vector<tag_t> tags;
};

inline std::string property_sections(const std::vector<PropertyRow>& rows) {
    std::vector<std::string> types;
    std::map<std::string, std::vector<const PropertyRow*>> by_type;
    for (const PropertyRow& r : rows) {
        if (!by_type.count(r.type)) types.push_back(r.type);
        by_type[r.type].push_back(&r);
    }
    std::string ini = "[UX_register_properties_Types]\n";
    for (size_t i = 0; i < types.size(); ++i) ini += std::to_string(i + 1) + "=" + types[i] + "\n";
    for (const std::string& type : types) {
        ini += "[UX_register_properties_" + type + "]\n";
        int n = 0;
        for (const PropertyRow* r : by_type[type]) {
            ini += std::to_string(++n) + "=" + r->property + "~" + r->value_type + "~" + r->module + "~" + r->getter;
            if (!r->setter.empty()) ini += "~" + r->setter;
            ini += "\n";
        }
    }
    return ini;
}

class PropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_own_directories(dir);
        VT_reset();
        VT_define_standard_model();
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
    }
    // Every getter and setter frees what it does not hand out; what the platform keeps of the
    // registration stays live.
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), live_) << "HPA blocks left behind"; }

    // Defines the properties on their types, writes the rows (and the further ini text) into
    // libuxhooks.ini, loads libjolv through the host and runs its entry point and the registration
    // exits; the status of the first that fails. Once per test process.
    int bind(const std::vector<PropertyRow>& rows, const std::string& more_ini = "") {
        for (const PropertyRow& r : rows)
            VT_define_property(r.type.c_str(), r.property.c_str(), value_type_of(r.value_type),
                               r.value_type.size() > 1 && r.value_type.back() == 's');
        write_file(dir.file("libuxhooks.ini"), property_sections(rows) + more_ini);
        void* library = VLH_load_library("libjolv");
        if (!library) return VLH_NOT_REGISTERED;
        int rc = VLH_register_callbacks(library);
        if (rc == 0) rc = VLH_run_registration_exits();
        live_ = VT_live_hpa_blocks();
        return rc;
    }
    // The HPA blocks live after the registration: what every property call must leave.
    long live() const { return live_; }
    // Counts the blocks live now as kept (a configuration that a getter keeps for the process).
    void count_kept_blocks() { live_ = VT_live_hpa_blocks(); }

    // PPY_ask_value_string of the property on the object.
    TextValue ask_text(const std::string& type, const std::string& prop, tag_t object) {
        char* text = reinterpret_cast<char*>(&marker_);  // a getter must clear its output
        TextValue v;
        v.status = VLH_call_method(type.c_str(), prop.c_str(), "PPY_ask_value_string", object, NULLTAG, &text);
        EXPECT_NE(text, reinterpret_cast<char*>(&marker_)) << prop << ": the text output was not set";
        if (text == reinterpret_cast<char*>(&marker_)) return v;
        v.has_text = text != nullptr;
        if (text) v.text = text;
        HPA_free(text);
        return v;
    }
    // PPY_ask_value_strings.
    TextsValue ask_texts(const std::string& type, const std::string& prop, tag_t object) {
        int count = -1;
        char** texts = nullptr;
        TextsValue v;
        v.status = VLH_call_method(type.c_str(), prop.c_str(), "PPY_ask_value_strings", object, NULLTAG, &count,
                                   &texts);
        v.has_array = texts != nullptr;
        EXPECT_EQ(count == 0, texts == nullptr) << prop << ": count " << count;
        for (int i = 0; texts && i < count; ++i) {
            v.texts.push_back(texts[i] ? texts[i] : "<null>");
            HPA_free(texts[i]);
        }
        HPA_free(texts);
        return v;
    }
    // PPY_ask_value_tags.
    TagsValue ask_tags(const std::string& type, const std::string& prop, tag_t object) {
        int count = -1;
        tag_t* tags = nullptr;
        TagsValue v;
        v.status = VLH_call_method(type.c_str(), prop.c_str(), "PPY_ask_value_tags", object, NULLTAG, &count, &tags);
        v.has_array = tags != nullptr;
        EXPECT_EQ(count == 0, tags == nullptr) << prop << ": count " << count;
        if (tags) v.tags.assign(tags, tags + count);
        HPA_free(tags);
        return v;
    }
    // PPY_set_value_string with a text the caller keeps.
    int set_text(const std::string& type, const std::string& prop, tag_t object, const char* text) {
        return VLH_call_method(type.c_str(), prop.c_str(), "PPY_set_value_string", object, NULLTAG, text);
    }

    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    int count_in_log(const std::string& text) const { return occurrences(log(), text); }

    TempDir dir;

private:
    static int value_type_of(const std::string& word) {
        if (word.rfind("tag", 0) == 0) return PRV_tag;
        if (word.rfind("int", 0) == 0) return PRV_int;
        return PRV_string;
    }
    int marker_ = 0;
    long live_ = 0;
};

}  // namespace jolvtest
