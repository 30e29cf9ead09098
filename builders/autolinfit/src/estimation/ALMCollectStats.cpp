/*
 * Derives the fit statistics of one candidate model from a single number, the residual proportion
 * left on the target's diagonal after a sweep. The constructor obtains that proportion, either
 * from a matrix the caller has swept or by sweeping a copy of the correlation matrix, and stores
 * any setup error. ComputeStatistics then reports that error or builds the ANOVA table, the model
 * summary and the information criteria, in that order, because the criteria read the residual sum
 * of squares from the table. The accessors hand out references to the results held in the
 * implementation object.
 */
#include "autolinfit/estimation/ALMCollectStats.h"

#include "autolinfit/component/ALMComponentDisplay.h"
#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/stats/AkMeansXProdData.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDesignMatrix;
using ReVero_820::AkDistFun;
using ReVero_820::AkMeansXProdData;
using ReVero_820::AkSymMatrix;

namespace {

// Below this a residual proportion, an error sum of squares or a degrees-of-freedom product is
// taken as exactly zero (and an R-square this close to 1 as exactly 1): rounding of the sweep
// leaves values of that size where the exact value is 0.
constexpr double kNearZero = 1e-12;

} // namespace

// The values of one candidate model's statistics, in the order the model builder hands them over.
class ALMCollectStats::ALMCollectStatsImpl {
public:
    // When a correlation matrix is given it takes precedence and the swept argument goes unused.
    // The constructor returns no status, so a failure is kept in fSetupStatus for
    // ComputeStatistics to return, and the residual proportion stays missing.
    ALMCollectStatsImpl(const AkDesignMatrix* design, const AkMeansXProdData* data, AkSymMatrix* swept,
                        const AkBitSet& selected, const std::vector<double>& estimates, const AkBitSet& redundant,
                        bool intercept, double n, const ALMModelInfo* previous, const AkSymMatrix* correlation,
                        double tolerance);

    AkStatus ComputeStatistics(std::vector<int> parametersPerEffect, ALMConst_820::SelectCriterion criterion,
                               double ase, ALMConst_820::SelectionMethod method);
    int ComputeChangedEffsNonRedundantParmNum(const std::vector<int>& effects) const;
    void Display() const;

    // Needed just for counting the parameters of changed effects; a null design makes that count
    // 0.
    const AkDesignMatrix* fpDesign;
    const AkMeansXProdData* fpData;
    // The matrix f is read from: the caller's swept matrix, or the copy GenerateSweptR made
    // (held in fpOwnSwept, shared with copies of this object until ComputeStatistics ends).
    AkSymMatrix* fpSwept;
    const AkSymMatrix* fpCorrelation;
    // Indexed by effect, whereas fRedundant below is indexed by design parameter and includes the
    // intercept.
    AkBitSet fSelected;
    AkBitSet fRedundant;
    // Not owned: the previous model has to stay alive until ComputeStatistics has compared against
    // it.
    const ALMModelInfo* fpPrevious;
    // Carried along for the accessor and the display; no statistic here is computed from them.
    std::vector<double> fvEstimates;
    // The number of non-redundant parameters, the intercept included: 6 flags with 1 set give 5.
    int fP;
    ALMModelInfoCriteria fInfoCriteria;
    ALMANOVA fANOVA;
    ALMModelSumStats fSumStats;
    double fN;
    // The share of the total sum of squares that the model leaves unexplained, so the R-square is
    // 1 - fF.
    double fF;
    // Initialised from fP and therefore has to stay declared after it. With a total weight of 100
    // and 5 parameters it is 95.
    double fResidualDF;
    int fIntercept;
    double fSST;
    double fTolerance;
    ALMErrorHelpers fWarnings;
    std::vector<int> fvParamsPerEffect;
    ALMConst_820::SelectCriterion fCriterion;
    // Supplied by the caller and passed to the summary when the average squared error is the
    // criterion.
    double fASE;
    ALMConst_820::SelectionMethod fMethod;

    std::shared_ptr<AkSymMatrix> fpOwnSwept;
    // Error 250033 when the fit cannot be read from the matrices given; OK otherwise.
    AkStatus fSetupStatus;

private:
    // Whether a matrix has the order of the model's parameters plus the target.
    bool HasModelOrder(const AkSymMatrix* matrix) const;
    AkStatus GenerateSweptR();
    AkStatus ComputeANOVA();
    AkStatus DoModelSummary(const ALMModelInfo* previous);
    AkStatus GetChangedEffInfo(const AkBitSet& previous, const AkBitSet& current, int& k, bool& added) const;
    AkStatus ComputeModelInfoCriteria();
};

