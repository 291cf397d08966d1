// The extended dynamic properties inside the library: the configuration of the process, the common
// routine of the getters (and the setter) and the steps the tests reach directly.
#pragma once
#include <velmora/base.h>
#include <velmora/hks.h>

#include <string>
#include <vector>

#include "jolv_rtp_ext_formats.hpp"
#include "jolv_rtp_object_rows.hpp"

namespace jolv {
namespace rtp {

// Read at the first call of the process; released after every call while the local preference
// cache is disabled.
struct ExtConfiguration {
    bool loaded = false;
    std::string delimiter = ",";
    std::vector<FormatRow> formats;
    std::vector<RegexRow> regexes;
    ObjectPathRows sources;  // JOLV_RTP_DYN_PROP_SOURCES, this family's own copy
};
ExtConfiguration& ExtConfig();

// Collects the values (write false) of the message's property, or writes the one value of the list
// (write true; the list stays the caller's): array false gives at most one text,
// the joined result (count 1); array true every value (HPA array of HPA texts, grown by 20).
int _dyn_prop_ext(bool write, bool array, int* count, char*** values, HKS_message_t* m);

// Writes the input to the target's property (or classification attribute) when it differs from the
// current value and the user may, or a bypass group member may under the application bypass; locks,
// saves and unlocks a target that is neither the message's object, a BOM line nor a classification
// object. 0; 1 (with an error line) when no write may be made; else the first failing call's status.
int WriteValueIfNeeded(tag_t messageObject, tag_t target, const char* property, const char* input, int groupCount,
                       const tag_t* groups, bool classification, bool bomLine);

// The shown value of one classification attribute (its number as a text); has false for none.
int GetSingleIcoAttrValue(tag_t ico, const char* attribute, std::string* value, bool* has);

// The row of JOLV_RTP_DYN_PROP_ARRAY_CONFIG for the property (exact name).
struct ArrayShape {
    int size = 0;
    int maximum = 0;
    std::string fill;
};
int GetArrayConfiguration(const char* property, bool* found, ArrayShape* shape);

// Drops the configuration (also the array rows) when the local preference cache is disabled.
void ReleaseExtConfigurationIfUncached();

}  // namespace rtp
}  // namespace jolv
