// The attribute copy service's rule rows: every line is parsed as an attribute row and as a
// relation row over the standard model. Each parse adds at most one rule; no block may stay live.
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdlib>
#include <string>

#include "copy_attr.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    static const bool model = [] {
        VT_define_standard_model();
        return true;
    }();
    (void)model;
    long live = VT_live_hpa_blocks();
    CopyAttributeList attributes;
    CopyRelationList relations;
    for (const std::string& row : jolvfuzz::lines(data, size)) {
        size_t rules = attributes.rules.size() + relations.rules.size();
        AddAttribute(&attributes, row);
        AddRelation(&relations, row);
        if (attributes.rules.size() + relations.rules.size() > rules + 2) std::abort();
    }
    if (VT_live_hpa_blocks() != live) std::abort();
    VT_reset();  // the error stack of this input
    return 0;
}
