// The report keyword token of a template line: the first line is the keyword, the second the
// template line. The token must stand in the line from the keyword on (or be the keyword), the
// attribute list is never empty, the replacement of the token leaves the text around it, and no
// block may stay live.
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.hpp"
#include "jolv_report_keywords.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    const auto all = jolvfuzz::lines(data, size);
    const std::string keyword = jolvfuzz::line(all, 0).c_str();
    const std::string text = jolvfuzz::line(all, 1).c_str();
    long live = VT_live_hpa_blocks();
    char *token = nullptr, *type = nullptr;
    int count = 0;
    char** names = nullptr;
    const char* defaults[] = {"object_name"};
    if (ParseKeywordToken(keyword.c_str(), text.c_str(), &token, &type, &count, &names, size % 2, defaults,
                          size % 3 == 0, size % 5 == 0) != 0)
        std::abort();
    if (!token || count < 1 || !names) std::abort();
    const char* at = std::strstr(text.c_str(), keyword.c_str());
    if (at && std::strncmp(at, token, std::strlen(token)) != 0) std::abort();
    if (!at && keyword != token) std::abort();
    if (!text.empty() && !keyword.empty() && at) {
        char* line = static_cast<char*>(HPA_alloc(text.size() + 1));
        std::memcpy(line, text.c_str(), text.size() + 1);
        SubstituteSingleKeyword(token, "V", &line, nullptr, nullptr);
        const std::string expected =
            text.substr(0, static_cast<size_t>(at - text.c_str())) + "V" + (at + std::strlen(token));
        if (expected != line) std::abort();
        HPA_free(line);
    }
    JOLV_free_keyword_token(&token, &type, &count, &names);
    if (VT_live_hpa_blocks() != live) std::abort();
    return 0;
}
