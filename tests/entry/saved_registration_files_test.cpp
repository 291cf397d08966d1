// The registration files as a site saves them: on Windows (a byte-order mark, CRLF, trailing blanks, no
// final line end) and with their sections in upper case on a Turkish server. Every service and handler
// registers as from the file as written; each case runs in a process of its own, since the files' paths
// and their parsed lines are kept for the process.
#include <jolv/jolv_entry.h>
#include <jolv/jolv_text.h>

#include "dynreg.hpp"
#include "entry_fixture.hpp"
#include "saved_on_windows.hpp"
#include "turkish_case.hpp"

#include <string>

using jolvtest::EntryTest;

namespace {

std::string service(const std::string& section, const char* name, const char* rest) {
    return "[" + section + "]\nName=" + name + "\nModule=jolvtest_mod_a\nFunction=jt_service\n" + rest;
}

const std::string kServices =
    service("RSV_register_methods_1", "svc_one", "ArgCount=2\nArg_1=uax_int_type\nArg_2=UAX_STRING_TYPE\nReturn=uax_string_type\n") +
    service("RSV_register_methods_2", "svc_two", "ArgCount=1\nArg_1=UAX_TAG_ARRAY_TYPE\nReturn=UAX_LOGICAL_TYPE\n");

std::string handler(int n, const char* name) {
    return "[WKF_register_action_handler_" + std::to_string(n) + "]\nHandler=" + name +
           "\nModule=jolvtest_mod_a\nFunction=jt_action_handler\n";
}

const std::string kHandlers = handler(1, "JOLV-AH-one") + handler(2, "JOLV-AH-two") + handler(3, "JOLV-AH-three");

// The services registered: "name(argument types)return type" each, and the count the log gives.
std::string registered_services() {
    int status = JOLV_register_methods();
    std::string out = "status " + std::to_string(status) + ":";
    for (int i = 0; i < VT_service_count(); ++i) {
        const VT_service_record* s = VT_service(i);
        out += std::string(" ") + s->name + "(";
        for (int a = 0; a < s->argument_count; ++a) out += (a ? "," : "") + std::to_string(s->argument_types[a]);
        out += ")" + std::to_string(s->return_type);
    }
    return out;
}

std::string registered_handlers() {
    int status = DynRegRegisterActionHandler();
    std::string out = "status " + std::to_string(status) + ":";
    for (int i = 0; i < VT_handler_count(); ++i) out += std::string(" ") + VT_handler(i)->name;
    return out;
}

const char* const kAllServices = "status 0: svc_one(5,8)8 svc_two(109)6";
const char* const kAllHandlers = "status 0: JOLV-AH-one JOLV-AH-two JOLV-AH-three";

TEST_F(EntryTest, RegistrationFilesSavedOnWindowsRegisterEverything) {
    for (const auto& form : jolvtest::saved_forms()) {
        SCOPED_TRACE(form.name);
        EXPECT_EQ(jolvtest::in_child([&] {
                      server_exits(jolvtest::saved_as(form, kServices));
                      return registered_services();
                  }),
                  kAllServices);
        EXPECT_EQ(jolvtest::in_child([&] {
                      user_exits(jolvtest::saved_as(form, kHandlers));
                      return registered_handlers();
                  }),
                  kAllHandlers);
    }
}

// In Turkish the C library takes "I" and "i" for two letters: sections written [RSV_REGISTER_METHODS_n]
// and type names in lower case registered nothing there, with nothing in the log.
TEST_F(EntryTest, UpperCaseSectionsRegisterUnderATurkishLocale) {
    JOLVTEST_TURKISH_CASE(turkish);
    std::string services = kServices, handlers = kHandlers;
    for (const char* from : {"RSV_register_methods_", "WKF_register_action_handler_"}) {
        std::string to = jolv::folded(from);
        jolv::upper_in_place(&to[0]);
        for (std::string* text : {&services, &handlers})
            for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at))
                text->replace(at, to.size(), to);
    }
    ASSERT_NE(services.find("[RSV_REGISTER_METHODS_1]"), std::string::npos);
    EXPECT_EQ(jolvtest::in_child([&] {
                  server_exits(services);
                  return registered_services();
              }),
              kAllServices);
    EXPECT_EQ(jolvtest::in_child([&] {
                  user_exits(handlers);
                  return registered_handlers();
              }),
              kAllHandlers);
}

}  // namespace
