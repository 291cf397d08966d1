// The weight properties' worker, their configuration and the deprecated weight ini file.
#pragma once
#include <velmora/base.h>
#include <velmora/hks.h>

namespace jolv {
namespace rtp {

// Where a weight is read, filled anew for every call; each text cut at its width.
struct WeightConfig {
    char sourceType[128 + 1];      // "Revision", "Form" or "Dataset"
    char relation[32 + 1];         // from the revision to the form or dataset
    char objectType[32 + 1];       // of the related form or dataset
    char namedReference[32 + 1];   // "Dataset": the reference whose object holds the attribute
    char attrName[128 + 1];
    char attrType[128 + 1];        // "double", "int" or "string"
};

// How a weight is printed: loaded once per process (at every call while the local preference cache is
// disabled).
struct WeightFormat {
    bool loaded;
    char numberFormat[255 + 1];
    char decimalSymbol[255 + 1];
};

// The format settings of the process.
WeightFormat& WeightFormatSettings();

// The worker of both getters: the formatted weight of the revision into *value (HPA, or left null); the last
// platform status, or 0 after a configuration error.
int jolv_rtp_weight_internal(tag_t revision, bool bomLine, HKS_message_t* m, char** value);

// Fills the configuration (for BOM lines from the weight ini file first, then from 5 or 6 registration-time
// arguments, else from JOLV_RTP_CONF_<property>_<revision type>) and, when not yet loaded, the format
// settings; the status of the last call of the configuration reads.
int jolv_get_parameters(HKS_message_t* m, tag_t revision, bool bomLine, WeightConfig* config, WeightFormat* format);

// Reads the attribute of the source object (loading it first when needed) and hands out its formatted
// value (HPA) in *value; the platform status.
int GetAndFormatAttrValue(tag_t source, const char* attrName, const char* attrType, const char* numberFormat,
                          const char* decimalSymbol, char** value);

// The path of the weight ini file in the configuration directory (process storage; empty when it does not
// fit its 260 characters).
const char* GetWeightIniPath();
// One lookup in the weight ini file into out (1024 characters); the default when the file is not read,
// which it never is while the configuration directory is the temporary directory.
void GetWeightIniString(const char* section, const char* key, const char* defaultValue, char* out);

}  // namespace rtp
}  // namespace jolv
