// The multivariate sweep regression against R's lm (tests/data/regression_lm.txt, from
// tools/refgen/neuralfit_regression.R) on testdata/mtcars.csv with an aliased regressor, and
// its own edge cases: redundant positions, removal, estimates kept for later cases, the
// persistence round trips and damaged records.

#include "NNNetworkSupport.h"
#include "NNTestSupport.h"
#include "training/NNMtcarsSupport.h"
#include "neuralfit/training/MultiVariateRegression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <valarray>
#include <vector>

namespace multi_variate_regression_test {

using AkNeuralMath_820::MultiVariateRegression;
using namespace nntest;

// Fits regressions to small data sets and compares coefficients, residual sums and redundancy
// flags with reference values or with numbers worked out by hand. The tests follow one order:
// AddCase for each record, then Estimate, then the getters; the argument of Estimate decides
// whether the cross products stay available for more cases. A shared check demands an exact 0 and
// a redundant flag wherever the reference holds NaN, and closeness elsewhere. The last two tests
// write a regression out and read it back, with byte counts and offsets that follow from p, the
// regressors plus the constant, and m, the dependents.
void ExpectMatchesLm(const MultiVariateRegression& regression, const LmFit& lm) {
    ASSERT_EQ(lm.coefficients.size(), kDependents.size());
    for (int i = 0; i < static_cast<int>(kDependents.size()); ++i) {
        std::valarray<double> b;
        regression.GetCoeff(i, b);
        const std::vector<double>& expected = lm.coefficients[static_cast<std::size_t>(i)];
        ASSERT_EQ(b.size(), expected.size());
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (std::isnan(expected[j])) {
                EXPECT_EQ(b[j], 0.0) << "aliased position " << j;
                EXPECT_TRUE(regression.IsRedundant(static_cast<int>(j)));
            } else {
                EXPECT_NEAR(b[j], expected[j], 1e-9 * std::fabs(expected[j])) << kDependents[i] << " position " << j;
                EXPECT_FALSE(regression.IsRedundant(static_cast<int>(j)));
            }
        }
        const double rss = lm.rss[static_cast<std::size_t>(i)];
        EXPECT_NEAR(regression.GetRSS(i), rss, 1e-9 * rss);
    }
}

MultiVariateRegression FitMtcars(bool weighted, bool keep) {
    // Ten regressors, a constant and two dependents, so a coefficient vector has 11 entries with
    // the constant at position 0.
    MultiVariateRegression regression(static_cast<int>(kRegressors.size()), true, static_cast<int>(kDependents.size()));
    for (const MtcarsCase& c : MtcarsCases(weighted)) regression.AddCase(c.x, c.y, c.weight);
    regression.Estimate(keep);
    return regression;
}

TEST(MultiVariateRegression, WeightedAndUnweightedFitsEqualLmWithTheAliasedColumnLeftOut) {
    for (bool weighted : {true, false}) {
        SCOPED_TRACE(weighted ? "weighted" : "unweighted");
        const MultiVariateRegression regression = FitMtcars(weighted, false);
        ExpectMatchesLm(regression, ReadLm(weighted ? "weighted" : "unweighted"));
        EXPECT_EQ(regression.GetNCases(), 0) << "Estimate(false) empties the cross products";
        EXPECT_EQ(regression.GetStatus(), MultiVariateRegression::kEstimated);
    }
}

TEST(MultiVariateRegression, CasesAddedAfterAKeptEstimateExtendTheSameFit) {
    const std::vector<MtcarsCase> cases = MtcarsCases(true);
    MultiVariateRegression regression(static_cast<int>(kRegressors.size()), true, static_cast<int>(kDependents.size()));
    // Half of the 32 cases go in before the first estimate, the rest after it.
    for (std::size_t r = 0; r < 16; ++r) regression.AddCase(cases[r].x, cases[r].y, cases[r].weight);
    regression.Estimate(true);
    // The count is still 16 because the estimate was told to keep its cross products; after
    // Estimate(false) it would be 0 and the later cases would make a fit of their own.
    EXPECT_EQ(regression.GetNCases(), 16);
    for (std::size_t r = 16; r < cases.size(); ++r) regression.AddCase(cases[r].x, cases[r].y, cases[r].weight);
    // Estimate returns the number of positions swept. That this equals the number of regressors is
    // a coincidence of the data: 10 regressors plus the constant less the repeated wt is 10.
    EXPECT_EQ(regression.Estimate(true), static_cast<int>(kRegressors.size()));
    ExpectMatchesLm(regression, ReadLm("weighted"));
}

