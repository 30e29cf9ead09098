#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace ak_display_test {

using namespace AkDisplay_820;
using AkCommon_820::AkMV;

double const kMiss = AkMV::Missing();

// Sends the display stream to a string for the duration of a test and puts the previous
// stream back afterwards.
class AkDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        fpSaved = GetOutStream();
        SetOutStream(fOut);
    }
    void TearDown() override {
        if (fpSaved != nullptr) SetOutStream(*fpSaved);
    }
    std::string Take() {
        std::string s = fOut.str();
        fOut.str("");
        return s;
    }

    std::ostream* fpSaved = nullptr;
    std::ostringstream fOut;
};

std::string Join(std::initializer_list<std::string> lines) {
    std::string s;
    for (auto const& l : lines) s += "\n" + l;
    return s;
}

TEST(AkDisplayStream, StandardOutputUntilRedirected) {
    EXPECT_EQ(GetOutStream(), &std::cout);
}

TEST_F(AkDisplayTest, SetOutStreamRedirectsLaterOutput) {
    EXPECT_EQ(GetOutStream(), &fOut);
    std::ostringstream other;
    SetOutStream(other);
    EXPECT_EQ(GetOutStream(), &other);
    DisplayText(1L, "to other");
    SetOutStream(fOut);
    DisplayText(1L, "back");
    EXPECT_EQ(other.str(), "\nto other");
    EXPECT_EQ(Take(), "\nback");
}

TEST_F(AkDisplayTest, TextNewlinesComeBeforeTheText) {
    struct Case {
        long n;
        char const* text;
        std::string expected;
    };
    Case const cases[] = {
        {0, "abc", "abc"},
        {1, "abc", "\nabc"},
        {2, "abc", "\n\nabc"},
        {-3, "abc", "abc"},
        {2, "", "\n\n"},
        {3, nullptr, ""},  // a null text writes nothing, not even the newlines
    };
    for (auto const& c : cases) {
        DisplayText(c.n, c.text);
        EXPECT_EQ(Take(), c.expected) << "n = " << c.n;
    }
    DisplayText(1L, std::string("ab\0cd", 5));
    EXPECT_EQ(Take(), "\nab");
    DisplayText(0L, std::string("xyz"));
    DisplayText(0L, "w");
    EXPECT_EQ(Take(), "xyzw");
}

TEST_F(AkDisplayTest, TextIgnoresStreamFormatting) {
    fOut.width(10);
    fOut.fill('*');
    DisplayText(1L, "ab");
    EXPECT_EQ(Take(), "\nab");
}

TEST_F(AkDisplayTest, Scalars) {
    DisplayB("flag", true);
    DisplayB("flag", false);
    DisplayI("count", -7);
    DisplayI("big", std::numeric_limits<int>::min());
    DisplayS("name", "a b");
    DisplayS("empty", "");
    EXPECT_EQ(Take(), Join({"flag = true", "flag = false", "count = -7", "big = -2147483648",
                            "name = a b", "empty = "}));
}

TEST_F(AkDisplayTest, RealsUseSixAndSeventeenDigits) {
    struct Case {
        double v;
        char const* g;    // printf "%g"
        char const* g17;  // printf "%.17g"
    };
    double const inf = std::numeric_limits<double>::infinity();
    Case const cases[] = {
        {0.5, "0.5", "0.5"},
        {0.1, "0.1", "0.10000000000000001"},
        {-0.0, "-0", "-0"},
        {1234567.0, "1.23457e+06", "1234567"},
        {100000.0, "100000", "100000"},
        {1e-20, "1e-20", "9.9999999999999995e-21"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1e-05", "1.0000000000000001e-05"},
        {1.0 / 3.0, "0.333333", "0.33333333333333331"},
        {-inf, "-inf", "-inf"},
        // The next double above the missing value is an ordinary number.
        {std::nextafter(kMiss, 0.0), "-1.79769e+308", "-1.7976931348623155e+308"},
    };
    for (auto const& c : cases) {
        DisplayD("x", c.v);
        EXPECT_EQ(Take(), std::string("\nx = ") + c.g);
        DisplayDF("x", c.v);
        EXPECT_EQ(Take(), std::string("\nx = ") + c.g17);
    }
    DisplayD("x", kMiss);
    DisplayDF("y", kMiss);
    DisplayD("z", std::numeric_limits<double>::quiet_NaN());  // NaN is not missing
    EXPECT_EQ(Take(), Join({"x = miss", "y = miss", "z = nan"}));
}

TEST_F(AkDisplayTest, NumbersIgnoreADecimalCommaLocale) {
    std::string const oldC = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    std::locale const oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));

    std::ostringstream out;  // imbued with the decimal-comma global locale
    SetOutStream(out);
    DisplayD("x", 0.5);
    DisplayDF("y", 0.1);
    DisplayI("n", 1234567);
    DisplayDV("v", {1.5, 2500000.0}, false);
    std::map<double, double> m{{0.25, 1e6}};
    DisplayDDM("m", m);
    SetOutStream(fOut);

    std::locale::global(oldGlobal);
    std::setlocale(LC_ALL, oldC.c_str());

    EXPECT_EQ(out.str(), Join({"x = 0.5", "y = 0.10000000000000001", "n = 1234567", "v (size = 2)",
                               "  1.5 2.5e+06", "m", "map size = 1", " (0.25,1e+06)"}));
}

