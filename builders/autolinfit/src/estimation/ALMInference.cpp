/*
 * Derives the final statistics of a selected model from its swept correlation matrix, the
 * cross-products and the model's coefficients. The constructor prepares the shared state: effect
 * tables, scalars, the used parameters with their beta, the inverse matrix fG and a reduced
 * design. CollectStatsForTheSelectedModel then computes criteria, covariance, coefficient tests
 * and type III tests, in that order, stopping the later steps at an error. ComputeEmmeans comes
 * last, as it picks its effects from the type III records. Two numberings run side by side:
 * positions in the full design, and positions in fvBeta, which holds just the intercept and the
 * included effects.
 */
#include "autolinfit/estimation/ALMInference.h"

#include "autolinfit/component/ALMComponentDisplay.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkMarginals.h"
#include "lsqcore/AkModelEffectTest.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/variables/AkContVar.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDistFun;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

namespace {

// Below it a cross-product diagonal (or its square root) counts as zero: the parameter has no
// variance and gets a zero row in G and a redundant statistics record.
constexpr double kZeroVariance = 1e-12;
// A swept element of at most this size keeps its sign when G is formed (it is a numerical zero).
constexpr double kSweptZero = 1e-12;
// At or below it the error sum of squares is a perfect fit and the criteria stay missing.
constexpr double kPerfectFitSSE = 1e-12;
// Estimated means are produced for effects whose type III significance is below it.
constexpr double kEmmeansSignificance = 0.05;
// A covariate's estimated means are computed at its minimum and its maximum.
constexpr int kCovariateMeansPoints = 2;
// The category count the effect test is told for the normal distribution.
constexpr int kNormalCategories = 2;

AkStatus InternalError() { return ALMStatus::Error(ALMStatus::kInternalError); }

// The chart data of one profile of estimated means: the observed values of the field (texts
// for a factor's categories, reals for a covariate's points), then the means.
AkXML_820::AkVariateData MeansChartData(const AkXML_820::IAkVariable* variable, bool textValues) {
    AkXML_820::AkVariateData data;
    // Both coordinates exist from the start, so callers can fill them by index: 0 for the observed
    // values and 1 for the means.
    data.fCoordinates.resize(2);
    AkXML_820::AkXMLCoordinates& observed = data.fCoordinates[0];
    AkXML_820::AkXMLCoordinates& statistic = data.fCoordinates[1];
    observed.fFeature = "observed";
    observed.fField = variable != nullptr ? variable->GetVariableName() : std::string();
    observed.fType = textValues ? 2 : 1;
    statistic.fFeature = "statistic";
    statistic.fStatistic = "emmeans";
    statistic.fType = 1;
    return data;
}

} // namespace

// The design, the cross-products and the swept matrix are kept as pointers and read again by later
// methods, so they must outlive this object.
ALMInference::ALMInference(const ALMSettings& settings, const ReVero_820::AkDesignMatrix* design,
                           const ReVero_820::AkMeansXProdData* meansXProd, const AkSymMatrix* swept,
                           const ALMModelInfo& model, int modelIndex, ReVero_820::AkCancelInfo& cancel,
                           double totalWeight)
    : fSettings(settings),
      fpDesign(design),
      fpMeansXProd(meansXProd),
      fpSwept(swept),
      fModelInfo(model),
      fEffects(model.GetEffects()),
      fRedundant(model.GetExclusionFlags()),
      fANOVA(model.GetANOVA()),
      fModelIndex(modelIndex),
      fCancel(cancel),
      fTotalWeight(totalWeight),
      fIntercept(settings.GetInterceptUse() ? 1 : 0),
      fDF(AkMV::kMissing),
      fSST(AkMV::kMissing),
      fSSE(model.GetANOVA().residualSS),
      fCriticalValue(AkMV::kMissing),
      fInterceptEstimate(AkMV::kMissing),
      fInterceptStdError(AkMV::kMissing) {
    // Every step runs; the first failure is the one that is kept.
    const AkStatus tables = FillEffectTables();
    // Has to precede GenerateUsedParamsInModel, which puts the intercept estimate found here at
    // the front of fvBeta. That method in turn must precede the matrix and the reduced design,
    // both built from fvUsedParams.
    ComputeScalars();
    const AkStatus used = GenerateUsedParamsInModel();
    const AkStatus g = fG.GetNRows() == 0 ? GenerateGMatrix() : AkStatus();
    GenerateLiteDesignMatrix();
    for (const AkStatus& s : {tables, used, g}) {
        if (s.IsError()) {
            fStatus = s;
            break;
        }
    }
}

