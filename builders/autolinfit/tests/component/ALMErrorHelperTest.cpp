/*
 * Checks how a message helper turns its parameters into text and how a list of helpers drops
 * repeats. A helper holds a status with text and number parameters, and also a combined text list
 * in the order they were added. The text of a number depends on how it was passed: a single value
 * can take an integer form with a leading space, while values from a vector do not. The list
 * compares a new helper with those it holds, so status, severity and parameters together decide
 * what is kept.
 */
#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/settings/ALMStatus.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace alm_error_helper_test {

using AkALM_820::ALMErrorHelper;
using AkALM_820::ALMErrorHelpers;
namespace S = AkALM_820::ALMStatus;

TEST(ALMErrorHelperTest, NumberTextTakesTheIntegerFormOnlyForWholeNumbersWithinInt) {
    struct Case {
        double value;
        const char* text;
    };
    // The leading space marks the integer form. The test for a whole number allows for rounding,
    // so 1e-16 becomes " 0".
    const Case cases[] = {
        {3.0, " 3"},
        {0.0, " 0"},
        {-2.0, " -2"},
        {2.5, "2.5"},
        // A negative fraction is below its truncation: it keeps its real text.
        {-2.5, "-2.5"},
        {1e-16, " 0"},
        {2147483647.0, " 2147483647"},
        {-2147483647.0, " -2147483647"},
        // Beyond the range of int a whole number keeps its real text.
        {2147483648.0, "2147483648"},
        {1e20, "1e+20"},
        {-1e20, "-1e+20"},
        {0.1, "0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ALMErrorHelper::NumberText(c.value), c.text) << c.value;
    EXPECT_EQ(ALMErrorHelper::NumberText(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(ALMErrorHelperTest, ParametersKeepTheirKindsAndTheOrderAdded) {
    ALMErrorHelper helper(S::Warning(S::kMaxEffectsReached), 2.0);
    helper.AddParameters(std::string("mpg"));
    helper.AddParameters(std::vector<double>{1.0, 0.25});
    EXPECT_EQ(helper.GetNumberParams(), (std::vector<double>{2.0, 1.0, 0.25}));
    EXPECT_EQ(helper.GetStrParams(), (std::vector<std::string>{"mpg"}));
    // A vector of numbers never takes the integer form.
    EXPECT_EQ(helper.GetAllParams(), (std::vector<std::string>{" 2", "mpg", "1", "0.25"}));

    // Assigning a bare status replaces the status and empties the text and combined lists, but the
    // three numbers added above stay.
    helper = S::Warning(S::kNoEffectSelected);
    EXPECT_EQ(helper.GetStauts().GetErrorCode(), S::kNoEffectSelected);
    EXPECT_TRUE(helper.GetStrParams().empty());
    EXPECT_TRUE(helper.GetAllParams().empty());
    EXPECT_EQ(helper.GetNumberParams().size(), 3u);
}

TEST(ALMErrorHelperTest, ListKeepsOneOfEqualHelpers) {
    ALMErrorHelpers list;
    list.AddMessage(S::Warning(S::kDuplicatePredictors), std::vector<std::string>{"b"});
    list.AddMessage(S::Warning(S::kDuplicatePredictors), std::vector<std::string>{"b"});
    list.AddMessage(S::Warning(S::kDuplicatePredictors), std::vector<std::string>{"a"});
    std::vector<double> three{3.0};
    list.AddMessage(S::Warning(S::kMaxStepsReached), three);
    list.AddMessage(S::Warning(S::kMaxStepsReached), three);
    list.AddMessage(S::Error(S::kMaxStepsReached), three);
    // Six adds leave four: "b" once, "a", the step warning once, and the error, which differs from
    // that warning only in severity.
    ASSERT_EQ(list.GetMessages().size(), 4u);
    EXPECT_EQ(list.GetMessages()[3].GetStauts().IsError(), true);

    ALMErrorHelpers copy;
    copy.AddMessages(list);
    copy.AddMessages(list);
    EXPECT_EQ(copy.GetMessages().size(), 4u);

    // A not-a-number never equals, so such helpers are all kept.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    list.AddMessage(ALMErrorHelper(S::Warning(S::kRecordsExcluded), nan));
    list.AddMessage(ALMErrorHelper(S::Warning(S::kRecordsExcluded), nan));
    EXPECT_EQ(list.GetMessages().size(), 6u);

    ALMErrorHelpers mixed;
    // Texts come before numbers in the combined list, and 2.0 passed in braces gives "2" without
    // the space.
    mixed.AddMessage(S::Warning(S::kMaxEffectsReached), {"x"}, {2.0});
    EXPECT_EQ(mixed.GetMessages()[0].GetAllParams(), (std::vector<std::string>{"x", "2"}));
}

}  // namespace alm_error_helper_test
