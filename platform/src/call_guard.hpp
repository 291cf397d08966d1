// The one guard of every exported call of the stand-in: the platform is a C library, and no exception
// leaves one of its calls. A call is written as a function-try-block between VL_CALL and the answer of
// its kind of call:
//
//   int PRV_example(tag_t object, char** value) VL_CALL {
//       ...
//   } VL_CALL_STATUS
//
//   VL_CALL_STATUS     a call answering a status: HPA_ERR_NO_MEMORY (2002) pushed onto the error stack and
//                      returned, as the platform answers a call it found no memory for
//   VL_CALL_VALUE(v)   a call answering another value: 2002 pushed, v returned
//
// The body's objects are destroyed before the answer is given; the answer itself throws nothing. Only a
// want of memory is expected here (std::bad_alloc, std::length_error from a string or vector's growth);
// any other exception is a fault of the stand-in, named on stderr and answered the same way. What a
// callback of the suite throws (an exit, a store function the call runs through run_callback) passes
// through the call untouched, as through the platform's own frames.
#pragma once

#include <exception>

namespace vstub {

// The exception a callback threw, carried past the guard of the call that ran it.
struct CallbackUnwinding {
    std::exception_ptr thrown;
};

// Runs a callback of the suite from inside a guarded call: what it throws leaves the call as it was thrown.
template <class Callback>
auto run_callback(Callback&& callback) -> decltype(callback()) {
    try {
        return callback();
    } catch (...) {
        throw CallbackUnwinding{std::current_exception()};
    }
}

// Answers the exception being handled by the guard of FUNCTION: 2002 pushed (left out when even that
// finds no memory) and returned.
int unwound_call(const char* function) noexcept;

}  // namespace vstub

#define VL_CALL try
#define VL_CALL_STATUS                                  \
    catch (const ::vstub::CallbackUnwinding& unwinding) { \
        std::rethrow_exception(unwinding.thrown);         \
    }                                                     \
    catch (...) {                                         \
        return ::vstub::unwound_call(__func__);           \
    }
#define VL_CALL_VALUE(value)                            \
    catch (const ::vstub::CallbackUnwinding& unwinding) { \
        std::rethrow_exception(unwinding.thrown);         \
    }                                                     \
    catch (...) {                                         \
        (void)::vstub::unwound_call(__func__);            \
        return value;                                     \
    }
