// The platform's application bypass switched on for a scope: a holder that was off before switches it on and
// sets it off again when the scope ends, on every return and when the scope unwinds (a bypass left on would
// let every later call of the session past the access rules).
#pragma once
#include <velmora/grd.h>

namespace jolv {

class ApplicationBypassOn {
public:
    ApplicationBypassOn() {
        bool was = false;
        if (GRD__ask_application_bypass(&was) == 0 && was) return;
        switched_ = GRD__set_application_bypass(true) == 0;
    }
    ~ApplicationBypassOn() {
        if (switched_) GRD__set_application_bypass(false);
    }
    ApplicationBypassOn(const ApplicationBypassOn&) = delete;
    ApplicationBypassOn& operator=(const ApplicationBypassOn&) = delete;

private:
    bool switched_ = false;
};

}  // namespace jolv
