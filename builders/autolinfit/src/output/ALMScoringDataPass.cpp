/*
 * Sends records to a scorer one at a time, the training source first and an optional test source
 * after it, and turns the scores into plot and histogram data, a gains chart, a recomputed error
 * sum of squares and a list of influential records. DoScoringDataPass sets up the accumulators,
 * ReadSource feeds them from one source, and BuildResults copies what they hold into the result
 * members. Both sources add to the same accumulators. The steps share fStatus: once it holds an
 * error, no further source is read and no results are built.
 */
#include "autolinfit/output/ALMScoringDataPass.h"

#include "autolinfit/output/ALMRecordIterator.h"
#include "autolinfit/output/ALMScorer.h"
#include "autolinfit/output/ALMScoringDataPassHelper.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/core/RecordIterator.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkTopNKeeper.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// A recomputed SSE below this bound (and below the SSE tolerance) is a perfect fit's 0.
constexpr double kZeroSSEBound = 1e-8;
// A cumulative proportion this close to 1 takes the last normal quantile.
constexpr double kProportionOneTolerance = 1e-12;

// GetStdDeviation is used here as a sum of squared deviations, which n - 1 turns into a variance:
// a sum of 8 over a count of 3 gives sqrt(8 / 2) = 2. A count of 1 or less has no spread to
// estimate and gives the missing value.
double StdDeviation(const ALMScoringDataPassHelper& acc) {
    const double n = acc.GetTotalFreqCount();
    return n > 1.0 ? std::sqrt(acc.GetStdDeviation() / (n - 1.0)) : AkMV::kMissing;
}

} // namespace

// Working state of one pass, dropped when DoScoringDataPass returns. With 0 bins the scatter has
// no grid to average into; target and residual pass false last, so they reserve no cells for
// observed and predicted pairs.
struct ALMScoringDataPass::Accumulators {
    Accumulators(bool binnedScatter, double min, double max)
        : scatter(binnedScatter ? kTargetBins : 0, min, max), target(kTargetBins, min, max, false),
          residual(kResidualBins, -kResidualRange, kResidualRange, false),
          keeper(kMaxCooksRecords, false) {}
    ALMScoringDataPassHelper scatter;
    ALMScoringDataPassHelper target;
    ALMScoringDataPassHelper residual;
    ReVero_820::AkTopNKeeper<ALMCooksDistInfo> keeper;
};

// fDepVar becomes -1 when the settings list no dependent variable, and just the first one listed
// is used. The scatter plot is binned when totalWeight exceeds kRawScatterWeight, so that large
// data is averaged into cells.
ALMScoringDataPass::ALMScoringDataPass(const ALMSettings& settings, const AkXML_820::AkVarList& vars,
                                       ReVero_820::AkCancelInfo& cancel, ALMSCORE_NAMESPACE_820::ALMScorer* scorer,
                                       double totalWeight, double cooksThreshold)
    : fSettings(settings), fVars(vars), fCancel(cancel), fpScorer(scorer),
      fFreqWeightVar(settings.GetFrequencyWeightVar()), fRegrWeightVar(settings.GetRegrWeightVar()),
      fCooksThreshold(cooksThreshold), fRecordIDVar(settings.GetRecordIDVar()),
      fDepVar(settings.GetDepVarsIndices().empty() ? -1 : settings.GetDepVarsIndices().front()),
      fbTextIds(false), fbBinnedScatter(totalWeight > kRawScatterWeight) {
    const AkXML_820::IAkVariable* id = fRecordIDVar >= 0 ? vars.GetVarAt(fRecordIDVar) : nullptr;
    fbTextIds = id != nullptr && id->GetMeasureLevel() == AkXML_820::IAkVariable::StringCategoricalLevel;
}

ALMScoringDataPass::~ALMScoringDataPass() = default;

AkStatus ALMScoringDataPass::DoScoringDataPass(AkCommon_820::MultiPassRecordIter& train,
                                               AkCommon_820::MultiPassRecordIter* test) {
    if (fpScorer == nullptr) {
        fStatus = ALMStatus::Error(ALMStatus::kInternalError);
        return fStatus;
    }
    // A target that is absent or not continuous keeps the range 0 to 0 for its histogram and
    // scatter grid.
    double min = 0.0, max = 0.0;
    const auto* target = fDepVar >= 0 ? dynamic_cast<const AkXML_820::AkContVar*>(fVars.GetVarAt(fDepVar)) : nullptr;
    if (target != nullptr) {
        min = target->GetMin();
        max = target->GetMax();
    }
    try {
        // Built inside the try block because it allocates its bins and cells up front; running out
        // of memory here or while reading becomes an error status.
        Accumulators acc(fbBinnedScatter, min, max);
        fbComputeCooks = fSettings.GetAutoOutlierRemoveFlag();
        ReadSource(train, false, acc);
        if (!fStatus.IsError() && test != nullptr) ReadSource(*test, true, acc);
        if (!fStatus.IsError()) BuildResults(acc);
    } catch (const std::bad_alloc&) {
        fStatus = ALMStatus::Error(ALMStatus::kOutOfMemory);
    }
    return fStatus;
}

