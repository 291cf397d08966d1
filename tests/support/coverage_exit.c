/* Linked into every program and library of the coverage build (cmake/JolvCoverage.cmake) with the linker's
 * --wrap=_exit, and nowhere else: a process that ends with _exit (the tests' forked children) writes the
 * coverage counts of all its modules first, as exit would, and only then ends. The file-size limit a test
 * may have set (tests/support/full_disk.hpp) is lifted for that last write, at _exit and, in a program
 * (JOLV_COVERAGE_PROGRAM), at exit too, so the counts do not fail on it; everything before the end runs as
 * in every other build. */
#include <stdlib.h>
#include <sys/resource.h>

void __gcov_dump(void);
void __real__exit(int status) __attribute__((noreturn));
void __wrap__exit(int status) __attribute__((noreturn));

static void lift_file_size_limit(void) {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
}

#ifdef JOLV_COVERAGE_PROGRAM
/* gcc writes the counts at exit from the modules' destructors, which run after the handlers the program
 * registered with atexit (a library's would run when it is unloaded). */
__attribute__((constructor)) static void lift_before_the_counts_at_exit(void) { atexit(lift_file_size_limit); }
#endif

void __wrap__exit(int status) {
    lift_file_size_limit();
    __gcov_dump();
    __real__exit(status);
}
