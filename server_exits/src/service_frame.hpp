// What every user service of the library does with its result slot.
#pragma once
#include <velmora/base.h>
#include <velmora/hpa.h>

namespace jolv_se {

// What a client sent: N texts and one array of tags, each an HPA block the call owns, freed with the object.
template <int N>
struct ClientArguments {
    char* texts[N] = {};
    int tagCount = 0;
    tag_t* tags = nullptr;

    ClientArguments() = default;
    ClientArguments(const ClientArguments&) = delete;
    ClientArguments& operator=(const ClientArguments&) = delete;
    ~ClientArguments() {
        for (char* text : texts) HPA_free(text);
        HPA_free(tags);
    }
    // The text ("" for one not read), and whether it is there and not empty.
    const char* text(int i) const { return texts[i] ? texts[i] : ""; }
    bool given(int i) const { return texts[i] && *texts[i]; }
};

// Stores a copy of the text (HPA) in the slot; 0, or 2002 with the slot untouched when it cannot be copied.
int store_text(void* return_value, const char* text);
// Stores the 32-bit value in the slot.
void store_int(void* return_value, int value);

}  // namespace jolv_se
