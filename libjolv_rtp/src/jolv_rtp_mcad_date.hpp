// The workers of the date properties, for the tests.
#pragma once
#include <velmora/hks.h>

#include <cstdarg>
#include <string>

namespace jolv {
namespace rtp {

// The object keyword and the attribute name of the property (both empty when not configured): two
// string registration-time arguments, else the two values of JOLV_RTP_CONF_<property>_<type>.
// The argument list is not read. The status of the last platform call made, 0 when none.
int jolv_get_iniDesc(HKS_message_t* m, va_list args, std::string* keyword, std::string* attribute);

// The site's date format and null-date text, read once per process (at every call while the local
// preference cache is disabled).
void read_pref_information();
const std::string& DateFormat();
const std::string& NullDateText();

// The date attribute of the object as text (HPA), or null; the status of the last call.
int jolv_get_ObjAttrValue(tag_t object, const char* attribute, char** value);

}  // namespace rtp
}  // namespace jolv
