// The record of platform calls in call order, for tests that look at the order of a function's steps.
#include "store.hpp"

#include <velmora/testing.h>

#include <string>

using namespace vstub;

extern "C" {

void VT_record_calls(bool on) {
    if (on) store().record.clear();
    store().recording = on;
}

const char* VT_recorded_calls(void) {
    static std::string text;
    text.clear();
    for (const std::string& call : store().record) text += (text.empty() ? "" : " ") + call;
    return text.c_str();
}

}  // extern "C"
