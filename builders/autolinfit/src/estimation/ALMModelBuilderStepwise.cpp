// The effect selection of the model builder for the methods none and forward stepwise, with the
// step routines and criteria that the best-subsets search shares. Every step works on the
// builder's correlation matrix R: an effect enters or leaves by sweeping its parameters in or
// out of R, and a candidate is judged by sweeping it into the scratch copy.

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/stats/AkMeansXProdData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using ALMConst_820::ValueStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

// A candidate of a tie under the F criterion: its parameter count, its index and its F.
struct TiedEffect {
    // The order is by parameter count, then by index, and F takes no part in it: an effect with 1
    // parameter and index 4 sorts before one with 2 parameters and index 0.
    int count;
    int index;
    double f;
    bool operator<(const TiedEffect& other) const {
        return count != other.count ? count < other.count : index < other.index;
    }
};

} // namespace

// Collects the effect's parameters whose flag equals swept: true gives those now swept into the
// matrix, which is what a removal needs, and false those still outside, which is what an entry
// needs. The previous contents of out are dropped.
void ALMModelBuilder::ListEffectPivots(int effect, const AkBitSet& flags, bool swept, std::vector<int>& out) const {
    out.clear();
    // fvFirstParam counts the intercept but the rows of R do not. With fIntercept 1, a first
    // parameter of 3 and a count of 2, the pivots come from rows 2 and 3.
    const int first = fvFirstParam[U(effect)] - fIntercept;
    for (int j = first; j < first + fvParamCount[U(effect)]; ++j) {
        if (flags.IsIn(j) == swept)
            out.push_back(j);
    }
}

// Leaves the intercept out. The counts added are those that ComputeFToEnter stored when it tried
// each effect, so redundant parameters of an effect are not included.
int ALMModelBuilder::ModelParameterCount() const {
    int m = 0;
    for (int e = 0; e < fNEffects; ++e) {
        if (IsInModel(e))
            m += fvEffParamCount[U(e)];
    }
    return m;
}

void ALMModelBuilder::WarnWithNumber(long code, double number) {
    const AkStatus warning = ALMStatus::Warning(code);
    fWarnings.AddWarning(warning, AkCommon_820::AkWarnings::FIRST_LIST);
    std::vector<double> values{number};
    fWarningHelpers.AddMessage(warning, values);
}

// ---- Criteria: the one shared implementation (ALMCriteria) with the builder's criterion ----

std::pair<double, double> ALMModelBuilder::ComputeOneEffCriterion(int a, int b, double c, double d, double sst,
                                                                  bool enter, ValueStatus& status) const {
    // The average squared error is worked out from the current coefficients, so it is computed
    // just for the criterion that uses it; the others pass 0.
    const double ase = fCriterion == ALMConst_820::kASE ? ComputeASE() : 0.0;
    return fCriteria.OneEffCriterion(fCriterion, a, b, c, d, sst, enter, ase, status);
}

double ALMModelBuilder::ComputeAdjR2(double params, double r, ValueStatus& status) const {
    return fCriteria.AdjR2(params, r, status);
}

double ALMModelBuilder::ComputeAICC(double params, double r, double sst, ValueStatus& status) const {
    return fCriteria.AICC(params, r, sst, status);
}

// Reads the current coefficients, so GetBeta must have run for the model being judged before this
// is called.
double ALMModelBuilder::ComputeASE() const { return fpUtils->ComputeASE(GetCurrentBeta()); }

std::pair<double, double> ALMModelBuilder::ComputeOneEffFStats(int a, double b, double c, double d, bool enter,
                                                               ValueStatus& status) const {
    return fCriteria.OneEffFStats(a, b, c, d, enter, status);
}

// ---- Method none ----

