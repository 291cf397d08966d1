// Compiled patterns kept for reuse: the same answers as a pattern compiled for one match, the least
// recently used one dropped, bad patterns never kept, and threads asking at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "jolv_pattern_cache.hpp"

namespace {

using jolv::Compiled;
using jolv::PatternCache;

TEST(PatternCache, CachedPatternsAnswerAsFreshOnes) {
    struct Case {
        const char* pattern;
        bool pcre;
        const char* subject;
    };
    const Case cases[] = {
        {"^part1", false, "part12"}, {"^part1", false, "apart1"},      {"A|B", false, "xBx"},
        {"^$", false, ""},           {"[[:digit:]]+$", false, "A-12"}, {"(", false, "("},
        {"^(?!Obs).*$", true, "Released"}, {"^(?!Obs).*$", true, "Obsolete"}, {"(?!", true, "x"},
    };
    PatternCache cache(4);
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pattern) + " on " + c.subject);
            jolv::CompiledPattern fresh(c.pattern, c.pcre);
            bool expected = fresh.ok() && fresh.matches(c.subject);
            Compiled cached = cache.get(c.pattern, c.pcre);
            EXPECT_EQ(cached != nullptr, fresh.ok());
            EXPECT_EQ(cached && cached->matches(c.subject), expected);
            EXPECT_EQ(jolv::match_compiled(c.pattern, c.pcre, c.subject), expected);
        }
    }
}

// Plain-text patterns are answered by comparing bytes: the same answers as the regex engine gives.
TEST(PatternCache, PlainTextPatternsAnswerAsTheRegexEngine) {
    const char* patterns[] = {"^part1", "part1", "part1$", "^part1$", "^a-b c/d", "^", "$", "^$", "x$y",
                              "^^a", "a$$", "a.b", "a\\.b", "ab|cd", "PART1"};
    const char* subjects[] = {"", "part1", "part12", "apart1", "a part1 b", "a-b c/d", "a-b c/de", "x$y",
                              "^a", "a$", "axb", "a.b", "cd", "Part1", "part"};
    for (const char* pattern : patterns) {
        regex_t engine;
        ASSERT_EQ(regcomp(&engine, pattern, REG_EXTENDED), 0) << pattern;
        jolv::CompiledPattern compiled(pattern, false);
        ASSERT_TRUE(compiled.ok()) << pattern;
        for (const char* subject : subjects) {
            SCOPED_TRACE(std::string(pattern) + " on " + subject);
            EXPECT_EQ(compiled.matches(subject), regexec(&engine, subject, 0, nullptr, 0) == 0);
        }
        regfree(&engine);
    }
}

// PCRE2 patterns answer as the library's interpreter does, whatever their capture count (the thread's match
// data grows to it) and where the JIT gives up: a long subject that exhausts the JIT's stack is matched by
// the interpreter.
TEST(PatternCache, PcrePatternsAnswerAsTheInterpreter) {
    const std::string long_subject(100000, 'a');
    const struct {
        const char* pattern;
        std::string subject;
    } cases[] = {
        {"^(?!Obs).*$", "Released"},
        {"^(?!Obs)((a)(b)(c)(d)(e)(f)(g))?x", "abcdefgx"},
        {"^(?!x)(a)$", "a"},
        {"^(?!x)(a|b)*$", long_subject},
        {"^(?!x)(a|b)*c$", long_subject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern), PCRE2_ZERO_TERMINATED, 0, &error,
                                         &offset, nullptr);
        ASSERT_NE(code, nullptr);
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        const int interpreted = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(c.subject.c_str()), c.subject.size(),
                                            0, PCRE2_NO_JIT, data, nullptr);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
        jolv::CompiledPattern compiled(c.pattern, true);
        ASSERT_TRUE(compiled.ok());
        EXPECT_EQ(compiled.matches(c.subject.c_str()), interpreted >= 0);
        EXPECT_EQ(jolv::match_compiled(c.pattern, true, c.subject.c_str()), interpreted >= 0);
    }
}

// A match leaves its thread no more than a small block: the interpreter's frames of a long match (tens of
// megabytes for a long subject the JIT gave up on) go with its match, and short matches keep one block.
TEST(PatternCache, AMatchLeavesTheThreadASmallBlockOnly) {
    const std::string long_subject(100000, 'a');
    struct Case {
        const char* pattern;
        const std::string* subject;
        bool matches;
    };
    const std::string released = "Released";
    const Case cases[] = {
        {"^(?!Obs).*$", &released, true},         {"^(?!x)(a|b)*c$", &long_subject, false},
        {"^(?!Obs).*$", &released, true},         {"^(?!x)(a|b)*$", &long_subject, true},
        {"^(?!Obs)((a)(b)(c))?R", &released, true},
    };
    std::thread([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pattern);
            EXPECT_EQ(jolv::match_compiled(c.pattern, true, c.subject->c_str()), c.matches);
            EXPECT_LE(jolv::ThreadMatchDataBytes(), 4096u);
        }
        EXPECT_GT(jolv::ThreadMatchDataBytes(), 0u) << "a short match keeps its block";
    }).join();
}

TEST(PatternCache, BadPatternsAreNeverKept) {
    PatternCache cache(4);
    EXPECT_EQ(cache.get("(", false), nullptr);
    EXPECT_EQ(cache.get("(", false), nullptr);
    EXPECT_EQ(cache.get("a(?!", true), nullptr);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(PatternCache, TheLeastRecentlyUsedGoesAndHeldOnesStayUsable) {
    PatternCache cache(3);
    Compiled a = cache.get("a", false), b = cache.get("b", false);
    cache.get("c", false);
    EXPECT_EQ(cache.get("a", false), a) << "a hit";
    EXPECT_EQ(cache.get("a", true), cache.get("a", true)) << "the engine is part of the key";
    EXPECT_NE(cache.get("a", true), a);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_NE(cache.get("b", false), b) << "b was used least recently and was compiled again";
    for (const char* p : {"d", "e", "f", "g"}) cache.get(p, false);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(a->matches("xax")) << "dropped, still held";
    EXPECT_FALSE(b->matches("xax"));
}

TEST(PatternCache, ThreadsMatchAtOnce) {
    std::vector<std::string> patterns;
    for (int i = 0; i < 100; ++i) patterns.push_back("^p" + std::to_string(i) + "$");
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 3000; ++n) {
                int i = (n * 7 + t * 13) % 100;
                std::string subject = "p" + std::to_string(n % 2 ? i : i + 1);
                bool match = jolv::match_compiled(patterns[i].c_str(), n % 3 == 0, subject.c_str());
                if (match != (n % 2 == 1)) ++wrong[t];
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_LE(jolv::pattern_cache().size(), 64u);
}

}  // namespace
