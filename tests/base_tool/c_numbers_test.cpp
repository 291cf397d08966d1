// Floating-point numbers read and written as in the C locale. Every case runs twice: on the test's thread
// in the C locale, and with that thread in de_DE.UTF-8 (a decimal comma, "." grouping thousands), where a
// number that follows LC_NUMERIC reads "12.5" as 12 and writes 6.5 as "6,500000". The locale step runs them
// once more in a process that has taken de_DE or tr_TR from its environment.
#include <jolv/jolv_c_numbers.h>
#include <jolv/jolv_helpers.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <functional>
#include <locale.h>
#include <string>

namespace {

// Runs the check once as the thread stands and once with the thread in a decimal-comma locale (the
// process's locale is left alone; the thread's is given back before the next check).
void in_both_locales(const std::function<void(const char* where)>& check) {
    check("as the process runs");
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (comma == static_cast<locale_t>(0)) {
        ADD_FAILURE() << "de_DE.UTF-8 is not installed (scripts/deps generates it)";
        return;
    }
    const locale_t before = uselocale(comma);
    check("under de_DE.UTF-8");
    uselocale(before);
    freelocale(comma);
}

TEST(CNumbers, ReadAsStrtodReadsInTheCLocale) {
    const struct {
        const char* text;
        double value;
        long used;
        bool range;
    } cases[] = {
        {"12.5", 12.5, 4, false},     {".5", 0.5, 2, false},
        {"3.25 kg", 3.25, 4, false},  {"1,5", 1.0, 1, false},
        {"+2.5e2", 250.0, 6, false},  {"-1E-2", -0.01, 5, false},
        {" \t7.75", 7.75, 6, false},  {"1e", 1.0, 1, false},
        {"0x1.8p1", 3.0, 7, false},   {"", 0.0, 0, false},
        {"   ", 0.0, 0, false},       {".", 0.0, 0, false},
        {"+-5", 0.0, 0, false},       {"kg", 0.0, 0, false},
        {"1e400", HUGE_VAL, 5, true}, {"-1e400", -HUGE_VAL, 6, true},
        {"1e-400", 0.0, 6, true},     {"INF", HUGE_VAL, 3, false},
    };
    for (const auto& c : cases)
        in_both_locales([&](const char* where) {
            const char* end = nullptr;
            errno = 0;
            const double value = jolv::c_strtod(c.text, &end);
            EXPECT_EQ(value, c.value) << '"' << c.text << "\" " << where;
            EXPECT_EQ(end - c.text, c.used) << '"' << c.text << "\" " << where;
            EXPECT_EQ(errno == ERANGE, c.range) << '"' << c.text << "\" " << where;
        });
    EXPECT_EQ(jolv::c_atof(nullptr), 0.0);
    EXPECT_EQ(jolv::c_atof("6.5"), 6.5);
}

TEST(CNumbers, WrittenAsPrintfWritesInTheCLocale) {
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%f", 6.5, "6.500000"},
        {"%.2f", 12.5, "12.50"},
        {"%8.3f", 12.5, "  12.500"},
        {"%.0f", 2.5, "2"},
        {"%.0f", 3.5, "4"},
        {"%08.2f", -3.14159, "-0003.14"},
        {"%-8.1fkg", 1.25, "1.2     kg"},
        {"%+.1f", 2.0, "+2.0"},
        {"% .1f", 2.0, " 2.0"},
        {"%'.2f", 1234567.891, "1234567.89"},
        {"%e", 1234.5, "1.234500e+03"},
        {"%.2E", 0.000123, "1.23E-04"},
        {"%g", 1234567.0, "1.23457e+06"},
        {"%g", 0.0001, "0.0001"},
        {"%g", 100000.0, "100000"},
        {"%.3g", 3.14159, "3.14"},
        {"%#.0f", 3.0, "3."},
        {"%#g", 2.0, "2.00000"},
        {"%lf", 0.1, "0.100000"},
        {"%f", -0.0, "-0.000000"},
        {"%5.1f", HUGE_VAL, "  inf"},
        {"%F", -HUGE_VAL, "-INF"},
        {"%.2f %% of %.0s", 1.0, ""},
        {"weight %.1f%%", 99.95, "weight 100.0%"},
    };
    for (const auto& c : cases)
        in_both_locales([&](const char* where) {
            std::string text = "<unchanged>";
            const bool written = jolv::c_format_double(c.format, c.value, &text);
            EXPECT_EQ(written, *c.text != '\0') << c.format << ' ' << where;
            EXPECT_EQ(text, *c.text ? c.text : "<unchanged>") << c.format << ' ' << where;
        });
}

TEST(CNumbers, FormatsWithoutExactlyOneFloatingConversionAreRefused) {
    for (const char* format :
         {"", "no conversion", "%%", "%d", "%s", "%.2f %.2f", "%*f", "%.*f", "%Lf", "%a", "%129f", "%.129f", "%f%"}) {
        std::string text = "<unchanged>";
        EXPECT_FALSE(jolv::c_format_double(format, 1.5, &text, 128)) << format;
        EXPECT_EQ(text, "<unchanged>") << format;
    }
    std::string text;
    EXPECT_TRUE(jolv::c_format_double("%128.128f", 1.5, &text, 128));
    EXPECT_EQ(text.size(), 130u);
    EXPECT_FALSE(jolv::c_format_double(nullptr, 1.5, &text));
}

TEST(CNumbers, FixedIsPrintfsFixedForm) {
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {6.5, 6, "6.500000"}, {-3.0, 0, "-3"}, {1e15, 0, "1000000000000000"}, {0.125, 2, "0.12"}, {2.5, -1, "2.500000"},
    };
    for (const auto& c : cases)
        in_both_locales([&](const char* where) { EXPECT_EQ(jolv::c_fixed(c.value, c.precision), c.text) << where; });
}

// The helper of the parameter lines: only digits, signs and "." are accepted (a comma is refused), then read.
TEST(CNumbers, DoubleValueFromStringReadsAPointInAnyLocale) {
    const struct {
        const char* text;
        int result;
        double value;
    } cases[] = {
        {"12.5", 0, 12.5},  {".5", 0, 0.5}, {"+1.5", 0, 1.5}, {"-3.25", 0, -3.25}, {"7", 0, 7.0},   {"1,5", -1, 0.0},
        {"1.5e3", -1, 0.0}, {"", -1, 0.0},  {" 1", -1, 0.0},  {"+", -1, 0.0},      {"-.", -1, 0.0},
    };
    for (const auto& c : cases)
        in_both_locales([&](const char* where) {
            double value = 0.0;
            EXPECT_EQ(JOLV_Get_Double_Value_From_String(c.text, &value), c.result) << '"' << c.text << "\" " << where;
            EXPECT_EQ(value, c.value) << '"' << c.text << "\" " << where;
        });
}

}  // namespace
