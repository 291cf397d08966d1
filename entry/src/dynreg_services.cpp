// User services from the numbered sections of libsvhooks.ini.
#include "dynreg.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_entry.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>

#include <velmora/hpa.h>
#include <velmora/rsv.h>
#include <velmora/uax.h>

#include <cstdio>

namespace {

const unsigned kValueBuffer = 100;

struct TypeName {
    const char* name;
    int number;
};

const TypeName kTypeNames[] = {
    {"UAX_VOID_TYPE", UAX_VOID_TYPE},         {"UAX_CHAR_TYPE", UAX_CHAR_TYPE},
    {"UAX_DATE_TYPE", UAX_DATE_TYPE},         {"UAX_DOUBLE_TYPE", UAX_DOUBLE_TYPE},
    {"UAX_FLOAT_TYPE", UAX_FLOAT_TYPE},       {"UAX_INT_TYPE", UAX_INT_TYPE},
    {"UAX_LOGICAL_TYPE", UAX_LOGICAL_TYPE},   {"UAX_SHORT_TYPE", UAX_SHORT_TYPE},
    {"UAX_STRING_TYPE", UAX_STRING_TYPE},     {"UAX_TAG_TYPE", UAX_TAG_TYPE},
    {"UAX_ARRAY_TYPE", UAX_ARRAY_TYPE},       {"UAX_CHAR_ARRAY_TYPE", UAX_CHAR_ARRAY_TYPE},
    {"UAX_DATE_ARRAY_TYPE", UAX_DATE_ARRAY_TYPE}, {"UAX_DOUBLE_ARRAY_TYPE", UAX_DOUBLE_ARRAY_TYPE},
    {"UAX_FLOAT_ARRAY_TYPE", UAX_FLOAT_ARRAY_TYPE}, {"UAX_INT_ARRAY_TYPE", UAX_INT_ARRAY_TYPE},
    {"UAX_LOGICAL_ARRAY_TYPE", UAX_LOGICAL_ARRAY_TYPE}, {"UAX_SHORT_ARRAY_TYPE", UAX_SHORT_ARRAY_TYPE},
    {"UAX_STRING_ARRAY_TYPE", UAX_STRING_ARRAY_TYPE}, {"UAX_TAG_ARRAY_TYPE", UAX_TAG_ARRAY_TYPE},
};

// The argument types of the section as an HPA array (null for none); false when it cannot be allocated.
bool argument_types(const char* section, int count, int** types) {
    *types = nullptr;
    if (count <= 0) return true;
    *types = static_cast<int*>(HPA_alloc(sizeof(int) * static_cast<size_t>(count)));
    if (!*types) return false;
    for (int i = 1; i <= count; ++i) (*types)[i - 1] = DynRegUserArgType(section, DynRegNumbered("Arg_", i).c_str());
    return true;
}

// Registers the bound service of the section; the array is the platform's once the registration succeeded.
int register_service(const char* section, const std::string& name, DynRegFunction function, const char* ini) {
    // settings: RSV_register_methods_<n> ArgCount
    int count = JOLV_GetPrivateProfileInt(section, "ArgCount", 0, ini);
    if (count < 0) count = 0;
    int* types = nullptr;
    int rc = HPA_ERR_NO_MEMORY;
    if (argument_types(section, count, &types)) {
        int return_type = DynRegUserArgType(section, "Return");
        rc = RSV_register_method(name.c_str(), reinterpret_cast<RSV_service_function_t>(function), count, types,
                                 return_type);
        if (rc != 0) HPA_free(types);
    }
    if (rc != 0) JOLV_ERROR("RSV_register_methods: Error register Method %s ret=%d\n", name.c_str(), rc);
    return rc;
}

}  // namespace

int DynRegUserArgType(const char* section, const char* key) {
    // settings: RSV_register_methods_<n> Arg_<n> Return
    std::string value = DynRegIniValue(section, key, kValueBuffer, DynRegServerExitsIniPath());
    if (value.empty()) return UAX_VOID_TYPE;
    for (const TypeName& t : kTypeNames)
        if (jolv::iequals(value.c_str(), t.name)) return t.number;
    std::printf("Unknow Type in [%s] %s=%s", section, key, value.c_str());
    std::fflush(stdout);
    return UAX_VOID_TYPE;
}

JOLV_TOOLKIT_DOOR(int JOLV_register_methods(void)) {
    const char* ini = DynRegServerExitsIniPath();
    int result = 0;
    int n = 1;
    for (;; ++n) {
        std::string section, name;
        // A section that cannot be read (memory running out) ends the list; one that cannot be registered
        // answers 2002 (stored and logged by the guard), and the next section follows.
        const bool read = jolv::guard::run_step("JOLV_register_methods", [&] {
            section = DynRegNumbered("RSV_register_methods_", n);
            // settings: RSV_register_methods_<n> Name
            name = DynRegIniValue(section.c_str(), "Name", kValueBuffer, ini);
        });
        if (!read || name.empty()) break;
        if (!jolv::guard::run_step("JOLV_register_methods", [&] {
                DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
                if (function) result = register_service(section.c_str(), name, function, ini);
            }))
            result = jolv::code::kNoMemory;
    }
    JOLV_DEBUG("RSV_register_method count=%d\n", n - 1);
    return result;
} JOLV_TOOLKIT_END_STATUS
