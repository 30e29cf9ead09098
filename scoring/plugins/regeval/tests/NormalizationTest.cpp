// The normalizations of the linear predictors, each against a hand calculation: the
// classification methods for ordinal and other targets, the guards against overflow, and the
// regression forms.

#include "regeval/RegModel.h"
#include "regeval/RegModelAlgorithm.h"

#include "pmmlcore/NumericValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace normalization_test {

using namespace AkVelmoraScore_820;
using Method = RegModel::NORMALIZATIONMETHOD_TYPE;

// Calls RegModel's static normalization functions directly, with no model or document built:
// linear predictors go in, and class probabilities or one regression value come out. Each test
// walks a table of cases and checks the answer against the value in its row. Rows near 709 and
// -708 sit where exp in double precision comes close to its limits, and kSysmis stands in the rows
// whose answer must be system-missing.
constexpr double kSysmis = NumericValue::gSysmisValue;
// Phi(1) and Phi(-1) (R: pnorm(1), pnorm(-1)).
constexpr double kPhi1 = 0.8413447460685429;
// By symmetry the two constants add up to 1, so the ordinal probit row with y = -1 and 1 expects
// about 0.159, 0.683 and 0.159.
constexpr double kPhiMinus1 = 0.15865525393145705;

// Meant for moderate y: above about 709.78 exp(y) is infinite and the quotient is NaN. The rows
// use it with 0.4, 0.7 and 1.0.
double Logistic(double y) { return std::exp(y) / (1.0 + std::exp(y)); }

struct ClsCase {
    const char* what;
    Method method;
    bool ordinal;
    // One linear predictor per regression table; expected must have the same length, as the
    // function gives one probability for each.
    std::vector<double> y;
    std::vector<double> expected;
};

TEST(RegNormalization, ClassificationMethods) {
    // Only the difference of the two y counts: -708.5 - (-707) = -1.5, so the first share is about
    // 0.182. The softmax row has the same y but expects 0 and 1, which keeps the two methods'
    // guards apart.
    const double e1 = std::exp(-1.5) / (1.0 + std::exp(-1.5));
    // Cauchit is 0.5 + atan(y) / pi, so y = 1 gives 0.75 and the last table gets the remaining
    // 0.25.
    const ClsCase cases[] = {
        {"none, not ordinal: the rest goes to the last", RegModel::NM_NONE, false, {0.2, 0.3, 9.0}, {0.2, 0.3, 0.5}},
        {"none, ordinal: differences", RegModel::NM_NONE, true, {0.2, 0.7, 9.0}, {0.2, 0.5, 0.3}},
        {"none, one table: 1 - y", RegModel::NM_NONE, false, {0.25}, {0.75}},
        {"probit, one table: 1", RegModel::NM_PROBIT, true, {0.25}, {1.0}},
        {"logit, two tables, the second 0", RegModel::NM_LOGIT, false, {0.7, 0.0}, {Logistic(0.7), 1.0 - Logistic(0.7)}},
        {"probit, ordinal: last y unused", RegModel::NM_PROBIT, true, {-1.0, 1.0, 123.0},
         {kPhiMinus1, kPhi1 - kPhiMinus1, 1.0 - kPhi1}},
        {"probit, not ordinal", RegModel::NM_PROBIT, false, {1.0, 55.0}, {kPhi1, 1.0 - kPhi1}},
        {"logit, ordinal: cumulative", RegModel::NM_LOGIT, true, {0.0, 1.0, 7.0},
         {0.5, Logistic(1.0) - 0.5, 1.0 - Logistic(1.0)}},
        {"cauchit", RegModel::NM_CAUCHIT, false, {1.0, 0.0}, {0.75, 0.25}},
        {"cloglog", RegModel::NM_CLOGLOG, false, {0.0, 0.0}, {1.0 - std::exp(-1.0), std::exp(-1.0)}},
        {"loglog", RegModel::NM_LOGLOG, false, {0.0, 0.0}, {std::exp(-1.0), 1.0 - std::exp(-1.0)}},
        {"cloglog saturates above 709", RegModel::NM_CLOGLOG, false, {710.0, 0.0}, {1.0, 0.0}},
        {"loglog saturates", RegModel::NM_LOGLOG, false, {-710.0, 0.0}, {0.0, 1.0}},
        {"softmax includes 0 in its maximum", RegModel::NM_SOFTMAX, false, {-708.5, -707.0}, {0.0, 1.0}},
        {"logit (not ordinal) leaves 0 out", RegModel::NM_LOGIT, false, {-708.5, -707.0}, {e1, 1.0 - e1}},
        {"softmax, every y far below 0", RegModel::NM_SOFTMAX, false, {-800.0, -800.0}, {0.5, 0.5}},
        // Each table's share of the sum of every y, the last table's included: 1 + 2 + 5 = 8.
        {"simplemax", RegModel::NM_SIMPLEMAX, false, {1.0, 2.0, 5.0}, {0.125, 0.25, 0.625}},
        {"simplemax, the last y largest", RegModel::NM_SIMPLEMAX, false, {3.0, 1.0, 4.0}, {0.375, 0.125, 0.5}},
        {"simplemax, one table", RegModel::NM_SIMPLEMAX, false, {0.25}, {1.0}},
        {"simplemax, s = 0", RegModel::NM_SIMPLEMAX, false, {-0.5, -0.5, 1.0}, {kSysmis, kSysmis, kSysmis}},
        {"simplemax, ordinal", RegModel::NM_SIMPLEMAX, true, {1.0, 2.0}, {kSysmis, kSysmis}},
        {"exp (members)", RegModel::NM_EXP, false, {0.5, 709.0, -708.0}, {std::exp(0.5), kSysmis, 0.0}},
        {"no tables", RegModel::NM_SOFTMAX, false, {}, {}},
    };
    for (const ClsCase& c : cases) {
        // The leftover 99 shows that the function sets both size and content itself: it must be
        // overwritten for one table and removed for none.
        std::vector<double> p{99.0};
        RegModel::ComputeClsProbability(c.method, c.ordinal, c.y, p);
        // A wrong size ends the test here, because the loop below indexes expected by p's size.
        ASSERT_EQ(p.size(), c.expected.size()) << c.what;
        for (size_t j = 0; j < p.size(); ++j) EXPECT_NEAR(p[j], c.expected[j], 1e-15) << c.what << " p" << j;
    }
}

