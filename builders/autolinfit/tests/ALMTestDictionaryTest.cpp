// The shared mtcars fixture against what R's datasets::mtcars holds: field order, levels, roles,
// recorded ranges and the encoding of the first record.
#include "ALMTestDictionary.h"

#include "statbase/variables/AkContVar.h"

#include <gtest/gtest.h>

namespace alm_test_dictionary_test {

using AkXML_820::IAkVariable;

TEST(ALMTestDictionaryTest, MtcarsDictionaryHoldsTheFixtureFields) {
    const AkXML_820::AkVarList vars = almtest::MtcarsDictionary();
    ASSERT_EQ(vars.Size(), almtest::kMtcarsFieldCount);
    EXPECT_EQ(vars.GetWeightVarIndex(), almtest::kFreq);
    EXPECT_EQ(vars.GetUnWeightedCount(), 32.0);
    // 11 rows each of freq 1 and 2, 10 of freq 3.
    EXPECT_EQ(vars.GetWeightedCount(), 11.0 + 22.0 + 30.0);
    EXPECT_EQ(vars.GetVarAt(almtest::kModel)->GetMeasureLevel(), IAkVariable::StringCategoricalLevel);
    EXPECT_EQ(vars.GetVarAt(almtest::kModel)->GetNumberOfCategories(), 32);
    EXPECT_EQ(vars.GetVarAt(almtest::kCyl)->GetMeasureLevel(), IAkVariable::NumericCategoricalLevel);
    EXPECT_EQ(vars.GetVarAt(almtest::kCyl)->GetNumberOfCategories(), 3);
    EXPECT_EQ(vars.GetVarAt(almtest::kGear)->GetNumberOfCategories(), 3);
    EXPECT_EQ(vars.GetVarAt(almtest::kFreq)->GetMeasureLevel(), IAkVariable::FrequencyWeightLevel);
    EXPECT_EQ(vars.GetVarAt(almtest::kMpg)->GetVariableRole(), IAkVariable::TargetResponseRole);
    EXPECT_EQ(vars.GetVarAt(almtest::kId)->GetVariableRole(), IAkVariable::RecordIDRole);
    const auto* mpg = dynamic_cast<const AkXML_820::AkContVar*>(vars.GetVarAt(almtest::kMpg));
    ASSERT_NE(mpg, nullptr);
    EXPECT_EQ(mpg->GetMin(), 10.4);
    EXPECT_EQ(mpg->GetMax(), 33.9);
    std::vector<std::string> inputs, targets;
    vars.GetVarNames(inputs, targets);
    EXPECT_EQ(targets, std::vector<std::string>{"mpg"});
    EXPECT_EQ(inputs,
              (std::vector<std::string>{"cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"}));
}

TEST(ALMTestDictionaryTest, MtcarsRowsEncodeCategoriesByTheirPosition) {
    const AkXML_820::AkVarList vars = almtest::MtcarsDictionary();
    const auto rows = almtest::MtcarsRows(vars);
    ASSERT_EQ(rows.size(), 32u);
    // "Mazda RX4",21,6,160,110,3.9,2.62,16.46,0,1,4,4; "Mazda RX4" is 18th of the sorted names (code 17).
    const std::vector<double> first{17, 21, 1, 160, 110, 3.9, 2.62, 16.46, 0, 1, 1, 4, 1, 1, 1};
    EXPECT_EQ(rows[0], first);
    // The last row, "Volvo 142E",21.4,4,121,109,4.11,2.78,18.6,1,1,4,2, row 31.
    const std::vector<double> last{31, 21.4, 0, 121, 109, 4.11, 2.78, 18.6, 1, 1, 1, 2, 2, 1.75, 32};
    EXPECT_EQ(rows[31], last);
}

}  // namespace alm_test_dictionary_test