ALMCollectStats::ALMCollectStatsImpl::ALMCollectStatsImpl(const AkDesignMatrix* design, const AkMeansXProdData* data,
                                                          AkSymMatrix* swept, const AkBitSet& selected,
                                                          const std::vector<double>& estimates,
                                                          const AkBitSet& redundant, bool intercept, double n,
                                                          const ALMModelInfo* previous,
                                                          const AkSymMatrix* correlation, double tolerance)
    : fpDesign(design),
      fpData(data),
      fpSwept(swept),
      fpCorrelation(correlation),
      fSelected(selected),
      fRedundant(redundant),
      fpPrevious(previous),
      fvEstimates(estimates),
      fP(redundant.Size() - redundant.InSet()),
      fN(n),
      fF(AkMV::kMissing),
      fResidualDF(n - fP),
      fIntercept(intercept ? 1 : 0),
      fSST(AkMV::kMissing),
      fTolerance(tolerance),
      fCriterion(ALMConst_820::kAICC),
      fASE(AkMV::kMissing),
      fMethod(ALMConst_820::kNone) {
    // The target is the last variable of the cross-products, so the last diagonal element is its
    // total sum of squares.
    if (data != nullptr && data->GetNVars() > 0) {
        const int last = data->GetNVars() - 1;
        fSST = data->GetXProds().GetElem(last, last);
    }
    // This has to come before the order check below, since it points fpSwept at the new copy.
    if (correlation != nullptr) {
        fSetupStatus = GenerateSweptR();
        if (fSetupStatus.IsError())
            return;
    }
    if (fSST == AkMV::kMissing || !HasModelOrder(fpSwept)) {
        fSetupStatus = ALMStatus::Error(ALMStatus::kInternalError);
        return;
    }
    // The target also has the last row of the swept matrix.
    const int last = fpSwept->GetNRows() - 1;
    fF = fpSwept->GetElem(last, last);
    // Rounding can leave a tiny positive or even a negative value for a perfect fit; both become
    // exactly 0.
    if (fF < kNearZero)
        fF = 0.0;
}

bool ALMCollectStats::ALMCollectStatsImpl::HasModelOrder(const AkSymMatrix* matrix) const {
    // The intercept has no row and the target adds one: 6 flags with an intercept need 6 rows, 5
    // for parameters and 1 for the target.
    return matrix != nullptr && matrix->IsValidMatrix() && fRedundant.Size() >= fIntercept &&
           matrix->GetNRows() == fRedundant.Size() - fIntercept + 1;
}

// The correlation matrix swept on the model's non-redundant parameters: design parameter b is row
// b - i of the matrix (the intercept has no row).
AkStatus ALMCollectStats::ALMCollectStatsImpl::GenerateSweptR() {
    if (!HasModelOrder(fpCorrelation))
        return ALMStatus::Error(ALMStatus::kInternalError);
    // The sweep overwrites its matrix, so it runs on a copy and the caller's correlation matrix
    // stays as given.
    fpOwnSwept = std::make_shared<AkSymMatrix>(*fpCorrelation);
    if (!fpOwnSwept->IsValidMatrix()) {
        fpOwnSwept.reset();
        return ALMStatus::Error(ALMStatus::kOutOfMemory);
    }
    std::vector<int> pivots;
    pivots.reserve(static_cast<std::size_t>(fRedundant.Size()));
    for (int b = fIntercept; b < fRedundant.Size(); ++b) {
        if (!fRedundant.IsIn(b))
            pivots.push_back(b - fIntercept);
    }
    AkBitSet sweptFlags(fpOwnSwept->GetNRows());
    fpOwnSwept->SweepOnSelected(pivots, fTolerance, sweptFlags, false, nullptr);
    // A plain pointer into the owned copy, so the two have to be cleared together.
    fpSwept = fpOwnSwept.get();
    return AkStatus();
}

// Each step runs only if the one before gave no error. A status that is not an error is replaced
// by that of the next step, so the perfect-fit warning is to be looked for in fWarnings.
AkStatus ALMCollectStats::ALMCollectStatsImpl::ComputeStatistics(std::vector<int> parametersPerEffect,
                                                                 ALMConst_820::SelectCriterion criterion,
                                                                 double ase, ALMConst_820::SelectionMethod method) {
    fvParamsPerEffect = std::move(parametersPerEffect);
    fCriterion = criterion;
    fASE = ase;
    fMethod = method;

    AkStatus status = fSetupStatus;
    if (!status.IsError()) {
        status = ComputeANOVA();
        if (!status.IsError())
            status = DoModelSummary(fpPrevious);
        if (!status.IsError())
            status = ComputeModelInfoCriteria();
    }
    // The residual proportion was already read in the constructor, so the copy is no longer
    // needed. The plain pointer is cleared too, or it would dangle. Another object sharing the
    // copy keeps it alive through its own reference.
    if (fpOwnSwept) {
        fpSwept = nullptr;
        fpOwnSwept.reset();
    }
    return status;
}

