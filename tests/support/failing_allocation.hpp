// Makes the nth allocation of one call fail, as a server short of memory would meet it: the binary that links
// failing_allocation.cpp defines every form of operator new and delete and malloc, calloc and realloc itself
// (the libraries it loads get them too); each passes the request on to the C library's allocator (the
// sanitizers' under AddressSanitizer) unless a failure is armed. Armed, the allocations are counted from the
// moment of arming, and the nth one fails once: operator new throws std::bad_alloc (the nothrow forms answer
// null), malloc, calloc and realloc answer null with errno ENOMEM. Every allocation of the process counts,
// the platform stand-in's made inside the call included, so arm it around the one call only.
//
//   jolvtest::FailingAllocation::arm(40);     // the 40th allocation from here fails
//   int rc = handler(message);
//   long made = jolvtest::FailingAllocation::disarm();  // allocations counted; >= 40 when the failure came
//
// arm(0) only counts (the clean run that tells how many allocations a call makes).
#pragma once

namespace jolvtest {

class FailingAllocation {
public:
    // Counts from zero and fails the nth allocation (1-based) from now on; 0 fails none.
    static void arm(long nth);
    // Stops counting; the allocations counted since arm.
    static long disarm();
    // Whether the armed failure has been given.
    static bool failed();
};

}  // namespace jolvtest
