// The exit functions bound to the platform's user exits: the naming and creation
// exits pass their arguments on to the function libuxhooks.ini names for them;
// the others start registrations, run module functions, server calls and the
// end-of-import chain.
#include "dynreg.hpp"

#include <jolv/jolv_entry.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>

#include <cstddef>
#include <tuple>
#include <utility>

namespace {

// The answer of a configured function that leaves the case to the platform.
const int kNotHandled = 42;
const int kCustomized = 2;
const int kPlatformOnly = 0;
const unsigned kModuleEndTestBuffer = 1024;

// Argument widths of the exits: a 32-bit value (tag or int) and a pointer-sized one.
using I = int;
using P = void*;

// A configured function is called with the exit's arguments by their widths, whatever its declared
// parameter types (a tag, a bool* or a char** each passes as one of the two widths). clang's
// function-type check of the sanitizer build takes such a call for a mistake; the calls below that are
// made by widths on purpose are kept out of that one check.
#if defined(__clang__)
#define JOLV_CALL_BY_WIDTHS __attribute__((no_sanitize("function")))
#else
#define JOLV_CALL_BY_WIDTHS
#endif

// A naming or creation exit's function, bound at its first call and kept.
struct NamingExit {
    const char* section;
    bool looked_up = false;
    DynRegFunction function = nullptr;
};

// The exit's argument list, read one argument after the other.
struct ArgumentReader {
    va_list list;
    template <class T> T next() { return va_arg(list, T); }
};

template <class... A, size_t... N>
JOLV_CALL_BY_WIDTHS int call_unpacked(DynRegFunction function, const std::tuple<A...>& values,
                                      std::index_sequence<N...>) {
    return reinterpret_cast<int (*)(A...)>(function)(std::get<N>(values)...);
}

// Takes the arguments from the list in their order and widths and calls the function with them.
template <class... A> int call_with(DynRegFunction function, va_list args) {
    ArgumentReader reader;
    va_copy(reader.list, args);
    std::tuple<A...> values{reader.next<A>()...};  // a braced list is read left to right
    va_end(reader.list);
    return call_unpacked(function, values, std::index_sequence_for<A...>{});
}

JOLV_CALL_BY_WIDTHS void call_server_function(DynRegFunction function, int code, void* first, void* second,
                                              void* third) {
    reinterpret_cast<int (*)(int, void*, void*, void*)>(function)(code, first, second, third);
}

JOLV_CALL_BY_WIDTHS int call_end_import_function(DynRegFunction function, int argument) {
    return reinterpret_cast<int (*)(int)>(function)(argument);
}

template <class... A> int dispatch(NamingExit& exit, int* decision, va_list args) {
    *decision = kCustomized;
    if (!exit.looked_up) {
        exit.function = DynRegFindFunction(exit.section, DynRegUserExitsIniPath());
        exit.looked_up = true;
    }
    if (!exit.function) {
        *decision = kPlatformOnly;
        return 0;
    }
    int rc = call_with<A...>(exit.function, args);
    if (rc != kNotHandled) return rc;
    *decision = kPlatformOnly;
    return 0;
}

}  // namespace

// Each naming exit is written by this macro, behind the guard: an exception of the binding or of the
// configured function's wrappers answers 2002 (stored, logged); none reaches the platform.
#define JOLV_NAMING_EXIT(function, section, ...)                           \
    JOLV_EXIT_DOOR(int function(int* decision, va_list args)) {           \
        static NamingExit exit{section};                                   \
        return dispatch<__VA_ARGS__>(exit, decision, args);                \
    } JOLV_EXIT_END

JOLV_NAMING_EXIT(jolv_new_dataset_name, "UX_new_dataset_name", I, I, I, P, P, P)
JOLV_NAMING_EXIT(jolv_new_item_id, "UX_new_item_id", I, I, P, P)
JOLV_NAMING_EXIT(jolv_new_rev_id, "UX_new_revision_id", I, I, P, P)
JOLV_NAMING_EXIT(jolv_validate_item_rev_id, "UX_validate_item_rev_id", P, P, P, P, P, P)
JOLV_NAMING_EXIT(jolv_ask_new_seqno, "UX_ask_new_seqno", I, I, P)
JOLV_NAMING_EXIT(jolv_ask_seq_numbers, "UX_ask_seq_numbers", I, I, P, P)
JOLV_NAMING_EXIT(jolv_copied_dataset_name, "UX_copied_dataset_name", I, I, I, I, P, P)
JOLV_NAMING_EXIT(jolv_create_item, "UX_create_item", P, P, P, P)
JOLV_NAMING_EXIT(jolv_create_revision, "UX_create_revision", I, P)
JOLV_NAMING_EXIT(jolv_copied_datasets_details, "UX_copied_datasets_details", I, P, P, P, I, P, P, P)
JOLV_NAMING_EXIT(jolv_validate_dataset_name, "UX_validate_dataset_name", I, I, P, P, P, P, P)

