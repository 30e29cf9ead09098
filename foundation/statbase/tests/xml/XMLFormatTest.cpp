#include "statbase/xml/AkXMLFormat.h"

#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace xml_format_test {

using namespace AkXML_820;

const char* const kDecimalCommaLocale = "de_DE.UTF-8";

// C printf of one double in the "C" locale, whatever the process locale is (the switch is
// made for this thread only).
std::string ClassicPrintf(const char* format, double value) {
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t previous = uselocale(c);
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    uselocale(previous);
    freelocale(c);
    return buf;
}

// C printf of one double under the process's current locale.
std::string ProcessPrintf(const char* format, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values whose text tests the digits, the sign, both notations and their switch-over.
const std::vector<double> kNumbers = {
    -DBL_MAX, DBL_MAX, -0.0, 0.0, 1e15, 1e15 - 1, -1e15, 1e-20, 1e-5, 1e-4,
    std::numeric_limits<double>::denorm_min(),  // smallest subnormal, 4.94e-324
    2.2250738585072009e-308,                     // largest subnormal
    DBL_MIN, 0.1, 0.5, 1.0 / 3.0, 2.0, -2.5e-5, 1234.5678, 3.141592653589793,
    1e20, 123456789012345678.0, 0.30000000000000004, 9.999999999999999e22,
    kInf, -kInf, kNaN};

// Runs the check once in the "C" locale and once with the whole process in a decimal-comma
// locale. The second run proves the locale switch by the comma that printf then gives.
template <class Check>
void InBothLocales(Check check) {
    {
        SCOPED_TRACE("C locale");
        check();
    }
    xmltest::ScopedProcessLocale comma(kDecimalCommaLocale);
    if (!comma.ok()) {
        GTEST_SKIP() << kDecimalCommaLocale << " is not installed";
    }
    ASSERT_EQ(ProcessPrintf("%.15g", 0.5), "0,5");
    SCOPED_TRACE(kDecimalCommaLocale);
    check();
}

TEST(AkXMLFormat, ReplaceSepIsClassicPrintf15g) {
    InBothLocales([] {
        for (double x : kNumbers) {
            SCOPED_TRACE(ClassicPrintf("%.17g", x));
            EXPECT_EQ(ReplaceSep(x, "%.15g"), ClassicPrintf("%.15g", x));
            EXPECT_EQ(ReplaceSep(x, nullptr), ClassicPrintf("%.15g", x));
            // With the flag clear Format is the same text, whatever format is passed.
            EXPECT_EQ(Format(x, false, nullptr), ClassicPrintf("%.15g", x));
            EXPECT_EQ(Format(x, false, "%.3f"), ClassicPrintf("%.15g", x));
        }
    });
}

TEST(AkXMLFormat, ReplaceSepFixedIsClassicPrintf16f) {
    InBothLocales([] {
        for (double x : kNumbers) {
            SCOPED_TRACE(ClassicPrintf("%.17g", x));
            EXPECT_EQ(ReplaceSep(x), ClassicPrintf("%.16f", x));
        }
    });
}

TEST(AkXMLFormat, WorkedExamples) {
    struct Case {
        double value;
        const char* g15;
        const char* fixed16;
    };
    const Case cases[] = {
        {0.1, "0.1", "0.1000000000000000"},
        {1.0 / 3.0, "0.333333333333333", "0.3333333333333333"},
        {2.0, "2", "2.0000000000000000"},
        {1e15 - 1, "999999999999999", "999999999999999.0000000000000000"},
        {1e15, "1e+15", "1000000000000000.0000000000000000"},
        {1e20, "1e+20", "100000000000000000000.0000000000000000"},
        {1e-20, "1e-20", "0.0000000000000000"},
        {123456789012345678.0, "1.23456789012346e+17", "123456789012345680.0000000000000000"},
        {-0.0, "-0", "-0.0000000000000000"},
        {kNaN, "nan", "nan"},
        {kInf, "inf", "inf"},
        {-kInf, "-inf", "-inf"},
    };
    InBothLocales([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.g15);
            EXPECT_EQ(ReplaceSep(c.value, "%.15g"), c.g15);
            EXPECT_EQ(ReplaceSep(c.value), c.fixed16);
        }
        EXPECT_EQ(ReplaceSep(-DBL_MAX, "%.15g"), "-1.79769313486232e+308");
        std::string big = ReplaceSep(DBL_MAX);
        EXPECT_EQ(big.size(), 309u + 1u + 16u);
        EXPECT_EQ(big.substr(0, 6), "179769");
    });
}

