// The result slot of a user service.
#include "service_frame.hpp"

#include <jolv/jolv_item.h>

#include <velmora/hpa.h>

namespace jolv_se {

int store_text(void* return_value, const char* text) {
    char* copy = JOLV_CopyString(text ? text : "");
    if (!copy) return HPA_ERR_NO_MEMORY;
    *static_cast<char**>(return_value) = copy;
    return 0;
}

void store_int(void* return_value, int value) { *static_cast<int*>(return_value) = value; }

}  // namespace jolv_se