// With a total sum of squares of 200, a residual proportion of 0.25, a weight of 100 and 5
// parameters including the intercept, the error is 50 on 95 degrees of freedom and the regression
// 150 on 4. F is then 0.75 * 95 / (0.25 * 4) = 71.25, the ratio of the two mean squares.
AkStatus ALMCollectStats::ALMCollectStatsImpl::ComputeANOVA() {
    AkStatus status;
    const double totalDF = fN - fIntercept;
    const double g = static_cast<double>(fP - fIntercept);
    const double d = fResidualDF;
    const double sse = fF * fSST;
    const double ssr = (1.0 - fF) * fSST;

    if (sse < kNearZero) {
        bool warn = false;
        // Whether a perfect fit deserves a warning depends on the criterion. For the adjusted
        // R-square it does unless no residual degrees of freedom are left, and for the corrected
        // AIC unless d is 1, where the denominator n - p - 1 of its penalty is 0.
        switch (fCriterion) {
        case ALMConst_820::kARS:
            warn = std::fabs(d) > kNearZero;
            break;
        case ALMConst_820::kFStats:
            warn = d > 0.0 || fMethod == ALMConst_820::kNone;
            break;
        case ALMConst_820::kAICC:
            warn = std::fabs(d - 1.0) > kNearZero;
            break;
        default: // ASE and automatic: a perfect fit on the training records is no concern
            break;
        }
        if (warn) {
            status = ALMStatus::Warning(ALMStatus::kPerfectFit);
            fWarnings.AddMessage(ALMErrorHelper(status));
        }
    }

    // A mean square without degrees of freedom to divide by is reported as missing.
    const double regressionMS = g > 0.0 ? ssr / g : AkMV::kMissing;
    const double residualMS = d != 0.0 ? sse / d : AkMV::kMissing;
    double f = AkMV::kMissing;
    double significance = AkMV::kMissing;
    // F needs both regression parameters and some residual error. A model with no regression
    // parameters gets F = 0 and significance 1, while a perfect fit with parameters leaves both
    // missing.
    if (std::fabs(g * sse) >= kNearZero) {
        f = (1.0 - fF) * d / (fF * g);
        significance = AkDistFun::SigF(f, g, d);
    } else if (std::fabs(g) < kNearZero) {
        f = 0.0;
        significance = 1.0;
    }

    fANOVA.totalSS = fSST;
    fANOVA.totalDF = totalDF;
    fANOVA.residualSS = sse;
    fANOVA.residualDF = d;
    fANOVA.regressionSS = ssr;
    fANOVA.regressionDF = g;
    fANOVA.regressionMS = regressionMS;
    fANOVA.residualMS = residualMS;
    fANOVA.fStatistic = f;
    fANOVA.fSignificance = significance;
    return status;
}

// The adjusted R-square is set only when residual degrees of freedom remain: a residual proportion
// of 0.25 with 4 regression parameters and d = 95 gives 0.75 - 0.25 * 4 / 95, about 0.7395. The
// change statistics need a previous model or, failing that, an intercept.
AkStatus ALMCollectStats::ALMCollectStatsImpl::DoModelSummary(const ALMModelInfo* previous) {
    const double d = fResidualDF;
    if (d > 0.0)
        fSumStats.adjRSquare = (1.0 - fF) - fF * (fP - fIntercept) / d;
    if (fCriterion == ALMConst_820::kASE)
        fSumStats.ase = fASE;

    if (previous != nullptr) {
        int k = 0;
        bool added = true;
        const AkStatus status = GetChangedEffInfo(previous->GetEffects(), fSelected, k, added);
        if (status.IsError())
            return status;
        const double rSquare = 1.0 - fF;
        const double previousRSquare = previous->GetRSquare();
        const double change = rSquare - previousRSquare;
        double df1 = k;
        double df2 = AkMV::kMissing;
        double fChange = AkMV::kMissing;
        // The change is tested against the residual of the larger model, here the current one.
        // Going from an R-square of 0.70 to 0.75 with one parameter and d = 95 gives 0.05 * 95 /
        // 0.25 = 19.
        if (added) {
            df2 = d;
            if (k != 0 && std::fabs(rSquare - 1.0) > kNearZero)
                fChange = change * d / ((1.0 - rSquare) * k);
        } else {
            // After a removal the larger model is the previous one, which had k fewer residual
            // degrees of freedom. Dropping that same parameter again gives d = 96, df2 = 95 and
            // the same F of 19; the minus sign makes the loss in R-square count as positive.
            df2 = d - k;
            if (k != 0 && std::fabs(previousRSquare - 1.0) > kNearZero)
                fChange = -change * (d - k) / ((1.0 - previousRSquare) * k);
        }
        fSumStats.rSquare = rSquare;
        fSumStats.rSquareChange = change;
        fSumStats.fChange = fChange;
        fSumStats.df1 = df1;
        fSumStats.df2 = df2;
        // A missing F is passed through as missing, so the distribution function is not called
        // with the missing-value mark.
        fSumStats.fChangeSignificance =
            fChange != AkMV::kMissing ? AkDistFun::SigF(fChange, df1, df2) : AkMV::kMissing;
    } else if (fIntercept == 1) {
        // With nothing to compare against, the change is reported as neutral: no change in
        // R-square, F = 0 and significance 1.
        fSumStats.rSquare = 1.0 - fF;
        fSumStats.rSquareChange = 0.0;
        fSumStats.fChange = 0.0;
        fSumStats.df1 = 1.0;
        fSumStats.df2 = fN - fP;
        fSumStats.fChangeSignificance = 1.0;
    }
    return AkStatus();
}