TEST(AkXMLFormat, PrintfPathFollowsTheProcessLocale) {
    const char* formats[] = {"%.15g", "%g", "%.17g"};
    InBothLocales([&] {
        for (double x : kNumbers) {
            SCOPED_TRACE(ClassicPrintf("%.17g", x));
            for (const char* f : formats) {
                EXPECT_EQ(Format(x, true, f), ProcessPrintf(f, x)) << f;
            }
            EXPECT_EQ(Format(x, true, nullptr), ProcessPrintf("%.15g", x));
        }
    });
    // In the "C" locale the printf path is classic printf itself.
    for (double x : kNumbers) {
        for (const char* f : formats) EXPECT_EQ(Format(x, true, f), ClassicPrintf(f, x)) << f;
    }
}

TEST(AkXMLFormat, DecimalCommaLocale) {
    xmltest::ScopedProcessLocale comma(kDecimalCommaLocale);
    if (!comma.ok()) GTEST_SKIP() << kDecimalCommaLocale << " is not installed";
    EXPECT_EQ(Format(0.5, true, nullptr), "0,5");
    EXPECT_EQ(Format(0.5, false, nullptr), "0.5");
    EXPECT_EQ(ReplaceSep(0.5, "%.15g"), "0.5");
    EXPECT_EQ(ReplaceSep(0.5), "0.5000000000000000");
    EXPECT_EQ(GetDecimalCharacter(), ",");
    EXPECT_EQ(GetListSeparator(), ";");
    EXPECT_EQ(GetDefaultNumericFormat(), "%.15g");
}

TEST(AkXMLFormat, FixedTextsInTheCLocale) {
    EXPECT_EQ(GetDecimalCharacter(), ".");
    EXPECT_EQ(GetListSeparator(), ";");
    EXPECT_EQ(GetDefaultNumericFormat(), "%.15g");
}

TEST(AkXMLFormat, FormatLong) {
    EXPECT_EQ(Format(42L), "42");
    EXPECT_EQ(Format(-7L), "-7");
    EXPECT_EQ(Format(0L), "0");
    EXPECT_EQ(Format(999999999999999L), "999999999999999");
    EXPECT_EQ(Format(1000000000000000L), "1e+15");
    EXPECT_EQ(Format(2147483647L), "2147483647");
    EXPECT_EQ(Format(-2147483647L - 1), "-2147483648");
}

TEST(AkXMLFormat, AcceptedFormats) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"%.3f", 0.5, "0.500"},
        {"[%10.2e]", 0.5, "[  5.00e-01]"},
        {"%lf", 0.5, "0.500000"},
        {"%a", 0.5, "0x1p-1"},
        {"%G", 1e-20, "1E-20"},
        {"x=%g%%", 0.5, "x=0.5%"},
        {"%%%-8.1f|", 0.5, "%0.5     |"},
        {"%+.1F", 0.5, "+0.5"},
        {"%#.0f", 2.0, "2."},
        {"%05.1f", -2.5, "-02.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.value, true, c.format), c.expected);
    }
    // The longest results that fit: a field of 111 characters, and 10 digits, the point and
    // 100 decimals.
    std::string wide = Format(1.0, true, "%111.1f");
    EXPECT_EQ(wide, std::string(108, ' ') + "1.0");
    std::string longFixed = Format(1e9, true, "%.100f");
    EXPECT_EQ(longFixed, "1000000000." + std::string(100, '0'));
}

