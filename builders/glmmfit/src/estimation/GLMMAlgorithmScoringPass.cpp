// The scoring pass after a build: every valid training record scored once more with the fitted
// model, for the scoring data pass (first subject, charts, classification table) and the gains
// charts of the model document; and the accuracy of the classification table.

#include "glmmfit/estimation/GLMMAlgorithm.h"

#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLScoreStats.h"
#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/estimation/GLMMScoringDataPass.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/stats/GainsChart.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLScore;

namespace {

// A prediction within this distance of the observed category is a hit.
constexpr double kHitTolerance = 1e-12;

// A negative int would wrap to a huge index here, so the category counts are clamped to 0 before
// they are converted.
std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Turns cumulative probabilities into one probability per category by taking differences. The
// first nCategories - 1 cumulative values are enough, since the last category takes what remains
// up to 1; a longer list is accepted and its extra values are not read.
void GLMMAlgorithm::CategoryProbsFromCumulative(const std::vector<double>& cumulative, int nCategories,
                                                std::vector<double>& probs) {
    const int c = nCategories > 0 ? nCategories : 0;
    // All entries start as missing and the early returns below leave them so: a list that is too
    // short or holds a missing value gives no partly filled result.
    probs.assign(U(c), AkMV::Missing());
    if (c == 0 || static_cast<int>(cumulative.size()) < c - 1)
        return;
    for (int i = 0; i < c - 1; ++i) {
        if (AkMV::IsMissing(cumulative[U(i)]))
            return;
    }
    // One category needs no cumulative value. Without this case the lines below would index an
    // empty list and position c - 2 = -1.
    if (c == 1) {
        probs[0] = 1.0;
        return;
    }
    // With c = 3 and cumulative {0.2, 0.7} this gives 0.2, then 0.7 - 0.2 = 0.5, then 1 - 0.7 =
    // 0.3.
    probs[0] = cumulative[0];
    for (int i = 1; i <= c - 2; ++i) probs[U(i)] = cumulative[U(i)] - cumulative[U(i - 1)];
    probs[U(c - 1)] = 1.0 - cumulative[U(c - 2)];
}

// Share of the table's total that lies on the diagonal. A table with rows {40, 10} and {5, 45}
// gives 85 / 100 = 0.85. No table, an empty table or a total of zero gives missing instead of a
// division by zero.
double GLMMAlgorithm::ClassificationAccuracy(const ReVero_820::AkClassificationMatrix* table) {
    if (table == nullptr)
        return AkMV::Missing();
    const ReVero_820::AkRectMatrix& m = table->GetMatrix();
    double correct = 0.0;
    double wrong = 0.0;
    // Relies on rows and columns listing the categories in the same order, so that equal indices
    // mean agreement.
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j < m.GetNCols(); ++j) (i == j ? correct : wrong) += m.GetElem(i, j);
    const double total = correct + wrong;
    return total > 0.0 ? correct / total : AkMV::Missing();
}

// Reads the table collected by DoScoringDataPass. Before that pass has created fpScoringDataPass
// the answer is missing.
double GLMMAlgorithm::ComputeClassificationAccuracyValue() const {
    return ClassificationAccuracy(fpScoringDataPass != nullptr ? fpScoringDataPass->GetClassification() : nullptr);
}

