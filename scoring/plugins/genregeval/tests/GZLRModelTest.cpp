// The generalized linear model: the inverse links with their guards, trials, the interval and
// its order, Setup's categories and appended variables, the linear predictor of a record, and
// models rebuilt from R's glm and glm.nb fits (tests/data/genreg_scoring_r.txt).
#include "ArmedAllocationCounter.h"
#include "GoldenFits.h"

#include "genregeval/GZLRModel.h"
#include "genregeval/GenRegStatus.h"
#include "genregeval/LRResult.h"
#include "genregeval/MLRResult.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VarStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gzlr_model_test {

using namespace AkVelmoraScore_820;

// Tests GZLRModel in layers: the inverse link and interval as functions of eta, then
// LinearPredictor, which turns a record into eta, its standard error and a trials count, then
// GetScore, which writes these into a result. The helpers build models in a fixed order:
// dictionary, target, predictors with their roles, and parameters come before Setup, betas and
// exponents are filled in once Setup has made the tables, and FinishSetup closes the build. The
// last part rebuilds R's fits in the same order and checks both layers on every stored row.
constexpr double kSysmis = NumericValue::gSysmisValue;
const double kZ = 1.959963984540054; // the 0.975 quantile of the standard normal distribution

// A plain reference formula for moderate arguments. It has no guard: at 710 exp is infinite and
// the quotient is not a number, so the extreme cases below state their expected values directly.
double Logistic(double x) { return std::exp(x) / (1.0 + std::exp(x)); }

// A model with only link settings, for the functions of eta.
std::unique_ptr<GZLRModel> LinkModel(GZLRModel::LinkFunction link, double k = 0.0,
                                     GZLRModel::DistType dist = GZLRModel::kNormal) {
    // There is no dictionary and no Setup here, so the target is not binary and means outside 0 to
    // 1 are returned as they are.
    auto model = std::make_unique<GZLRModel>();
    model->SetLinkFunction(link);
    model->SetLinkParameter(k);
    model->SetDistType(dist);
    return model;
}

void ExpectValue(double actual, double expected) {
    // System-missing is compared exactly because it is a marker. EXPECT_DOUBLE_EQ accepts
    // neighbouring doubles, and such a neighbour would no longer be recognised as missing.
    if (expected == kSysmis) {
        EXPECT_EQ(actual, kSysmis);
    } else {
        EXPECT_DOUBLE_EQ(actual, expected);
    }
}

TEST(GZLRModel, ConstructionDefaultsAndNames) {
    GZLRModel model;
    EXPECT_EQ(model.GetModelType(), 6);
    EXPECT_EQ(model.GetTrialsKind(), 0);
    // A count of -1 means no trials are given. It differs from 0, which is a usable count when it
    // comes from a record.
    EXPECT_EQ(model.GetTrialsValue(), -1);
    EXPECT_EQ(model.GetTrialsVar(), nullptr);
    EXPECT_EQ(model.GetOffsetKind(), 0);
    EXPECT_EQ(model.GetOffsetValue(), 0.0);
    EXPECT_EQ(model.GetLinkFunction(), GZLRModel::kIdentity);
    EXPECT_EQ(model.GetLinkParameter(), 0.0);
    EXPECT_EQ(model.GetDistType(), GZLRModel::kNormal);
    EXPECT_FALSE(model.IsBinaryTarget());
    EXPECT_EQ(model.GetMissingValuePolicy(), 0);
    // The numbers matter beyond display: BuildGoldenModel casts the codes of the reference file
    // straight to these enumerations, so renumbering them would select another distribution or
    // link.
    EXPECT_EQ(GZLRModel::DistTypeName(3), "Inverse Gaussian");
    EXPECT_EQ(GZLRModel::DistTypeName(4), "Negative binomial");
    EXPECT_EQ(GZLRModel::LinkFunctionName(1), "Complementary log-log");
    EXPECT_EQ(GZLRModel::LinkFunctionName(6), "Negative log-log");
    EXPECT_EQ(GZLRModel::LinkFunctionName(7), "Odds power");
}

TEST(GZLRModel, FirstTrialsAndOffsetSettingFixesTheKind) {
    DictVar n("n", ScoreDictVar::kNUMERIC_VAR);
    GZLRModel model;
    // A refused setting must not fix the kind. After these three refusals it is still 0, which is
    // why the value 10 can be accepted next.
    EXPECT_FALSE(model.SetTrialsValue(0));
    EXPECT_FALSE(model.SetTrialsValue(-3));
    EXPECT_FALSE(model.SetTrialsVar(nullptr));
    EXPECT_EQ(model.GetTrialsKind(), 0);
    EXPECT_TRUE(model.SetTrialsValue(10));
    // After the first accepted setting, neither another value nor a variable gets in. The later
    // checks show that kind 2, the value 10 and the null variable are untouched by the refused
    // calls.
    EXPECT_FALSE(model.SetTrialsValue(12));
    EXPECT_FALSE(model.SetTrialsVar(&n));
    EXPECT_EQ(model.GetTrialsKind(), 2);
    EXPECT_EQ(model.GetTrialsValue(), 10);
    EXPECT_EQ(model.GetTrialsVar(), nullptr);

    // Trials and offset are fixed independently of each other: the offset still accepts a variable
    // although the trials are already settled.
    EXPECT_TRUE(model.SetOffsetVar(&n));
    EXPECT_FALSE(model.SetOffsetValue(2.0));
    EXPECT_FALSE(model.SetOffsetVar(&n));
    EXPECT_EQ(model.GetOffsetKind(), 1);
    EXPECT_EQ(model.GetOffsetVar(), &n);
    EXPECT_EQ(model.GetOffsetValue(), 0.0);
}

// One point of an inverse link: k is the link parameter, which some links do not use, and an
// expected value of system-missing means that no mean exists there.
struct InverseCase {
    GZLRModel::LinkFunction link;
    double k;
    double eta;
    double expected;
};

