// The process entry of the batch programs. In this order: the arguments in UTF-8, the platform start
// (a start-up exception is recorded and the program still runs), the multisite cleanup hook, the
// program's QDK_user_main under a fault guard, and then, outside any handler, the log-out of a session
// the program left open and the cleanup function. Exceptions that escape the program give the exit
// code 1. The wrapper writes only to standard error and the system log.
#include "qdk_main.hpp"

#include <velmora/elg.h>
#include <velmora/exceptions.hpp>
#include <velmora/kdb.h>
#include <velmora/lcl.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

void (*g_cleanup)(void) = nullptr;

// The run time's code of a thrown exception, which the filter does not record (none on this system:
// thrown exceptions never reach the signal guard).
constexpr int kThrownExceptionCode = static_cast<int>(0xE06D7363u);

const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFaultSignalCount = sizeof kFaultSignals / sizeof kFaultSignals[0];

sigjmp_buf g_guard;
volatile sig_atomic_t g_fault_signal = 0;
void* volatile g_fault_address = nullptr;

void on_fault(int signal, siginfo_t* info, void*) {
    g_fault_signal = signal;
    g_fault_address = info ? info->si_addr : nullptr;
    siglongjmp(g_guard, 1);
}

// Installs the fault handler for the guarded call and puts the earlier handlers back when it ends.
class FaultHandlers {
public:
    FaultHandlers() {
        struct sigaction action {};
        action.sa_sigaction = on_fault;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kFaultSignalCount; ++i) sigaction(kFaultSignals[i], &action, &previous_[i]);
    }
    ~FaultHandlers() {
        for (int i = 0; i < kFaultSignalCount; ++i) sigaction(kFaultSignals[i], &previous_[i], nullptr);
    }
    FaultHandlers(const FaultHandlers&) = delete;
    FaultHandlers& operator=(const FaultHandlers&) = delete;

private:
    struct sigaction previous_[kFaultSignalCount] {};
};

struct ArgumentsRelease {
    void operator()(char** arguments) const { Velmora::free_unpacked_SM_string_array(arguments); }
};
using ConvertedArguments = std::unique_ptr<char*[], ArgumentsRelease>;

const char* source_name() {
    const char* name = __FILE__;
    for (const char* p = name; *p; ++p)
        if (*p == '/') name = p + 1;
    return name;
}

// Steps 1 to 5: the platform start and the program; an exception escaping them gives 1.
int start_and_run(int argc, char** argv) {
    try {
        char** converted_raw = nullptr;
        LCL_init_utf8(argc, argv, &converted_raw);
        ConvertedArguments converted(converted_raw);
        char** arguments = converted ? converted.get() : argv;
        try {
            QDK__initialise_vl(argc, arguments);
        } catch (const ZLK::Error::Exception& e) {
            e.record(source_name(), __LINE__, 0);
            std::fputs("Fatal Error: Failed to start the program, see syslog for details\n", stderr);
            e.close(0);
        }
        VL__register_ms_main_atexit(store_cleanup_function);
        int result = run_user_main_guarded(argc, arguments);
        converted.reset();
        return result;
    } catch (const KFault& fault) {
        std::fprintf(stderr, "VL Error: Caught exception: %d\n", fault.kfault());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Fatal Error: Top level std::exception handler called. Caught  exception: %s\n", e.what());
    } catch (...) {
        std::fputs("Fatal Error: Top level catch-all called.\n", stderr);
    }
    return 1;
}

// Step 7: a session the program left open is logged out; a failing module exit replaces a result of 1.
int log_out_left_session(int result) {
    logical running = false;
    if (KDB_is_running(&running) != 0 || !running) return result;
    ELG_set_log_file_status(1);
    ELG_lprintf("\n\nNote that the QDK_user_main program has logged in, but never logged out before returning\n\n");
    KDB_logout(true);
    int status = KDB_exit_module();
    return status != 0 && result == 1 ? status : result;
}

// Step 8: the multisite cleanup, whose failure is reported and leaves the result as it is.
void run_cleanup() {
    if (!g_cleanup) return;
    try {
        g_cleanup();
    } catch (const KFault& fault) {
        std::fprintf(stderr, "Multisite cleanup error: Caught  exception: %d\n", fault.kfault());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Multisite cleanup error: Top level std::exception handler called. Caught  exception: %s\n",
                     e.what());
    } catch (...) {
        std::fputs("Multisite cleanup error: Top level catch-all called.\n", stderr);
    }
}

}  // namespace

int store_cleanup_function(void (*cleanup)(void)) {
    if (g_cleanup) return 1;
    g_cleanup = cleanup;
    return 0;
}

bool system_error_filter(int code, const ELG_exception_record_t* record) {
    if (code != kThrownExceptionCode) ELG_save_context(record);
    return true;
}

int run_user_main_guarded(int argc, char** argv) {
    volatile int result = 0;
    FaultHandlers handlers;
    if (sigsetjmp(g_guard, 1) == 0) {
        result = QDK_user_main(argc, argv);
        return result;
    }
    ELG_exception_record_t record{static_cast<int>(g_fault_signal), g_fault_address};
    if (system_error_filter(record.code, &record)) {
        ELG_lprintf("#### System error ####\nTop level exception handler caught an exception.\n\n");
        result = 1;  // a crashed run must not end with 0
    }
    return result;
}

int main(int argc, char** argv) {
    int result = start_and_run(argc, argv);
    result = log_out_left_session(result);
    run_cleanup();
    return result;
}