TEST_F(AkDisplayTest, TimeStampIsLocalTime) {
    // Formatted independently with strftime for every second the call may have seen.
    std::time_t before = std::time(nullptr);
    DisplayTimeStamp("stamp");
    std::time_t after = std::time(nullptr);
    std::string const got = Take();
    bool matched = false;
    for (std::time_t t = before; t <= after && !matched; ++t) {
        std::tm tm;
        ASSERT_NE(localtime_r(&t, &tm), nullptr);
        char buf[64];
        std::strftime(buf, sizeof buf, "%Y-%m-%d-%H-%M-%S", &tm);
        matched = got == std::string("\nstamp: ") + buf;
    }
    EXPECT_TRUE(matched) << got;
}

TEST_F(AkDisplayTest, IntegerVectorsBreakAfterTwentyFive) {
    std::vector<int> v50;
    for (int i = 1; i <= 50; ++i) v50.push_back(i);
    DisplayIV("iv", v50);
    std::string line1 = " ", line2 = " ";
    for (int i = 1; i <= 25; ++i) line1 += " " + std::to_string(i);
    for (int i = 26; i <= 50; ++i) line2 += " " + std::to_string(i);
    EXPECT_EQ(Take(), Join({"iv (size = 50)", line1, line2}));  // exact multiple: no empty line

    std::vector<int> v26(v50.begin(), v50.begin() + 26);
    DisplayIV("iv", v26);
    EXPECT_EQ(Take(), Join({"iv (size = 26)", line1, "  26"}));

    DisplayIV("name", {});
    EXPECT_EQ(Take(), "\nname (size = 0)");

    DisplayIV("neg", {-1, 0});
    EXPECT_EQ(Take(), Join({"neg (size = 2)", "  -1 0"}));

    std::vector<unsigned int> u(26, 4294967295u);
    DisplayUV("uv", u);
    std::string uline = " ";
    for (int i = 0; i < 25; ++i) uline += " 4294967295";
    EXPECT_EQ(Take(), Join({"uv (size = 26)", uline, "  4294967295"}));
}

TEST_F(AkDisplayTest, BoolVectorsBreakAfterThirtyFive) {
    std::vector<bool> v(35, false);
    v[0] = true;
    std::string line = "  t";
    for (int i = 1; i < 35; ++i) line += " f";
    DisplayBV("bv", v);
    EXPECT_EQ(Take(), Join({"bv (size = 35)", line}));

    v.push_back(true);
    DisplayBV("bv", v);
    EXPECT_EQ(Take(), Join({"bv (size = 36)", line, "  t"}));
}