AkStatus ALMModelBuilder::EnterSelect() {
    ALMReporter::ReportStage(fpSettings->GetProgressListener(), ALMReporterConst_820::kStageSelectionStep);
    // The last row of R belongs to the target, so p is both the number of predictor parameters and
    // the index of the target's row.
    const int p = fpR->GetNRows() - 1;
    double logDet = 0.0;
    if (!fpR->SweepOnMany(p, fTolerance, false, fSweptFlags, logDet, false, nullptr))
        return ALMStatus::Error(ALMStatus::kInternalError);
    // The exclusion flags are numbered with the intercept and the swept flags without it, hence
    // the shift. A parameter that the sweep left out is marked as excluded.
    for (int j = 0; j < p; ++j)
        fExclusionFlags.Set(j + fIntercept, !fSweptFlags.IsIn(j));
    std::vector<std::string> leftOut;
    for (int e = 0; e < fNEffects; ++e) {
        // One swept parameter is enough to select an effect: with 1 of 3 swept it stays in the
        // model, with none it goes into the warning by its label.
        ListEffectPivots(e, fSweptFlags, true, fvPivots);
        fSelectedEffects.Set(e, !fvPivots.empty());
        if (fvPivots.empty())
            leftOut.push_back(GetEffectLabel(e));
    }
    if (!leftOut.empty()) {
        fWarnings.AddWarning(ALMStatus::Warning(ALMStatus::kNotAllEffectsEntered), AkCommon_820::AkWarnings::FIRST_LIST);
        fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kNotAllEffectsEntered), leftOut);
    }
    const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
    if (beta.IsError())
        return ALMStatus::Error(ALMStatus::kInternalError);
    ALMCollectStats* stats = nullptr;
    double value = 0.0;
    if (!ComputeModelInfoCritAndSumStats(&stats, value, true, true))
        return ALMStatus::Error(ALMStatus::kInternalError);
    fCurrentValue = value;
    // The target's diagonal in the swept R is the share of variation left unexplained, so 0.3
    // there gives an R square of 0.7. The second criterion is missing because this method takes no
    // F step.
    fModelManager.AddModel(fSelectedEffects, GetCurrentBeta(), value, 1.0 - fpR->GetElem(p, p), stats->GetModelANOVA(),
                           fExclusionFlags, AkCommon_820::AkMV::kMissing);
    return AkStatus();
}

// ---- Forward stepwise ----

void ALMModelBuilder::RecordCurrentModel(bool record, double value, double second) {
    const int p = fpR->GetNRows() - 1;
    // A model goes to one of two places. With record set, or without a hybrid manager, it is
    // stored with its full statistics in the model manager; otherwise a lighter record without an
    // ANOVA goes to the hybrid manager.
    if (record || fpHybridManager == nullptr) {
        ALMCollectStats* stats = nullptr;
        // A copy is handed to the statistics call, so the model is stored with the value the
        // selection compared and not with anything written back.
        double criterion = value;
        if (!ComputeModelInfoCritAndSumStats(&stats, criterion, false, true))
            return;
        fModelManager.AddModel(fSelectedEffects, GetCurrentBeta(), value, 1.0 - fpR->GetElem(p, p),
                               stats->GetModelANOVA(), fExclusionFlags, second);
        return;
    }
    ALMModelInfo info;
    info.SetEffects(fSelectedEffects);
    info.SetCoefficients(GetCurrentBeta());
    info.SetCriterionValue(value);
    info.SetExclusionFlags(fExclusionFlags);
    info.SetRSquare(1.0 - fpR->GetElem(p, p));
    info.SetScanStart(fNFactors);
    fpHybridManager->AddModel(info);
}

