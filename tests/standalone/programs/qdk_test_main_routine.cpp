// A main routine for the batch entry's tests (built with qdk_main as jolv_test_qdk_main): its first
// argument names what it does, "-return=N" what it returns.
#include "qdk_main.hpp"

#include <velmora/exceptions.hpp>
#include <velmora/testing.h>
#include <velmora/testing_session.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

void test_cleanup() { std::fputs("test cleanup ran\n", stderr); }

int returned(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "-return=", 8) == 0) return std::atoi(argv[i] + 8);
    return 0;
}

// The address written through: read at run time from a volatile, so that no build can prove it null and drop
// the write (a null constant let the optimizer make the function a bare return).
int* volatile g_null_target = nullptr;

__attribute__((noinline, no_sanitize("address", "undefined"))) void write_through() {
    volatile int* target = g_null_target;
    *target = 1;
}

}  // namespace

int QDK_user_main(int argc, char** argv) {
    const char* what = argc > 1 ? argv[1] : "";
    std::printf("main ran: %s\n", what);
    std::fflush(stdout);
    if (std::strcmp(what, "second_cleanup") == 0) std::printf("store %d\n", store_cleanup_function(test_cleanup));
    if (std::strcmp(what, "logged_in") == 0 || std::strcmp(what, "kfault") == 0) VT_login("infodba", nullptr);
    if (std::strcmp(what, "logged_in") == 0) VT_fail_call("KDB_exit_module", 1, 42);
    if (std::strcmp(what, "kfault") == 0 || std::strcmp(what, "cleanup_throws") == 0)
        VT_fail_call("VL__ms_main_cleanup", 1, 33);
    if (std::strcmp(what, "kfault") == 0) throw KFault(77);
    if (std::strcmp(what, "std_throw") == 0) throw std::runtime_error("broken input");
    if (std::strcmp(what, "other_throw") == 0) throw 5;
    if (std::strcmp(what, "null_write") == 0) write_through();
    return returned(argc, argv);
}