ALMInference::~ALMInference() = default;

AkStatus ALMInference::FillEffectTables() {
    AkStatus status;
    const int nEffects = static_cast<int>(fSettings.GetModelEffects().size());
    // This table is indexed by the effect's number in the settings and has an entry for excluded
    // effects too. The other two are compact: with an intercept and effects 0 and 2 included they
    // have 3 entries.
    fvNonRedCount.assign(static_cast<std::size_t>(nEffects), 0);
    fvEffectFirst.clear();
    fvEffectCount.clear();
    if (fIntercept == 1) {
        fvEffectFirst.push_back(0);
        fvEffectCount.push_back(1);
    }
    if (fpDesign == nullptr)
        return InternalError();
    for (int i = 0; i < nEffects; ++i) {
        if (!fEffects.IsIn(i))
            continue;
        int first = 0, count = 0;
        // The design counts the intercept as effect 0, so effect i of the settings is i + 1 there
        // when an intercept is used.
        if (!fpDesign->GetParamsForFixedEffect(i + fIntercept, first, count)) {
            if (status.IsOK())
                status = InternalError();
            continue;
        }
        fvEffectFirst.push_back(first);
        fvEffectCount.push_back(count);
        // A factor with 4 parameters of which 1 is flagged redundant counts 3.
        fvNonRedCount[static_cast<std::size_t>(i)] = count - fRedundant.InRangeS(first, count);
    }
    return status;
}

void ALMInference::ComputeScalars() {
    fNNonRedParams = fRedundant.Size() - fRedundant.InSet();
    if (fpMeansXProd != nullptr) {
        const AkSymMatrix& xp = fpMeansXProd->GetXProds();
        // The target is the last accumulated variable, so the last diagonal element is its total
        // sum of squares.
        if (xp.GetNRows() > 0)
            fSST = xp.GetElem(xp.GetNRows() - 1, xp.GetNRows() - 1);
    }
    // A total weight of 100 and 5 non-redundant parameters leave 95. The critical value below
    // depends on this, so the order matters.
    fDF = fTotalWeight - fNNonRedParams;
    const std::vector<double>& coefficients = fModelInfo.GetCoefficients();
    if (fIntercept == 1 && !coefficients.empty())
        fInterceptEstimate = coefficients[0];
    // Turns a two-sided level into a one-sided probability: 0.95 becomes 0.975, leaving 0.025 in
    // each tail.
    fCriticalValue = AkDistFun::IdfT(0.5 * fSettings.GetConfidenceLevel() + 0.5, fDF);
}

// Lists the design positions of the included effects' parameters, redundant ones among them, and
// gathers their coefficients in the same order. First positions 1 and 6 with counts 3 and 2 give
// 1, 2, 3, 6, 7; with the intercept in front, fvBeta then has 6 entries.
AkStatus ALMInference::GenerateUsedParamsInModel() {
    fvUsedParams.clear();
    fvBeta.clear();
    const std::vector<double>& coefficients = fModelInfo.GetCoefficients();
    const int nCoefficients = static_cast<int>(coefficients.size());
    AkStatus status;
    // The effect tables skip the intercept's entry.
    for (std::size_t e = static_cast<std::size_t>(fIntercept); e < fvEffectFirst.size() && status.IsOK(); ++e) {
        const int first = fvEffectFirst[e];
        const int count = fvEffectCount[e];
        if (count <= 0) {
            status = InternalError();
            break;
        }
        for (int j = 0; j < count; ++j) {
            // Positions are checked before they are stored, which is what lets the loop over
            // fvUsedParams below index the coefficients directly, even after an error.
            if (first + j < 0 || first + j >= nCoefficients) {
                status = InternalError();
                break;
            }
            fvUsedParams.push_back(first + j);
        }
    }
    if (fIntercept == 1)
        fvBeta.push_back(fInterceptEstimate);
    for (int k : fvUsedParams)
        fvBeta.push_back(coefficients[static_cast<std::size_t>(k)]);
    return status;
}

