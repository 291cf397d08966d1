// Compiled patterns kept for reuse: the filters match one pattern against every object they see, and
// compiling it costs more than the property read the match needs.
#pragma once
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <regex.h>

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace jolv {

// Whether PCRE2 finds a match of the compiled pattern in subject (no match for a null pattern or subject, nor
// when the match itself fails, for want of memory among others).
bool MatchPatternPcre(const pcre2_code* compiled, const char* subject);
// The bytes this thread's match data holds between matches (0 while it has none).
size_t ThreadMatchDataBytes();

// A pattern compiled once, POSIX extended (REG_EXTENDED only) or PCRE2 (options 0, the default character
// tables), matched by any number of threads at once.
class CompiledPattern {
public:
    CompiledPattern(const char* text, bool pcre);
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern();
    bool ok() const { return ok_; }
    bool matches(const char* subject) const;

private:
    // A POSIX pattern that is plain text, perhaps anchored: matched by comparing bytes, as the regex
    // engine would answer it.
    struct Literal {
        bool used = false;
        bool at_start = false;
        bool at_end = false;
        std::string text;
    };
    static Literal literal_of(const char* text);
    bool matches_literal(const char* subject) const;

    bool pcre_;
    bool ok_ = false;
    Literal literal_;
    regex_t posix_{};
    pcre2_code* compiled_pcre_ = nullptr;
};

using Compiled = std::shared_ptr<const CompiledPattern>;

// The patterns compiled last, keyed by the engine and the pattern text; the least recently used goes beyond
// the capacity. A pattern that does not compile is not kept. One lock guards the table, so threads may ask
// at once; an entry dropped while a thread still matches with it lives until that thread lets go of it.
class PatternCache {
public:
    explicit PatternCache(size_t capacity) : capacity_(capacity) {}
    // The compiled pattern, null when it does not compile.
    Compiled get(const char* text, bool pcre);
    size_t size() const;

private:
    using Entry = std::pair<std::string, Compiled>;
    const size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// The process's cache (64 patterns).
PatternCache& pattern_cache();

// Whether the subject matches the pattern, compiled through the process's cache; no match when it does not
// compile. When memory for the cache runs out the pattern is compiled for this call alone.
bool match_compiled(const char* pattern, bool pcre, const char* subject);

}  // namespace jolv
