// The translator base's field helpers: missing-value ranges from intervals and the invalid-range
// extensions, date-time type names, the usage-type extension and category encoders.
#include "pmmlcore/DictVar.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreCatNumericEncoder.h"
#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXDOMUtil.h"

#include "ParsedDocument.h"
#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace field_helpers_test {

using namespace AkVelmoraScore_820;
XERCES_CPP_NAMESPACE_USE

const double kInf = std::numeric_limits<double>::infinity();

// A range as (lower, upper, lower end included, upper end included).
struct RangeText {
    double lower;
    double upper;
    bool lowIncluded;
    bool highIncluded;
};

// Flattens the set into plain numbers, in the order the set holds its ranges, so a test can
// compare them by position without touching the range objects again.
std::vector<RangeText> Ranges(const MissingValueSet& set) {
    std::vector<RangeText> out;
    for (const ScoreValueRange* r : set.GetMissingValues()) {
        // Both bounds are dereferenced, so a range has to carry two end values. An unbounded side
        // therefore shows up as an infinity, not as a null bound.
        out.push_back({r->GetMin()->GetDouble(), r->GetMax()->GetDouble(), r->GetLowEnd(), r->GetHighEnd()});
    }
    return out;
}

// Compares by position, so the order of the ranges counts as well as their content. The ASSERT
// ends only this helper, not the test that called it.
void ExpectRanges(const MissingValueSet& set, const std::vector<RangeText>& expected, const std::string& what) {
    const std::vector<RangeText> got = Ranges(set);
    // Has to stop here on a mismatch, because the loop indexes expected with the size of got.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        // Exact comparison, with no tolerance: a closed margin of 10 must give the very double 10
        // - 10 * 1e-15, and an infinity equals itself.
        EXPECT_EQ(got[i].lower, expected[i].lower) << what << " range " << i;
        EXPECT_EQ(got[i].upper, expected[i].upper) << what << " range " << i;
        EXPECT_EQ(got[i].lowIncluded, expected[i].lowIncluded) << what << " range " << i;
        EXPECT_EQ(got[i].highIncluded, expected[i].highIncluded) << what << " range " << i;
    }
}

// One range that holds x is enough, and an empty set makes no number missing.
bool IsMissing(const MissingValueSet& set, double x) {
    for (const ScoreValueRange* r : set.GetMissingValues()) {
        if (r->IsInRange(x)) return true;
    }
    return false;
}