// Forms the inverse cross-product matrix of the used parameters. The swept matrix is in
// correlation scale, so its block is negated and rescaled by the cross-product diagonals; with an
// intercept, the result is then bordered by a row and column built from the means.
AkStatus ALMInference::GenerateGMatrix() {
    if (fpMeansXProd == nullptr || fpSwept == nullptr)
        return InternalError();
    const int m = static_cast<int>(fvUsedParams.size());
    const std::vector<double>& means = fpMeansXProd->GetMeans();
    const AkSymMatrix& xp = fpMeansXProd->GetXProds();
    std::vector<double> scale(static_cast<std::size_t>(m), 0.0);
    std::vector<double> mean(static_cast<std::size_t>(m), 0.0);
    AkSymMatrix a(m, true);

    // The parameters must lie inside both matrices; otherwise scale, means and R11 stay zero.
    bool inside = m < static_cast<int>(means.size()) && m < xp.GetNRows() && m < fpSwept->GetNRows();
    for (int i = 0; i < m && inside; ++i) {
        const int k = fvUsedParams[static_cast<std::size_t>(i)];
        // The means and cross-products are indexed by design position k, but the swept matrix has
        // no intercept row, hence the shift by fIntercept. An intercept position among the used
        // parameters would give -1 and is refused.
        inside = k < static_cast<int>(means.size()) && k < xp.GetNRows() && k - fIntercept >= 0 &&
                 k - fIntercept < fpSwept->GetNRows();
    }
    if (inside) {
        for (int i = 0; i < m; ++i) {
            const int k = fvUsedParams[static_cast<std::size_t>(i)];
            // A diagonal of 25 gives the scale 1 / 5 = 0.2. A scale of 0 clears the whole row and
            // column of a redundant or constant parameter and also avoids dividing by zero.
            const double root = std::sqrt(xp.GetElem(k, k));
            scale[static_cast<std::size_t>(i)] =
                (std::fabs(root) < kZeroVariance || IsRedundant(k)) ? 0.0 : 1.0 / root;
            mean[static_cast<std::size_t>(i)] = means[static_cast<std::size_t>(k)];
        }
        // A(i, j) = R11(i, j) s_i s_j, R11 the negated swept block: the inverse correlation of
        // the swept parameters.
        for (int i = 0; i < m; ++i) {
            const int ki = fvUsedParams[static_cast<std::size_t>(i)] - fIntercept;
            for (int j = 0; j <= i; ++j) {
                const int kj = fvUsedParams[static_cast<std::size_t>(j)] - fIntercept;
                double r = fpSwept->GetElem(ki, kj);
                if (std::fabs(r) > kSweptZero)
                    r = -r;
                // A swept element of -1.25 with scales 0.2 and 0.5 becomes 1.25 * 0.1 = 0.125. The
                // loop sets just the lower triangle of the symmetric matrix.
                a.SetElem(i, j, r * scale[static_cast<std::size_t>(i)] * scale[static_cast<std::size_t>(j)]);
            }
        }
    }

    // Without an intercept there is nothing to border, and the rescaled block is already the
    // result.
    if (fIntercept == 0) {
        fG = a;
        return AkStatus();
    }
    // The border below divides by the number of cases, so it must be positive.
    const double n = fpMeansXProd->GetNCases();
    if (n <= 0.0)
        return InternalError();
    fG.SetNRows(m + 1, true);
    std::vector<double> v;
    // v is the block times the vector of means; it supplies both the corner and the border.
    if (!a.ComputeSV(mean, v))
        return InternalError();
    double meanAMean = 0.0;
    for (int i = 0; i < m; ++i)
        meanAMean += mean[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
    // One parameter with block 0.04, mean 3 and n = 25: v = 0.12, the corner is 0.04 + 0.36 = 0.40
    // and the border -0.12. This is the inverse of the uncentred matrix with 25 and 75 in its
    // first row and 75 and 250 in its second.
    fG.SetElem(0, 0, 1.0 / n + meanAMean);
    for (int i = 0; i < m; ++i) {
        fG.SetElem(i + 1, 0, -v[static_cast<std::size_t>(i)]);
        for (int j = 0; j <= i; ++j)
            fG.SetElem(i + 1, j + 1, a.GetElem(i, j));
    }
    return AkStatus();
}

void ALMInference::GenerateLiteDesignMatrix() {
    fpLiteDesign = std::make_unique<ReVero_820::AkLiteDesignMatrix>(
        fSettings.GetFactors(), fSettings.GetFactorSizes(), fSettings.GetCovariates());
    fpLiteDesign->SetDepVar(fSettings.GetDependent());
    if (fpDesign == nullptr)
        return;
    const std::vector<ReVero_820::AkRegrParameter>& parameters = fpDesign->GetFixedParameters();
    // Parameters are added in the order of fvBeta, intercept first. ComputeEmmeans hands this
    // design and fvBeta together to AkMarginals, so the two orders must stay alike.
    if (fIntercept == 1 && !parameters.empty())
        fpLiteDesign->AddRegrParameter(parameters[0]);
    for (int k : fvUsedParams) {
        if (k < static_cast<int>(parameters.size()))
            fpLiteDesign->AddRegrParameter(parameters[static_cast<std::size_t>(k)]);
    }
}

// The covariance must exist before the coefficients, as the intercept's standard error is read
// from it, and the coefficients before the intercept record, which fills a place they reserve. An
// error from the constructor skips everything but the criteria.
AkStatus ALMInference::CollectStatsForTheSelectedModel() {
    RecomputeModelInfoCriteria();
    if (!fStatus.IsError())
        fStatus = ComputeCovarMatrix();
    if (!fStatus.IsError())
        fStatus = ComputeCoefficientsAndInference();
    if (!fStatus.IsError())
        ComputeOtherStatsForBeta0();
    if (!fStatus.IsError()) {
        // An empty vector asks ComputeTypeIIIStats to store full records instead of returning
        // significances.
        std::vector<double> none;
        fStatus = ComputeTypeIIIStats(none);
    }
    return fStatus;
}

void ALMInference::RecomputeModelInfoCriteria() {
    // Written as a negation so that NaN is turned away too, before the logarithm.
    if (!(fSSE > kPerfectFitSSE))
        return;
    const double n = fTotalWeight;
    const double p = fNNonRedParams;
    // With n = 100, SSE = 50 and p = 3 this term is 100 * ln(0.5), about -69.31; aic is then
    // -63.31, sbc about -55.50 and aicc -69.31 + 600 / 96, about -63.06.
    const double logLikelihoodTerm = n * std::log(fSSE / n);
    fCriteria.aic = logLikelihoodTerm + 2.0 * p;
    fCriteria.sbc = logLikelihoodTerm + p * std::log(n);
    // Without a positive divisor aicc keeps its initial value while the other two are still given.
    if (n - p - 1.0 > 0.0)
        fCriteria.aicc = logLikelihoodTerm + 2.0 * p * n / (n - p - 1.0);
}

AkStatus ALMInference::ComputeCovarMatrix() {
    // The covariance is a scaled copy of fG. fG itself must stay unscaled, since the type III
    // tests and ComputeSSFromContrast use it later.
    if (!fpCovariance)
        fpCovariance = std::make_unique<AkSymMatrix>();
    *fpCovariance = fG;
    const double mse = fANOVA.residualMS;
    // A missing mean square is a number like any other to a multiplication, so the elements are
    // marked missing one by one instead.
    if (AkMV::IsMissing(mse)) {
        std::vector<double>& data = fpCovariance->AsVector();
        for (double& x : data)
            x = AkMV::kMissing;
    } else {
        fpCovariance->MultiplyByNumber(mse);
    }
    return AkStatus();
}

// Needs the estimate and the standard error to be filled in beforehand. An estimate of 2 with
// error 0.5 and critical value 1.96 gives t = 4 and the bounds 1.02 and 2.98.
void ALMInference::SetTestAndBounds(AkRegrParameterStats& stats) const {
    if (AkMV::IsMissing(stats.stdError))
        return;
    // A standard error of exactly 0 gets no t statistic, which would divide by zero, but does get
    // bounds, both equal to the estimate.
    if (stats.stdError > 0.0) {
        stats.tStat = stats.estimate / stats.stdError;
        // Two-sided, from the upper tail so that small significances keep their digits.
        const double upper = AkDistFun::SigT(std::fabs(stats.tStat), fDF);
        // The missing marker has to pass through unchanged; doubled, it would no longer be
        // recognised.
        stats.sig = AkMV::IsMissing(upper) ? AkMV::kMissing : 2.0 * upper;
    }
    if (!AkMV::IsMissing(fCriticalValue)) {
        stats.confLower = stats.estimate - fCriticalValue * stats.stdError;
        stats.confUpper = stats.estimate + fCriticalValue * stats.stdError;
    }
}

AkStatus ALMInference::ComputeCoefficientsAndInference() {
    fvParamStats.clear();
    if (fIntercept == 1) {
        const double v00 = fpCovariance && fpCovariance->GetNRows() > 0 ? fpCovariance->GetElem(0, 0) : AkMV::kMissing;
        // The comparison catches the missing value as well, since that is a large negative number,
        // and keeps it away from the square root.
        fInterceptStdError = v00 < 0.0 ? AkMV::kMissing : std::sqrt(v00);
        // Reserves the first record for the intercept. ComputeOtherStatsForBeta0 fills it after
        // the loop below has appended the others.
        fvParamStats.emplace_back();
    }
    if (fpDesign == nullptr || fpMeansXProd == nullptr || fpSwept == nullptr)
        return InternalError();
    const AkSymMatrix& xp = fpMeansXProd->GetXProds();
    // The last row and column of the swept matrix belong to the target, so parameter rows must lie
    // below this index.
    const int target = fpSwept->GetNRows() - 1;
    const int nEffects = static_cast<int>(fSettings.GetModelEffects().size());
    // df truncated to an integer must be positive (compared as a real: df may be huge).
    const bool positiveDF = std::trunc(fDF) >= 1.0;
    for (int i = 0; i < nEffects; ++i) {
        if (!fEffects.IsIn(i))
            continue;
        const int e = i + fIntercept;
        int first = 0, count = 0;
        if (!fpDesign->GetParamsForFixedEffect(e, first, count))
            return InternalError();
        for (int j = 0; j < count; ++j) {
            const int k = first + j;
            const int row = k - fIntercept;
            if (k >= xp.GetNRows() || row < 0 || row >= target)
                return InternalError();
            AkRegrParameterStats stats;
            const double c = xp.GetElem(k, k);
            // Tested before the divisions by c further down. The parameter still gets a record,
            // with estimate 0 and 0 degrees of freedom, so the list keeps one entry per parameter.
            if (IsRedundant(k) || std::fabs(c) < kZeroVariance) {
                stats.estimate = 0.0;
                stats.df = 0.0;
                stats.redundant = true;
                fvParamStats.push_back(stats);
                continue;
            }
            // Values near zero are gone by now, so this refuses a truly negative diagonal, and a
            // total sum of squares that is negative or missing.
            if (c <= 0.0 || fSST < 0.0)
                return InternalError();
            const double a = fpSwept->GetElem(row, target);
            const double b = fpSwept->GetElem(row, row);
            // Converts the standardized coefficient to the scale of the data: a = 0.6, SST = 400
            // and c = 25 give 0.6 * 4 = 2.4.
            stats.estimate = a * std::sqrt(fSST / c);
            if (positiveDF) {
                // Sweeping leaves the diagonal negative, so a positive product means that the
                // matrix is not in the expected state, and the root below would be of a negative
                // number.
                if (b * fSSE > 0.0)
                    return InternalError();
                // With b = -1.25, SSE = 80, c = 25 and 100 degrees of freedom this is the root of
                // 100 / 2500, that is 0.2.
                stats.stdError = std::sqrt(-b * fSSE / (c * fDF));
            }
            SetTestAndBounds(stats);
            stats.paramIndex = k;
            stats.modelEffectIndex = e;
            stats.df = 1.0;
            stats.redundant = false;
            fvParamStats.push_back(stats);
        }
    }
    return AkStatus();
}

void ALMInference::ComputeOtherStatsForBeta0() {
    // The first record is the intercept's place only when an intercept is used; otherwise it
    // belongs to an ordinary parameter and must be left alone.
    if (fIntercept != 1 || fvParamStats.empty())
        return;
    AkRegrParameterStats& stats = fvParamStats.front();
    stats.paramIndex = 0;
    stats.modelEffectIndex = 0;
    stats.estimate = fInterceptEstimate;
    stats.stdError = fInterceptStdError;
    stats.df = 1.0;
    stats.redundant = false;
    SetTestAndBounds(stats);
}

// Works in two modes, chosen by the argument. A vector that comes in non-empty is resized to one
// significance per test and the stored records stay untouched; an empty one stays empty and the
// stored records are rebuilt.
AkStatus ALMInference::ComputeTypeIIIStats(std::vector<double>& significances) {
    // Lets the method be called without CollectStatsForTheSelectedModel having run before it.
    if (!fpCovariance) {
        const AkStatus covariance = ComputeCovarMatrix();
        if (covariance.IsError())
            return covariance;
    }

    // The tested effects with their places in beta: the intercept (when used) at 0, then the
    // included effects one after another.
    const std::vector<ReVero_820::AkModelEffect>& allEffects = fSettings.GetModelEffects();
    std::vector<ReVero_820::AkModelEffect> effects;
    std::vector<int> effectIndices;
    std::vector<int> starts;
    std::vector<int> counts;
    int position = 0;
    if (fIntercept == 1) {
        // The index -1 marks the intercept, which has no number among the effects of the settings.
        effectIndices.push_back(-1);
        starts.push_back(0);
        counts.push_back(1);
        position = 1;
    }
    for (std::size_t t = static_cast<std::size_t>(fIntercept); t < fvEffectCount.size(); ++t) {
        // Starts are running sums in beta positions, not design positions: an intercept followed
        // by effects of 3 and 2 parameters gives 0, 1, 4.
        starts.push_back(position);
        counts.push_back(fvEffectCount[t]);
        position += fvEffectCount[t];
    }
    for (int i = 0; i < static_cast<int>(allEffects.size()); ++i) {
        if (!fEffects.IsIn(i))
            continue;
        // This list leaves out the intercept, although starts and counts include it. effectIndices
        // does include it, so its order is that of the tests.
        effects.push_back(allEffects[static_cast<std::size_t>(i)]);
        effectIndices.push_back(i);
    }
    AkBitSet nonRedundant(static_cast<int>(fvBeta.size()));
    if (fIntercept == 1)
        nonRedundant.Set(0, true);
    // Bit u + fIntercept describes the same parameter as that entry of fvBeta, whereas IsRedundant
    // takes the design position.
    for (std::size_t u = 0; u < fvUsedParams.size(); ++u)
        nonRedundant.Set(static_cast<int>(u) + fIntercept, !IsRedundant(fvUsedParams[u]));

    // The tests take their denominator degrees of freedom from the settings; the caller's
    // settings stay as they are.
    ALMSettings testSettings(fSettings);
    testSettings.SetDF(fANOVA.residualDF);
    // The effect test takes the cross-products in their swept state, -(X'WX)^-1 on the
    // non-redundant parameters (the sweep's sign convention), and sweeps them back; G is the
    // positive inverse.
    AkSymMatrix sweptG(fG);
    sweptG.ChangeSign();
    ReVero_820::AkModelEffectTest test(testSettings, effects, fvBeta, starts, counts,
                                       AkConst::ANALYSIS_TYPE_III, fpCovariance.get(), &sweptG,
                                       &nonRedundant, AkConst::DIST_NORMAL, kNormalCategories,
                                       nullptr, -1.0, nullptr);
    const AkStatus status = test.TestModelEffect();
    const ReVero_820::AkModelTestStats* tests = test.GetTypeIIITestStats();
    if (tests == nullptr)
        return status;
    const int h = tests->GetNTests();

    // This branch leaves before the records are cleared, so asking for significances does not
    // disturb earlier results.
    if (!significances.empty()) {
        significances.assign(static_cast<std::size_t>(h), 0.0);
        for (int t = 0; t < h; ++t)
            significances[static_cast<std::size_t>(t)] = tests->GetTestStats(t)->GetSig();
        return status;
    }

    // A repeated call replaces the records instead of appending a second set.
    fvTypeIIIStats.clear();
    const double mse = fANOVA.residualMS;
    for (int t = 0; t < h; ++t) {
        const ReVero_820::AkTestStats* stats = tests->GetTestStats(t);
        const AkRectMatrix* l = tests->GetLMatrix(t);
        ALMTypeIIIStats record;
        if (t < static_cast<int>(effectIndices.size()))
            record.effectIndex = effectIndices[static_cast<std::size_t>(t)];
        // Each row of L is one contrast, so the row count serves as the numerator degrees of
        // freedom unless ComputeSSFromContrast replaces it.
        const int rows = l != nullptr ? l->GetNRows() : 0;
        record.df1 = rows;
        record.df2 = fANOVA.residualDF;
        record.significance = stats->GetSig();
        record.fStatistic = stats->GetWald();
        if (!AkMV::IsMissing(record.fStatistic)) {
            if (!AkMV::IsMissing(mse)) {
                // Works back from the F statistic: F = 4 with a mean square error of 2.5 gives a
                // mean square of 10, and 3 rows then make a sum of squares of 30.
                record.meanSquare = record.fStatistic * mse;
                record.sumOfSquares = record.df1 * record.meanSquare;
            }
        } else if (rows > 0) {
            ComputeSSFromContrast(*l, record);
        }
        fvTypeIIIStats.push_back(record);
    }
    return status;
}

// Fallback for a test without an F statistic: computes (Lb)'(LGL')^-1(Lb) directly from the
// contrasts, fG and fvBeta. When a step fails it returns early, and the sums in the record keep
// their initial values.
void ALMInference::ComputeSSFromContrast(const AkRectMatrix& l, ALMTypeIIIStats& record) const {
    const double tolerance = fSettings.GetTolerance();
    const int rows = l.GetNRows();
    // The number of independent rows of L.
    AkSymMatrix llt(rows, true);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (int c = 0; c < l.GetNCols(); ++c)
                sum += l.GetElem(i, c) * l.GetElem(j, c);
            llt.SetElem(i, j, sum);
        }
    }
    std::vector<int> kept;
    // Dependent contrasts are not counted: if the third of three rows is the sum of the other two,
    // this gives 2.
    record.df1 = llt.CholIndNonRed(0, tolerance, kept);

    AkSymMatrix m;
    if (!fG.ComputeRSRTrans(l, m))
        return;
    std::vector<double> diagonal;
    m.GetDiagonal(diagonal);
    AkSymMatrix inverse(rows, true);
    if (m.CholInverse(diagonal, tolerance, inverse) <= 0)
        return;
    std::vector<double> lb;
    if (!l.ComputeRV(fvBeta, lb))
        return;
    // For a single contrast with Lb = 2 and LGL' = 0.04 this is 4 / 0.04 = 100. No error variance
    // enters, which is why it works when the mean square error is missing.
    record.sumOfSquares = inverse.ComputeVSV(lb);
    if (!AkMV::IsMissing(record.sumOfSquares))
        record.meanSquare = record.sumOfSquares / rows;
}