// The cut-offs are 709 above and -708 below, applied to the argument of exp. The largest finite
// exp of a double is near 709.78, so 709.5 is already refused. What a cut-off yields depends on
// the link: the log link has no mean above it, while the logit tends to 1 there. The complementary
// log-log link nests two exponentials, so it saturates much earlier: exp(6.6) is about 735, past
// 708, and the mean is 1.
TEST(GZLRModel, InverseLinksWithTheirGuards) {
    const double e1 = std::exp(-1.0);
    // With t = exp(eta) the negative binomial mean is t / ((1 - t) k). At eta -1 and k 0.5 that is
    // 0.3679 / (0.6321 * 0.5), about 1.164, while at eta 0.5 it would be negative and is refused.
    // The power link is eta^(1/k): k = 3 takes -8 to -2, k = 2 has no real root of -4, and k = 0.5
    // squares -3 to 9. For odds power with k = 1 the odds are 1 + eta, so eta 1 gives 2 / 3, while
    // eta -3 gives odds of -2 and a quotient of 2, which is no probability.
    const InverseCase cases[] = {
        {GZLRModel::kIdentity, 0.0, 3.5, 3.5},
        {GZLRModel::kIdentity, 0.0, kSysmis, kSysmis},
        {GZLRModel::kLogit, 0.0, 0.0, 0.5},
        {GZLRModel::kLogit, 0.0, 710.0, 1.0},
        {GZLRModel::kLogit, 0.0, -709.0, 0.0},
        {GZLRModel::kLogit, 0.0, 1.5, Logistic(1.5)},
        {GZLRModel::kLog, 0.0, 709.5, kSysmis},
        {GZLRModel::kLog, 0.0, -708.5, 0.0},
        {GZLRModel::kLog, 0.0, 2.0, std::exp(2.0)},
        {GZLRModel::kLogComplement, 0.0, 1.0, 1.0 - std::exp(1.0)},  // negative, returned
        {GZLRModel::kLogComplement, 0.0, -710.0, 1.0},
        {GZLRModel::kLogComplement, 0.0, 709.5, kSysmis},
        {GZLRModel::kCLogLog, 0.0, 6.6, 1.0},  // exp(6.6) > 708
        {GZLRModel::kCLogLog, 0.0, -708.5, 0.0},
        {GZLRModel::kCLogLog, 0.0, 709.5, 1.0},
        {GZLRModel::kCLogLog, 0.0, 0.0, 1.0 - e1},
        {GZLRModel::kNegLogLog, 0.0, 0.0, e1},
        {GZLRModel::kNegLogLog, 0.0, 708.5, 1.0},
        {GZLRModel::kNegLogLog, 0.0, -709.5, 0.0},
        {GZLRModel::kNegLogLog, 0.0, -6.6, 0.0},  // exp(6.6) > 708
        {GZLRModel::kNegBinomial, 0.5, 0.0, kSysmis},  // t = 1
        {GZLRModel::kNegBinomial, 0.5, -1.0, e1 / ((1.0 - e1) * 0.5)},
        {GZLRModel::kNegBinomial, 0.5, 710.0, kSysmis},  // -1/k fails the sign check
        {GZLRModel::kNegBinomial, 0.5, -709.0, 0.0},
        {GZLRModel::kNegBinomial, 0.5, 0.5, kSysmis},  // negative mean
        {GZLRModel::kNegBinomial, 0.0, -1.0, kSysmis},  // k <= 0 has no mean
        {GZLRModel::kNegBinomial, -1.0, -1.0, kSysmis},
        {GZLRModel::kPower, 3.0, -8.0, -2.0},
        {GZLRModel::kPower, 3.0, 8.0, 2.0},
        {GZLRModel::kPower, 2.0, -4.0, kSysmis},
        {GZLRModel::kPower, 2.0, 9.0, 3.0},
        {GZLRModel::kPower, 0.0, 1.5, std::exp(1.5)},
        {GZLRModel::kPower, 0.0, 709.5, kSysmis},
        {GZLRModel::kPower, -1.0, 4.0, 0.25},
        {GZLRModel::kPower, -1.0, -2.0, -0.5},
        {GZLRModel::kPower, -1.0, 0.0, kSysmis},
        {GZLRModel::kPower, 0.5, -3.0, 9.0},  // no range check
        {GZLRModel::kOddsPower, 0.0, 0.3, Logistic(0.3)},
        {GZLRModel::kOddsPower, 0.0, 709.5, kSysmis},  // the exponent overflows
        {GZLRModel::kOddsPower, 1.0, 1.0, 2.0 / 3.0},
        {GZLRModel::kOddsPower, 1.0, -3.0, kSysmis},  // odds -2 give 2
        {GZLRModel::kProbit, 0.0, 0.0, 0.5},
        {GZLRModel::kProbit, 0.0, -40.0, 0.0},
        {static_cast<GZLRModel::LinkFunction>(42), 0.0, 0.0, kSysmis},
    };
    for (const InverseCase& c : cases) {
        // Puts link, k and eta into the failure message, since the rows share one assertion and
        // could not be told apart otherwise.
        SCOPED_TRACE("link " + std::to_string(c.link) + " k " + std::to_string(c.k) + " eta " + std::to_string(c.eta));
        ExpectValue(LinkModel(c.link, c.k)->GetInverseValue(c.eta), c.expected);
    }
}

TEST(GZLRModel, FixedTrialsScaleTheMeanAndTheInterval) {
    auto model = LinkModel(GZLRModel::kLogit, 0.0, GZLRModel::kBinomial);
    ASSERT_TRUE(model->SetTrialsValue(10));
    // The -1 says that the record brings no count; the fixed 10 is used in its place, so the mean
    // is 10 * 0.5 = 5.
    EXPECT_DOUBLE_EQ(model->GetMeanPred(0.0, -1), 5.0);
    const auto ci = model->GetCIMeanPred(0.0, 0.3, -1);
    // The bounds are formed on the scale of eta and then sent through the inverse link and scaled.
    // Here eta is 0 +/- 0.588, which gives about 3.57 and 6.43.
    EXPECT_DOUBLE_EQ(ci.first, 10.0 * Logistic(-kZ * 0.3));
    EXPECT_DOUBLE_EQ(ci.second, 10.0 * Logistic(kZ * 0.3));

    // Lower argument below -708 gives 0, upper above 709 gives missing, which is not scaled.
    auto log = LinkModel(GZLRModel::kLog, 0.0, GZLRModel::kBinomial);
    ASSERT_TRUE(log->SetTrialsValue(10));
    // A standard error of 400 puts the arguments at about -784 and 784, past both cut-offs.
    // Multiplying the missing bound by 10 would turn the marker into an ordinary number.
    const auto wide = log->GetCIMeanPred(0.0, 400.0, -1);
    EXPECT_EQ(wide.first, 0.0);
    EXPECT_EQ(wide.second, kSysmis);
    EXPECT_EQ(log->GetCIMeanPred(0.0, kSysmis, -1), std::make_pair(kSysmis, kSysmis));

    // Trials only scale the binomial distribution.
    auto poisson = LinkModel(GZLRModel::kLog, 0.0, GZLRModel::kPoisson);
    ASSERT_TRUE(poisson->SetTrialsValue(10));
    // Scaled by the 10 trials, this would be 10 * e instead of e.
    EXPECT_DOUBLE_EQ(poisson->GetMeanPred(1.0, -1), std::exp(1.0));
}

