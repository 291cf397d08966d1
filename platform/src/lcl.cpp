// LCL: the argument vector in UTF-8. The stand-in's texts are UTF-8 already: the copy is a counted one
// (HPA blocks), so tests see it released.
#include "store.hpp"

#include <velmora/hpa.h>
#include <velmora/lcl.h>

using namespace vstub;

extern "C" int LCL_init_utf8(int argc, char** argv, char*** converted) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!converted || argc < 0 || (argc > 0 && !argv)) return fail(33080);
    *converted = nullptr;
    auto** copy = static_cast<char**>(HPA_alloc(sizeof(char*) * (static_cast<size_t>(argc) + 1)));
    if (!copy) return fail(2002);
    for (int i = 0; i < argc; ++i) copy[i] = hpa_strdup(argv[i] ? argv[i] : "");
    copy[argc] = nullptr;
    *converted = copy;
    return 0;
} VL_CALL_STATUS

namespace Velmora {

void free_unpacked_SM_string_array(char** array) {
    count_call(__func__);
    if (!array) return;
    for (char** text = array; *text; ++text) HPA_free(*text);
    HPA_free(array);
}

}  // namespace Velmora