// Scores the starting model, then alternates one attempt to enter an effect with a run of
// removals. An entry that does not succeed ends the search, while a removal phase that finds
// nothing more to remove leads back to another entry.
AkStatus ALMModelBuilder::ForwardStepwiseSelect(bool record) {
    const int p = fpR->GetNRows() - 1;
    const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
    if (beta.IsError())
        return beta;
    // The cross-product matrix keeps a row for the intercept, unlike R, so the target's row is
    // shifted: with p 5 and fIntercept 1 the total sum of squares is element (6, 6).
    const double sst = fpMeansXProd->GetXProds().GetElem(p + fIntercept, p + fIntercept);
    double value = 0.0;
    double second = 0.0;
    if (fCriterion == ALMConst_820::kASE) {
        value = ComputeASE();
    } else {
        ValueStatus status = ALMConst_820::kValidValue;
        // The start is scored as a step that adds no parameters and leaves the residual share at
        // 1.0 before and after. This gives fCurrentValue a baseline for the first step to beat.
        const std::pair<double, double> start =
            ComputeOneEffCriterion(0, fCriterion == ALMConst_820::kFStats ? 1 : 0, 1.0, 1.0, sst, true, status);
        if (status == ALMConst_820::kSysmis)
            return ALMStatus::Error(ALMStatus::kNoValidCases);
        value = start.first;
        second = start.second;
    }
    fCurrentValue = value;
    if (record || fpHybridManager != nullptr)
        RecordCurrentModel(record, value, second);

    const unsigned int maxSteps = fpSettings->GetMaxNIterations();
    // With no steps allowed the result is the starting model, already scored and, where asked for,
    // recorded.
    if (maxSteps == 0)
        return AkStatus();
    unsigned int steps = 0;
    int removal = kStepNone;
    do {
        if (fCancelInfo.IsCancel())
            return ALMStatus::Error(ALMStatus::kCancelled);
        unsigned int before = steps;
        const int entry = UpdateEffectList(true, p, steps);
        // Warns in the phase that counted the last allowed step. With a limit of 4, an entry that
        // moves steps from 3 to 4 warns here; the removal phase then returns at once with steps
        // unchanged and does not warn again.
        if (steps != before && steps >= maxSteps)
            WarnWithNumber(ALMStatus::kMaxStepsReached, maxSteps);
        if (entry != kStepDone) {
            // An entry that ends the search may still have been counted, so the step count, and
            // not the result code, tells whether anything was selected.
            if (steps == 0) {
                fStatus = ALMStatus::Warning(ALMStatus::kNoEffectSelected);
                fWarningHelpers.AddMessage(fStatus, std::vector<std::string>{});
            }
            break;
        }
        before = steps;
        removal = UpdateEffectList(false, p, steps);
        if (steps != before && steps >= maxSteps)
            WarnWithNumber(ALMStatus::kMaxStepsReached, maxSteps);
    } while (removal != kStepLimitReached && removal != kStepEndsSearch && steps < maxSteps);
    return AkStatus();
}

// Runs one phase of the search. Entering takes at most one step; removing repeats, rescoring the
// remaining effects after each removal, until one is not carried out or the model is empty.
int ALMModelBuilder::UpdateEffectList(bool enter, int p, unsigned int& steps, bool /*unused*/) {
    if (steps >= fpSettings->GetMaxNIterations())
        return kStepLimitReached;
    std::vector<double> values(U(fNEffects), 0.0);
    std::vector<double> seconds(U(fNEffects), 0.0);
    std::vector<bool> eligible(U(fNEffects), false);
    int index = -1;
    // Each counted step moves the progress on and records the model reached.
    auto countStep = [&]() {
        // The index is captured by reference, so this sees the effect chosen just before the call.
        // The coefficients must be recomputed before recording, because trials under the average
        // squared error leave those of the last trial behind.
        ++steps;
        ALMReporter::ReportStage(fpSettings->GetProgressListener(), ALMReporterConst_820::kStageSelectionStep,
                                 static_cast<int>(steps));
        GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
        RecordCurrentModel(fpHybridManager == nullptr, values[U(index)], seconds[U(index)]);
    };
    if (enter) {
        if (NSelected() == fNEffects)
            return kStepNone;
        const int m = fCriterion == ALMConst_820::kASE ? 0 : ModelParameterCount();
        ComputeFToEnter(p, m, fpSettings->GetToleranceToEnter(), values, seconds, eligible);
        const int result = SelectOneEffectToModel(values, seconds, eligible, index);
        fvCandidates = eligible;
        // A result that ends the search also counts when an effect entered on an infinite
        // criterion. The tests on fMaxEffects and on the missing status keep out a stop at the
        // effect limit and one without a usable criterion, where nothing entered.
        const bool counted = result == kStepDone ||
                             (result == kStepEndsSearch && index >= 0 && NSelected() != fMaxEffects &&
                              fvValueStatus[U(index)] != ALMConst_820::kSysmis);
        if (counted)
            countStep();
        return result;
    }
    for (;;) {
        if (NSelected() == 0)
            return kStepNone;
        const int m = fCriterion == ALMConst_820::kASE ? 0 : ModelParameterCount();
        ComputeFToRemove(p, m, values, seconds);
        const int result = RemoveOneEffectFromModel(values, seconds, index);
        if (result != kStepDone)
            return result;
        countStep();
    }
}