TEST(GZLRModel, TrialsVariableCountsTheRecordsTrials) {
    DictVar n("n", ScoreDictVar::kNUMERIC_VAR);
    auto model = LinkModel(GZLRModel::kLogit, 0.0, GZLRModel::kBinomial);
    ASSERT_TRUE(model->SetTrialsVar(&n));
    EXPECT_DOUBLE_EQ(model->GetMeanPred(0.4, 7), 7.0 * Logistic(0.4));
    // Zero trials is a valid count with a mean of 0, unlike the -1 tested next, which leaves no
    // mean at all.
    EXPECT_EQ(model->GetMeanPred(0.4, 0), 0.0);
    // No usable count on the record: no mean, no bounds.
    EXPECT_EQ(model->GetMeanPred(0.4, -1), kSysmis);
    EXPECT_EQ(model->GetCIMeanPred(0.4, 0.2, -1), std::make_pair(kSysmis, kSysmis));
    const auto ci = model->GetCIMeanPred(0.4, 0.2, 7);
    EXPECT_DOUBLE_EQ(ci.first, 7.0 * Logistic(0.4 - kZ * 0.2));
    EXPECT_DOUBLE_EQ(ci.second, 7.0 * Logistic(0.4 + kZ * 0.2));
}

TEST(GZLRModel, IntervalIsOrderedForDecreasingLinks) {
    auto logc = LinkModel(GZLRModel::kLogComplement);
    auto ci = logc->GetCIMeanPred(-0.5, 0.2, -1);
    // The log-complement link falls as eta rises, so the larger argument belongs to the lower
    // bound. Here -0.108 gives about 0.102 and -0.892 gives about 0.590.
    EXPECT_DOUBLE_EQ(ci.first, 1.0 - std::exp(-0.5 + kZ * 0.2));
    EXPECT_DOUBLE_EQ(ci.second, 1.0 - std::exp(-0.5 - kZ * 0.2));
    EXPECT_LT(ci.first, ci.second);
    // The missing bound of a decreasing link stays on its side: eta + z s above 709 has no
    // value and is the lower bound.
    ci = logc->GetCIMeanPred(708.0, 1.0, -1);
    // 708 + 1.96 = 709.96 is above 709, so this side has no value. Ordering the pair by number
    // must not move the marker to the other side, where it would be taken for a missing upper
    // bound.
    EXPECT_EQ(ci.first, kSysmis);
    // The argument on this side is 708 - 1.96 = 706.04, still below the cut-off. -expm1(x) is 1 -
    // exp(x), so the bound is finite though hugely negative.
    EXPECT_DOUBLE_EQ(ci.second, -std::expm1(708.0 - kZ));

    // A power of -1 makes the inverse link 1 / eta, which decreases on either side of its pole at
    // 0. For eta 2 +/- 0.196 the bounds are about 0.455 and 0.554.
    auto inverse = LinkModel(GZLRModel::kPower, -1.0);
    ci = inverse->GetCIMeanPred(2.0, 0.1, -1);
    EXPECT_DOUBLE_EQ(ci.first, 1.0 / (2.0 + kZ * 0.1));
    EXPECT_DOUBLE_EQ(ci.second, 1.0 / (2.0 - kZ * 0.1));
    // Across the pole the bounds still come out as (min, max).
    ci = inverse->GetCIMeanPred(0.1, 1.0, -1);
    // eta runs from -1.86 to 2.06, and the reciprocals are about -0.538 and 0.485. They are
    // already in order, so swapping the sides just because the link decreases would be wrong here;
    // the two values have to be compared.
    EXPECT_DOUBLE_EQ(ci.first, 1.0 / (0.1 - kZ));
    EXPECT_DOUBLE_EQ(ci.second, 1.0 / (0.1 + kZ));

    // Increasing links keep (eta - z s, eta + z s).
    auto log = LinkModel(GZLRModel::kLog);
    ci = log->GetCIMeanPred(1.0, 0.5, -1);
    EXPECT_DOUBLE_EQ(ci.first, std::exp(1.0 - kZ * 0.5));
    EXPECT_DOUBLE_EQ(ci.second, std::exp(1.0 + kZ * 0.5));
}

