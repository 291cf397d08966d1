// Blocks of the platform allocator owned by a scope and freed with it (header only: nothing here is
// exported). The platform call fills `p` of HpaOwned; the block is released with HPA_free when the holder ends.
#pragma once
#include <velmora/hpa.h>

#include <memory>

namespace jolv {

// The deleter of a std::unique_ptr that holds a block of the platform allocator; HpaPtr<T> is such a
// holder, HpaText one of a text.
struct HpaFree {
    void operator()(void* block) const { HPA_free(block); }
};
template <class T> using HpaPtr = std::unique_ptr<T, HpaFree>;
using HpaText = HpaPtr<char>;

template <class T> struct HpaOwned {
    T* p = nullptr;
    HpaOwned() = default;
    HpaOwned(const HpaOwned&) = delete;
    HpaOwned& operator=(const HpaOwned&) = delete;
    ~HpaOwned() { HPA_free(p); }
};

// A list of HPA texts as the splitter, the preference reader and the status-name reader hand it out: every
// text and the array are freed with the list.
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

}  // namespace jolv