// Tries each effect outside the model on the scratch copy and leaves its criterion in values and
// seconds. R and the swept flags are not changed; an effect is eligible if it passes the tolerance
// and condition tests and its criterion is not missing.
AkStatus ALMModelBuilder::ComputeFToEnter(int p, int modelParams, double tolEnter, std::vector<double>& values,
                                          std::vector<double>& seconds, std::vector<bool>& eligible) {
    const double sst = fCriterion == ALMConst_820::kAICC
                           ? fpMeansXProd->GetXProds().GetElem(p + fIntercept, p + fIntercept)
                           : 0.0;
    fpR->GetDiagonal(fvDiagonal);
    for (int e = 0; e < fNEffects; ++e) {
        if (IsInModel(e))
            continue;
        eligible[U(e)] = false;
        const int first = fvFirstParam[U(e)] - fIntercept;
        // The largest remaining diagonal decides, so one usable parameter is enough. With a
        // tolerance of 0.0001, diagonals of 0.00001 and 0.2 pass; if both were 0.00001 the effect
        // would be nearly a combination of those already in the model and is passed over.
        double t = 0.0;
        for (int j = first; j < first + fvParamCount[U(e)]; ++j)
            t = std::max(t, fpR->GetElem(j, j));
        if (t < tolEnter)
            continue;
        // Matrix and flags are copied afresh for each effect, otherwise one trial would build on
        // the sweeps of the one before.
        fScratch = *fpR;
        fTrialFlags = fSweptFlags;
        ListEffectPivots(e, fTrialFlags, false, fvPivots);
        fScratch.SweepOnSelected(fvPivots, fTolerance, fTrialFlags, false, fvDiagonal.data());
        if (!GetConditionB(&fScratch))
            continue;
        eligible[U(e)] = true;
        if (fCriterion != ALMConst_820::kASE) {
            // Counts the parameters the trial sweep accepted, not those the effect has: 2 of 3
            // accepted gives 2. ModelParameterCount relies on this number once the effect is in
            // the model.
            int entered = 0;
            for (int j = first; j < first + fvParamCount[U(e)]; ++j)
                entered += fTrialFlags.IsIn(j) ? 1 : 0;
            fvEffParamCount[U(e)] = entered;
            const std::pair<double, double> result = ComputeOneEffCriterion(
                modelParams, entered, fpR->GetElem(p, p), fScratch.GetElem(p, p), sst, true, fvValueStatus[U(e)]);
            if (fvValueStatus[U(e)] == ALMConst_820::kSysmis)
                eligible[U(e)] = false;
            values[U(e)] = result.first;
            seconds[U(e)] = result.second;
        } else {
            // The coefficients are computed for a given selection, so the effect is put in for the
            // trial and taken out again. Without the reset the following effects would be judged
            // against a larger model.
            fSelectedEffects.Set(e, true);
            GetBeta(p, fSelectedEffects, &fTrialFlags, &fScratch);
            values[U(e)] = ComputeASE();
            fSelectedEffects.Set(e, false);
        }
    }
    return AkStatus();
}