// A data dictionary with target y, covariate x, offset variable off and trials variable n; a
// binary target gets the labelled values given.
std::unique_ptr<GZLRModel> SmallModel(const std::vector<double>& targetLabels, bool markBinary) {
    auto model = std::make_unique<GZLRModel>();
    // The dictionary and its variables are created with new and handed on as raw pointers. This
    // function does not delete them, and later helpers reach them again through GetDictionary().
    auto* data = new BaseDictionary();
    auto* y = new DictVar("y", ScoreDictVar::kNUMERIC_VAR);
    // The label text starts with v and so differs from the value. That lets the Setup test see
    // whether category names are made from the values or from the labels.
    for (double v : targetLabels) y->AddScoreValueLabel(new NumericValue(v), "v" + std::to_string(v));
    data->AddVar("y", y);
    data->AddVar("x", new DictVar("x", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("off", new DictVar("off", ScoreDictVar::kNUMERIC_VAR));
    data->AddVar("n", new DictVar("n", ScoreDictVar::kNUMERIC_VAR));
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar("y"));
    // This only marks the target. Setup decides from the number of labelled values whether the
    // model really becomes binary, so IsBinaryTarget is checked after it.
    model->SetBinaryTarget(markBinary);
    return model;
}

TEST(GZLRModel, SetupTakesCategoriesOnlyFromAMarkedBinaryTarget) {
    auto binary = SmallModel({1000001.0, 1000002.0}, true);
    ASSERT_TRUE(binary->Setup());
    EXPECT_TRUE(binary->IsBinaryTarget());
    // The names come from the values with all their digits. Six significant digits would write
    // both 1000001 and 1000002 as 1e+06, and the two categories could no longer be told apart by
    // name.
    EXPECT_EQ(binary->GetCategoryVector(), (RegressionModel::NameIndexVector{{"1000001", 0}, {"1000002", 1}}));
    ASSERT_NE(binary->GetFirstCategoryValue(), nullptr);
    EXPECT_EQ(binary->GetFirstCategoryValue()->GetDouble(), 1000001.0);
    EXPECT_EQ(binary->GetSecondCategoryValue()->GetDouble(), 1000002.0);

    // A count target with labelled values is not binary unless marked.
    auto count = SmallModel({0.0, 1.0, 2.0}, false);
    ASSERT_TRUE(count->Setup());
    EXPECT_FALSE(count->IsBinaryTarget());
    EXPECT_EQ(count->GetCategoryVector(), (RegressionModel::NameIndexVector{{"GZLRdummy", 0}}));
    EXPECT_EQ(count->GetFirstCategoryValue(), nullptr);

    // Three labelled values cannot form a binary target, so Setup reports failure and does not
    // pick two of them.
    EXPECT_FALSE(SmallModel({0.0, 1.0, 2.0}, true)->Setup());

    // Marked binary without labels: the dummy row, scored as a continuous mean.
    auto unlabelled = SmallModel({}, true);
    ASSERT_TRUE(unlabelled->Setup());
    EXPECT_FALSE(unlabelled->IsBinaryTarget());
}

TEST(GZLRModel, BinaryTargetMeanOutsideTheUnitIntervalIsMissing) {
    auto model = SmallModel({1.0, 0.0}, true);
    model->SetLinkFunction(GZLRModel::kIdentity);
    ASSERT_TRUE(model->Setup());
    EXPECT_EQ(model->GetMeanPred(1.2, -1), kSysmis);
    EXPECT_EQ(model->GetMeanPred(-0.1, -1), kSysmis);
    EXPECT_EQ(model->GetMeanPred(0.5, -1), 0.5);
    // The ends of the interval belong to it: a probability of exactly 1 is kept, while 1.2 and
    // -0.1 are refused.
    EXPECT_EQ(model->GetMeanPred(1.0, -1), 1.0);
    // The link is changed after Setup without setting up again, so GetMeanPred has to read it at
    // the time of the call.
    model->SetLinkFunction(GZLRModel::kLog);
    EXPECT_EQ(model->GetMeanPred(709.5, -1), kSysmis);
    EXPECT_EQ(model->GetMeanPred(0.1, -1), kSysmis);  // exp(0.1) > 1
    model->SetLinkFunction(GZLRModel::kLogComplement);
    // The mean would be 1 - e, about -1.718. The link itself returns such a value; it is the
    // binary target that makes it missing.
    EXPECT_EQ(model->GetMeanPred(1.0, -1), kSysmis);

    // Not binary: the same means are used as they are.
    auto count = SmallModel({1.0, 0.0}, false);
    count->SetLinkFunction(GZLRModel::kLogComplement);
    ASSERT_TRUE(count->Setup());
    EXPECT_DOUBLE_EQ(count->GetMeanPred(1.0, -1), 1.0 - std::exp(1.0));
}

std::unique_ptr<CaseRecord> Record(const std::vector<std::pair<std::string, double>>& values) {
    auto record = std::make_unique<CaseRecord>();
    // A value of system-missing still adds the variable, so the record then holds a missing value
    // and does not lack the name.
    for (const auto& [name, x] : values) record->Add(name, new NumericValue(x));
    return record;
}

// eta = 0.5 + 2 x (+ offset), covariance [[0.04, 0.01], [0.01, 0.09]].
std::unique_ptr<GZLRModel> OffsetTrialsModel() {
    auto model = SmallModel({}, false);
    model->SetDistType(GZLRModel::kBinomial);
    model->SetLinkFunction(GZLRModel::kLogit);
    EXPECT_TRUE(model->AddPredictor("x"));
    EXPECT_TRUE(model->SetVarRole("x", ScoreModel::kRoleCovariate));
    // The offset needs this role as well as the SetOffsetVar call below. It is never added with
    // AddPredictor, since it has no beta and no exponent.
    EXPECT_TRUE(model->SetVarRole("off", RegressionModel::kRoleOffset));
    EXPECT_TRUE(model->SetTrialsVar(model->GetDictionary()->GetVar("n")));
    EXPECT_TRUE(model->SetOffsetVar(model->GetDictionary()->GetVar("off")));
    model->AddParameter("p0", "Intercept");
    model->AddParameter("p1", "x");
    EXPECT_TRUE(model->Setup());
    // The parameter table exists only after Setup, so betas cannot be filled in any earlier.
    model->GetParamTable()->GetCell(0, 0)->SetBeta(0.5);
    model->GetParamTable()->GetCell(0, 1)->SetBeta(2.0);
    // Ties p1 to x with exponent 1. No cell is set for p0, which makes it the intercept.
    model->GetPPCMatrix()->SetCell("p1", "x", new NumericValue(1.0));
    PCovMatrix* cov = model->CreatePCovMatrix();
    cov->SetCell("p0", "p0", 0.04);
    // Each pair of parameters is given once. The matrix is symmetric, so this 0.01 enters the
    // variance twice.
    cov->SetCell("p0", "p1", 0.01);
    cov->SetCell("p1", "p1", 0.09);
    // Comes last, once betas, exponents and covariances are in place.
    model->FinishSetup();
    return model;
}

TEST(GZLRModel, SetupAppendsTheOffsetThenTheTrialsVariable) {
    auto model = OffsetTrialsModel();
    // The base count covers just the predictors that were added, here x. The offset and trials
    // variables follow it in the list, and the exponent matrix keeps its one column, so neither of
    // them can enter a parameter's term.
    EXPECT_EQ(model->GetBasePredictorCount(), 1);
    const auto& vars = model->GetPredictorVars();
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[1]->GetName(), "off");
    EXPECT_EQ(vars[2]->GetName(), "n");
    EXPECT_EQ(model->GetPPCMatrix()->GetNumOfColumns(), 1);
    EXPECT_EQ(model->GetPredictorRoles()[1], RegressionModel::kRoleOffset);
}

