// User services as a client reaches them: the RSV_register_methods_<n> sections
// of a libsvhooks.ini in the test's configuration directory, libjolv loaded and
// started through the stand-in server, typed arguments queued for the call and
// the result slot read back.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/hpa.h>
#include <velmora/rsv.h>
#include <velmora/testing.h>
#include <velmora/testing_services.h>
#include <velmora/uax.h>
#include <velmora/vlhost.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_env.hpp"

namespace jolvtest {

// One section of libsvhooks.ini; types by their platform names ("UAX_INT_TYPE", ...).
struct ServiceSection {
    std::string name;
    std::string function;
    std::vector<std::string> arguments;
    std::string result;
    std::string module = "libjolv_se";
};

// One argument as the client sends it.
struct ServiceArgument {
    int type;
    int value;
    std::string text;
    std::vector<tag_t> tags;
};

inline ServiceArgument int_arg(int value) { return {UAX_INT_TYPE, value, {}, {}}; }
inline ServiceArgument text_arg(const std::string& text) { return {UAX_STRING_TYPE, 0, text, {}}; }
inline ServiceArgument tag_arg(tag_t tag) { return {UAX_TAG_TYPE, 0, {}, {tag}}; }
inline ServiceArgument tags_arg(const std::vector<tag_t>& tags) { return {UAX_TAG_ARRAY_TYPE, 0, {}, tags}; }

inline void queue_arguments(const std::vector<ServiceArgument>& arguments) {
    for (const ServiceArgument& a : arguments) {
        switch (a.type) {
        case UAX_INT_TYPE: VT_queue_int_argument(a.value); break;
        case UAX_STRING_TYPE: VT_queue_string_argument(a.text.c_str()); break;
        case UAX_TAG_TYPE: VT_queue_tag_argument(a.tags.at(0)); break;
        default: VT_queue_tag_array_argument(static_cast<int>(a.tags.size()), a.tags.data()); break;
        }
    }
}

// What a call handed back: its status and the result slot.
struct ServiceResult {
    int status = 0;
    bool written = false;  // the service stored a result in the slot
    bool has_text = false; // a text result that is not null
    std::string text;      // the text result (its HPA block is freed once copied)
    int value = 0;         // a 32-bit result
};

// The slot starts as a marker, so that a call that stores nothing shows as not written.
class ResultSlot {
public:
    ResultSlot() { std::memset(bytes_, kMarker, sizeof bytes_); }
    void* get() { return bytes_; }
    ServiceResult read(int status, int return_type) {
        ServiceResult r;
        r.status = status;
        for (unsigned char b : bytes_) r.written = r.written || b != kMarker;
        if (!r.written) return r;
        if (return_type == UAX_STRING_TYPE) {
            char* text = nullptr;
            std::memcpy(&text, bytes_, sizeof text);
            r.has_text = text != nullptr;
            if (text) r.text = text;
            HPA_free(text);
        } else {
            std::memcpy(&r.value, bytes_, sizeof r.value);
        }
        return r;
    }

private:
    static const unsigned char kMarker = 0xA5;
    alignas(void*) unsigned char bytes_[sizeof(void*)];
};

// Calls the function directly (through the test link), as the platform would, with the arguments queued.
inline ServiceResult call_service_function(RSV_service_function_t function, int return_type,
                                           const std::vector<ServiceArgument>& arguments = {}) {
    queue_arguments(arguments);
    ResultSlot slot;
    int status = function(slot.get());
    VT_clear_service_arguments();
    return slot.read(status, return_type);
}

inline std::string service_sections(const std::vector<ServiceSection>& sections) {
    std::string ini;
    int n = 0;
    for (const ServiceSection& s : sections) {
        ini += "[RSV_register_methods_" + std::to_string(++n) + "]\nName=" + s.name + "\nModule=" + s.module +
               "\nFunction=" + s.function + "\nArgCount=" + std::to_string(s.arguments.size()) + "\n";
        for (size_t i = 0; i < s.arguments.size(); ++i)
            ini += "Arg_" + std::to_string(i + 1) + "=" + s.arguments[i] + "\n";
        ini += "Return=" + s.result + "\n";
    }
    return ini;
}

// The configuration directory is the test's own; nothing is logged before the test asks for it.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        use_own_directories(dir);
        VT_reset();
    }
    // Every level into the log file, nothing onto the console.
    void log_all() {
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(9);
    }
    // Writes the sections, loads libjolv through the host and runs its registration
    // entry point and the registration exits; the status of the first that fails.
    int register_services(const std::vector<ServiceSection>& sections) {
        write_file(dir.file("libsvhooks.ini"), service_sections(sections));
        void* library = VLH_load_library("libjolv");
        if (!library) return VLH_NOT_REGISTERED;
        int rc = VLH_register_callbacks(library);
        return rc == 0 ? VLH_run_registration_exits() : rc;
    }
    // Calls the service registered under the name, as a client would.
    ServiceResult call(const std::string& name, const std::vector<ServiceArgument>& arguments = {}) {
        const VT_service_record* service = VT_find_service(name.c_str());
        queue_arguments(arguments);
        ResultSlot slot;
        int status = VLH_call_service(name.c_str(), slot.get());
        return slot.read(status, service ? service->return_type : UAX_VOID_TYPE);
    }
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    TempDir dir;
};

}  // namespace jolvtest