TEST(AkXMLFormat, RefusedFormatsGiveTheDefaultText) {
    // A refused format counts as no format: "%.15g" under the process locale.
    const char* refused[] = {
        "%d", "%s", "%n", "%p", "%c", "%f %f", "%f%n", "%g and %e", "plain text", "", "%%",
        "%", "%5", "%.", "%*f", "%.*f", "%1$f", "%Lf", "%llf", "%hf", "%jf", "%112f",
        "%.112f", "%99999999999999999999f", "%.100f%%%s"};
    for (const char* f : refused) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Format(0.25, true, f), "0.25");
        EXPECT_EQ(Format(1e300, true, f), "1e+300");
    }
    // An accepted format whose text would not fit 111 characters is refused as well.
    EXPECT_EQ(Format(1e10, true, "%.100f"), "10000000000");
    EXPECT_EQ(Format(DBL_MAX, true, "%f"), "1.79769313486232e+308");
    EXPECT_EQ(Format(0.5, true, nullptr), "0.5");
}

// ---------------------------------------------------------------- MbToUTF8

TEST(AkXMLFormat, IconvOpen) {
    iconv_t cd = iconvOpen("ISO-8859-1");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    iconv_close(cd);
    EXPECT_EQ(iconvOpen("NO-SUCH-CODE-SET-42"), reinterpret_cast<iconv_t>(-1));
}

struct MbCase {
    std::string in;
    std::string out;
};

void ExpectConversions(const std::vector<MbCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(MbToUTF8(cases[i].in), cases[i].out);
    }
}

// Valid UTF-8 (including an embedded NUL) is never converted, whatever the code set.
const std::vector<MbCase> kValidUtf8 = {
    {"", ""},
    {"abc", "abc"},
    {std::string("a\0b", 3), std::string("a\0b", 3)},
    {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
};

TEST(AkXMLFormat, MbToUTF8InTheCLocale) {
    xmltest::ScopedCType c("C");
    ASSERT_TRUE(c.ok());
    ExpectConversions(kValidUtf8);
    // Bytes that plain ASCII cannot convert are read as ISO-8859-1; nothing is dropped.
    ExpectConversions({
        {"abc\xE9" "def", "abc\xC3\xA9" "def"},
        {"\x80\xFF", "\xC2\x80\xC3\xBF"},
        {"\xC3", "\xC3\x83"},                   // a lone lead byte is not UTF-8
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},       // an overlong form is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // nor a surrogate
    });
}

TEST(AkXMLFormat, MbToUTF8FromLatin1) {
    xmltest::ScopedCType latin1("en_US.ISO-8859-1");
    if (!latin1.ok()) GTEST_SKIP() << "en_US.ISO-8859-1 is not installed";
    ExpectConversions(kValidUtf8);
    ExpectConversions({
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xA4\xD7\xF7", "\xC2\xA4\xC3\x97\xC3\xB7"},  // currency sign, times, division
        {"Gr\xFC\xDF" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
    });
    // Every byte of a long text comes through: byte b is the character U+00b.
    std::string in, expected;
    for (int rep = 0; rep < 200; ++rep) {
        for (int b = 1; b < 256; ++b) {
            in += static_cast<char>(b);
            if (b < 0x80) {
                expected += static_cast<char>(b);
            } else {
                expected += static_cast<char>(0xC0 | (b >> 6));
                expected += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
    }
    EXPECT_EQ(MbToUTF8(in), expected);
}

TEST(AkXMLFormat, MbToUTF8KeepsWhatAUtf8LocaleCannotConvert) {
    xmltest::ScopedCType utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "C.UTF-8 is not available";
    ExpectConversions(kValidUtf8);
    // Valid pieces are kept as they are; each byte that is not UTF-8 is read as ISO-8859-1,
    // also a sequence cut off at the end of the text.
    ExpectConversions({
        {"a\xFF" "b\xC3\xA9" "c\xE9", "a\xC3\xBF" "b\xC3\xA9" "c\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82", "\xE2\x82\xAC\xC3\xA2\xC2\x82"},
    });
}

}  // namespace xml_format_test
