/*
 * Pins the exact text printed for enumeration values of variables and encoders, including integers
 * that match no enumerator. Each call captures the output of a Display overload chosen by the
 * enumeration type, so the integers must be cast first. The expected strings start with a newline
 * and have none at the end.
 */
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace i_ak_variable_test {

namespace ax = AkXML_820;
using Var = ax::IAkVariable;

TEST(IAkVariable, EnumerationDisplays) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The output is captured while this array is being built, and the comparison comes later.
    // Several cases probe just outside the named values: measure level 3 has a name while 5 does
    // not, and rounding option 2 has one while 3 does not.
    const Case cases[] = {
        {displaytest::Captured([] { ax::Display("Variable role", Var::VariableRole(4)); }),
         "\nVariable role = Input"},
        {displaytest::Captured([] { ax::Display("Variable role", Var::VariableRole(9)); }),
         "\nVariable role = unrecognized"},
        {displaytest::Captured([] { ax::Display("r", Var::VariableRole(7)); }),
         "\nr = Record ID variable"},
        {displaytest::Captured([] { ax::Display("s", Var::VariableStorage(-1)); }),
         "\ns = unrecognized"},
        {displaytest::Captured([] { ax::Display("s", Var::VariableStorage(6)); }),
         "\ns = Timestamp"},
        {displaytest::Captured([] { ax::Display("st", Var::VarStatus(3)); }),
         "\nst = unrecognized"},
        {displaytest::Captured([] { ax::Display("st", Var::VarStatus(1)); }), "\nst = Constant"},
        {displaytest::Captured([] { ax::Display("m", Var::MeasureLevel(0)); }),
         "\nm = Unknown measure level"},
        {displaytest::Captured([] { ax::Display("m", Var::MeasureLevel(3)); }),
         "\nm = String Categorical"},
        {displaytest::Captured([] { ax::Display("m", Var::MeasureLevel(5)); }),
         "\nm = unrecognized"},
        {displaytest::Captured([] { ax::Display("w", Var::WRoundingOption(2)); }),
         "\nw = As is - no change"},
        {displaytest::Captured([] { ax::Display("w", Var::WRoundingOption(3)); }),
         "\nw = unrecognized"},
    };
    // A mismatch does not stop the loop, so one run reports every wrong text.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(IAkEncoder, EncoderTypeDisplay) {
    using Enc = ax::IAkEncoder;
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(0)); }),
              "\nt = Unknown");
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(1)); }),
              "\nt = Binning of numeric values");
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(3)); }),
              "\nt = Categorical with string category values");
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(4)); }),
              "\nt = ounding for frequency weights");
    // Encoder types without a name print their number, sign included, where the variable
    // enumerations print "unrecognized". Type 0 differs again: it has its own text, "Unknown".
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(17)); }),
              "\nt = Encoder type 17");
    EXPECT_EQ(displaytest::Captured([] { ax::Display("t", Enc::EncoderType(-2)); }),
              "\nt = Encoder type -2");
}

}  // namespace i_ak_variable_test