// Restarts the source, scores its valid records and adds them to the shared accumulators. A record
// that is null, invalid or not scored with an OK status is skipped before any total changes.
void ALMScoringDataPass::ReadSource(AkCommon_820::MultiPassRecordIter& source, bool isTest, Accumulators& acc) {
    ALMRecordIterator* labeled = nullptr;
    if (fbTextIds) {
        labeled = dynamic_cast<ALMRecordIterator*>(&source);
        if (labeled == nullptr || labeled->NewPassWithLabels() != 0) {
            // Without a labelled pass the identifiers are given up, not the scoring: flag and
            // index are both cleared, so the plain pass below starts and records get neither
            // number nor label. This lasts for the test source too.
            fStatus = ALMStatus::Warning(ALMStatus::kRecordIdsUnavailable);
            fbTextIds = false;
            fRecordIDVar = -1;
            labeled = nullptr;
        }
    }
    if (!fbTextIds && source.NewPass() != 0) {
        fStatus = ALMStatus::Error(ALMStatus::kSourceCannotStart);
        return;
    }
    const bool inSSE = !isTest || fbTestRecordsInSSE;
    while (!fStatus.IsError() && source.HasMore() && !fCancel.WillCancel()) {
        const char* label = nullptr;
        AkCommon_820::Record* record = labeled != nullptr ? labeled->NextWithLabel(label) : source.Next();
        if (record == nullptr || !fValidator.IsValidRecord(*record, fStatus)) continue;
        fScoreStats.Reset();
        fStatus = fpScorer->Score(*record, fScoreStats);
        // A warning from the scorer drops just this record, while an error also ends the loop
        // through its condition; either way the status is noted in fAPPWarnings.
        if (!fStatus.IsOK()) {
            fAPPWarnings.AddWarning(fStatus, AkCommon_820::AkWarnings::FIRST_LIST);
            continue;
        }
        const AkCommon_820::Record& r = *record;
        const double f = fFreqWeightVar >= 0 ? r[fFreqWeightVar] : 1.0;
        const double g = fRegrWeightVar >= 0 ? r[fRegrWeightVar] : 1.0;
        const double y = r[fDepVar];
        const double predicted = fScoreStats.GetPredictedValue();
        const double residual = fScoreStats.GetResidual();
        const double studentized = fScoreStats.GetStudentizedResidual();
        const double cooks = fScoreStats.GetCooksDistance();

        fvGainsData.push_back({predicted, y, f});
        // fNOutliers counts each record above the threshold, while the keeper is limited by
        // kMaxCooksRecords, so the count can be larger than the list.
        if (fbComputeCooks && cooks > fCooksThreshold) {
            ++fNOutliers;
            ALMCooksDistInfo info;
            // The identifier is not among the validated positions: a record too short to hold
            // it has none.
            info.recordID = fRecordIDVar >= 0 && fRecordIDVar < r.Size() && !fbTextIds ? r[fRecordIDVar]
                                                                                   : AkMV::kMissing;
            if (label != nullptr) info.recordLabel = label;
            info.cooksDistance = cooks;
            info.predictedValue = predicted;
            info.observedValue = y;
            acc.keeper.UpdateOneValue(cooks, std::move(info));
        }
        // Of the totals kept here, only this one uses the regression weight. With g = 2, a
        // residual of 3 and f = 4 the record adds 2 * 9 * 4 = 72.
        if (inSSE) fReComputedSSE += g * residual * residual * f;
        fTotalWeight += f;
        if (!AkMV::IsMissing(y)) {
            acc.target.UpdateOneData(f, 1.0, y);
            if (!AkMV::IsMissing(predicted)) acc.scatter.UpdateDataForObserveVSPredicted(f, 1.0, y, predicted);
        }
        if (!AkMV::IsMissing(studentized)) acc.residual.UpdateOneData(f, 1.0, studentized);
    }
    ReVero_820::RegGainsChart chart;
    // fvGainsData is not emptied between sources, so after the test source the chart is worked out
    // again over both and replaces the first result.
    fvGains = chart.CalculateGains(fvGainsData);
    if (!fStatus.IsError() && fReComputedSSE < fSSETolerance && fReComputedSSE < kZeroSSEBound)
        fReComputedSSE = 0.0;
}

