// The key of a numeric category: the six-digit text when it reads back exactly, else the
// shortest general text that does, so that distinct numbers keep distinct keys.
#include "pmmlcore/NumericCategoryKey.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace numeric_category_key_test {

using namespace AkVelmoraScore_820;

TEST(NumericCategoryKey, KeysReadBackToTheSameNumber) {
    struct Case { double x; const char* key; };
    const Case cases[] = {
        {0.5, "0.5"},         {1.0, "1"},          {2.0, "2"},           {-3.0, "-3"},
        {0.0, "0"},           {-0.0, "0"},         {1000000.0, "1e+06"}, {1000001.0, "1000001"},
        {1000002.0, "1000002"}, {1000004.0, "1000004"}, {0.1, "0.1"},     {1.0 / 3.0, "0.3333333333333333"},
        {123456.5, "123456.5"}, {1e-7, "1e-07"},   {2.5e20, "2.5e+20"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-1.7976931348623157e308, "-1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumericCategoryKey(c.x), c.key) << c.x;
    }
    EXPECT_NE(NumericCategoryKey(1000001.0), NumericCategoryKey(1000002.0));
}

TEST(NumericCategoryKey, IgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous == nullptr ? "C" : previous;
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
    EXPECT_EQ(NumericCategoryKey(0.5), "0.5");
    EXPECT_EQ(NumericCategoryKey(1000001.5), "1000001.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace numeric_category_key_test