TEST(GZLRModel, LinearPredictorAddsTheOffsetAndTruncatesTrials) {
    auto model = OffsetTrialsModel();
    // Starts as true so that the check after the call proves LinearPredictor has cleared it.
    bool missing = true;
    double eta = 0.0, s = 0.0;
    int n = 0;
    auto record = Record({{"x", 1.5}, {"off", -0.25}, {"n", 7.9}});
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
    EXPECT_FALSE(missing);
    // The slope adds 2 * 1.5 = 3 and the offset enters with a fixed coefficient of 1, so eta is
    // 3.25.
    EXPECT_DOUBLE_EQ(eta, 0.5 + 3.0 - 0.25);
    // 0.04 + 0.03 + 0.2025 = 0.2725, whose root is about 0.522. The offset is a known constant and
    // adds nothing to the error.
    EXPECT_DOUBLE_EQ(s, std::sqrt(0.04 + 2 * 0.01 * 1.5 + 0.09 * 1.5 * 1.5));
    // 7.9 is cut to 7; rounding would give 8 and a different mean.
    EXPECT_EQ(n, 7);
    EXPECT_DOUBLE_EQ(model->GetMeanPred(eta, n), 7.0 * Logistic(3.25));

    // x = 0 drops the slope from eta and from the standard error; a later record is read the
    // same way.
    record = Record({{"x", 0.0}, {"off", 1.0}, {"n", 3.0}});
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
    EXPECT_DOUBLE_EQ(eta, 1.5);
    // Only the intercept's variance remains: the root of 0.04 is 0.2.
    EXPECT_DOUBLE_EQ(s, 0.2);
    EXPECT_EQ(n, 3);

    // Only the prediction: no standard error.
    model->SetPredictionOnly(true);
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
    // eta is computed as before, but s is written as 0, so the 0.2 of the previous call is not
    // left behind.
    EXPECT_EQ(s, 0.0);
    model->SetPredictionOnly(false);

    // A missing trials count fails the record under policy 1 (no replacement anywhere).
    EXPECT_EQ(model->GetMissingValuePolicy(), 1);
    // 42 is a marker: a failed call must leave eta as it was, and the check below looks for it.
    eta = 42.0;
    record = Record({{"x", 1.0}, {"off", 0.0}, {"n", kSysmis}});
    const AkScore::AkStatus status = model->LinearPredictor(record.get(), false, missing, eta, s, n);
    EXPECT_FALSE(status.IsOK());
    EXPECT_EQ(status.GetErrorCode(), GenRegStatus::kInvalidRecord);
    EXPECT_TRUE(missing);
    EXPECT_EQ(eta, 42.0);
    EXPECT_EQ(model->LinearPredictor(nullptr, false, missing, eta, s, n).GetErrorCode(), GenRegStatus::kInvalidRecord);

    // Without validation a missing offset leaves no mean and an unusable count no trials.
    model->SetScoreCaseValidationCheck(false);
    // 1e300 cannot be held in an int, so the count becomes -1 and is not converted.
    record = Record({{"x", 1.0}, {"off", kSysmis}, {"n", 1e300}});
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
    EXPECT_EQ(eta, kSysmis);
    EXPECT_EQ(n, -1);
    // eta and n are both unusable here. The marker has to pass through as missing and must not be
    // scaled or sent through the link.
    EXPECT_EQ(model->GetMeanPred(eta, n), kSysmis);
    EXPECT_EQ(model->GetCIMeanPred(eta, s, n), std::make_pair(kSysmis, kSysmis));
}

// eta = 0.25 - 0.5 x^2 under the log link; x may have a missing replacement of 2.
std::unique_ptr<GZLRModel> PolicyModel(bool replacement, int policy) {
    auto model = SmallModel({}, false);
    // The replacement is attached before Setup. Without it, a model left at policy 0 ends up with
    // policy 1, as the policy table further down shows.
    if (replacement) {
        auto* x = static_cast<DictVar*>(model->GetDictionary()->GetVar("x"));
        auto* stats = new VarStats(0.0, 10.0, 9.0, 1.0);
        const NumericValue value(2.0);
        stats->SetMissingReplacement(&value);
        x->SetVarStats(stats);
    }
    model->SetLinkFunction(GZLRModel::kLog);
    EXPECT_TRUE(model->AddPredictor("x"));
    EXPECT_TRUE(model->SetVarRole("x", ScoreModel::kRoleCovariate));
    model->AddParameter("p0", "Intercept");
    model->AddParameter("p1", "x");
    EXPECT_TRUE(model->Setup());
    model->GetParamTable()->GetCell(0, 0)->SetBeta(0.25);
    model->GetParamTable()->GetCell(0, 1)->SetBeta(-0.5);
    // The exponent 2 turns the x term into x squared, so a replacement has to be made before the
    // power is taken.
    model->GetPPCMatrix()->SetCell("p1", "x", new NumericValue(2.0));
    // A negative argument leaves the policy as constructed. Another one is set before FinishSetup,
    // so the test can also see whether finishing the model changes it.
    if (policy >= 0) model->SetMissingValuePolicy(policy);
    model->FinishSetup();
    return model;
}

TEST(GZLRModel, PolicyZeroReplacesACovariateByItsMissingReplacement) {
    // x has a missing replacement of 2 and a mean of 9; only the replacement is used.
    auto model = PolicyModel(true, -1);
    EXPECT_EQ(model->GetMissingValuePolicy(), 0);

    bool missing = true;
    // s starts at 1 and n at 0, so the values 0 and -1 checked below must have been written by the
    // call.
    double eta = 0.0, s = 1.0;
    int n = 0;
    auto record = Record({{"x", kSysmis}});
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
    EXPECT_FALSE(missing);
    // 0.25 - 0.5 * 4 = -1.75. With the mean of 9 in place of the replacement it would be -40.25.
    EXPECT_DOUBLE_EQ(eta, 0.25 - 0.5 * 4.0);
    EXPECT_EQ(s, 0.0);  // no covariance matrix
    EXPECT_EQ(n, -1);   // no trials variable
}

TEST(GZLRModel, LaterRecordsAllocateNothing) {
    auto model = OffsetTrialsModel();
    auto first = Record({{"x", 1.5}, {"off", -0.25}, {"n", 7.9}});
    auto second = Record({{"x", 0.5}, {"off", 0.75}, {"n", 4.0}});
    bool missing = true;
    double eta = 0.0, s = 0.0;
    int n = 0;
    // The first record is scored outside the counted block, because buffers may still be allocated
    // at that point. The claim is about the records that follow.
    ASSERT_TRUE(model->LinearPredictor(first.get(), false, missing, eta, s, n).IsOK());
    long allocations = 0;
    {
        // The counter lives in its own block, so its count covers the scoring calls and the checks
        // after the block run without it. Results go into plain variables, and Count() is read
        // before the first EXPECT, as the test macros may allocate too.
        AllocationCounting::ArmedCounter counter;
        const bool ok = model->LinearPredictor(second.get(), false, missing, eta, s, n).IsOK() &&
                        model->LinearPredictor(first.get(), false, missing, eta, s, n).IsOK();
        const auto ci = model->GetCIMeanPred(eta, s, n);
        const double mean = model->GetMeanPred(eta, n);
        allocations = counter.Count();
        EXPECT_TRUE(ok);
        EXPECT_LE(ci.first, mean);
    }
    EXPECT_EQ(allocations, 0);
    // The record scored last was the first one, so eta must be its 3.25 again. The second record
    // would leave 0.5 + 1 + 0.75 = 2.25.
    EXPECT_DOUBLE_EQ(eta, 3.25);
}

TEST(GZLRModel, DisplayNamesDistributionLinkAndOffset) {
    auto model = OffsetTrialsModel();
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("Begin display of GZLRModel"), std::string::npos);
    EXPECT_NE(text.find("Distribution: Binomial, events and trials: Trials variable = n"), std::string::npos);
    EXPECT_NE(text.find("Link function: Logit\n"), std::string::npos);
    EXPECT_NE(text.find("Offset variable = off"), std::string::npos);
    EXPECT_NE(text.find("Begin display of RegressionModel"), std::string::npos);
    EXPECT_NE(text.find("End display of GZLRModel"), std::string::npos);

    auto power = LinkModel(GZLRModel::kPower, 0.5, GZLRModel::kGamma);
    power->SetOffsetValue(-2.0);
    std::ostringstream powerOut;
    power->Display(powerOut);
    // One string across three lines also fixes their order and that nothing stands between them;
    // separate searches would not.
    EXPECT_NE(powerOut.str().find("Distribution: Gamma\nLink function: Power  Link parameter = 0.5\nOffset value = -2"),
              std::string::npos);
}

