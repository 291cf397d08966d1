// Blocks of the platform allocator owned by a scope and freed with it (header only: nothing here is
// exported). Every block the platform hands out is held by a jolv::HpaBlock (HpaText for a text) and every
// text array by a jolv::HpaTexts, so that each is freed with HPA_free on every return and when the call unwinds.
#pragma once
#include <velmora/hpa.h>

#include <cstddef>
#include <type_traits>

namespace jolv {

// One block of the platform, freed with the holder. The platform call fills it through out(); a block the
// caller already has is taken with the constructor or reset().
template <class T> class HpaBlock {
public:
    HpaBlock() = default;
    explicit HpaBlock(T* block) : block_(block) {}
    HpaBlock(const HpaBlock&) = delete;
    HpaBlock& operator=(const HpaBlock&) = delete;
    HpaBlock(HpaBlock&& other) noexcept : block_(other.release()) {}
    HpaBlock& operator=(HpaBlock&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~HpaBlock() { HPA_free(block_); }

    // Frees what is held and gives the slot for the next block: a holder filled twice (a call in a loop, a
    // second query) never leaks the first block.
    T** out() {
        // Decision D-TK-119: out() frees the block held before, so a holder filled twice never leaks.
        reset();
        return &block_;
    }
    T* get() const { return block_; }
    // The slot itself, for code that fills and reads it by name in place; the block is still freed with the holder.
    T*& slot() { return block_; }
    T& operator[](size_t i) const { return block_[i]; }
    explicit operator bool() const { return block_ != nullptr; }
    // The held text, the empty text for none (HpaText only).
    template <class U = T, class = std::enable_if_t<std::is_same_v<U, char>>> const char* c_str() const {
        return block_ ? block_ : "";
    }
    // Gives the block up to the caller, who frees it.
    T* release() {
        T* block = block_;
        block_ = nullptr;
        return block;
    }
    // Frees what is held and holds the block (none for nullptr).
    void reset(T* block = nullptr) {
        if (block == block_) return;
        HPA_free(block_);
        block_ = block;
    }

private:
    T* block_ = nullptr;
};

using HpaText = HpaBlock<char>;

// Frees every text of a text array of the platform and the array (nothing for a null array): the one way such
// an array is given back, by HpaTexts and by the holders that keep one beside other state.
inline void free_text_array(int count, char** texts) {
    // Decision D-TK-119: a null array with a count frees nothing; the one way a text array is given back.
    for (int i = 0; texts && i < count; ++i) HPA_free(texts[i]);
    HPA_free(texts);
}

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
        free_text_array(count, texts);
        count = 0;
        texts = nullptr;
    }
    // Gives the array and its texts up to the caller, who frees them.
    char** release() {
        char** given = texts;
        count = 0;
        texts = nullptr;
        return given;
    }
};

}  // namespace jolv
