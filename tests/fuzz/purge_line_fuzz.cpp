// The dataset-purge program's input lines: every line is split at its first three "@" and the fields
// joined again must give the line back; the type holds every "@" after the third.
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "purge_dataset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& line : jolvfuzz::lines(data, size)) {
        jolv::purge::PurgeLine f;
        if (jolv::purge::split_purge_line(line, &f) != 0) std::abort();
        size_t ats = 0;
        for (char c : line) ats += c == '@';
        std::string joined = f.item_id;
        if (ats >= 1) joined += "@" + f.rev_id;
        if (ats >= 2) joined += "@" + f.dataset_name;
        if (ats >= 3) joined += "@" + f.dataset_type;
        if (joined != line) std::abort();
        if (f.item_id.find('@') != std::string::npos || f.rev_id.find('@') != std::string::npos ||
            f.dataset_name.find('@') != std::string::npos)
            std::abort();
        if (ats < 3 && !f.dataset_type.empty()) std::abort();
    }
    return 0;
}