TEST(MultiVariateRegression, RemovingCasesUndoesThemAndRemovingTheOnlyCaseResets) {
    const std::vector<MtcarsCase> cases = MtcarsCases(false);
    MultiVariateRegression regression(static_cast<int>(kRegressors.size()), true, static_cast<int>(kDependents.size()));
    for (const MtcarsCase& c : cases) regression.AddCase(c.x, c.y, c.weight);
    // Scaling the whole row keeps the two wt entries equal, so the extra case does not break the
    // aliasing. The y of another row and a weight of 4 would shift the fit visibly if the removal
    // left anything behind.
    const MtcarsCase extra{cases[3].x * 1.5, cases[7].y, 4.0};
    regression.AddCase(extra.x, extra.y, extra.weight);
    // A case is removed by repeating its values and weight, which must therefore match the ones
    // that were added.
    regression.RemoveCase(extra.x, extra.y, extra.weight);
    EXPECT_EQ(regression.GetNCases(), static_cast<int>(cases.size()));
    regression.Estimate(false);
    ExpectMatchesLm(regression, ReadLm("unweighted"));

    MultiVariateRegression single(1, true, 1);
    single.AddCase(std::valarray<double>{3.0}, std::valarray<double>{1.0}, 2.0);
    single.Estimate(true);
    // Taking out the last case also drops the estimates made from it: the status goes back to
    // initial and both coefficients read 0.
    single.RemoveCase(std::valarray<double>{3.0}, std::valarray<double>{1.0}, 2.0);
    EXPECT_EQ(single.GetNCases(), 0);
    EXPECT_EQ(single.GetStatus(), MultiVariateRegression::kInitial);
    std::valarray<double> b;
    single.GetCoeff(0, b);
    EXPECT_EQ(b[0], 0.0);
    EXPECT_EQ(b[1], 0.0);
}

TEST(MultiVariateRegression, ExactLinearDataGiveTheLineAndAZeroRegressorIsNeverSwept) {
    // y = 1 + 2 x1 - x2 exactly; x3 is always 0.
    MultiVariateRegression regression(3, true, 1);
    for (int i = 0; i < 12; ++i) {
        const double x1 = 0.25 * i;
        // The sine is not linear in i, so x2 stays independent of x1 and the constant.
        const double x2 = std::sin(1.0 + i);
        regression.AddCase(std::valarray<double>{x1, x2, 0.0}, std::valarray<double>{1.0 + 2.0 * x1 - x2}, 1.0);
    }
    // Three positions are swept: the constant, x1 and x2. The column of zeros has no variance to
    // sweep on.
    EXPECT_EQ(regression.Estimate(false), 3);
    std::valarray<double> b;
    regression.GetCoeff(0, b);
    EXPECT_NEAR(b[0], 1.0, 1e-12);
    EXPECT_NEAR(b[1], 2.0, 1e-12);
    EXPECT_NEAR(b[2], -1.0, 1e-12);
    EXPECT_EQ(b[3], 0.0);
    EXPECT_TRUE(regression.IsRedundant(3));
    EXPECT_GE(regression.GetRSS(0), 0.0) << "a sum of squares that rounds below 0 is 0";
    EXPECT_LT(regression.GetRSS(0), 1e-10);
    std::valarray<double> fitted;
    // 1 + 2 * 2.0 - 0.5 = 4.5; the 9.0 adds nothing because the coefficient of x3 is 0.
    regression.Score(std::valarray<double>{2.0, 0.5, 9.0}, fitted);
    EXPECT_NEAR(fitted[0], 4.5, 1e-12);
}

TEST(MultiVariateRegression, WeightsThatAreNotPositiveAddNothing) {
    MultiVariateRegression regression(1, true, 1);
    // NaN needs its own case: it compares false with everything, so a check for weight <= 0 alone
    // would let it in.
    for (double weight : {0.0, -1.0, std::nan("")})
        EXPECT_EQ(regression.AddCase(std::valarray<double>{3.0}, std::valarray<double>{1.0}, weight), 0);
    EXPECT_EQ(regression.GetStatus(), MultiVariateRegression::kInitial);
    // A case of weight 2 and regressor 3: (0,0) = 2, (1,0) = 6, (1,1) = 18.
    regression.AddCase(std::valarray<double>{3.0}, std::valarray<double>{1.0}, 2.0);
    std::ostringstream dump;
    regression.Display(dump);
    EXPECT_NE(dump.str().find("Status: X'*X matrix built"), std::string::npos);
    // Sweeping the constant leaves 18 - 6 * 6 / 2 = 0 for the slope, and the constant becomes 2 /
    // 2 = 1, the weighted mean of y.
    regression.Estimate(true);
    std::valarray<double> b;
    regression.GetCoeff(0, b);
    // One case: the constant alone is swept (the slope's remaining variance is 0).
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_EQ(b[1], 0.0);
    EXPECT_TRUE(regression.IsRedundant(1));
}