void ALMScoringDataPass::BuildResults(Accumulators& acc) {
    const ALMScoringDataPassHelper& scatter = acc.scatter;
    const std::vector<double>& cellCounts = scatter.GetCountsObserveVSPredicted();
    // Cells with no frequency are left out, which also drops the unused slots of a scatter that
    // keeps raw points. Mean and count are pushed together so that equal indexes describe the same
    // cell.
    for (size_t i = 0; i < cellCounts.size(); ++i) {
        if (cellCounts[i] > 0.0) {
            fScatterPlot.meansObservedPredicted.push_back(scatter.GetMeansObserveVSPredicted()[i]);
            fScatterPlot.counts.push_back(cellCounts[i]);
        }
    }

    const ALMScoringDataPassHelper& target = acc.target;
    for (size_t i = 0; i < target.GetCountsOfBins().size(); ++i) {
        if (target.GetCountsOfBins()[i] > 0.0) {
            fTargetHistogram.binMeans.push_back(target.GetMeansOfBins()[i]);
            fTargetHistogram.binCounts.push_back(target.GetCountsOfBins()[i]);
        }
    }
    // These totals include values outside the target's range, which are in no bin, so the bin
    // counts can add up to less than the count.
    fTargetHistogram.mean = target.GetMean();
    fTargetHistogram.count = target.GetTotalFreqCount();
    fTargetHistogram.stdDeviation = StdDeviation(target);

    if (acc.residual.GetTotalFreqCount() > 0.0) BuildResidualRecords(acc.residual);

    if (fbComputeCooks) {
        const auto& kept = acc.keeper.GetTopNValues();
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) fvCooksDistInfo.push_back(it->second);
        if (fNOutliers == 0) {
            fStatus = ALMStatus::Warning(ALMStatus::kNoCooksOutlier);
            fWarnings.AddMessage(ALMErrorHelper(fStatus));
        }
    }
}

// Lays the residuals out as left outliers, occupied bins and right outliers. That order, with both
// outlier lists sorted, makes the points ascend, which the running sum needs to be a cumulative
// proportion.
void ALMScoringDataPass::BuildResidualRecords(const ALMScoringDataPassHelper& residuals) {
    std::vector<std::pair<double, double>> left = residuals.GetLeftOutlierMeansCounts();
    std::vector<std::pair<double, double>> right = residuals.GetRightOutlierMeansCounts();
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());

    std::vector<double> values, counts, points;
    for (const std::pair<double, double>& entry : left) {
        values.push_back(entry.first);
        counts.push_back(entry.second);
        points.push_back(entry.first);
    }
    for (size_t i = 0; i < residuals.GetCountsOfBins().size(); ++i) {
        if (residuals.GetCountsOfBins()[i] > 0.0) {
            values.push_back(residuals.GetMeansOfBins()[i]);
            counts.push_back(residuals.GetCountsOfBins()[i]);
            // The histogram shows a bin by its mean, but the plots use its upper edge, because the
            // running count covers the values up to that edge.
            points.push_back(residuals.GetCutPointOfBins()[i]);
        }
    }
    for (const std::pair<double, double>& entry : right) {
        values.push_back(entry.first);
        counts.push_back(entry.second);
        points.push_back(entry.first);
    }

    double running = 0.0;
    for (size_t i = 0; i < counts.size(); ++i) {
        running += counts[i];
        // Counts of 2, 5 and 3 with fTotalWeight 10 give 0.2, 0.7 and 1.0. The inverse normal has
        // no finite value at 1, so the last one takes kLastNormalQuantile.
        const double proportion = running / fTotalWeight;
        fPPPlot.cumulativeProportions.push_back(proportion);
        fQQPlot.normalQuantiles.push_back(std::fabs(proportion - 1.0) < kProportionOneTolerance
                                              ? kLastNormalQuantile
                                              : ReVero_820::AkDistFun::IdfStdNorm(proportion));
        fPPPlot.normalProbabilities.push_back(ReVero_820::AkDistFun::CdfStdNorm(points[i]));
    }
    fQQPlot.quantiles = points;
    fResidualHistogram.binMeans = values;
    fResidualHistogram.binCounts = counts;
    fResidualHistogram.mean = residuals.GetMean();
    fResidualHistogram.count = residuals.GetTotalFreqCount();
    fResidualHistogram.stdDeviation = StdDeviation(residuals);
}

void ALMScoringDataPass::Display() const {
    AkDisplay_820::DisplayText(1L, "ALMScoringDataPassHelper display end.");
}

} // namespace AkALM_820
