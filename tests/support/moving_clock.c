/* A preload library for the tests: every read of the wall clock (clock_gettime of CLOCK_REALTIME or
 * CLOCK_REALTIME_COARSE, gettimeofday, time) moves it on by JOLV_TEST_CLOCK_STEP_MS milliseconds, as on a
 * machine so loaded that each read sees time pass. The monotonic clocks are left alone. A test whose
 * outcome depends on where a wall-clock second falls fails under it.
 *
 *   LD_PRELOAD=build-release/lib/jolv_test_moving_clock.so JOLV_TEST_CLOCK_STEP_MS=300 \
 *     build-release/bin/test_toolkit --gtest_filter='FailureSweep*'
 *
 * In a build with the sanitizers, the sanitizer runtime comes first in LD_PRELOAD. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

typedef int (*clock_gettime_fn)(clockid_t, struct timespec*);

static clock_gettime_fn real_clock_gettime(void) {
    static _Atomic(clock_gettime_fn) real; /* null: static storage starts at zero */
    clock_gettime_fn fn = atomic_load(&real);
    if (fn == NULL) {
        fn = (clock_gettime_fn)dlsym(RTLD_NEXT, "clock_gettime");
        atomic_store(&real, fn);
    }
    return fn;
}

static long long step_ns(void) {
    static atomic_llong step = -1;
    long long value = atomic_load(&step);
    if (value < 0) {
        const char* text = getenv("JOLV_TEST_CLOCK_STEP_MS");
        value = text ? atoll(text) : 0;
        if (value < 0 || value > 3600000) value = 0;
        value *= 1000000LL;
        atomic_store(&step, value);
    }
    return value;
}

/* How far the clock has been moved on, in nanoseconds. */
static atomic_llong moved_ns = 0;

static int moved_realtime(clockid_t id, struct timespec* ts) {
    clock_gettime_fn real = real_clock_gettime();
    if (real == NULL || ts == NULL) return -1;
    int rc = real(id, ts);
    if (rc != 0) return rc;
    const long long step = step_ns();
    long long ns = (long long)ts->tv_sec * 1000000000LL + ts->tv_nsec + atomic_fetch_add(&moved_ns, step) + step;
    ts->tv_sec = (time_t)(ns / 1000000000LL);
    ts->tv_nsec = (long)(ns % 1000000000LL);
    return 0;
}

int clock_gettime(clockid_t id, struct timespec* ts) {
    if (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) return moved_realtime(id, ts);
    clock_gettime_fn real = real_clock_gettime();
    return real ? real(id, ts) : -1;
}

int gettimeofday(struct timeval* tv, void* tz) {
    (void)tz;
    struct timespec ts;
    int rc = moved_realtime(CLOCK_REALTIME, &ts);
    if (rc == 0) {  /* tv is never null (glibc declares it so) */
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return rc;
}

time_t time(time_t* t) {
    struct timespec ts;
    if (moved_realtime(CLOCK_REALTIME, &ts) != 0) return (time_t)-1;
    if (t) *t = ts.tv_sec;
    return ts.tv_sec;
}