TEST(GZLRModel, MissingValuePoliciesThroughGetScore) {
    enum class Start { kNone, kReused, kOther };
    // The replaced x of 2 gives eta = -1.75 and a mean of about 0.174.
    const double replaced = std::exp(0.25 - 0.5 * 4.0);
    const double asNumber = std::exp(0.25 - 0.5 * kSysmis * kSysmis);  // validation off: S enters as a number
    const struct {
        const char* name;
        bool replacement;
        int policy;  // set before FinishSetup; -1 keeps the constructed 0
        bool validation;
        Start start;
        int policyAfter;
        long code;
        double prediction;  // kSysmis for missing, 42 for left as it was
    } cases[] = {
        {"0 with a replacement", true, -1, true, Start::kNone, 0, 0, replaced},
        {"0 with a replacement, reused result", true, -1, true, Start::kReused, 0, 0, replaced},
        {"0 without a replacement acts as 1", false, -1, true, Start::kNone, 1, 90029, kSysmis},
        {"1, reused result", true, 1, true, Start::kReused, 1, 90029, kSysmis},
        {"1, result of another type", true, 1, true, Start::kOther, 1, 90029, kSysmis},
        {"2 leaves the prediction", true, 2, true, Start::kReused, 2, 90029, 42.0},
        {"validation off", false, 1, false, Start::kReused, 1, 0, asNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = PolicyModel(c.replacement, c.policy);
        model->SetScoreCaseValidationCheck(c.validation);
        EXPECT_EQ(model->GetMissingValuePolicy(), c.policyAfter);
        ScoreResult* result = nullptr;
        ScoreValue* reused = nullptr;
        if (c.start == Start::kReused) {
            // The prediction object is remembered so the last check can show it was reused. This
            // is tested for failing records too, where its value is blanked or kept but the object
            // stays.
            auto* lr = new LRResult(nullptr);
            reused = new NumericValue(42.0);
            lr->SetPrediction(reused);
            result = lr;
        } else if (c.start == Start::kOther) {
            // A result of the wrong type must be exchanged even when the record then fails, so the
            // type is checked below before the prediction is read.
            result = new MLRResult(nullptr);
            result->SetPrediction(new NumericValue(42.0));
        }
        auto record = Record({{"x", kSysmis}});
        const AkScore::AkStatus status = model->GetScore(record.get(), result, false);
        // Turns a status into one number, with 0 for success, so that both outcomes fit the same
        // table column.
        EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), c.code);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), c.prediction);
        if (reused != nullptr) {
            EXPECT_EQ(result->GetPrediction(), reused);
        }
        delete result;
    }
}

TEST(GZLRModel, GetScoreWritesTheMeanWithItsErrorAndInterval) {
    auto model = OffsetTrialsModel();
    auto record = Record({{"x", 1.5}, {"off", -0.25}, {"n", 7.9}});
    bool missing = true;
    double eta = 0.0, s = 0.0;
    int n = 0;
    // Computes eta, s and n separately, so that what GetScore writes can be compared with the
    // functions it should agree with.
    ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());

    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR);
    auto* lr = static_cast<LRResult*>(result);
    EXPECT_EQ(lr->GetPrediction()->GetDouble(), model->GetMeanPred(eta, n));
    // The stored error belongs to eta, not to the mean: it is about 0.522, while the mean is about
    // 6.74 events out of 7 trials.
    EXPECT_EQ(lr->GetStdDev(), s);
    EXPECT_EQ(lr->GetCIBottom(), model->GetCIMeanPred(eta, s, n).first);
    EXPECT_EQ(lr->GetCITop(), model->GetCIMeanPred(eta, s, n).second);

    // A reused result keeps its prediction object; a record (of the same layout) that fails
    // (policy 1: no replacement) gets the missing prediction and 90029.
    const ScoreValue* held = lr->GetPrediction();
    auto failing = Record({{"x", kSysmis}, {"off", -0.25}, {"n", 7.9}});
    EXPECT_EQ(model->GetScore(failing.get(), result, false).GetErrorCode(), GenRegStatus::kInvalidRecord);
    EXPECT_EQ(result, lr);
    EXPECT_EQ(lr->GetPrediction(), held);
    EXPECT_EQ(lr->GetPrediction()->GetDouble(), kSysmis);

    // A null record leaves the result alone.
    EXPECT_EQ(model->GetScore(nullptr, result, false).GetErrorCode(), GenRegStatus::kInvalidRecord);
    EXPECT_EQ(result, lr);
    delete result;
}

// A target of the labels (binary when marked) with eta = b0 + x under the link.
std::unique_ptr<GZLRModel> LinkModel(const std::vector<double>& targetLabels, bool binary,
                                     GZLRModel::LinkFunction link, double b0) {
    // Shares its name with the helper for bare link settings. A call with four arguments selects
    // this one, even with {} for the labels, because the other takes at most three.
    auto model = SmallModel(targetLabels, binary);
    model->SetLinkFunction(link);
    EXPECT_TRUE(model->AddPredictor("x"));
    EXPECT_TRUE(model->SetVarRole("x", ScoreModel::kRoleCovariate));
    model->AddParameter("p0", "Intercept");
    model->AddParameter("p1", "x");
    EXPECT_TRUE(model->Setup());
    model->GetParamTable()->GetCell(0, 0)->SetBeta(b0);
    // With a slope of 1, x shifts eta directly: a record with x = 0 has eta = b0, so b0 alone can
    // place the model beyond a cut-off.
    model->GetParamTable()->GetCell(0, 1)->SetBeta(1.0);
    model->GetPPCMatrix()->SetCell("p1", "x", new NumericValue(1.0));
    model->FinishSetup();
    return model;
}

// A binary target 1, 0 with eta = b0 + x under the link.
std::unique_ptr<GZLRModel> BinaryModel(GZLRModel::LinkFunction link, double b0) {
    // The order of the labels counts, not their size: 1 comes first, so the mean is the
    // probability of 1.
    return LinkModel({1.0, 0.0}, true, link, b0);
}

