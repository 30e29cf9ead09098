// The output decoders: the first largest unit wins with its tie flag, a list decodes each
// target's units in turn, results stay hidden until a decoding, copies are deep.

#include "neuralfit/output/NNOutputList.h"
#include "neuralfit/variables/NNContVar.h"
#include "neuralfit/variables/NNVarList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace nn_output_list_test {

using namespace AkNeural_820;
using V = INNVariable;

TEST(NNCategOutput, TheFirstLargestUnitWinsAndALaterEqualOneIsATie) {
    struct Case {
        std::vector<double> units;
        int winner;
        double maximum;
        bool tie;
    };
    // The ties cover equal units side by side and apart. In the last case 0.3 and 0.3 tie at
    // first, but the later 0.4 wins alone and must clear the flag.
    for (const Case& c : {Case{{0.2, 0.5, 0.5}, 1, 0.5, true}, Case{{0.5, 0.2, 0.5}, 0, 0.5, true},
                          Case{{0.1, 0.7, 0.2}, 1, 0.7, false}, Case{{0.5, 0.5, 0.2}, 0, 0.5, true},
                          Case{{0.3, 0.3, 0.4}, 2, 0.4, false}}) {
        NNCategOutput output(3);
        // Before any decoding there is no winner, and the index says so with its own constant.
        EXPECT_EQ(output.GetWinningIndex(), NNCategOutput::kNoWinner);
        output.SetOutputs(c.units.data());
        EXPECT_EQ(output.GetWinningIndex(), c.winner);
        EXPECT_EQ(output.GetMaxOutput(), c.maximum);
        EXPECT_EQ(output.HasTie(), c.tie);
        EXPECT_EQ(output.GetOutputs(), c.units);
    }
}

TEST(NNOutputList, DecodesEachTargetsUnitsInTurnAndHidesResultsUntilThen) {
    // A count of 1 makes a continuous decoder and a larger one a categorical decoder, so this list
    // reads five units in all.
    NNOutputList list(std::vector<int>{1, 3, 1});
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.GetNContinuous(), 2);
    EXPECT_EQ(list.GetNCategorical(), 1);
    EXPECT_EQ(list.GetOutputAt(0), nullptr);
    EXPECT_EQ(list.FindName("y"), -1) << "a list built from counts has no names";
    // Unit 0 goes to the first target, units 1 to 3 to the second and unit 4 to the third. The 0.8
    // therefore has index 1 within its own target.
    const double units[] = {0.25, 0.1, 0.8, 0.1, -3.5};
    list.SetOutputs(units);
    ASSERT_NE(list.GetOutputAt(0), nullptr);
    EXPECT_EQ(static_cast<const NNContOutput*>(list.GetOutputAt(0))->GetRealOutput(), 0.25)
        << "without a variable the scale is the identity";
    EXPECT_EQ(static_cast<const NNCategOutput*>(list.GetOutputAt(1))->GetWinningIndex(), 1);
    EXPECT_EQ(static_cast<const NNContOutput*>(list.GetOutputAt(2))->GetOutput(), -3.5);
    EXPECT_EQ(list.GetOutputAt(3), nullptr);
    EXPECT_EQ(list.GetOutputAt(-1), nullptr);

    // Taken while the results are visible. Hiding them in the original afterwards must not reach
    // the copy, which would happen if both shared their decoders.
    NNOutputList copy(list);
    list.SetMissing();
    EXPECT_EQ(list.GetOutputAt(0), nullptr);
    ASSERT_NE(copy.GetOutputAt(1), nullptr);
    const double other[] = {0.0, 0.9, 0.05, 0.05, 0.0};
    copy.SetOutputs(other);
    // Assignment brings over the results and their visibility too: the list was missing and now
    // shows the copy's winner, 0.
    list = copy;
    EXPECT_EQ(static_cast<const NNCategOutput*>(list.GetOutputAt(1))->GetWinningIndex(), 0);
    list = *&list;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(list.Size(), 3);

    NNOutputList empty;
    empty.SetOutputs(units);
    EXPECT_TRUE(empty.IsMissing()) << "a list without decoders stays missing";
}

TEST(NNOutputList, BuiltFromTheVariableListItUsesTheTargetsAndTheirScales) {
    NNVarList vars;
    vars.AddContVar("x", "", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    vars.AddCatVar("k", "", std::vector<std::string>{"a", "b"}, V::OutputRole, V::StringStorage);
    vars.AddContVar("y", "", 10, 30, 20, 4, V::OutputRole, V::RealStorage, 0);
    // The encoders have to be set up before one is fetched below to scale the value for y.
    vars.SetupContEncoders(AkNNCommon_820::StandRange, AkNNCommon_820::StandRange);
    NNOutputList list(vars);
    EXPECT_EQ(list.Size(), 2);
    // Positions count targets only: y is variable 2 but output 1, and the input x is not found.
    EXPECT_EQ(list.FindName("y"), 1);
    EXPECT_EQ(list.FindName("x"), -1);
    const auto* encoder = static_cast<const NNLinearEncoder*>(vars.GetEncoderAt(2));
    // Two units for k, then 25 on the scale of y. Decoding must lead back to 25, apart from
    // rounding in the two conversions.
    const double units[] = {0.4, 0.6, encoder->Normalize(25.0)};
    list.SetOutputs(units);
    EXPECT_NEAR(static_cast<const NNContOutput*>(list.GetOutputAt(1))->GetRealOutput(), 25.0, 1e-12);
    std::ostringstream dump;
    list.Display(dump);
    EXPECT_NE(dump.str().find("Output variable names: k y "), std::string::npos);
    // The larger of 0.4 and 0.6 is the second unit of k.
    EXPECT_NE(dump.str().find("Index of first maximum value = 1"), std::string::npos);
}

}  // namespace nn_output_list_test
