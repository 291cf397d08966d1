// Compiled patterns kept for reuse.
#include "jolv_pattern_cache.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include <pthread.h>

namespace jolv {

namespace {
constexpr size_t kCachedPatterns = 64;
}  // namespace

namespace {

// What a thread keeps of its match data from one match to the next. A match the interpreter ran leaves its
// backtracking frames in the match data (20 KiB at the least with PCRE2 10.42, as much as the subject needs), as
// does a pattern with very many captures: such a block is freed after its match.
constexpr size_t kKeptMatchDataBytes = 4096;

// PCRE2's allocations for one thread's match data, counted in the bytes they hold (the size_t behind
// the allocator's data).
constexpr size_t kCountHeader = alignof(std::max_align_t);  // the block's size, in front of what PCRE2 gets

void* counted_malloc(PCRE2_SIZE size, void* held) {
    if (size > SIZE_MAX - kCountHeader) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kCountHeader + size));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    *static_cast<size_t*>(held) += size;
    return block + kCountHeader;
}

void counted_free(void* memory, void* held) {
    if (memory == nullptr) return;
    unsigned char* block = static_cast<unsigned char*>(memory) - kCountHeader;
    PCRE2_SIZE size = 0;
    std::memcpy(&size, block, sizeof size);
    *static_cast<size_t*>(held) -= size;
    std::free(block);
}

// The match data of this thread, kept from match to match and grown to the largest capture count matched
// with, as long as it stays small; the compiled pattern is shared between threads, the match data is not.
class ThreadMatchData {
public:
    ThreadMatchData() = default;
    ThreadMatchData(const ThreadMatchData&) = delete;
    ThreadMatchData& operator=(const ThreadMatchData&) = delete;
    ~ThreadMatchData() {
        pcre2_match_data_free(data_);
        pcre2_general_context_free(context_);
    }
    // Room for the pattern's captures; null when no memory was to be had.
    pcre2_match_data* for_pattern(const pcre2_code* compiled) {
        uint32_t captures = 0;
        if (pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &captures) != 0) return nullptr;
        const uint32_t pairs = captures + 1;
        if (data_ != nullptr && pcre2_get_ovector_count(data_) >= pairs) return data_;
        if (context_ == nullptr && !make_context()) return nullptr;
        pcre2_match_data* grown = pcre2_match_data_create(pairs, context_);
        if (grown == nullptr) return nullptr;
        pcre2_match_data_free(data_);
        data_ = grown;
        return data_;
    }
    // After a match: a block grown beyond what is kept goes, the next match makes a new one.
    void after_match() {
        if (bytes() <= kKeptMatchDataBytes) return;
        pcre2_match_data_free(data_);
        data_ = nullptr;
    }
    // The bytes the match data holds, its frames among them.
    size_t bytes() const { return held_ - context_bytes_; }

private:
    bool make_context() {
        context_ = pcre2_general_context_create(counted_malloc, counted_free, &held_);
        context_bytes_ = held_;
        return context_ != nullptr;
    }

    size_t held_ = 0;  // the bytes PCRE2 holds through the context
    pcre2_general_context* context_ = nullptr;
    size_t context_bytes_ = 0;  // what the context itself holds of the counted bytes
    pcre2_match_data* data_ = nullptr;
};
// The pattern a thread matched last: a filter matches one pattern against object after object, and this
// answers those without the table's lock.
struct LastPattern {
    bool pcre = false;
    std::string text;
    Compiled compiled;
};

// What one thread keeps from one match to the next, made at its first match.
struct ThreadState {
    ThreadMatchData match;
    LastPattern last;
    ThreadState* before = nullptr;  // the list of every thread's state, for the unload
    ThreadState* after = nullptr;
};

// Decision D-TK-562: no thread_local with a destructor (nor any thread_local: a library loaded with dlopen
// gets its thread blocks from the C library, which ends the process when that allocation fails). A thread's
// state is a plain block made at its first match, found through a key of the POSIX threads, freed by the
// key's destructor when the thread ends and, for the threads still holding one, when the library is unloaded.
// A thread whose state cannot be made matches without it (its own match data, no pattern remembered).
class ThreadStates {
public:
    ThreadStates() { made_ = pthread_key_create(&key_, &ThreadStates::thread_ended) == 0; }
    ThreadStates(const ThreadStates&) = delete;
    ThreadStates& operator=(const ThreadStates&) = delete;
    ~ThreadStates() {
        if (!made_) return;
        made_ = false;
        pthread_key_delete(key_);
        std::lock_guard<std::mutex> lock(mutex_);
        while (first_ != nullptr) delete unlinked(first_);
    }
    // This thread's state; null when it has none and none can be made.
    ThreadState* of_this_thread() noexcept {
        if (!made_) return nullptr;
        if (void* held = pthread_getspecific(key_)) return static_cast<ThreadState*>(held);
        auto* state = new (std::nothrow) ThreadState;
        if (state == nullptr) return nullptr;
        if (pthread_setspecific(key_, state) != 0) {
            delete state;
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        state->after = first_;
        if (first_ != nullptr) first_->before = state;
        first_ = state;
        return state;
    }
    // The state of this thread, if it has one (none is made).
    ThreadState* held_by_this_thread() const noexcept {
        return made_ ? static_cast<ThreadState*>(pthread_getspecific(key_)) : nullptr;
    }

private:
    static void thread_ended(void* held);
    ThreadState* unlinked(ThreadState* state) noexcept {
        if (state->before != nullptr) state->before->after = state->after;
        else first_ = state->after;
        if (state->after != nullptr) state->after->before = state->before;
        return state;
    }

    pthread_key_t key_{};
    bool made_ = false;
    std::mutex mutex_;
    ThreadState* first_ = nullptr;
};
ThreadStates g_threads;  // made when the library is loaded, given back when it is unloaded

void ThreadStates::thread_ended(void* held) {
    auto* state = static_cast<ThreadState*>(held);
    {
        std::lock_guard<std::mutex> lock(g_threads.mutex_);
        g_threads.unlinked(state);
    }
    delete state;
}

using OwnMatchData = std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)>;

}  // namespace

