/*
 * Covers three helpers: weighted statistics, a reader of key and value settings, and conversion
 * between UTF-8 and the character set of the current locale. The statistics are checked against
 * figures worked out by hand, the settings against a small file written into a scratch folder. The
 * conversion tests set the character locale first and skip when it is not installed, as the result
 * depends on it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "ScopedLocale.h"
#include "TreeUtilFixture.h"
#include "treeutil/CodePage.h"
#include "treeutil/SkConfigFile.h"
#include "treeutil/SkStatistics.h"

namespace helpers_test {

using skg_800::SkStatistics;

TEST(TreeSkStatistics, KeptValuesAndSpread) {
    // The argument is a bit mask of the values to keep; 2 keeps the maximum, and values that are
    // not kept answer infinity.
    SkStatistics maxOnly(2);
    EXPECT_TRUE(maxOnly.HasMaximum());
    EXPECT_FALSE(maxOnly.HasMinimum());
    // A negative value shows that the maximum does not start from zero.
    maxOnly.AddValue(-5, 1);
    EXPECT_EQ(maxOnly.GetMaximum(), -5);
    EXPECT_TRUE(std::isinf(maxOnly.GetMinimum()));
    EXPECT_TRUE(std::isinf(maxOnly.GetMean()));

    SkStatistics all(1 | 2 | 8);
    EXPECT_TRUE(all.HasMean());  // the deviation keeps the mean
    all.AddValue(2, 1);
    // The divisor is the total weight less one, which is zero after a single value of weight 1.
    EXPECT_TRUE(std::isinf(all.GetStDev()));  // W = 1
    all.AddValue(4, 2);
    all.AddValue(9, 1);
    // Weighted mean (2 + 8 + 9) / 4 = 4.75; weighted squares about it:
    // 7.5625 + 2 * 0.5625 + 18.0625 = 26.75; deviation sqrt(26.75 / 3).
    EXPECT_DOUBLE_EQ(all.GetMean(), 4.75);
    EXPECT_NEAR(all.GetStDev(), std::sqrt(26.75 / 3), 1e-14);
    EXPECT_EQ(all.GetMinimum(), 2);
    EXPECT_EQ(all.GetMaximum(), 9);
    EXPECT_EQ(all.GetTotalWeight(), 4);
    SkStatistics copy = all;
    EXPECT_EQ(copy.GetMean(), 4.75);
}

TEST(TreeSkConfigFile, KeysValuesAndOrder) {
    ScratchDir dir;
    const std::string name = dir / "settings.cfg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(name) << "beta= two\nalpha=1\nbeta=3=x\n";
    tree_800::SkConfigFile file(name);
    EXPECT_EQ(file.Read("alpha"), "1");
    EXPECT_EQ(file.Read("beta"), "3=x");  // a later key replaces; the value runs to the line end
    EXPECT_EQ(file.Read("gamma"), "");
    std::ostringstream out;
    out << file;
    // Output is in key order, not file order, with a space in place of the first "=".
    EXPECT_EQ(out.str(), "alpha 1\nbeta 3=x\n");
    // A missing file is no error; it acts like an empty one.
    tree_800::SkConfigFile missing(dir / "none.cfg");
    EXPECT_EQ(missing.Read("alpha"), "");
}

TEST(TreeCodePage, Latin1RoundTrip) {
    xmltest::ScopedCType latin1("en_US.ISO-8859-1");
    if (!latin1.ok()) GTEST_SKIP() << "en_US.ISO-8859-1 not installed";
    const std::string utf8 = "caf\xC3\xA9 \xC3\xBC\xC3\x9F \xC3\xBF";  // café üß ÿ
    std::string mb;
    EXPECT_TRUE(xmlu_800::UTF8ToMb(utf8, mb));
    EXPECT_EQ(mb, "caf\xE9 \xFC\xDF \xFF");
    EXPECT_EQ(xmlu_800::MbToUTF8(mb), utf8);
    // What Latin-1 cannot hold, and bytes that are not UTF-8, become "?"; the rest is kept.
    EXPECT_FALSE(xmlu_800::UTF8ToMb("a\xE2\x82\xAC" "b\xFF" "c\xC3", mb));
    // The three bytes of the euro sign give one "?", and the stray 0xFF and the cut-off 0xC3 give
    // one each.
    EXPECT_EQ(mb, "a?b?c?");
    // A long text converts whole.
    std::string longUtf8;
    for (int i = 0; i < 5000; ++i) longUtf8 += "\xC3\xA9";
    EXPECT_TRUE(xmlu_800::UTF8ToMb(longUtf8, mb));
    // 10000 bytes go in and 5000 come out, one for each two-byte character.
    EXPECT_EQ(mb, std::string(5000, '\xE9'));
}

TEST(TreeCodePage, Utf8LocaleKeepsText) {
    xmltest::ScopedCType utf("C.UTF-8");
    if (!utf.ok()) GTEST_SKIP() << "C.UTF-8 not installed";
    const std::string text = "\xE2\x82\xAC 5 \xF0\x9F\x98\x80";
    std::string mb;
    EXPECT_TRUE(xmlu_800::UTF8ToMb(text, mb));
    EXPECT_EQ(mb, text);
    EXPECT_EQ(xmlu_800::MbToUTF8(mb), text);
}

}  // namespace helpers_test
