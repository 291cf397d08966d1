// The object-path reader: every step of the input path is read into its settings,
// as the evaluation does before it walks; no block may stay live.
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    std::string path(reinterpret_cast<const char*>(data), size);
    long live = VT_live_hpa_blocks();
    {
        const char* rest = path.c_str();
        for (int steps = 0; rest && steps <= static_cast<int>(size); ++steps) {
            jolv::objpath::PathStep step;
            jolv::objpath::ReadPathStep(rest, &step);
            const jolv::objpath::StepSettings& s = step.settings;
            if (s.statusCount < 0 || s.statusCount > s.statusCapacity) std::abort();
            for (int i = 0; i < s.statusCount; ++i)
                if (!s.statuses[i] || !*s.statuses[i] || std::strchr(s.statuses[i], ':')) std::abort();
            if (step.name.find(':') != std::string::npos || step.name.find("->") != std::string::npos) std::abort();
            if (step.last) break;
            rest = step.remaining;
        }
    }
    if (VT_live_hpa_blocks() != live) std::abort();
    return 0;
}