TEST(MultiVariateRegression, BinaryAndSavexmlRoundTripsKeepTheFit) {
    // The cross products are kept, since the case count and the further estimate below depend on
    // them being stored.
    const MultiVariateRegression original = FitMtcars(true, true);
    int written = 0;
    const std::string bytes = nntest::BinaryRecord([&](std::fstream& out) { return original.WriteObject(out); }, &written);
    // In the sum below, 91 = 13 * 14 / 2 is one triangle of the symmetric matrix of order 11 + 2,
    // and 22 = 11 * 2 is a coefficient for each position and dependent. The total is 1007 bytes.
    ASSERT_EQ(written, static_cast<int>(bytes.size()));
    // p = 11, m = 2, order 13: 43 + 8 * 91 + 4 * 11 + 8 * 22 + 8 * 2.
    EXPECT_EQ(written, 43 + 8 * 91 + 4 * 11 + 8 * 22 + 8 * 2);
    MultiVariateRegression binary;
    const nntest::BinaryReadResult read = nntest::ReadBinary(bytes, [&](std::fstream& in) { return binary.ReadObject(in); });
    // The reader must consume exactly what was written, or whatever follows in a stream would be
    // read from the wrong place.
    EXPECT_EQ(read.bytes, written);
    EXPECT_TRUE(read.atEnd);
    ExpectMatchesLm(binary, ReadLm("weighted"));
    EXPECT_EQ(binary.GetNCases(), 32);

    const std::string document =
        nntest::SaveDocument([&](std::ostream& out) { original.WriteObjectXML(out); });
    // Default constructed: all sizes have to come from the document.
    MultiVariateRegression restored;
    const nntest::XMLReadResult xml =
        nntest::ReadDocument(document, [&](std::ifstream& in) { return restored.ReadObjectXML(in); });
    EXPECT_TRUE(xml.ok);
    EXPECT_TRUE(xml.atEnd);
    ExpectMatchesLm(restored, ReadLm("weighted"));
    // The restored cross products go on: one more estimate gives the same fit.
    restored.Estimate(true);
    ExpectMatchesLm(restored, ReadLm("weighted"));

    std::string message;
    // 92 is not the triangle of order 13, so the reader has to throw.
    EXPECT_TRUE(nntest::DocumentReadThrows(nntest::Replaced(document, "<Int value=\"91\"/>", "<Int value=\"92\"/>"),
                                           [&](std::ifstream& in) { return restored.ReadObjectXML(in); }, &message));
    EXPECT_EQ(message, "Failure reading MultiVariateRegression!\n");
}

TEST(MultiVariateRegression, BinaryReaderRefusesCountsThatDoNotFollowFromTheSizes) {
    // The constant makes p = 3, and with m = 1 the order is 4, hence L = 4 * 5 / 2 = 10.
    MultiVariateRegression original(2, true, 1);
    original.AddCase(std::valarray<double>{1.0, 2.0}, std::valarray<double>{3.0}, 1.0);
    const std::string bytes = nntest::BinaryRecord([&](std::fstream& out) { return original.WriteObject(out); });
    // Offsets: tag 3, p 4, flag 4, m 4, tolerance 8, so L is at 23; p = 3, m = 1 give L = 10.
    struct Damage {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    // This is 23 + 4 + 80 + 4 = 111: past L, its ten doubles and one more four-byte field.
    const std::size_t flagsAt = 23 + 4 + 8 * 10 + 4;
    // Each entry breaks one relation: p = 4 would need L = 5 * 6 / 2 = 15 but 10 is stored, and F
    // = 2 contradicts p = 3. Taken at its word, the huge L would ask for about 16 GB of doubles.
    for (const Damage& d : {Damage{"L too large", 23, 11}, Damage{"L huge", 23, 0x7fffffff}, Damage{"p changed", 3, 4},
                            Damage{"m negative", 11, -1}, Damage{"F differs from p", flagsAt, 2}}) {
        SCOPED_TRACE(d.what);
        std::string damaged = bytes;
        // Copied bytewise because an offset such as 23 is not aligned for a 32-bit integer.
        std::memcpy(&damaged[d.offset], &d.value, sizeof d.value);
        MultiVariateRegression target;
        std::string message;
        EXPECT_TRUE(nntest::BinaryReadThrows(damaged, [&](std::fstream& in) { return target.ReadObject(in); }, &message));
        EXPECT_EQ(message, "Error reading MultiVariateRegression!\n");
    }
}

}  // namespace multi_variate_regression_test