AkStatus ALMModelBuilder::ComputeFToRemove(int p, int modelParams, std::vector<double>& values,
                                           std::vector<double>& seconds) {
    const double sst = fCriterion == ALMConst_820::kAICC
                           ? fpMeansXProd->GetXProds().GetElem(p + fIntercept, p + fIntercept)
                           : 0.0;
    fpR->GetDiagonal(fvDiagonal);
    for (int e = 0; e < fNEffects; ++e) {
        if (!IsInModel(e))
            continue;
        // Holds the residual share with the effect still in. Sweeping its swept parameters a
        // second time takes them out of the scratch copy, and the rise of the same element is what
        // the effect contributed.
        const double r0 = fpR->GetElem(p, p);
        fScratch = *fpR;
        fTrialFlags = fSweptFlags;
        ListEffectPivots(e, fTrialFlags, true, fvPivots);
        fScratch.SweepOnSelected(fvPivots, fTolerance, fTrialFlags, false, fvDiagonal.data());
        if (fCriterion != ALMConst_820::kASE) {
            const std::pair<double, double> result = ComputeOneEffCriterion(
                modelParams, fvEffParamCount[U(e)], r0, fScratch.GetElem(p, p), sst, false, fvValueStatus[U(e)]);
            values[U(e)] = result.first;
            seconds[U(e)] = result.second;
        } else {
            fSelectedEffects.Set(e, false);
            GetBeta(p, fSelectedEffects, &fTrialFlags, &fScratch);
            values[U(e)] = ComputeASE();
            fSelectedEffects.Set(e, true);
        }
    }
    return AkStatus();
}

// Checks the effects already in the model, not the candidate, whose selection bit is not yet set.
// A swept diagonal is an element of an inverse and grows as predictors become collinear: with a
// tolerance of 0.0001, 12000 gives 1.2 and the trial is turned down.
bool ALMModelBuilder::GetConditionB(const AkSymMatrix* M) const {
    const double tolEnter = fpSettings->GetToleranceToEnter();
    for (int e = 0; e < fNEffects; ++e) {
        if (!IsInModel(e))
            continue;
        const int first = fvFirstParam[U(e)] - fIntercept;
        double v = 0.0;
        for (int j = first; j < first + fvParamCount[U(e)]; ++j)
            v = std::max(v, std::fabs(M->GetElem(j, j)));
        if (v * tolEnter > 1.0)
            return false;
    }
    return true;
}

int ALMModelBuilder::SelectOneEffectToModel(const std::vector<double>& values, const std::vector<double>& seconds,
                                            const std::vector<bool>& eligible, int& index) {
    index = GetBestCandidateForEnter(values, seconds, eligible);
    if (index < 0)
        return kStepNone;
    // Tested after the search for a candidate, so the warning appears when an effect was available
    // and the limit kept it out.
    if (NSelected() >= fMaxEffects) {
        WarnWithNumber(ALMStatus::kMaxEffectsReached, fMaxEffects);
        return kStepEndsSearch;
    }
    const ValueStatus status = fvValueStatus[U(index)];
    const double value = values[U(index)];
    // An infinite value in the good direction cannot be improved on, so the effect enters without
    // the comparison in TakeStep and the search ends.
    if ((status == ALMConst_820::kNegInfinity && fCriterion == ALMConst_820::kAICC) ||
        (status == ALMConst_820::kPosInfinity && fCriterion == ALMConst_820::kARS)) {
        if (UpdateMatrixRAndFlags(index, 0, true))
            fCurrentValue = value;
        return kStepEndsSearch;
    }
    if (status == ALMConst_820::kSysmis)
        return kStepEndsSearch;
    return TakeStep(index, value, true);
}

