/* A preload library for the tests: before the program's own code runs, the process takes its locale from
 * the environment (setlocale(LC_ALL, "")), as the server's process does at start-up, so that the suite's
 * code runs under LC_NUMERIC, LC_CTYPE and LC_COLLATE of LC_ALL. A locale that cannot be taken ends the
 * process with status 86 and a line that says so, so that a missing locale never passes for a sound run.
 *
 *   LC_ALL=de_DE.UTF-8 LD_PRELOAD=build-clang/lib/jolv_test_locale.so build-clang/bin/test_base_tool
 *
 * The suite itself never calls setlocale; only this test library does. Programs of the test build with
 * gcc's sanitizers need that runtime first in LD_PRELOAD (clang's is part of each program). */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void take_the_environment_locale(void) {
    const char* wanted = getenv("LC_ALL");
    if (wanted == NULL || *wanted == '\0') return; /* nothing asked: the C locale stays */
    const char* taken = setlocale(LC_ALL, "");
    if (taken == NULL || strcmp(setlocale(LC_NUMERIC, NULL), wanted) != 0) {
        fprintf(stderr, "jolv_test_locale: the locale %s is not installed (scripts/deps generates it)\n", wanted);
        _exit(86);
    }
}
