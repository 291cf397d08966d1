// Preference reads of the assembly-clone support.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cfg.h>
#include <velmora/hpa.h>

#include "clone_list_text.hpp"

namespace jolv {
namespace clone {

int initialize_preferences() {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, CFG_initialize());
    return status;
}

int first_preference_value(const char* name, std::string* value) {
    int status = 0;
    jolv::HpaText text;
    // settings: caller
    JOLV_TRACED_CALL_SHORT(status, CFG_ask_char_value(name, 0, &text.slot()));
    value->assign(text.c_str());
    return status;
}

}  // namespace clone
}  // namespace jolv