// The effects in exactly one of the two sets changed; the change is an addition unless the lowest
// changed effect belongs to the previous model. k sums the changed effects' parameter counts.
AkStatus ALMCollectStats::ALMCollectStatsImpl::GetChangedEffInfo(const AkBitSet& previous, const AkBitSet& current,
                                                                 int& k, bool& added) const {
    // Effects are matched by index, which requires both sets to cover the same number of effects.
    if (previous.Size() != current.Size())
        return ALMStatus::Error(ALMStatus::kInternalError);
    k = 0;
    added = true;
    bool lowestSeen = false;
    for (int e = 0; e < current.Size(); ++e) {
        const bool inPrevious = previous.IsIn(e);
        if (inPrevious == current.IsIn(e))
            continue;
        // An effect without a parameter count would be read past the end of the vector, so it ends
        // in an error.
        if (e >= static_cast<int>(fvParamsPerEffect.size()))
            return ALMStatus::Error(ALMStatus::kInternalError);
        // If the previous model had effects 1 and 3 and the current one has 1 and 2, effects 2 and
        // 3 changed. The lowest, 2, is new, so the step counts as an addition and k covers the
        // parameters of both.
        if (!lowestSeen) {
            added = !inPrevious;
            lowestSeen = true;
        }
        k += fvParamsPerEffect[static_cast<std::size_t>(e)];
    }
    return AkStatus();
}

// Each criterion is n * ln(sse / n) plus a penalty. With n = 100, an error of 50 and 5 parameters
// the first term is -69.31, giving an AIC of -59.31, an SBC of -46.29 and a corrected AIC of
// -58.68. Values that cannot be computed keep what they held, and the status is still OK.
AkStatus ALMCollectStats::ALMCollectStatsImpl::ComputeModelInfoCriteria() {
    const double sse = fANOVA.residualSS;
    if (sse == AkMV::kMissing || !(fN > 0.0))
        return AkStatus();
    const double q = sse / fN;
    // A perfect fit has no finite logarithm. Written as a negation, the test also stops a value
    // that is not a number.
    if (!(q > 0.0))
        return AkStatus();
    const double logLik = fN * std::log(q);
    fInfoCriteria.aic = logLik + 2.0 * fP;
    fInfoCriteria.sbc = logLik + fP * std::log(fN);
    // The corrected penalty divides by n - p - 1, so it needs more than p + 1 records' worth of
    // weight.
    if (fN - fP - 1.0 > 0.0)
        fInfoCriteria.aicc = logLik + 2.0 * fP * fN / (fN - fP - 1.0);
    return AkStatus();
}

// Adds up the parameters of the listed effects that are not flagged redundant: an effect with 3
// parameters, 1 of them flagged, adds 2.
int ALMCollectStats::ALMCollectStatsImpl::ComputeChangedEffsNonRedundantParmNum(const std::vector<int>& effects) const {
    if (fpDesign == nullptr)
        return 0;
    int total = 0;
    for (int e : effects) {
        int first = 0;
        int count = 0;
        // The listed indices leave out the intercept, which the design counts as an effect of its
        // own, hence the shift. An effect the design cannot resolve adds nothing.
        if (!fpDesign->GetParamsForFixedEffect(e + fIntercept, first, count))
            continue;
        total += count - fRedundant.InRangeS(first, count);
    }
    return total;
}

