// The platform's application bypass held by a scope and switched off with it (header only: nothing here is
// exported). A bypass left on would let every later call of the session past the access rules, so the
// holder remembers what the scope switched on and switches it off when the holder ends, on every return and
// when the call unwinds:
// - on(): switched on here unless it is on already (a bypass the scope found on stays on);
// - taken(): the scope switched it on by its own (traced) call; held(): the flag itself, for a call that
//   says through a flag whether it switched the bypass on;
// - given_back(): the scope switched it off itself (its own traced call, whose status it reads).
// The switch-off at the holder's end is quiet: its failure changes no result of the scope, and nothing
// leaves the destructor.
// Decision D-TK-181: one holder of the application bypass, switched off also when the call unwinds
#pragma once
#include <velmora/grd.h>

namespace jolv {

class ApplicationBypass {
public:
    ApplicationBypass() = default;
    ApplicationBypass(const ApplicationBypass&) = delete;
    ApplicationBypass& operator=(const ApplicationBypass&) = delete;
    ~ApplicationBypass() {
        if (!held_) return;
        try {
            GRD__set_application_bypass(false);
        } catch (...) {  // a destructor passes nothing on; the platform's own calls throw nothing
        }
    }

    // Switches the bypass on unless it is on already; the holder switches off only what it switched on.
    void on() {
        if (held_) return;
        bool was = false;
        if (GRD__ask_application_bypass(&was) == 0 && was) return;
        held_ = GRD__set_application_bypass(true) == 0;
    }
    // The scope's own call switched the bypass on (set it before anything after that call can fail).
    void taken() { held_ = true; }
    // The holder's flag itself, for a call that says through a flag whether it switched the bypass on.
    bool& held() { return held_; }
    // The scope has switched the bypass off itself.
    void given_back() { held_ = false; }

private:
    bool held_ = false;
};

}  // namespace jolv
