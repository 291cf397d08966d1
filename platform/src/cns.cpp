// CNS: type constants, set by the test control per constant and type name.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/cns.h>
#include <velmora/testing_objects.h>

#include <map>
#include <string>
#include <utility>

using namespace vstub;
using namespace vstub::objects;

namespace {

struct ConstantsTable;
// The value of each constant for each type name.
using Constants = std::map<std::pair<std::string, std::string>, std::string>;
Constants& constants() { return side_table<ConstantsTable, Constants>(); }

}  // namespace

extern "C" {

int CNS_get_type_constant_value(const char* constant, const char* type_name, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!constant || !type_name || !value) return fail(kInvalidArgument);
    *value = nullptr;
    auto it = constants().find({constant, type_name});
    if (it == constants().end()) return 0;
    *value = hpa_strdup(it->second);
    return *value ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

void VT_set_type_constant(const char* constant, const char* type_name, const char* value) {
    constants()[{constant ? constant : "", type_name ? type_name : ""}] = value ? value : "";
}

}  // extern "C"