// Before ComputeStatistics has run, the criterion and method shown are the constructor's initial
// values, not a choice of the caller.
void ALMCollectStats::ALMCollectStatsImpl::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "ALMCollectStats display start");
    DisplayI("Number of non-redundant parameters", fP);
    DisplayD("Total weight", fN);
    DisplayD("Residual proportion", fF);
    DisplayD("Residual degrees of freedom", fResidualDF);
    DisplayI("Intercept", fIntercept);
    DisplayD("Total sum of squares", fSST);
    DisplayD("Tolerance", fTolerance);
    ALMComponentDisplay_820::DisplayC("Criterion", fCriterion);
    ALMComponentDisplay_820::DisplayC("Selection method", fMethod);
    DisplayD("ASE", fASE);
    DisplayText(1L, "Selected effects");
    fSelected.Display();
    DisplayText(1L, "Redundancy indicators");
    fRedundant.Display();
    DisplayDV("Parameter estimates", fvEstimates, false);
    DisplayIV("Parameters per effect", fvParamsPerEffect);
    DisplayB("Previous model", fpPrevious != nullptr);
    fANOVA.Display();
    fSumStats.Display();
    fInfoCriteria.Display();
    for (const ALMErrorHelper& warning : fWarnings.GetMessages())
        ALMComponentDisplay_820::DisplayStatus("Warning", warning.GetStauts());
    DisplayText(1L, "ALMCollectStats display end");
}

// ---- ALMCollectStats ----

ALMCollectStats::ALMCollectStats(const AkDesignMatrix* design, const AkMeansXProdData* data, AkSymMatrix* swept,
                                 const AkBitSet& selected, const std::vector<double>& estimates,
                                 const AkBitSet& redundant, bool intercept, double n, const ALMModelInfo* previous,
                                 const AkSymMatrix* correlation, double tolerance)
    : fpImpl(std::make_unique<ALMCollectStatsImpl>(design, data, swept, selected, estimates, redundant, intercept, n,
                                                   previous, correlation, tolerance)) {}

// The copy points to the same design, data and previous model as the original, so these must
// outlive both objects.
ALMCollectStats::ALMCollectStats(const ALMCollectStats& other)
    : fpImpl(std::make_unique<ALMCollectStatsImpl>(*other.fpImpl)) {}

ALMCollectStats& ALMCollectStats::operator=(const ALMCollectStats& other) {
    // The new implementation is built before the old one is released, so an exception while
    // copying leaves this object unchanged.
    if (this != &other)
        fpImpl = std::make_unique<ALMCollectStatsImpl>(*other.fpImpl);
    return *this;
}

// Defined here, where the implementation class is complete, because destroying it through its
// owning pointer requires the full type.
ALMCollectStats::~ALMCollectStats() = default;

AkStatus ALMCollectStats::ComputeStatistics(std::vector<int> parametersPerEffect,
                                            ALMConst_820::SelectCriterion criterion, double ase,
                                            ALMConst_820::SelectionMethod method) {
    return fpImpl->ComputeStatistics(std::move(parametersPerEffect), criterion, ase, method);
}

// The references returned here and below point into the implementation object and end with it,
// whether by destruction or by assignment to this object.
const std::vector<double>& ALMCollectStats::GetParamEstimates() const { return fpImpl->fvEstimates; }
const ALMANOVA& ALMCollectStats::GetModelANOVA() const { return fpImpl->fANOVA; }
const ALMModelSumStats& ALMCollectStats::GetModelSummaryStats() const { return fpImpl->fSumStats; }
// This overload lets the caller change the stored summary in place.
ALMModelSumStats& ALMCollectStats::GetModelSummaryStats() { return fpImpl->fSumStats; }
const ALMModelInfoCriteria& ALMCollectStats::GetModelInfoCriteria() const { return fpImpl->fInfoCriteria; }
const AkBitSet& ALMCollectStats::GetRedundancyIndicators() const { return fpImpl->fRedundant; }
const AkBitSet& ALMCollectStats::GetSelectedEffects() const { return fpImpl->fSelected; }
const ALMErrorHelpers& ALMCollectStats::GetWarnings() const { return fpImpl->fWarnings; }

int ALMCollectStats::ComputeChangedEffsNonRedundantParmNum(std::vector<int> effects) const {
    return fpImpl->ComputeChangedEffsNonRedundantParmNum(effects);
}

void ALMCollectStats::Display() const { fpImpl->Display(); }

} // namespace AkALM_820
