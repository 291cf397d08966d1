/*
 * Checks how a delimited text line is split into fields and read back as text, single character,
 * number or comparison. Each test builds its own line objects and compares the results with
 * literal values, in the first two tests row by row from a table. Field text goes through one
 * shared helper, which also hands back the length the getter reported. The last test needs its log
 * settings in place before it builds its lines, because it reads the warning from captured console
 * output.
 */
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_env.hpp"

namespace {

// The buffer holds the longest kept line, 1024 characters, plus the terminator. The returned
// string ends at the first null byte, so the getter's own count is passed out separately through
// length.
std::string field(const CJOLV_ParamLine& line, int index, int* length = nullptr) {
    char out[1025];
    int n = line.GetParamString(index, out);
    if (length) *length = n;
    return out;
}

TEST(ParamLineTest, FieldsAndCount) {
    struct Case { const char* line; int count; const char* fields[4]; };
    const Case cases[] = {
        {"a;b;c", 3, {"a", "b", "c", ""}},
        {"a;;c", 1, {"a", "", "c", ""}},     // the count stops at the first empty field
        {"a;b;", 2, {"a", "b", "", ""}},     // a trailing delimiter adds an empty field
        {";b", 0, {"", "b", "", ""}},
        {"", 0, {"", "", "", ""}},
        {"one field", 1, {"one field", "", "", ""}},
    };
    for (const auto& c : cases) {
        CJOLV_ParamLine line(c.line, ';');
        EXPECT_EQ(line.GetCount(), c.count) << c.line;
        for (int i = 0; i < 4; ++i) {
            int length = -1;
            EXPECT_EQ(field(line, i, &length), c.fields[i]) << c.line << " field " << i;
            EXPECT_EQ(length, static_cast<int>(std::strlen(c.fields[i])));
        }
    }
}

TEST(ParamLineTest, GettersOnPresentEmptyAndMissingFields) {
    CJOLV_ParamLine line("12x;;abc;-7;Xyz", ';');
    struct Case { int index; char ch; int number; const char* equal; };
    // Rows 1, 5 and -1 expect the same three results, so these getters do not tell an empty field
    // from a missing one.
    const Case cases[] = {
        {0, '1', 12, "12x"},
        {1, 's', 0, ""},       // empty field
        {2, 'a', 0, "abc"},    // unparsable text
        {3, '-', -7, "-7"},
        {4, 'X', 0, "Xyz"},
        {5, 's', 0, ""},       // missing field
        {-1, 's', 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line.GetParamChar(c.index), c.ch) << c.index;
        EXPECT_EQ(line.GetParamInt(c.index), c.number) << c.index;
        EXPECT_EQ(line.TestParamString(c.index, c.equal), 1) << c.index;
    }
    EXPECT_EQ(line.TestParamString(4, "xyz"), 0) << "case-sensitive";
    EXPECT_EQ(line.TestParamString(4, "Xy"), 0);
    EXPECT_EQ(line.TestParamString(5, "x"), 0);
}

TEST(ParamLineTest, OtherDelimiter) {
    CJOLV_ParamLine line("a;b|c", '|');
    EXPECT_EQ(line.GetCount(), 2);
    EXPECT_EQ(field(line, 0), "a;b");
}

TEST(ParamLineTest, CopyTakesTextAndDelimiter) {
    CJOLV_ParamLine from("x,y", ',');
    // The target starts with another delimiter: had it kept ';', the copied "x,y" would count as
    // one field, not two.
    CJOLV_ParamLine to("p;q;r", ';');
    to = from;
    EXPECT_EQ(to.GetCount(), 2);
    EXPECT_EQ(field(to, 1), "y");
}

TEST(ParamLineTest, AssignmentToItselfKeepsTheLine) {
    CJOLV_ParamLine line("x,y,z", ',');
    CJOLV_ParamLine& same = line;
    line = same;
    EXPECT_EQ(line.GetCount(), 3);
    EXPECT_EQ(field(line, 2), "z");
    EXPECT_EQ(line.GetParamChar(1), 'y');
}

TEST(ParamLineTest, LongLineKeepsItsFirst1024CharactersWithOneWarning) {
    jolvtest::clear_jolv_environment();
    jolvtest::TempDir dir;
    setenv("TEMP", dir.path().c_str(), 1);
    JOLV_SetLogLevel(3);
    std::string text(1023, 'a');
    text += "bcdef;g";  // the first field runs past the cut at 1024
    // Character 1024 is the 'b'; the ';' is character 1029, past the cut, so a single field
    // remains.
    text.resize(1500, 'z');
    testing::internal::CaptureStdout();
    CJOLV_ParamLine line(text.c_str(), ';');
    // Exactly 1024 characters lose nothing and must not warn. The temporary string is gone after
    // this statement, so the later read of this line relies on a copy of the text.
    CJOLV_ParamLine exact(std::string(1024, 'e').c_str(), ';');
    std::string console = testing::internal::GetCapturedStdout();
    int length = 0;
    EXPECT_EQ(field(line, 0, &length), std::string(1023, 'a') + "b");
    EXPECT_EQ(length, 1024);
    EXPECT_EQ(line.GetCount(), 1);
    EXPECT_EQ(field(exact, 0).size(), 1024u);
    size_t first = console.find("ParamLine to long\n");
    ASSERT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find("ParamLine to long\n", first + 1), std::string::npos) << "once, for the long line only";
}

}  // namespace