// A mean the inverse link cannot give (exp(709.5) past the double range under the log link: a
// missing mean) refuses the record with one code, 90027, and a missing prediction, whether the
// target is binary (a probability) or not (a count).
TEST(GZLRModel, AMeanTheInverseLinkCannotGiveIsRefusedWithOneCode) {
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary target" : "count target");
        // Both branches name the vector type, because a braced list cannot stand in a conditional
        // expression.
        auto model = LinkModel(binary ? std::vector<double>{1.0, 0.0} : std::vector<double>{}, binary,
                               GZLRModel::kLog, 709.5);
        auto record = Record({{"x", 0.0}});
        ScoreResult* result = nullptr;
        EXPECT_EQ(model->GetScore(record.get(), result, false).GetErrorCode(), ScoreStatus::kNoMissingValueFallback);
        ASSERT_NE(result, nullptr);
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), kSysmis);
        if (!binary) {
            // Just inside the range the count's mean is exp(700) (1.0142320547350045e304).
            auto inside = LinkModel({}, false, GZLRModel::kLog, 700.0);
            // The result still holds the missing prediction of the refused record, so this also
            // shows that a later good record overwrites it.
            ASSERT_TRUE(inside->GetScore(record.get(), result, false).IsOK());
            // The tolerance is scaled by the value. Neighbouring doubles near 1e304 are themselves
            // about 1e288 apart, so a small absolute tolerance would demand an exact match.
            EXPECT_NEAR(result->GetPrediction()->GetDouble(), 1.0142320547350045e304, 1e-14 * 1.0142320547350045e304);
        }
        delete result;
    }
}

TEST(GZLRModel, BinaryTargetPredictsACategoryWithBothProbabilities) {
    auto model = BinaryModel(GZLRModel::kLogit, 0.0);
    ScoreResult* result = new LRResult(nullptr);  // of another type: replaced
    auto half = Record({{"x", 0.0}});
    ASSERT_TRUE(model->GetScore(half.get(), result, false).IsOK());
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR);
    auto* mlr = static_cast<MLRResult*>(result);
    // A mean of exactly 0.5 predicts the first category.
    EXPECT_EQ(mlr->GetPrediction()->GetDouble(), 1.0);
    ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
    EXPECT_EQ(mlr->GetAllValuePercent()[0].first->GetDouble(), 1.0);
    // The first pair holds the mean itself and the second its complement, in the order of the
    // labels.
    EXPECT_EQ(mlr->GetAllValuePercent()[0].second, 0.5);
    EXPECT_EQ(mlr->GetAllValuePercent()[1].first->GetDouble(), 0.0);
    EXPECT_EQ(mlr->GetAllValuePercent()[1].second, 0.5);

    // Reused: the pairs and the prediction are updated in place.
    const ScoreValue* held = mlr->GetPrediction();
    // This is the logit of 0.4999, so the mean falls just below one half and the second category
    // must win.
    const double x = std::log(0.4999 / 0.5001);
    auto below = Record({{"x", x}});
    ASSERT_TRUE(model->GetScore(below.get(), result, false).IsOK());
    EXPECT_EQ(mlr->GetPrediction(), held);
    EXPECT_EQ(mlr->GetPrediction()->GetDouble(), 0.0);
    ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
    EXPECT_NEAR(mlr->GetAllValuePercent()[0].second, 0.4999, 1e-15);
    EXPECT_NEAR(mlr->GetAllValuePercent()[1].second, 0.5001, 1e-15);
    // The confidence is the probability of the predicted category, 0.5001, and not that of the
    // first one.
    EXPECT_NEAR(mlr->GetConfidence(), 0.5001, 1e-15);

    // A missing mean (log link far up) is a missing prediction and 90027, the code of a
    // target that is not binary.
    auto log = BinaryModel(GZLRModel::kLog, 709.5);
    // Another model writes into the same result here, which now holds the prediction of the
    // previous record. That value must be blanked so it cannot be taken for this record's.
    ASSERT_EQ(log->GetScore(half.get(), result, false).GetErrorCode(), ScoreStatus::kNoMissingValueFallback);
    EXPECT_EQ(mlr->GetPrediction(), held);
    EXPECT_EQ(mlr->GetPrediction()->GetDouble(), kSysmis);

    // Prediction only: no pairs in a new result.
    model->SetPredictionOnly(true);
    // A new result is needed for this check, since the reused one already holds two pairs from the
    // earlier records.
    ScoreResult* fresh = nullptr;
    ASSERT_TRUE(model->GetScore(half.get(), fresh, false).IsOK());
    EXPECT_TRUE(static_cast<MLRResult*>(fresh)->GetAllValuePercent().empty());
    EXPECT_EQ(fresh->GetPrediction()->GetDouble(), 1.0);
    delete fresh;
    delete result;
}

// ---- Models rebuilt from R's fits ----

// Relative difference with a floor for values near zero.
void ExpectClose(double actual, double expected, double tolerance, const char* what) {
    // For an expected 250 and a tolerance of 1e-12 the allowed difference is 2.5e-10. For an
    // expected 0 the floor leaves about 1e-312, so the value must in effect be exact.
    EXPECT_NEAR(actual, expected, tolerance * std::max(std::fabs(expected), 1e-300)) << what;
}

// A category text of the reference file as a number, read in the classic locale.
double NumberOf(const std::string& text) {
    std::istringstream in(text);
    // The locale must be set before reading. Under one with a decimal comma, 1.5 would stop at the
    // point and give 1. Text that is not a number gives 0.
    in.imbue(std::locale::classic());
    double x = 0.0;
    in >> x;
    return x;
}

