// The dataset-name rule's format check and writer: the first line is the format,
// the next three the words. A format that passes the check is written with every
// word limit; the writer never reads an argument it was not given.
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset_rules.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> all = jolvfuzz::lines(data, size);
    const std::string& format = jolvfuzz::line(all, 0);
    std::vector<std::string> words;
    for (size_t i = 1; i <= 3; ++i) words.push_back(jolvfuzz::line(all, i));
    jolv::ue::RuleValues values;
    values.item_id = std::string(128, 'I');
    values.rev_id = "A";
    values.counts[0] = -2147483647 - 1;
    values.counts[1] = 2147483647;
    for (size_t limit = 0; limit <= 3; ++limit) {
        std::string out;
        bool fits = jolv::ue::format_fits_words(format, words, limit);
        if (jolv::ue::write_rule(format, words, limit, values, &out) != fits) std::abort();
        if (!fits && !out.empty()) std::abort();
        if (fits && out.size() > format.size() + 3 * 1024) std::abort();
    }
    return 0;
}