// handleInterval stores what lies outside the interval. An open margin is itself missing, so its
// range ends on the margin, included. A closed margin is valid, so its range ends slightly beyond
// the margin and excludes that end. An absent margin adds no range on its side as long as the
// other one is given.
TEST(FieldHelpers, IntervalComplementsAreTheMissingRanges) {
    struct Case {
        const char* xml;
        std::vector<RangeText> expected;
    };
    // The shift is the margin's magnitude times 1e-15 and points away from the interval: 20 gives
    // 20 + 2e-14, and -4 gives -4 - 4e-15. At margin 0 the shift is zero, so the excluded end
    // alone keeps 0 valid. A missing closure gives the same ranges as openOpen, and empty margins
    // the same range as absent ones.
    const Case cases[] = {
        {"<Interval leftMargin=\"10\" rightMargin=\"20\" closure=\"closedClosed\"/>",
         {{-kInf, 10 - 10 * 1e-15, true, false}, {20 + 20 * 1e-15, kInf, false, true}}},
        {"<Interval leftMargin=\"10\" rightMargin=\"20\" closure=\"openOpen\"/>",
         {{-kInf, 10, true, true}, {20, kInf, true, true}}},
        {"<Interval leftMargin=\"10\" rightMargin=\"20\"/>", {{-kInf, 10, true, true}, {20, kInf, true, true}}},
        {"<Interval leftMargin=\"-4\" rightMargin=\"5\" closure=\"openClosed\"/>",
         {{-kInf, -4, true, true}, {5 + 5 * 1e-15, kInf, false, true}}},
        {"<Interval leftMargin=\"-4\" rightMargin=\"5\" closure=\"closedOpen\"/>",
         {{-kInf, -4 - 4 * 1e-15, true, false}, {5, kInf, true, true}}},
        {"<Interval leftMargin=\"0\" closure=\"closedOpen\"/>", {{-kInf, 0, true, false}}},
        {"<Interval rightMargin=\"3\" closure=\"closedClosed\"/>", {{3 + 3 * 1e-15, kInf, false, true}}},
        {"<Interval leftMargin=\"\" rightMargin=\"\"/>", {{kInf, kInf, true, true}}},
        {"<Interval/>", {{kInf, kInf, true, true}}},
    };
    for (const Case& c : cases) {
        ParsedDocument interval(c.xml);
        // A new set for each row, since the helper adds to the set it is given and earlier ranges
        // would break the count.
        MissingValueSet set;
        PMMLTranslator::handleInterval(nullptr, interval.Root(), &set, 0);
        ExpectRanges(set, c.expected, c.xml);
    }
    ParsedDocument closed("<Interval leftMargin=\"10\" rightMargin=\"20\" closure=\"closedClosed\"/>");
    MissingValueSet set;
    PMMLTranslator::handleInterval(nullptr, closed.Root(), &set, 0);
    // The margins are valid although the missing ranges end only about 1e-14 away from them, while
    // 9.99 and 20.01 lie well inside those ranges.
    EXPECT_FALSE(IsMissing(set, 10));
    EXPECT_FALSE(IsMissing(set, 20));
    EXPECT_TRUE(IsMissing(set, 9.99));
    EXPECT_TRUE(IsMissing(set, 20.01));
    // Without margins the one range [+inf, +inf] leaves every finite number valid.
    ParsedDocument none("<Interval/>");
    MissingValueSet infinite;
    PMMLTranslator::handleInterval(nullptr, none.Root(), &infinite, 0);
    // 1e308 is close to the largest finite double, so these two probes cover nearly the whole
    // finite scale.
    EXPECT_FALSE(IsMissing(infinite, 1e308));
    EXPECT_FALSE(IsMissing(infinite, -1e308));
}

// The left margin 10 is good and only the right one fails. The empty set shows that no range for
// 10 is left behind when the right margin cannot be read.
TEST(FieldHelpers, IntervalsWithABadMarginAddNothing) {
    ParsedDocument bad("<Interval leftMargin=\"10\" rightMargin=\"2x\"/>");
    MissingValueSet set;
    try {
        PMMLTranslator::handleInterval(nullptr, bad.Root(), &set, 0);
        // Reached only when nothing was thrown. Without it the test would pass silently, as the
        // checks sit in the catch block.
        ADD_FAILURE() << "no exception";
    } catch (const VlmException& e) {
        EXPECT_EQ(e.GetErrorCode(), 260151);
        EXPECT_EQ(e.GetErrorMessage(), "The value: '2x' is invalid of type: 'double'.");
    }
    EXPECT_EQ(set.Size(), 0);
    try {
        // Reuses the same set, which the check above has just shown to be empty, so the final size
        // speaks for this call alone.
        PMMLTranslator::handleTreeInterval(bad.Root(), &set);
        ADD_FAILURE() << "no exception";
    } catch (const VlmException& e) {
        EXPECT_EQ(e.GetErrorCode(), 260151);
    }
    EXPECT_EQ(set.Size(), 0);
}

// Here the interval is the missing range, not its complement, and its bounds stay exactly 1 and 5
// with no shift. The closure only sets the two end flags, and an unknown word such as "other"
// leaves both ends out, like openOpen.
TEST(FieldHelpers, TreeIntervalIsTheMissingRangeItself) {
    struct Case {
        const char* closure;
        bool low;
        bool high;
    };
    const Case cases[] = {{"closedClosed", true, true}, {"closedOpen", true, false}, {"openClosed", false, true},
                          {"openOpen", false, false},   {"other", false, false}};
    for (const Case& c : cases) {
        ParsedDocument interval(std::string("<Interval leftMargin=\"1\" rightMargin=\"5\" closure=\"") + c.closure + "\"/>");
        MissingValueSet set;
        PMMLTranslator::handleTreeInterval(interval.Root(), &set);
        ExpectRanges(set, {{1, 5, c.low, c.high}}, c.closure);
    }
    ParsedDocument closedOpen("<Interval leftMargin=\"1\" rightMargin=\"5\" closure=\"closedOpen\"/>");
    MissingValueSet set;
    PMMLTranslator::handleTreeInterval(closedOpen.Root(), &set);
    // The reverse of handleInterval, where a closedOpen interval keeps its left margin valid and
    // makes its right margin missing.
    EXPECT_TRUE(IsMissing(set, 1));
    EXPECT_FALSE(IsMissing(set, 5));
}