TEST(RegNormalization, RegressionMethods) {
    struct Case {
        Method method;
        double y;
        double expected;
    };
    // With a single y there is nothing to share out, so simplemax returns 3.5 unchanged, as none
    // does. Exp at 709 must already be system-missing although exp(709) still fits a double.
    const Case cases[] = {
        {RegModel::NM_NONE, 3.5, 3.5},
        {RegModel::NM_SIMPLEMAX, 3.5, 3.5},
        {RegModel::NM_LOGIT, 709.0, 1.0},
        {RegModel::NM_LOGIT, -708.0, 0.0},
        {RegModel::NM_SOFTMAX, 0.4, Logistic(0.4)},
        {RegModel::NM_EXP, 709.0, kSysmis},
        {RegModel::NM_EXP, -708.0, 0.0},
        {RegModel::NM_EXP, 2.0, std::exp(2.0)},
        {RegModel::NM_PROBIT, 1.0, kPhi1},
        {RegModel::NM_CLOGLOG, 0.0, 1.0 - std::exp(-1.0)},
        {RegModel::NM_LOGLOG, 0.0, std::exp(-1.0)},
        {RegModel::NM_CAUCHIT, -1.0, 0.25},
    };
    for (const Case& c : cases) {
        // The tolerance is absolute: near exp(2) = 7.39 neighbouring doubles lie about 9e-16
        // apart, so that row allows an error of one step only.
        EXPECT_NEAR(RegModel::ComputeRegProbability(c.method, c.y), c.expected, 1e-15) << c.method << " " << c.y;
    }
}

TEST(RegNormalization, MethodTexts) {
    // Matching is case-sensitive, and "Logit" falls back to NM_NONE instead of raising an error.
    const std::pair<const char*, Method> cases[] = {
        {"none", RegModel::NM_NONE},         {"simplemax", RegModel::NM_SIMPLEMAX}, {"softmax", RegModel::NM_SOFTMAX},
        {"logit", RegModel::NM_LOGIT},       {"probit", RegModel::NM_PROBIT},       {"cloglog", RegModel::NM_CLOGLOG},
        {"exp", RegModel::NM_EXP},           {"loglog", RegModel::NM_LOGLOG},       {"cauchit", RegModel::NM_CAUCHIT},
        {"Logit", RegModel::NM_NONE},        {"", RegModel::NM_NONE},
    };
    for (const auto& [text, method] : cases) EXPECT_EQ(RegModel::NormalizationMethodToType(text), method) << text;
}

}  // namespace normalization_test