// Produces a chart profile for each significant effect that has a factor or a covariate. It reads
// fvTypeIIIStats, so without an earlier ComputeTypeIIIStats in record mode there is nothing to go
// through.
AkStatus ALMInference::ComputeEmmeans(const AkXML_820::AkVarList& varList) {
    // A repeated call replaces the means instead of appending a second set.
    fvFactorEmmeans.clear();
    fvCovarEmmeans.clear();
    if (!fpLiteDesign || fpDesign == nullptr)
        return fStatus;
    const ReVero_820::AkFactorTables* tables = fpDesign->GetFactorTables();
    std::vector<double> covariateMeans;
    // When the factor tables were not filled, the covariate means come from the variable
    // descriptions, in the order of the settings' covariate list; a variable that is not
    // continuous contributes a missing mean.
    if (fSettings.IgnoreFillFactorTable() || tables == nullptr) {
        for (int c : fSettings.GetCovariates()) {
            const auto* variable = dynamic_cast<const AkXML_820::AkContVar*>(varList.GetVarAt(c));
            covariateMeans.push_back(variable != nullptr ? variable->GetMean() : AkMV::kMissing);
        }
    } else {
        covariateMeans = tables->GetCovariateMeans();
    }
    ReVero_820::AkMarginals marginals(fSettings, *fpLiteDesign, fvBeta, fCancel, covariateMeans, tables);

    const std::vector<ReVero_820::AkModelEffect>& effects = fpLiteDesign->GetModelEffects();
    // Starts after the intercept's record. The same t indexes the effects of the reduced design,
    // which also begins with the intercept.
    for (std::size_t t = static_cast<std::size_t>(fIntercept); t < fvTypeIIIStats.size(); ++t) {
        // A missing significance is the most negative number and so counts as significant.
        if (!(fvTypeIIIStats[t].significance < kEmmeansSignificance) || t >= effects.size())
            continue;
        const ReVero_820::AkModelEffect& effect = effects[t];
        const ReVero_820::AkRectMatrix* l = nullptr;
        std::vector<double> means;
        if (effect.GetNFactors() > 0) {
            // The profile covers the first factor of the effect; a covariate is looked at only
            // when the effect has no factor.
            const int factor = effect.GetFactors().front();
            fStatus = marginals.GetFactorEmmeans(factor, l, means);
            const AkXML_820::IAkEncoder* encoder = varList.GetEncoderAt(factor);
            AkXML_820::AkVariateData data = MeansChartData(varList.GetVarAt(factor), true);
            AkXML_820::AkXMLCoordinates& observed = data.fCoordinates[0];
            AkXML_820::AkXMLCoordinates& statistic = data.fCoordinates[1];
            for (std::size_t i = 0; i < means.size(); ++i) {
                // A missing mean is skipped together with its label, so that the two lists keep
                // the same length and pair up. The label is decoded from i, the position among all
                // categories, not from the place in the output.
                if (AkMV::IsMissing(means[i]))
                    continue;
                observed.fStringValues.push_back(encoder != nullptr ? encoder->Decode(static_cast<int>(i))
                                                                    : std::string());
                statistic.fDoubleValues.push_back(means[i]);
            }
            fvFactorEmmeans.push_back(std::move(data));
        } else if (effect.GetNCovariates() > 0) {
            const int covariate = effect.GetCovariates().front();
            const auto* variable = dynamic_cast<const AkXML_820::AkContVar*>(varList.GetVarAt(covariate));
            const double low = variable != nullptr ? variable->GetMin() : AkMV::kMissing;
            const double high = variable != nullptr ? variable->GetMax() : AkMV::kMissing;
            std::vector<double> points;
            // The profile is evaluated at the ends of the observed range, and the points actually
            // used come back in points to label the chart.
            fStatus = marginals.GetCovarEmmeans(covariate, low, high, kCovariateMeansPoints, l, points, means);
            AkXML_820::AkVariateData data = MeansChartData(variable, false);
            data.fCoordinates[0].fDoubleValues = points;
            data.fCoordinates[1].fDoubleValues = means;
            fvCovarEmmeans.push_back(std::move(data));
        }
    }
    return fStatus;
}

