// The workers of the resulting quantity and unit, for the tests.
#pragma once
#include <velmora/hks.h>

#include <cstdarg>
#include <string>

namespace jolv {
namespace rtp {

// Adds the attribute's values of the occurrences packed together with the line (found again in a
// window of its own on the parent's view revision) to the sum; decimal is set when one holds a point.
// The first failing status, else 0.
int ProcessPackedLine(tag_t line, const char* attribute, double* sum, bool* decimal);

// The worker of both unit getters; the status of the first failing call.
int _JOLV_RTP_res_uom(HKS_message_t* m, va_list args, bool bomLine);

// The number printed whole with the format ("%d" of its truncated value, or "%f").
std::string FormatQuantity(double value, bool decimal);

}  // namespace rtp
}  // namespace jolv
