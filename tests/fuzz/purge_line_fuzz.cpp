// The dataset-purge program's input: the file is read line by line, each line whole however long, and
// every line is split at its first three "@"; the fields joined again must give the line back and the
// type holds every "@" after the third. A line longer than its four fields can be keeps its first
// characters cut at a whole UTF-8 character and is marked, and the reads together take the whole input;
// only a byte-order mark at its start and the carriage returns at a line's end are no part of a line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "purge_dataset.hpp"

namespace {

void check_split(const std::string& line) {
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

// Reads the input as the program does, but on to its end; every read is checked.
void check_reads(const uint8_t* data, size_t size) {
    if (size == 0) return;
    FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!input) return;
    jolv::batch::InputText text(input);
    size_t taken = 0;
    for (;;) {
        jolv::purge::InputLine line;
        jolv::purge::read_input_line(text, &line);
        taken += line.characters + (line.line_feed ? 1 : 0);
        if (line.too_long != (line.characters > jolv::purge::kMaxLine)) std::abort();
        if (line.text.size() > jolv::purge::kMaxLine || line.text.find('\n') != std::string::npos) std::abort();
        if (line.text.find('\0') != std::string::npos || line.length > line.characters + 1) std::abort();
        if (line.read != line.text && line.read != line.text + "\n") std::abort();
        if (!line.too_long && line.read.size() != line.length) std::abort();
        const bool no_nul = line.length == line.characters + (line.line_feed ? 1 : 0);
        if (no_nul && !line.too_long && !line.text.empty() && line.text.back() == '\r') std::abort();
        if (line.too_long && no_nul && line.text.size() + 3 < jolv::purge::kMaxLine)
            std::abort();  // the cut of a long line gives up at most the first three bytes of one character
        if (line.characters == 0 && !line.line_feed) break;
    }
    std::fclose(input);
    if (text.taken() != size || taken > size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& line : jolvfuzz::lines(data, size)) check_split(line);
    check_reads(data, size);
    return 0;
}
