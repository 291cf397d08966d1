// GRD: the application bypass of the session, which lets code of the site change
// objects whatever their access rules.
#include "grd_access.hpp"

#include <velmora/grd.h>
#include <velmora/testing_session.h>

#include <string>

using namespace vstub;

namespace {
std::string& bypass_calls() {
    static std::string* calls = [] {
        auto* c = new std::string();
        on_reset([c] { c->clear(); });
        return c;
    }();
    return *calls;
}

bool& application_bypass() {
    static bool* flag = [] {
        auto* f = new bool(false);
        on_reset([f] { *f = false; });
        return f;
    }();
    return *flag;
}
}  // namespace

bool vstub::application_bypass_on() { return application_bypass(); }

extern "C" {

int GRD__ask_application_bypass(bool* on) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!on) return fail(33080);
    *on = application_bypass();
    return 0;
} VL_CALL_STATUS

int GRD__set_application_bypass(bool on) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    record_argument(on ? "1" : "0");
    // Decision D-PF-601: the call is recorded before the bypass is switched: a call that answers 2002 switched nothing
    bypass_calls() += on ? '1' : '0';
    application_bypass() = on;
    return 0;
} VL_CALL_STATUS

const char* VT_application_bypass_calls(void) { return bypass_calls().c_str(); }

bool VT_application_bypass(void) { return application_bypass(); }
void VT_set_application_bypass(bool on) { application_bypass() = on; }

}  // extern "C"