bool MatchPatternPcre(const pcre2_code* compiled, const char* subject) {
    if (compiled == nullptr || subject == nullptr) return false;
    ThreadState* state = g_threads.of_this_thread();
    OwnMatchData alone(nullptr, pcre2_match_data_free);  // the match data of a thread without state
    if (state == nullptr) alone.reset(pcre2_match_data_create_from_pattern(compiled, nullptr));
    pcre2_match_data* data = state != nullptr ? state->match.for_pattern(compiled) : alone.get();
    if (data == nullptr) return false;
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject);
    const size_t length = std::strlen(subject);
    int rc = pcre2_match(compiled, text, length, 0, 0, data, nullptr);
    // The JIT's own limits (its stack above all) are no answer: the interpreter matches the subject then.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = pcre2_match(compiled, text, length, 0, PCRE2_NO_JIT, data, nullptr);
    if (state != nullptr) state->match.after_match();
    return rc >= 0;
}

size_t ThreadMatchDataBytes() {
    const ThreadState* state = g_threads.held_by_this_thread();
    return state != nullptr ? state->match.bytes() : 0;
}

CompiledPattern::CompiledPattern(const char* text, bool pcre) : pcre_(pcre) {
    if (pcre_) {
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        compiled_pcre_ =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text), PCRE2_ZERO_TERMINATED, 0, &error, &errorOffset, nullptr);
        ok_ = compiled_pcre_ != nullptr;
        // Machine code for the matches where the library has a JIT; where it has none, or the JIT refuses
        // the pattern, pcre2_match interprets the pattern as before, with the same answers.
        if (ok_) (void)pcre2_jit_compile(compiled_pcre_, PCRE2_JIT_COMPLETE);
    } else {
        ok_ = regcomp(&posix_, text, REG_EXTENDED | REG_NOSUB) == 0;  // matched for a yes or no only
        if (ok_) literal_ = literal_of(text);
    }
}

// Plain text: printable ASCII without any character that has a meaning in an extended pattern, with "^"
// and "$" only as its first and last character.
CompiledPattern::Literal CompiledPattern::literal_of(const char* text) {
    Literal literal;
    size_t length = std::strlen(text);
    size_t first = 0;
    if (length > 0 && text[0] == '^') literal.at_start = true, first = 1;
    if (length > first && text[length - 1] == '$') literal.at_end = true, --length;
    if (length <= first) return literal;
    for (size_t i = first; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7e || std::strchr(".[]()*+?{}|^$\\", c) != nullptr) return literal;
    }
    literal.used = true;
    literal.text.assign(text + first, length - first);
    return literal;
}

bool CompiledPattern::matches_literal(const char* subject) const {
    const std::string& text = literal_.text;
    if (literal_.at_start && literal_.at_end) return text == subject;
    if (literal_.at_start) return std::strncmp(subject, text.c_str(), text.size()) == 0;
    if (literal_.at_end) {
        size_t length = std::strlen(subject);
        return length >= text.size() && std::memcmp(subject + length - text.size(), text.data(), text.size()) == 0;
    }
    return std::strstr(subject, text.c_str()) != nullptr;
}

CompiledPattern::~CompiledPattern() {
    if (pcre_) {
        if (compiled_pcre_) pcre2_code_free(compiled_pcre_);
    } else if (ok_) {
        regfree(&posix_);
    }
}

bool CompiledPattern::matches(const char* subject) const {
    if (pcre_) return MatchPatternPcre(compiled_pcre_, subject);
    if (!ok_) return false;
    if (literal_.used) return matches_literal(subject);
    return regexec(&posix_, subject, 0, nullptr, 0) == 0;
}

Compiled PatternCache::get(const char* text, bool pcre) {
    std::string key = std::string(pcre ? "P" : "X") + text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = index_.find(key);
        if (found != index_.end()) {
            order_.splice(order_.begin(), order_, found->second);
            return found->second->second;
        }
    }
    // Compiled outside the lock; two threads compiling the same new pattern keep the first one's.
    auto compiled = std::make_shared<const CompiledPattern>(text, pcre);
    if (!compiled->ok()) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = index_.find(key);
    if (found != index_.end()) return found->second->second;
    order_.emplace_front(std::move(key), compiled);
    try {
        index_[order_.front().first] = order_.begin();
    } catch (...) {
        order_.pop_front();
        throw;
    }
    if (order_.size() > capacity_) {
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    return compiled;
}

size_t PatternCache::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_.size();
}

PatternCache& pattern_cache() {
    static auto* cache = new PatternCache(kCachedPatterns);  // kept until the process ends
    return *cache;
}

bool match_compiled(const char* pattern, bool pcre, const char* subject) {
    try {
        ThreadState* state = g_threads.of_this_thread();
        LastPattern* last = state != nullptr ? &state->last : nullptr;
        if (last && last->compiled && last->pcre == pcre && last->text == pattern) return last->compiled->matches(subject);
        Compiled compiled = pattern_cache().get(pattern, pcre);
        if (!compiled) return false;
        if (last) {
            last->compiled.reset();  // never a text without its own pattern, should the copy fail
            last->text = pattern;
            last->pcre = pcre;
            last->compiled = compiled;
        }
        return compiled->matches(subject);
    } catch (const std::bad_alloc&) {
        CompiledPattern alone(pattern, pcre);
        return alone.ok() && alone.matches(subject);
    }
}

}  // namespace jolv
