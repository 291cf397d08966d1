// Cuts of texts to a length in bytes (jolv_text.h) never split a UTF-8 character: a cut ends before the
// character that would not fit. Multi-byte names and descriptions cut at their limits stay valid UTF-8
// and keep as much as fits.
#include <jolv/jolv_text.h>

#include <gtest/gtest.h>

#include "utf8.hpp"

#include <string>
#include <vector>

namespace {

using jolvtest::valid_utf8;
size_t sequence_length(unsigned char lead) { return jolvtest::utf8_sequence_length(lead); }

std::string times(const std::string& text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += text;
    return out;
}

struct CutCase {
    const char* what;
    std::string text;
    size_t limit;
    std::string expected;
};

std::vector<CutCase> multibyte_cases() {
    const std::string a127(127, 'a');
    return {
        {"umlauts cut inside the second", "äöüß", 3, "ä"},
        {"umlauts cut between two", "äöüß", 4, "äö"},
        {"a text that fits", "äöüß", 8, "äöüß"},
        {"a cut at 0", "äöüß", 0, ""},
        {"name: 127 letters and an umlaut", a127 + "ä", 128, a127},
        {"name: 64 umlauts and more", times("ä", 70), 128, times("ä", 64)},
        {"name: three-byte characters", "x" + times("図", 43), 128, "x" + times("図", 42)},
        {"name: a three-byte character cut after its second byte", "abc" + times("設", 50), 128,
         "abc" + times("設", 41)},
        {"description: four-byte characters that fill it", times("😀", 61), 240, times("😀", 60)},
        {"description: four-byte characters behind a letter", "a" + times("😀", 61), 240, "a" + times("😀", 59)},
        {"description: mixed widths", "##" + times("Größe 図😀 ", 20), 240, "##" + times("Größe 図😀 ", 14) + "Größe 図"},
        {"id: a cut inside a two-byte character at 1", "ß-1", 1, ""},
    };
}

TEST(TextCuts, MultiByteNamesAndDescriptionsEndBeforeTheCharacterThatDoesNotFit) {
    for (const CutCase& c : multibyte_cases()) {
        const std::string cut = jolv::cut_text(c.text, c.limit);
        EXPECT_EQ(cut, c.expected) << c.what;
        EXPECT_TRUE(valid_utf8(cut)) << c.what;
        ASSERT_LE(cut.size(), c.limit) << c.what;
        // As long as fits: the next character would go over the limit.
        if (cut.size() < c.text.size()) {
            size_t next = sequence_length(static_cast<unsigned char>(c.text[cut.size()]));
            EXPECT_GT(cut.size() + next, c.limit) << c.what;
        }
        // The copy into a buffer of limit + 1 bytes and the cut in place end at the same byte.
        std::vector<char> buffer(c.limit + 1, 'z');
        EXPECT_EQ(jolv::copy_bounded(buffer.data(), buffer.size(), c.text.c_str()), cut.size()) << c.what;
        EXPECT_EQ(std::string(buffer.data()), cut) << c.what;
        std::string in_place = c.text;
        jolv::cut_in_place(&in_place[0], c.limit);
        EXPECT_EQ(std::string(in_place.c_str()), cut) << c.what;
    }
}

TEST(TextCuts, BytesThatFormNoCharacterAreCutAsTheyStand) {
    const struct {
        const char* what;
        std::string text;
        size_t limit;
        size_t kept;
    } cases[] = {
        {"Latin-1 umlauts", "\xE4\xF6\xFC", 2, 2},
        {"a Latin-1 umlaut before a letter", "\xE4xyz", 1, 1},
        {"stray continuation bytes", "a\x80\x80\x80\x80" "b", 3, 3},
        {"a two-byte character followed by a stray continuation byte", "\xC3\xA4\x80" "b", 2, 2},
        {"an ASCII text", "plain text", 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jolv::cut_length(c.text.data(), c.text.size(), c.limit), c.kept) << c.what;
        EXPECT_EQ(jolv::cut_text(c.text, c.limit), c.text.substr(0, c.kept)) << c.what;
    }
    EXPECT_EQ(jolv::cut_length(nullptr, 0, 4), 0u);
    jolv::cut_in_place(nullptr, 4);  // nothing to cut
}

}  // namespace
