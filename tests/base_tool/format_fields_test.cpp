// The one bound on configured formats (jolv_format_fields.h): no width or precision above 128, for
// number, text, id and date formats alike. The refused formats are refused by reading them only: the
// test runs where the address space is 1 GB, in which "%.949142841f" could not even be printed.
#include <jolv/jolv_format_fields.h>

#include <gtest/gtest.h>

#include <string>

#include "address_limit.hpp"

namespace {

TEST(FormatFields, WidthsAndPrecisionsAbove128AreRefused) {
    const struct {
        const char* format;
        bool fits;
    } cases[] = {
        {"%.949142841f", false}, {"%2000d", false},   {"%.500f", false},     {"%129d", false},
        {"%5.129f", false},      {"%-200s", false},   {"%0129d", false},     {"ab%d%200dcd", false},
        {"%200Y-%m", false},     {"%_300d.%m", false}, {"%99999999999999999999d", false},
        {"%05d", true},          {"%.2f", true},      {"%.128f", true},      {"%128d", true},
        {"%-128.128s", true},    {"%d.%m.%Y", true},  {"100%% %3d", true},   {"%%2000d", true},
        {"plain", true},         {"", true},          {"%", true},           {"%.", true},
    };
    const std::string failures = jolvtest::run_with_address_limit(jolvtest::kOneGigabyte, [&] {
        std::string out;
        for (const auto& c : cases)
            if (jolv::format_fields_fit(c.format) != c.fits) out += std::string(c.format) + "\n";
        return out;
    });
    EXPECT_EQ(failures, "");
    EXPECT_TRUE(jolv::format_fields_fit(nullptr));
}

TEST(FormatFields, ARefusedConfiguredFormatGivesWayToTheFallback) {
    EXPECT_EQ(jolv::fitting_format("%d.%m.%Y", "%d.%m.%y", "DateFormat"), "%d.%m.%Y");
    EXPECT_EQ(jolv::fitting_format("%2000Y", "%d.%m.%y", "DateFormat"), "%d.%m.%y");
    EXPECT_EQ(jolv::fitting_format("%.500s", "", "-date_format"), "");
}

}  // namespace
