// The one reading of a PMML "version" text: two or three whole numbers joined by dots, read as
// text; its vocabulary class and the comparisons the plug-ins ask of it.
#include "pmmlcore/PMMLVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace pmml_version_test {

using namespace AkVelmoraScore_820;

// Pins the reading of version texts with tables, one row per text with the answers expected for
// it. The first table feeds ReadPMMLVersion directly; the second puts each text through the
// classifier and the three yes-or-no questions, and a small lambda then orders pairs of versions
// that were read. A revision left out counts as 0, and a text that can't be read is of unknown
// class and gets no for each question.
TEST(PMMLVersionReading, ReadsTwoOrThreeWholeNumbers) {
    const struct {
        const char* text;
        bool read;
        long major, minor, revision;
    } cases[] = {
        {"4.1", true, 4, 1, 0},      {"4.4.1", true, 4, 4, 1},     {"3.2", true, 3, 2, 0},
        {"4.10", true, 4, 10, 0},    {"4.0.0", true, 4, 0, 0},     {"10.2.33", true, 10, 2, 33},
        {"04.01", true, 4, 1, 0},    {"", false, 0, 0, 0},         {"4", false, 0, 0, 0},
        {"4.", false, 0, 0, 0},      {".4", false, 0, 0, 0},       {"4..1", false, 0, 0, 0},
        {"4.4.", false, 0, 0, 0},    {"4.4.1.2", false, 0, 0, 0},  {"4.1a", false, 0, 0, 0},
        {" 4.1", false, 0, 0, 0},    {"4.1 ", false, 0, 0, 0},     {"+4.1", false, 0, 0, 0},
        {"4.-1", false, 0, 0, 0},    {"4.x", false, 0, 0, 0},      {"4,1", false, 0, 0, 0},
        {"1e1.0", false, 0, 0, 0},   {"4.1234567890", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PMMLVersion version;
        // No row can produce -7, so finding it again after a refused text shows that the major
        // number was not touched.
        version.major = -7;  // left as it was on failure
        EXPECT_EQ(ReadPMMLVersion(c.text, version), c.read) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(version.major, c.major) << c.text;
            EXPECT_EQ(version.minor, c.minor) << c.text;
            EXPECT_EQ(version.revision, c.revision) << c.text;
        } else {
            EXPECT_EQ(version.major, -7) << c.text;
        }
    }
}

// Every 4.n and 4.n.m is the 4.x vocabulary; 3.0, 3.1 and 3.2 the 3.x one; nothing else is known.
TEST(PMMLVersionReading, ClassesAndComparisons) {
    // The columns don't follow from each other: 5.0 has no known vocabulary yet is above 4.1. The
    // revision doesn't lift a version over the line, so 4.1.1 is at least 4.1 but not above it,
    // while 4.2 is.
    const struct {
        const char* text;
        PMMLVersionClass vocabulary;
        bool threeOrFour, atLeast41, above41;
    } cases[] = {
        {"4.4.1", kPMMLVersion4, true, true, true},      {"4.1", kPMMLVersion4, true, true, false},
        {"4.1.1", kPMMLVersion4, true, true, false},     {"4.0", kPMMLVersion4, true, false, false},
        {"4.0.9", kPMMLVersion4, true, false, false},    {"4.2", kPMMLVersion4, true, true, true},
        {"3.2", kPMMLVersion3, true, false, false},      {"3.1", kPMMLVersion3, true, false, false},
        {"3.0", kPMMLVersion3, true, false, false},      {"2.1", kPMMLVersionUnknown, false, false, false},
        {"3.2.1", kPMMLVersion3, true, false, false},    {"3.3", kPMMLVersionUnknown, false, false, false},
        {"5.0", kPMMLVersionUnknown, false, true, true}, {"4", kPMMLVersionUnknown, false, false, false},
        {"4.x", kPMMLVersionUnknown, false, false, false}, {"", kPMMLVersionUnknown, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyPMMLVersion(c.text), c.vocabulary) << c.text;
        EXPECT_EQ(IsPMMLVersion3Or4(c.text), c.threeOrFour) << c.text;
        EXPECT_EQ(IsVersionAtLeast41(c.text), c.atLeast41) << c.text;
        EXPECT_EQ(IsVersionAbove41(c.text), c.above41) << c.text;
    }
    const auto compare = [](const char* a, const char* b) {
        PMMLVersion x, y;
        EXPECT_TRUE(ReadPMMLVersion(a, x) && ReadPMMLVersion(b, y)) << a << " " << b;
        return ComparePMMLVersions(x, y);
    };
    // Only the sign of a result is relied on, with 0 for equal versions.
    EXPECT_EQ(compare("4.0", "4.0.0"), 0);
    EXPECT_LT(compare("4.0", "4.0.1"), 0);
    // The parts compare as whole numbers, 10 against 9; as text or as a decimal fraction 4.10
    // would come out below 4.9.
    EXPECT_GT(compare("4.10", "4.9"), 0);
    EXPECT_LT(compare("3.9.9", "4.0"), 0);
    EXPECT_GT(compare("4.4.1", "4.4"), 0);
}

}  // namespace pmml_version_test