TEST_F(AkDisplayTest, RealVectorsTenPerLineOrOnePerLine) {
    std::vector<double> v;
    for (int i = 1; i <= 10; ++i) v.push_back(i / 4.0);
    DisplayDV("dv", v, false);
    std::string const line1 = "  0.25 0.5 0.75 1 1.25 1.5 1.75 2 2.25 2.5";
    EXPECT_EQ(Take(), Join({"dv (size = 10)", line1}));

    v.push_back(kMiss);
    v.push_back(0.1);
    DisplayDV("dv", v, false);
    EXPECT_EQ(Take(), Join({"dv (size = 12)", line1, "  miss 0.1"}));

    DisplayDV("dv", {0.5, kMiss, 0.1}, true);
    EXPECT_EQ(Take(), Join({"dv (size = 3)", "  = 0.5", " miss", "  = 0.10000000000000001"}));

    DisplayDV("dv", {}, true);
    DisplayDV("dv", {}, false);
    EXPECT_EQ(Take(), Join({"dv (size = 0)", "dv (size = 0)"}));
}

TEST_F(AkDisplayTest, RealArrays) {
    double const a[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, kMiss};
    DisplayDA("a", a, 11, true);
    EXPECT_EQ(Take(), Join({"a (size = 11)", "  1 2 3 4 5 6 7 8 9 10", "  miss"}));

    DisplayDA("a", a, 10, false);
    EXPECT_EQ(Take(), Join({"a", "  1 2 3 4 5 6 7 8 9 10"}));

    DisplayDA("a", a, 0, true);
    DisplayDA("b", a, -2, false);
    EXPECT_EQ(Take(), Join({"a (size = 0)", "b"}));

    // No header; the first line has one blank before its first value, later lines two.
    DisplayDAS(a, 11);
    EXPECT_EQ(Take(), Join({" 1 2 3 4 5 6 7 8 9 10", "  miss"}));
    DisplayDAS(a, 0);
    EXPECT_EQ(Take(), "");
}

TEST_F(AkDisplayTest, StringVectorsAreQuoted) {
    DisplaySV("sv", {"a b", ""});
    EXPECT_EQ(Take(), Join({"sv (size = 2)", "  \"a b\" \"\""}));

    std::vector<std::string> v(11, "x");
    DisplaySV("sv", v);
    EXPECT_EQ(Take(), Join({"sv (size = 11)", R"(  "x" "x" "x" "x" "x" "x" "x" "x" "x" "x")", "  \"x\""}));
}

TEST_F(AkDisplayTest, PairVectors) {
    DisplayVPD("vpd", {{1.5, kMiss}, {-2, 1e6}});
    EXPECT_EQ(Take(), Join({"vpd (size = 2)", "  1.5  miss", "  -2  1e+06"}));

    DisplayVPDI("vpdi", {{0.25, 3}, {kMiss, -1}});
    EXPECT_EQ(Take(), Join({"vpdi (size = 2)", "  0.25 3", "  miss -1"}));

    DisplayVPII("vpii", {{1, 2}});
    EXPECT_EQ(Take(), Join({"vpii (size = 1)", " (1,2) "}));

    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < 11; ++i) pairs.emplace_back(i, -i);
    DisplayVPII("vpii", pairs);
    EXPECT_EQ(Take(), Join({"vpii (size = 11)",
                            " (0,0) (1,-1) (2,-2) (3,-3) (4,-4) (5,-5) (6,-6) (7,-7) (8,-8) (9,-9) ",
                            " (10,-10) "}));
}

TEST_F(AkDisplayTest, NestedVectors) {
    DisplayDVV("dvv", {}, false);
    DisplaySVV("svv", {});
    EXPECT_EQ(Take(), Join({"dvv <none>", "svv <none>"}));

    DisplayDVV("dvv", {{0.5}, {}}, true);
    EXPECT_EQ(Take(), Join({"dvv", "vec[0] (size = 1)", "  = 0.5", "vec[1] (size = 0)"}));

    DisplaySVV("svv", {{"a"}, {"b", "c"}});
    EXPECT_EQ(Take(), Join({"svv", "vec[0] (size = 1)", "  \"a\"", "vec[1] (size = 2)", "  \"b\" \"c\""}));

    DisplayBVV("bvv", {{true, false, true}, {false}}, ".", "X");
    EXPECT_EQ(Take(), Join({"bvv ( number of rows =  2, number of columns =  3 )", "X.X", "."}));

    DisplayBVV("bvv", {}, ".", "X");
    EXPECT_EQ(Take(), "\nbvv ( number of rows =  0 )");
}