// Turns one fit of the reference file into a model ready to score. Settings and names come first,
// Setup then creates the tables, the betas, exponents and covariances are copied in, and
// FinishSetup completes it. Failed steps are reported with EXPECT, so the function still returns a
// model and the caller's comparisons show the consequences.
std::unique_ptr<GZLRModel> BuildGoldenModel(const GoldenFits::Model& m) {
    auto model = std::make_unique<GZLRModel>();
    auto* data = new BaseDictionary();
    auto* a = new DictVar("a", ScoreDictVar::kNUMERIC_VAR);
    a->SetMLevel(ScoreDictVar::NOMINAL);
    for (double level : {1.0, 2.0, 3.0}) a->AddScoreValueLabel(new NumericValue(level), std::to_string(level));
    data->AddVar("a", a);
    // Every model gets all of these variables, whether it uses them or not, so that offset and
    // trials names from the file can be found in the dictionary.
    for (const char* name : {"x1", "x2", "x2sq", "n", "lexp"}) data->AddVar(name, new DictVar(name, ScoreDictVar::kNUMERIC_VAR));
    auto* target = new DictVar(m.target, ScoreDictVar::kNUMERIC_VAR);
    // The order of the file's categories decides which one is first, and with it whose probability
    // the mean is. A fit without categories adds no labels and is not marked binary below.
    for (const std::string& c : m.categories) target->AddScoreValueLabel(new NumericValue(NumberOf(c)), c);
    data->AddVar(m.target, target);
    model->SetScoreDictionary(data);
    EXPECT_TRUE(model->SetTargetVar(m.target));
    model->SetBinaryTarget(!m.categories.empty());
    model->SetDistType(static_cast<GZLRModel::DistType>(m.familyCode));
    model->SetLinkFunction(static_cast<GZLRModel::LinkFunction>(m.linkCode));
    model->SetLinkParameter(m.linkParameter);
    for (const GoldenFits::Predictor& predictor : m.predictors) {
        EXPECT_TRUE(model->AddPredictor(predictor.name));
        EXPECT_TRUE(
            model->SetVarRole(predictor.name, predictor.factor ? ScoreModel::kRoleFactor : ScoreModel::kRoleCovariate));
    }
    // The offset needs both its role and the variable, before Setup. With another kind in the file
    // neither is set and the model keeps an offset of 0.
    if (m.offsetKind == "variable") {
        EXPECT_TRUE(model->SetVarRole(m.offsetValue, RegressionModel::kRoleOffset));
        EXPECT_TRUE(model->SetOffsetVar(data->GetVar(m.offsetValue)));
    }
    // A count held in a data column is read from each record, while a fixed one is parsed here.
    // stoi throws on text that does not start with a number, which ends the test.
    if (m.trialsKind == "variable") {
        EXPECT_TRUE(model->SetTrialsVar(data->GetVar(m.trialsValue)));
    } else if (m.trialsKind == "fixed") {
        EXPECT_TRUE(model->SetTrialsValue(std::stoi(m.trialsValue)));
    }
    for (const GoldenFits::Parameter& p : m.parameters) EXPECT_TRUE(model->AddParameter(p.name, p.name));
    EXPECT_TRUE(model->Setup());
    EXPECT_EQ(model->IsBinaryTarget(), !m.categories.empty());
    // A single dependent row is used, row 0, and the position of a beta in the file is its column,
    // so betas and parameters must be listed in the same order.
    for (size_t j = 0; j < m.betas.size(); ++j) model->GetParamTable()->GetCell(0, static_cast<int>(j))->SetBeta(m.betas[j]);
    for (const GoldenFits::PPCell& cell : m.ppCells) {
        // The file refers to a parameter by position while the matrix wants its name. at() throws
        // on a position out of range, so a damaged file cannot fill a wrong cell unnoticed.
        EXPECT_TRUE(model->GetPPCMatrix()->SetCell(m.parameters.at(static_cast<size_t>(cell.parameter)).name, cell.predictor,
                                                   new NumericValue(cell.value)));
    }
    PCovMatrix* cov = model->CreatePCovMatrix();
    for (size_t i = 0; i < m.cov.size(); ++i) {
        // Walks the lower triangle with the diagonal, so each pair is set once. The second
        // condition stops at the end of a row that is shorter than the triangle needs.
        for (size_t j = 0; j <= i && j < m.cov[i].size(); ++j) {
            cov->SetCell(m.parameters.at(i).name, m.parameters.at(j).name, m.cov[i][j]);
        }
    }
    EXPECT_TRUE(model->FinishSetup());
    return model;
}

TEST(GZLRModelGolden, MatchesRsGlmPredictions) {
    const GoldenFits::File& golden = GoldenFits::Scoring();
    int models = 0;
    for (const GoldenFits::Model& m : golden.models) {
        // Other kinds of fit in the file, such as the lm one, belong to other models and are
        // passed over without being counted.
        if (m.kind != "glm" && m.kind != "negbin") continue;
        SCOPED_TRACE("model " + m.id);
        ++models;
        auto model = BuildGoldenModel(m);
        // An empty list would let the loop below pass without comparing anything.
        ASSERT_FALSE(m.preds.empty());
        for (const GoldenFits::Pred& p : m.preds) {
            SCOPED_TRACE("row " + std::to_string(p.row));
            std::vector<std::pair<std::string, double>> values;
            // Each column of the file goes into the record, so the model has to pick its own
            // variables by name and ignore the rest.
            for (const std::string& column : golden.columns) values.emplace_back(column, golden.Value(static_cast<size_t>(p.row), column));
            auto record = Record(values);
            bool missing = true;
            double eta = 0.0, s = 0.0;
            int n = 0;
            ASSERT_TRUE(model->LinearPredictor(record.get(), false, missing, eta, s, n).IsOK());
            ExpectClose(eta, p.eta, 1e-12, "eta");
            ExpectClose(s, p.se, 1e-9, "se");
            ExpectClose(model->GetMeanPred(eta, n), p.mean, 1e-12, "mean");
            const auto ci = model->GetCIMeanPred(eta, s, n);
            // The stored bounds are on the scale of the mean, so this checks the inverse link, the
            // trials and the order of the two sides together.
            ExpectClose(ci.first, p.lower, 1e-10, "lower");
            ExpectClose(ci.second, p.upper, 1e-10, "upper");

            // The same record through GetScore.
            ScoreResult* result = nullptr;
            ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
            if (model->IsBinaryTarget()) {
                ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MLR);
                const auto* mlr = static_cast<const MLRResult*>(result);
                ASSERT_EQ(mlr->GetAllValuePercent().size(), 2u);
                ExpectClose(mlr->GetAllValuePercent()[0].second, p.mean, 1e-12, "probability of the first category");
                // Applies the same rule as the model: a mean of 0.5 or more predicts the first
                // category. R's mean is used here and not the model's own, so the expected
                // category does not depend on the code under test.
                EXPECT_EQ(mlr->GetPrediction()->GetDouble(),
                          p.mean >= 0.5 ? model->GetFirstCategoryValue()->GetDouble()
                                        : model->GetSecondCategoryValue()->GetDouble());
            } else {
                ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_LR);
                const auto* lr = static_cast<const LRResult*>(result);
                ExpectClose(lr->GetPrediction()->GetDouble(), p.mean, 1e-12, "prediction");
                // The error is compared on the scale of eta, with the same p.se that
                // LinearPredictor was checked against.
                ExpectClose(lr->GetStdDev(), p.se, 1e-9, "standard error");
                ExpectClose(lr->GetCIBottom(), p.lower, 1e-10, "lower");
                ExpectClose(lr->GetCITop(), p.upper, 1e-10, "upper");
            }
            delete result;
        }
    }
    // Guards against fits being dropped silently: if the filter on kind stopped matching, the loop
    // would pass with nothing tested.
    EXPECT_EQ(models, 16);  // every glm and glm.nb fit of the file
}

}  // namespace gzlr_model_test
