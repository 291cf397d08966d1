// The BOM-line attribute conditions of the BOM child status check ("<attribute>:<value>,<value>..."): the
// whole input is one condition. Without ":" there is no name; otherwise the name is the text before the first
// ":" and the values are the non-empty words of the rest, none holding ",".
#include <velmora/hpa.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "jolv_rh_check_bom_child_status_list.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* condition = text.c_str();  // cut at the first NUL, as an argument value is
    const char* colon = std::strchr(condition, ':');
    char* name = nullptr;
    int count = 0;
    char** values = nullptr;
    if (evaluateBomLineAttrValues(condition, &name, &count, &values) != 0) return 0;
    if (!colon && (name || count != 0)) std::abort();
    if (colon && (!name || std::string(name) != std::string(condition, colon))) std::abort();
    std::string rest = colon ? colon + 1 : "", joined;
    for (int i = 0; i < count; ++i) {
        if (!values[i] || !*values[i] || std::strchr(values[i], ',')) std::abort();
        joined += values[i];
    }
    std::string withoutCommas;
    for (char c : rest)
        if (c != ',') withoutCommas += c;
    if (joined != withoutCommas) std::abort();
    HPA_free(name);
    FreeStrPtrArray(count, values);
    return 0;
}