TEST_F(AkDisplayTest, IntMaps) {
    DisplayIIM("iim", {});
    DisplayVIM("vim", {});
    EXPECT_EQ(Take(), Join({"iim <empty>", "vim <empty>"}));

    std::map<int, int> m;
    for (int i = 11; i >= 1; --i) m[i] = 10 * i;  // shown in key order
    DisplayIIM("iim", m);
    EXPECT_EQ(Take(), Join({"iim", "map size = 11",
                            " (1,10) (2,20) (3,30) (4,40) (5,50) (6,60) (7,70) (8,80) (9,90) (10,100)",
                            "  (11,110)"}));

    m.erase(11);
    DisplayIIM("iim", m);
    EXPECT_EQ(Take(), Join({"iim", "map size = 10",
                            " (1,10) (2,20) (3,30) (4,40) (5,50) (6,60) (7,70) (8,80) (9,90) (10,100)"}));

    DisplayVIM("vim", {{2, -1}, {-3, 4}});
    EXPECT_EQ(Take(), Join({"vim", " (-3,4) (2,-1)"}));
}

TEST_F(AkDisplayTest, RealAndVectorKeyedMaps) {
    DisplayDDM("ddm", {});
    EXPECT_EQ(Take(), "\nddm <empty>");
    DisplayDDM("ddm", {{0.5, 1234567.0}, {-1.0, kMiss}});  // no missing test for map entries
    EXPECT_EQ(Take(), Join({"ddm", "map size = 2", " (-1,-1.79769e+308) (0.5,1.23457e+06)"}));

    DisplaySLDM("sldm", {});
    EXPECT_EQ(Take(), "\nsldm <empty>");
    DisplaySLDM("sldm", {{{"b"}, kMiss}, {{"a", "c"}, 0.5}});
    EXPECT_EQ(Take(), Join({"sldm", "Map's StringList: (size = 2)", "  \"a\" \"c\"", "Map's double = 0.5",
                            "Map's StringList: (size = 1)", "  \"b\"", "Map's double = miss"}));

    DisplayIntVecDVecMap("ivdv", {});
    EXPECT_EQ(Take(), "\nivdv <empty>");
    DisplayIntVecDVecMap("ivdv", {{{1, 2}, {0.5}}});
    EXPECT_EQ(Take(), Join({"ivdv", "Map key (size = 2)", "  1 2", "Map value (size = 1)", "  0.5"}));

    DisplayIntVecIntMap("ivi", {});
    EXPECT_EQ(Take(), "\nivi <empty>");
    DisplayIntVecIntMap("ivi", {{{3}, 7}, {{}, -1}});
    EXPECT_EQ(Take(), Join({"ivi", "Map key (size = 0)", "Map value = -1", "Map key (size = 1)", "  3",
                            "Map value = 7"}));
}

TEST_F(AkDisplayTest, PackedTriangles) {
    DisplayDVTR("L", {1, 2, 3, 4, 5, 6}, 3);
    EXPECT_EQ(Take(), Join({"L (number of elements = 6, number of rows = 3)", "row  0: ", "  1", "row  1: ",
                            "  2 3", "row  2: ", "  4 5 6"}));

    // Short vector: row 2 shows the two values that remain and the dump stops there.
    DisplayDVTR("L", {1, 2, 3, 4, 5}, 4);
    EXPECT_EQ(Take(), Join({"L (number of elements = 5, number of rows = 4)", "row  0: ", "  1", "row  1: ",
                            "  2 3", "row  2: ", "  4 5"}));

    // Row 2 starts exactly at the end: its label alone, then stop.
    DisplayDVTR("L", {1, 2, kMiss}, 5);
    EXPECT_EQ(Take(), Join({"L (number of elements = 3, number of rows = 5)", "row  0: ", "  1", "row  1: ",
                            "  2 miss", "row  2: "}));

    DisplayDVTR("L", {1}, 0);
    DisplayDVTR("L", {}, -1);
    EXPECT_EQ(Take(), Join({"L (number of elements = 1, number of rows = 0)",
                            "L (number of elements = 0, number of rows = -1)"}));

    DisplayDVTRS({1, 2, 3, 4, 5}, 4);
    EXPECT_EQ(Take(), Join({" 1", " 2 3", " 4 5"}));
    DisplayDVTRS({1, 2, 3}, 5);
    EXPECT_EQ(Take(), Join({" 1", " 2 3"}));
}

}  // namespace ak_display_test
