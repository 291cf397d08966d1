// The process entry of the batch programs (qdk_main.cpp, built into each of them): it prepares the
// platform for a command-line process, runs the program's QDK_user_main and cleans up after it.
#pragma once
#include <velmora/elg.h>

// The program's own main routine, supplied by each batch program: its status is the exit code.
int QDK_user_main(int argc, char** argv);

// Keeps the platform's multisite cleanup function: 0 for the first one, 1 (slot unchanged) after that.
int store_cleanup_function(void (*cleanup)(void));

// QDK_user_main under a guard against hardware faults: a fault is written to the system log and gives 1.
int run_user_main_guarded(int argc, char** argv);

// The guard's filter: saves the fault's context to the system log; true when the guard handles it.
bool system_error_filter(int code, const ELG_exception_record_t* record);