// Returns false and leaves both arguments untouched when the model has no intercept. The standard
// error is missing until ComputeCoefficientsAndInference has run.
bool ALMInference::GetInterceptEstimation(double& estimate, double& stdError) const {
    if (fIntercept != 1)
        return false;
    estimate = fInterceptEstimate;
    stdError = fInterceptStdError;
    return true;
}

void ALMInference::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "ALMInference display start");
    DisplayI("Model index", fModelIndex);
    ALMComponentDisplay_820::DisplayStatus("Status", fStatus);
    DisplayText(1L, "Type III records:");
    for (const ALMTypeIIIStats& record : fvTypeIIIStats)
        record.Display();
    DisplayText(1L, "Parameter statistics:");
    for (const AkRegrParameterStats& stats : fvParamStats)
        stats.Display();
    DisplayText(1L, "Used effects:");
    fEffects.Display();
    DisplayIV("Used parameters", fvUsedParams);
    DisplayIV("Effect first parameters", fvEffectFirst);
    DisplayIV("Effect parameter counts", fvEffectCount);
    DisplayIV("Effect non-redundant counts", fvNonRedCount);
    DisplayDV("Beta", fvBeta, false);
    DisplayI("Number of non-redundant parameters", fNNonRedParams);
    DisplayD("Error degrees of freedom", fDF);
    DisplayD("SST", fSST);
    DisplayD("SSE", fSSE);
    DisplayD("Critical value", fCriticalValue);
    fCriteria.Display();
    DisplayText(1L, "Covariance matrix:");
    // The covariance exists only once ComputeCovarMatrix has run, so a display straight after
    // construction prints the heading alone.
    if (fpCovariance)
        fpCovariance->Display();
    DisplayText(1L, "Swept matrix:");
    if (fpSwept != nullptr)
        fpSwept->Display();
    DisplayText(1L, "Means:");
    if (fpMeansXProd != nullptr)
        DisplayDV("Means of the parameters and the target", fpMeansXProd->GetMeans(), false);
    DisplayText(1L, "G matrix:");
    fG.Display();
    DisplayText(1L, "ALMInference display end");
}

} // namespace AkALM_820
