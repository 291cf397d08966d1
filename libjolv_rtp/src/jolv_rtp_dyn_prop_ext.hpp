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

// Collects the values (write false) of the message's property: array false gives at most one text,
// the joined result (count 1); array true every value (HPA array of HPA texts, grown by 20).
int _dyn_prop_ext(bool write, bool array, int* count, char*** values, HKS_message_t* m);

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
