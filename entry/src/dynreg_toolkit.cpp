// The toolkit services this library uses ahead of the toolkit (see the header).
#include "dynreg_toolkit.hpp"

#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/knd.h>

#include <cstring>
#include <vector>

namespace dynreg_toolkit {

// The extra byte holds the terminator that c_str() supplies, so an empty text still gives a
// one-byte block rather than null.
char* CopyString(const std::string& text) {
    char* copy = static_cast<char*>(HPA_alloc(text.size() + 1));
    if (!copy) {
        JOLV_CRERROR("JOLV_CopyString alloc Memory\n");
        return nullptr;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

int KND_ask_name(tag_t type, char* name) {
    char* full = nullptr;
    int rc = 0;
    JOLV_TRACED_CALL(rc, KND_ask_name2(type, &full));
    if (rc == 0 && full) {
        // strncpy writes no terminator when the name has 32 or more characters, so index 32 is set
        // by hand.
        std::strncpy(name, full, 32);
        name[32] = '\0';
    }
    if (full) HPA_free(full);
    return rc;
}

namespace {

// The words of the text before its first line feed.
void split_words(const std::string& text, const char* separators, std::vector<std::string>* words) {
    std::string word;
    bool quoted = false;
    for (char c : text) {
        // The quote only toggles the state and stays in the word: with "~" as separator, a~ "b~c"~
        // gives a, then "b~c" with its quotes, then an empty word.
        if (c == '"') quoted = !quoted;
        if (!quoted && std::strchr(separators, c)) {
            words->push_back(word);
            word.clear();
        } else if (!(c == ' ' && word.empty())) {
            word += c;
        }
    }
    // The last word is added even when empty, so the caller gets at least one part and never
    // allocates an array of zero size.
    words->push_back(word);
}

}  // namespace

int splitItemString(const char* text, const char* separators, int* count, char*** words) {
    *count = 0;
    *words = nullptr;
    if (!text || !*text) return 0;
    std::string line(text, std::strcspn(text, "\n"));
    std::vector<std::string> parts;
    split_words(line, separators ? separators : "~", &parts);
    auto* array = static_cast<char**>(HPA_alloc(parts.size() * sizeof(char*)));
    if (!array) return -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        array[i] = CopyString(parts[i]);
        if (array[i]) continue;
        // Only the copies before i exist here; count and words still hold the 0 and null set at
        // the start.
        for (size_t j = 0; j < i; ++j) HPA_free(array[j]);
        HPA_free(array);
        return 1;
    }
    *count = static_cast<int>(parts.size());
    *words = array;
    return 0;
}

}  // namespace dynreg_toolkit