// Compares the step with its threshold and carries it out if it passes. With F limits of 0.05 in
// and 0.10 out, a candidate at 0.07 is not entered and a member at 0.08 is not removed. Adjusted R
// square must not fall; the other criteria must not rise.
int ALMModelBuilder::TakeStep(int index, double value, bool enter) {
    bool refused = false;
    if (fCriterion == ALMConst_820::kFStats)
        refused = enter ? value > fpSettings->GetProbIn() : value < fpSettings->GetProbOut();
    else if (fCriterion == ALMConst_820::kARS)
        refused = value < fCurrentValue;
    else
        refused = value > fCurrentValue;
    // The current criterion follows only a model actually reached: a refused step leaves it.
    if (refused || !UpdateMatrixRAndFlags(index, 0, enter))
        return kStepNone;
    fCurrentValue = value;
    return kStepDone;
}

int ALMModelBuilder::RemoveOneEffectFromModel(const std::vector<double>& values, const std::vector<double>& seconds,
                                              int& index) {
    index = GetWorstEffectInModel(values, seconds);
    if (index < 0)
        return kStepNone;
    if (NSelected() < fMinEffects)
        return kStepNone;
    return TakeStep(index, values[U(index)], false);
}

int ALMModelBuilder::GetFirstIndexOfCandidate(const std::vector<double>& /*values*/, bool candidates,
                                              const std::vector<bool>* eligible) const {
    for (int e = 0; e < fNEffects; ++e) {
        if (candidates ? (!IsInModel(e) && (eligible == nullptr || (*eligible)[U(e)])) : IsInModel(e))
            return e;
    }
    return -1;
}

// Returns -1 if no effect qualifies. Ties depend on the direction: the minimum of 5, 3, 3 is at
// index 1, the first of the equals, but the maximum of 0.4, 0.6, 0.6 is at index 2, the last.
int ALMModelBuilder::FindMinOrMaxValue(const std::vector<double>& values, bool findMin, bool candidates,
                                       const std::vector<bool>* eligible) const {
    int best = GetFirstIndexOfCandidate(values, candidates, eligible);
    if (best < 0)
        return -1;
    for (int e = best + 1; e < fNEffects; ++e) {
        const bool passes = candidates ? (!IsInModel(e) && (eligible == nullptr || (*eligible)[U(e)])) : IsInModel(e);
        const ValueStatus status = fvValueStatus[U(e)];
        if (!passes || status == ALMConst_820::kSysmis)
            continue;
        // Infinity in the wanted direction cannot be beaten, so the scan stops at the first one it
        // meets.
        if ((findMin && status == ALMConst_820::kNegInfinity) || (!findMin && status == ALMConst_820::kPosInfinity))
            return e;
        if (findMin ? values[U(e)] < values[U(best)] : !(values[U(e)] < values[U(best)]))
            best = e;
    }
    return best;
}