// Read the counter as two decimal digits: it is accepted while neither digit exceeds 1, so 1, 10
// and 11 add the range, whereas 12 and 20 throw. Zero adds nothing and is no error. A counter of 1
// or 10 still stores both bounds passed in, 98 and 99.
TEST(FieldHelpers, InvalidRangeBoundsByTheirCounter) {
    PMMLTranslator translator("");
    struct Case {
        int counter;
        bool added;
        int thrown;
    };
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {10, true, 0}, {11, true, 0},
                          {2, false, 260272}, {20, false, 260272}, {12, false, 260272}, {21, false, 260272}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        MissingValueSet set;
        // Zero stands for "nothing thrown" in the case table. When the call throws, added keeps
        // its false, which is what those rows expect.
        int thrown = 0;
        bool added = false;
        try {
            added = translator.HandleVORNMissingInterval(&set, c.counter, 98, 99);
        } catch (const VlmException& e) {
            thrown = e.GetErrorCode();
            EXPECT_EQ(e.GetErrorMessage(), "More than one 'invalidRangeLower, invalidRangeUpper' defined in 'Value'.");
        }
        EXPECT_EQ(thrown, c.thrown);
        EXPECT_EQ(added, c.added);
        if (c.added) {
            ExpectRanges(set, {{98, 99, true, true}}, "bounds");
        } else {
            EXPECT_EQ(set.Size(), 0);
        }
    }
}

// Names match exactly: another case, a space on either side, an unrelated type name, an empty name
// and a null pointer all give DT_NONE instead of an error.
TEST(FieldHelpers, DateTimeTypeNames) {
    struct Case {
        const char* name;
        ScoreDictVar::DateTimeType type;
    };
    const Case cases[] = {
        {"date", ScoreDictVar::DT_DATE},
        {"time", ScoreDictVar::DT_TIME},
        {"dateTime", ScoreDictVar::DT_DATE_TIME},
        {"dateDaysSince[0]", ScoreDictVar::DT_DATE_DAYS_SINCE_0},
        {"dateDaysSince[1960]", ScoreDictVar::DT_DATE_DAYS_SINCE_1960},
        {"dateDaysSince[1970]", ScoreDictVar::DT_DATE_DAYS_SINCE_1970},
        {"dateDaysSince[1980]", ScoreDictVar::DT_DATE_DAYS_SINCE_1980},
        {"timeSeconds", ScoreDictVar::DT_TIME_SECONDS},
        {"dateTimeSecondsSince[0]", ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_0},
        {"dateTimeSecondsSince[1960]", ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1960},
        {"dateTimeSecondsSince[1970]", ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970},
        {"dateTimeSecondsSince[1980]", ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1980},
        {"Date", ScoreDictVar::DT_NONE},
        {" date", ScoreDictVar::DT_NONE},
        {"date ", ScoreDictVar::DT_NONE},
        {"float", ScoreDictVar::DT_NONE},
        {"", ScoreDictVar::DT_NONE},
    };
    // Stays in scope for the whole test, so the UTF-16 conversions and the parsing all run within
    // its lifetime.
    AkXML_820::AkXPlatformInit init;
    for (const Case& c : cases) {
        // The converted text is a temporary that lives until the end of this statement, long
        // enough for the call to read it.
        EXPECT_EQ(PMMLTranslator::ParseDateTimeType(AkXML_820::ToUTF16(c.name).data()), c.type) << c.name;
    }
    EXPECT_EQ(PMMLTranslator::ParseDateTimeType(nullptr), ScoreDictVar::DT_NONE);
}

