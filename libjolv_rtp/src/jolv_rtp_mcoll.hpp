// The workers of the column properties, for the tests.
#pragma once
#include <velmora/hks.h>

#include <cstdarg>
#include <cstddef>

namespace jolv {
namespace rtp {

// Widths of the configuration (the registration-argument route and the preference route cut to them).
constexpr size_t kColumnKeywordSize = 128;
constexpr size_t kColumnAttributeSize = 27;
constexpr size_t kColumnSeparatorsSize = 32;

// Modes of _JOLV_RTP_mcoll: which object the message holds.
enum ColumnMode { kColumnOfItem = 0, kColumnOfRevision = 1, kColumnOfBomLine = 2 };

// Object keyword, attribute name, separators (buffers of the widths above plus one) and the column
// (-1 when not configured): four registration-time arguments, else the four values of
// JOLV_RTP_CONF_<property>_<type>. The status of the last call, 0 on the registration route.
int GetConfiguration(HKS_message_t* m, char* keyword, char* attribute, char* separators, int* column);

// The column (counted from 1) of the source object's attribute split at the separators, without
// leading and trailing blanks (HPA), or null; the status of the last call.
int GetColumnValueFromAttr(tag_t source, int column, const char* attribute, const char* separators, char** value);

// The worker of the three getters; always 0.
int _JOLV_RTP_mcoll(int mode, HKS_message_t* m, va_list args);

}  // namespace rtp
}  // namespace jolv
