// A list of HPA texts as the splitter, the preference reader and the status-name reader hand it out: every
// text and the array are freed with the list.
#pragma once
#include <velmora/hpa.h>

struct HpaTexts {
    int count = 0;
    char** texts = nullptr;
    HpaTexts() = default;
    HpaTexts(const HpaTexts&) = delete;
    HpaTexts& operator=(const HpaTexts&) = delete;
    ~HpaTexts() { clear(); }
    void clear() {
        for (int i = 0; texts && i < count; ++i) HPA_free(texts[i]);
        HPA_free(texts);
        count = 0;
        texts = nullptr;
    }
};