// Only a direct child spelled UsageType with the value "disable" switches usage off. A nested one,
// another spelling or a missing value leaves it on, and neither an earlier sibling nor the
// extension's own name gets in the way.
TEST(FieldHelpers, UsageTypeExtensionSwitchesUsageOff) {
    struct Case {
        const char* xml;
        bool enabled;
    };
    const Case cases[] = {
        {"<Extension><UsageType value=\"disable\"/></Extension>", false},
        {"<Extension name=\"noSpaceTrim\" value=\"x\"><UsageType value=\"disable\"/></Extension>", false},
        {"<Extension><UsageType value=\"enable\"/></Extension>", true},
        {"<Extension><UsageType/></Extension>", true},
        {"<Extension><Other><UsageType value=\"disable\"/></Other></Extension>", true},
        {"<Extension><usageType value=\"disable\"/></Extension>", true},
        {"<Extension><Other/><UsageType value=\"disable\"/></Extension>", false},
    };
    for (const Case& c : cases) {
        ParsedDocument extension(c.xml);
        // A new field for each row, so that a disable in one row cannot carry over to the next.
        DictVar field("f", ScoreDictVar::kNUMERIC_VAR);
        PMMLTranslator::ParseUsageTypeExtension(extension.Root(), &field);
        EXPECT_EQ(field.IsUsageTypeEnable(), c.enabled) << c.xml;
    }
}

// Categories get codes in the order they were added, not in sorted order. A null field or a field
// without a categorical level gets no encoder, and the call answers false.
TEST(FieldHelpers, CategoryEncodersFollowTheFieldsCategories) {
    EXPECT_FALSE(PMMLTranslator::SetupCatEncoder(nullptr));
    DictVar continuous("c", ScoreDictVar::kNUMERIC_VAR);
    EXPECT_FALSE(PMMLTranslator::SetupCatEncoder(&continuous));
    EXPECT_EQ(continuous.GetEncoder(), nullptr);

    DictVar text("t", ScoreDictVar::STRING_VAR);
    text.SetMLevel(ScoreDictVar::NOMINAL);
    // Set before the setup call, because the encoder is expected to carry the flag over from the
    // field.
    text.SetNoSpaceTrim(true);
    for (const char* category : {"B", "A", "C"}) text.AddScoreValueLabel(new StringValue(category), category);
    ASSERT_TRUE(PMMLTranslator::SetupCatEncoder(&text));
    const auto* strings = dynamic_cast<const ScoreCatStringEncoder*>(text.GetEncoder());
    // The cast gives null for any other encoder class, so this must hold before strings is used.
    ASSERT_NE(strings, nullptr);
    EXPECT_TRUE(strings->GetNoSpaceTrim());
    EXPECT_EQ(strings->EncodeConst(std::string("B")), 0);
    EXPECT_EQ(strings->EncodeConst(std::string("A")), 1);
    EXPECT_EQ(strings->EncodeConst(std::string("C")), 2);
    // A second setup answers true but leaves the first encoder in place, so the pointer held in
    // strings stays valid and the count is 3, not 6.
    EXPECT_TRUE(PMMLTranslator::SetupCatEncoder(&text));
    EXPECT_EQ(text.GetEncoder(), strings); // kept
    EXPECT_EQ(text.GetEncoder()->GetNumberOfCategories(), 3);

    // The nominal level alone is enough: without any category the field still gets an encoder,
    // with a count of zero.
    DictVar empty("e", ScoreDictVar::STRING_VAR);
    empty.SetMLevel(ScoreDictVar::NOMINAL);
    ASSERT_TRUE(PMMLTranslator::SetupCatEncoder(&empty));
    EXPECT_EQ(empty.GetEncoder()->GetNumberOfCategories(), 0);

    DictVar ordinal("o", ScoreDictVar::kNUMERIC_VAR);
    ordinal.SetMLevel(ScoreDictVar::ORDINAL);
    for (double x : {3.0, 1.0, 2.0}) ordinal.AddScoreValueLabel(new NumericValue(x), std::to_string(x));
    ASSERT_TRUE(PMMLTranslator::SetupCatEncoder(&ordinal));
    const auto* numbers = dynamic_cast<const ScoreCatNumericEncoder*>(ordinal.GetEncoder());
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->EncodeConst(3.0), 0);
    // 2.0 was added third, so its code is 2. Sorting the values 1, 2, 3 would have given it 1.
    EXPECT_EQ(numbers->EncodeConst(2.0), 2);
}

}  // namespace field_helpers_test