// Scores with whichever model was fitted, the builder when there is one and the library algorithm
// otherwise, and gathers the gains input while the scoring data pass collects its own. Results are
// handed on after the loop, first to the output statistics and then to the model that did the
// scoring.
AkStatus GLMMAlgorithm::DoScoringDataPass(AkCommon_820::MultiPassRecordIter& training, double sampleSize) {
    fpScoringDataPass = std::make_unique<GLMMScoringDataPass>(fSettings, fVarList, sampleSize);
    const int targetIndex = fSettings.GetDependent();
    const AkXML_820::IAkVariable* target = targetIndex >= 0 ? fVarList.GetVarAt(targetIndex) : nullptr;
    if (target == nullptr) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return fStatus;
    }
    const int c = target->GetNumberOfCategories();
    const bool continuous = target->GetMeasureLevel() == AkXML_820::IAkVariable::ContinuousLevel;
    const AkConst::DistType dist = fSettings.GetDistType();
    const bool singleBinomial = fSettings.IsSingleDependentForBinomial();
    const int freqVar = fSettings.GetFrequencyWeightVar();

    std::vector<ReVero_820::RegDataInfo> regression;
    // One list per category, none for a continuous target. The count matches the size of q further
    // down, which keeps classes[i] in range when the record is added.
    std::vector<std::vector<ReVero_820::ClassDataInfo>> classes(U(continuous ? 0 : std::max(c, 0)));
    // The sample size only reserves space here; a wrong one costs memory or reallocations but
    // changes no result.
    const std::size_t expected = sampleSize > 0.0 ? static_cast<std::size_t>(sampleSize) : 0;
    if (continuous)
        regression.reserve(expected);
    else
        for (auto& list : classes) list.reserve(expected);

    // The library scores the predicted mean, and the predicted category of a categorical target.
    const long gzlFlags = continuous ? GZLScore::kMEANPRED : (GZLScore::kMEANPRED | GZLScore::kCATPRED);
    // A library model scores into the record Score reuses, made when the library fit was kept.
    GZLM_NAMESPACE_800::GZLScoreStats* gzlStats = fpGZLScoreStats.get();
    // Past this test either the builder exists or both library pointers do, and the loop
    // dereferences them without asking again.
    if (fpBuilder == nullptr && (fpGZLAlgorithm == nullptr || gzlStats == nullptr)) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return fStatus;
    }
    if (fpBuilder != nullptr) {
        std::vector<GLMMConst_800::ScoreType> passTypes = {GLMMConst_800::SCORE_MEANPRED};
        if (singleBinomial)
            passTypes.push_back(GLMMConst_800::SCORE_PROBABILITIES);
        fpBuilder->SetScoringTypes(passTypes);
    }

    if (training.NewPass() != 0) {
        fStatus = GLMMStatus::Error(GLMMStatus::kSourceCannotRestart);
        return fStatus;
    }
    // Reused for each record to avoid an allocation per record; it holds one probability per
    // category.
    std::vector<double> q(U(std::max(c, 0)), 0.0);
    AkStatus recordStatus;
    // Cancellation only leaves the loop here; it is turned into a status after it.
    while (training.HasMore() && !fCancelInfo.WillCancel()) {
        const AkCommon_820::Record* record = training.Next();
        if (record == nullptr || !fValidator.IsValidRecord(*record, recordStatus))
            continue;
        // Both scoring branches fill the same three variables, so the code after them need not
        // know which model was used. For a categorical target p is the predicted category, while
        // mean stays the predicted mean.
        double p = AkMV::Missing();
        double mean = AkMV::Missing();
        const std::vector<double>* probabilities = nullptr;
        if (fpBuilder != nullptr) {
            fpBuilder->Score(*record, fScoreStats);
            p = continuous ? fScoreStats.predValue : static_cast<double>(fScoreStats.predCategory);
            mean = fScoreStats.predValue;
            probabilities = &fScoreStats.predProbabilities;
        } else {
            fpGZLAlgorithm->Score(*record, *gzlStats, &gzlFlags);
            p = continuous ? gzlStats->GetMEANPRED() : gzlStats->GetCATPRED();
            // The library's category -1 stands for category 1 under the binomial distribution. It
            // is mapped before p reaches the table and the hit test, as both would otherwise treat
            // -1 as a category of its own.
            if (p == -1.0 && dist == AkConst::DIST_BINOMIAL)
                p = 1.0;
            mean = gzlStats->GetMEANPRED();
            probabilities = dist == AkConst::DIST_NOMINAL_MULTINOMIAL ? &gzlStats->GetMEANPREDNOMINAL()
                                                                     : &gzlStats->GetMEANPREDMULTINOMIAL();
        }
        fpScoringDataPass->AddRecord(*record, p);
        // Without a frequency variable the index is negative and each record counts once.
        const double w = freqVar >= 0 ? (*record)[freqVar] : 1.0;
        const double y = (*record)[targetIndex];
        if (continuous) {
            regression.push_back({p, y, w});
            continue;
        }
        // Clears the previous record's values. A target that matches none of the branches below
        // keeps these zeros.
        std::fill(q.begin(), q.end(), 0.0);
        // The mean is taken as the probability of the first category: a mean of 0.8 gives {0.8,
        // 0.2}.
        if (singleBinomial && q.size() >= 2) {
            // A record without a predicted mean has no probabilities either.
            q[0] = mean;
            q[1] = AkMV::IsMissing(mean) ? AkMV::Missing() : 1.0 - mean;
        } else if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
            // Categories beyond the end of the model's list become missing rather than being read
            // out of bounds.
            for (std::size_t i = 0; i < q.size(); ++i)
                q[i] = i < probabilities->size() ? (*probabilities)[i] : AkMV::Missing();
        } else if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
            CategoryProbsFromCumulative(*probabilities, c, q);
        }
        // Category values are compared as doubles: y = 2 and p = 2 is a hit, y = 2 and p = 1 is
        // not.
        const bool hit = std::fabs(y - p) < kHitTolerance;
        // A record enters the list of each category, with that category's probability but the same
        // hit flag and weight. With three categories it adds three entries.
        for (std::size_t i = 0; i < q.size(); ++i) classes[i].push_back({q[i], hit, w});
    }
    // Tested before anything is handed over, so that charts and a table built from part of the
    // records do not reach the output statistics or the model.
    if (fCancelInfo.WillCancel()) {
        fStatus = GLMMStatus::Error(AkCommon_820::AkStatusCodes::kCancelled);
        return fStatus;
    }
    if (fpOutputStats == nullptr) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return fStatus;
    }
    fpOutputStats->SetScoringDataPass(*fpScoringDataPass);
    if (fpBuilder != nullptr)
        fpBuilder->SetScoringTypes(HostScoreTypes());

    const ReVero_820::AkClassificationMatrix* table = fpScoringDataPass->GetClassification();
    // The model receives the table for these three distributions only; the output statistics
    // received the whole pass above whatever the distribution.
    if (table != nullptr && (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL ||
                             dist == AkConst::DIST_BINOMIAL)) {
        if (fpBuilder != nullptr)
            fpBuilder->SetClassification(*table);
        else
            fpGZLAlgorithm->SetClassification(*table);
    }
    // The same flag chose which lists were filled in the loop: a continuous target has one list of
    // predicted and observed values, a categorical one gets a set of gains for each category.
    if (continuous) {
        const std::vector<ReVero_820::LiftInfo> gains = ReVero_820::RegGainsChart().CalculateGains(regression);
        if (fpBuilder != nullptr)
            fpBuilder->SetGainsRegr(gains);
        else
            fpGZLAlgorithm->SetGainsRegr(gains);
    } else {
        const std::vector<std::vector<ReVero_820::LiftInfo>> gains = ReVero_820::ClassGainsChart().CalculateGains(classes);
        if (fpBuilder != nullptr)
            fpBuilder->SetGainCls(gains);
        else
            fpGZLAlgorithm->SetGainCls(gains);
    }
    return fStatus;
}

} // namespace AkGLMM_800