int DynRegInvokePDMServer(int code, void* first, void* second, void* third) {
    const char* ini = DynRegUserExitsIniPath();
    std::string section = DynRegNumbered("UX_invoke_pdm_server_", code);
    DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
    // Fall-backs: the last character, then the one before it too, becomes "x".
    for (size_t back = 1; !function && back <= 2 && back <= section.size(); ++back) {
        section[section.size() - back] = 'x';
        function = DynRegFindFunction(section.c_str(), ini);
    }
    if (!function) return kNotHandled;
    call_server_function(function, code, first, second, third);
    return 0;
}

int DynRegEndImportOfItem(int argument) {
    const char* ini = DynRegUserExitsIniPath();
    int answer = 0;
    for (int n = 1;; ++n) {
        std::string section = DynRegNumbered("UX_end_import_of_item_", n);
        // settings: UX_end_import_of_item_<n> Module
        if (DynRegIniValue(section.c_str(), "Module", kModuleEndTestBuffer, ini).empty()) break;
        DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
        if (!function) break;
        answer = call_end_import_function(function, argument);
        if (answer != kNotHandled) break;
    }
    return answer;
}

JOLV_REGISTRATION_EXIT_DOOR(int jolv_init_module(int* decision, va_list)) {
    *decision = kCustomized;
    DynRegInitModule();
    return 0;
} JOLV_REGISTRATION_EXIT_END

JOLV_REGISTRATION_EXIT_DOOR(int jolv_add_canned_methods(int* decision, va_list)) {
    *decision = kCustomized;
    JOLV_DEBUG("jolv_add_canned_methods\n");
    // The canned methods are registered also when the method actions ran out of memory.
    jolv::guard::run_step("DynRegRegisterMethods", [] { DynRegRegisterMethods(); });
    DynRegRegisterCannedMethode();
    return 0;
} JOLV_REGISTRATION_EXIT_END

JOLV_REGISTRATION_EXIT_DOOR(int jolv_preinit_module(int* decision, va_list)) {
    *decision = kCustomized;
    JOLV_DEBUG("jolv_preinit_module\n");
    return 0;
} JOLV_REGISTRATION_EXIT_END

JOLV_REGISTRATION_EXIT_DOOR(int jolv_register_properties(int* decision, va_list)) {
    *decision = kCustomized;
    JOLV_DEBUG("jolv_register_properties\n");
    DynRegRegisterProperties();
    return 0;
} JOLV_REGISTRATION_EXIT_END

JOLV_REGISTRATION_EXIT_DOOR(int jolv_exit_module(int* decision, va_list)) {
    *decision = kCustomized;
    DynRegExitModule();
    return 0;
} JOLV_REGISTRATION_EXIT_END

// The server call's function answers to its client through the arguments; its
// status is not passed on: the platform's result is 0 whenever a function ran.
JOLV_EXIT_DOOR(int jolv_invoke_pdm_server(int* decision, va_list args)) {
    *decision = kCustomized;
    int code = va_arg(args, int);
    void* first = va_arg(args, void*);
    void* second = va_arg(args, void*);
    void* third = va_arg(args, void*);
    JOLV_DEBUG("Call DynRegInvokePDMServer %d\n", code);
    if (DynRegInvokePDMServer(code, first, second, third) == kNotHandled) *decision = kPlatformOnly;
    return 0;
} JOLV_EXIT_END

JOLV_EXIT_DOOR(int jolv_end_import_of_item(int* decision, va_list args)) {
    *decision = kCustomized;
    int answer = DynRegEndImportOfItem(va_arg(args, int));
    return answer == kNotHandled ? 0 : answer;
} JOLV_EXIT_END

JOLV_REGISTRATION_EXIT_DOOR(int jolv_register_methods(int* decision, va_list)) {
    *decision = kCustomized;
    JOLV_register_methods();
    return 0;
} JOLV_REGISTRATION_EXIT_END