int ALMModelBuilder::GetBestCandidateForEnter(const std::vector<double>& values, const std::vector<double>& seconds,
                                              const std::vector<bool>& eligible) const {
    if (fCriterion != ALMConst_820::kFStats)
        return FindMinOrMaxValue(values, fCriterion != ALMConst_820::kARS, true, &eligible);
    // Values are significances, seconds F statistics. A missing criterion met before the first
    // eligible candidate is answered as it is (the step then ends the search).
    int first = -1;
    for (int e = 0; e < fNEffects && first < 0; ++e) {
        if (IsInModel(e))
            continue;
        if (eligible[U(e)])
            first = e;
        else if (fvValueStatus[U(e)] == ALMConst_820::kSysmis)
            return e;
    }
    if (first < 0)
        return -1;
    // Holds the candidates at the smallest significance so far; a smaller one restarts the list
    // and an equal one joins it. Significances of 0.03, 0.01, 0.01 leave the second and third.
    std::vector<TiedEffect> ties{{fvEffParamCount[U(first)], first, seconds[U(first)]}};
    double best = values[U(first)];
    for (int e = first + 1; e < fNEffects; ++e) {
        if (IsInModel(e) || !eligible[U(e)] || fvValueStatus[U(e)] == ALMConst_820::kSysmis)
            continue;
        if (values[U(e)] < best) {
            best = values[U(e)];
            ties.assign(1, {fvEffParamCount[U(e)], e, seconds[U(e)]});
        } else if (values[U(e)] == best) {
            ties.push_back({fvEffParamCount[U(e)], e, seconds[U(e)]});
        }
    }
    // Sorting puts the effect with the fewest parameters and lowest index in front, which is the
    // fallback answer, and lets the strict test on F below keep the earlier of two equals.
    std::sort(ties.begin(), ties.end());
    // Among two or more tied one-parameter effects the largest F enters (the earlier on equal
    // F); otherwise the fewest parameters, then the lowest index.
    const TiedEffect* chosen = nullptr;
    int singles = 0;
    for (const TiedEffect& t : ties) {
        if (t.count != 1)
            continue;
        ++singles;
        if (chosen == nullptr || t.f > chosen->f)
            chosen = &t;
    }
    // Tied effects with 1, 1 and 3 parameters and F of 20, 35 and 9 give the second. With a single
    // one-parameter effect the front is taken, so chosen is not read when it is null.
    return singles >= 2 ? chosen->index : ties.front().index;
}

int ALMModelBuilder::GetWorstEffectInModel(const std::vector<double>& values, const std::vector<double>& seconds) const {
    if (fCriterion != ALMConst_820::kFStats)
        return FindMinOrMaxValue(values, fCriterion != ALMConst_820::kARS, false, nullptr);
    int worst = -1;
    for (int e = 0; e < fNEffects; ++e) {
        if (IsInModel(e) && (worst < 0 || values[U(e)] > values[U(worst)]))
            worst = e;
    }
    if (worst < 0)
        return -1;
    // Ties at the largest significance: the smallest F leaves (the earlier on equal F), whatever
    // the parameter counts of the tied effects.
    std::vector<TiedEffect> ties;
    // A second pass gathers the effects that share the largest significance, since the first pass
    // kept just the earliest of them.
    for (int e = 0; e < fNEffects; ++e) {
        if (IsInModel(e) && values[U(e)] == values[U(worst)])
            ties.push_back({fvEffParamCount[U(e)], e, seconds[U(e)]});
    }
    std::sort(ties.begin(), ties.end());
    const TiedEffect* chosen = &ties.front();
    for (const TiedEffect& t : ties) {
        if (t.f < chosen->f)
            chosen = &t;
    }
    return chosen->index;
}

// Carries out a step on R itself. It returns false, with the selection restored and R untouched,
// if the model manager already holds the resulting set of effects; this keeps the search from
// going round between the same models.
bool ALMModelBuilder::UpdateMatrixRAndFlags(int effect, int /*spare*/, bool enter) {
    fSelectedEffects.Set(effect, enter);
    if (fModelManager.HasModel(fSelectedEffects)) {
        fSelectedEffects.Set(effect, !enter);
        return false;
    }
    // Entering picks the parameters not yet swept and leaving those that are, so one sweep call
    // serves both directions and updates the swept flags.
    ListEffectPivots(effect, fSweptFlags, !enter, fvPivots);
    if (!fvPivots.empty())
        fpR->SweepOnSelected(fvPivots, fTolerance, fSweptFlags, false, nullptr);
    // Must follow the sweep, because it reads the updated flags. Here d counts the intercept: with
    // fIntercept 1, exclusion flag 3 is set from swept flag 2.
    const int first = fvFirstParam[U(effect)];
    for (int d = first; d < first + fvParamCount[U(effect)]; ++d)
        fExclusionFlags.Set(d, !fSweptFlags.IsIn(d - fIntercept));
    return true;
}

} // namespace AkALM_820
