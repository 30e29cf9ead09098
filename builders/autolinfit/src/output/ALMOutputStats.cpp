/*
 * Gathers everything known about a fitted linear model in one object that output code can read.
 * The constructor takes what the design and the means already hold, candidate models are added
 * next, and SetInference then picks the selected one by its index, so the candidates must be in
 * place before it. SetScoringDataPass adds plots and residual diagnostics.
 * ManagementWarningMessages collects the warnings from these sources and belongs after them. The
 * getters mostly hand out references or pointers into the shared implementation object, valid only
 * while it lives.
 */
#include "autolinfit/output/ALMOutputStats.h"

#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/output/ALMScoringDataPass.h"
#include "autolinfit/settings/ALMSettings.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLsqConst.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/stats/AkMeansXProdData.h"

#include <cstddef>

namespace AkALM_820 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;
using ReVero_820::AkBitSet;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

// Holds the state and settles ownership. The candidate models and the copy of the selected one
// belong to this object. Settings, design, means, validator, inference and scoring pass are plain
// pointers that are not deleted here, so their owners must keep them alive as long as this object
// uses them.
class ALMOutputStats::ALMOutStatsImpl {
public:
    ALMOutStatsImpl(const ALMSettings& settings, const ReVero_820::AkDesignMatrix* design,
                    const ReVero_820::AkMeansXProdData* meansXProd,
                    const ReVero_820::AkRegRecordValidator& validator);
    // A copy would hold the same candidate pointers, and both destructors would delete them.
    ALMOutStatsImpl(const ALMOutStatsImpl&) = delete;
    ALMOutStatsImpl& operator=(const ALMOutStatsImpl&) = delete;
    ~ALMOutStatsImpl();

    // The design's X row followed by its dependents.
    std::size_t ExpandedRowWidth() const {
        // With 5 fixed parameters and 1 dependent the width is 6.
        return static_cast<std::size_t>(fpDesign->GetNFixedParameters()) + fpDesign->GetDepVarsIndices().size();
    }

    const ALMSettings* fpSettings;
    const std::vector<double>* fpMeans;
    const ReVero_820::AkFactorCounts* fpFactorCounts;
    std::vector<ReVero_820::AkRegrParameter> fvParameters;
    // Stays empty until SetInference finds a selected model.
    std::vector<double> fvParamEstimates;
    double fTotalFreqWeight;
    double fTotalRegrWeight;
    double fNDegFreedom = 0.0;
    AkBitSet fRedundancy;
    // One record per fixed parameter of the design, addressed by parameter index.
    std::vector<AkRegrParameterStats> fvParamStats;
    std::vector<ALMTypeIIIStats> fvTypeIIIStats;
    const ReVero_820::AkDesignMatrix* fpDesign;
    const ReVero_820::AkMeansXProdData* fpMeansXProd;
    // Obtained from the inference object and not deleted here; null until SetInference is called.
    AkSymMatrix* fpCovariance = nullptr;
    std::vector<ALMCollectStats*> fvCandidateStats;          // owned
    // A separate copy, so replacing or deleting the candidate it came from leaves it intact.
    std::unique_ptr<ALMCollectStats> fpSelectedStats;
    // Kept after its results are copied because its warnings are read later.
    ALMInference* fpInference = nullptr;
    const ReVero_820::AkRegRecordValidator* fpValidator;
    ALMScoringDataPass* fpScoringDataPass = nullptr;
    ALMScatterPlotInfo fScatterPlot;
    ALMQQPlotInfo fQQPlot;
    ALMPPPlotInfo fPPPlot;
    ALMHistogram fResidualHistogram;
    std::vector<ALMCooksDistInfo> fvCooksDistInfo;
    double fReComputedSSE = 0.0;
    ALMHistogram fTargetHistogram;
    int fNOutliers = 0;
    std::vector<AkXML_820::AkVariateData> fvFactorEmmeans;
    std::vector<AkXML_820::AkVariateData> fvCovarEmmeans;
    ALMErrorHelpers fWarnings;
    double fRemovedCasesCount = 0.0;
    ALMModelInfoCriteria fRecomputedCriteria;
};

// The design, its factor tables and the means object are dereferenced at once, so none may be
// null. The parameters and total weights are copied, whereas the means and factor counts are only
// pointed to. The parameter records are created with default values, one for each fixed parameter,
// ready to be overwritten by SetInference.
ALMOutputStats::ALMOutStatsImpl::ALMOutStatsImpl(const ALMSettings& settings,
                                                 const ReVero_820::AkDesignMatrix* design,
                                                 const ReVero_820::AkMeansXProdData* meansXProd,
                                                 const ReVero_820::AkRegRecordValidator& validator)
    : fpSettings(&settings),
      fpMeans(&meansXProd->GetMeans()),
      fpFactorCounts(design->GetFactorTables()),
      fvParameters(design->GetFixedParameters()),
      fTotalFreqWeight(design->GetFactorTables()->GetTotalWeight()),
      fTotalRegrWeight(design->GetFactorTables()->GetTotalRegrWeight()),
      fvParamStats(static_cast<std::size_t>(design->GetNFixedParameters())),
      fpDesign(design),
      fpMeansXProd(meansXProd),
      fpValidator(&validator) {}

// Null entries need no test, as deleting a null pointer does nothing.
ALMOutputStats::ALMOutStatsImpl::~ALMOutStatsImpl() {
    for (ALMCollectStats* stats : fvCandidateStats)
        delete stats;
}

ALMOutputStats::ALMOutputStats(const ALMSettings& settings, const ReVero_820::AkDesignMatrix* design,
                               const ReVero_820::AkMeansXProdData* meansXProd,
                               const ReVero_820::AkRegRecordValidator& validator)
    : fpImpl(std::make_unique<ALMOutStatsImpl>(settings, design, meansXProd, validator)) {}

// Defined here, where the implementation class is complete, because deleting it through a smart
// pointer needs its full definition.
ALMOutputStats::~ALMOutputStats() = default;

int ALMOutputStats::GetModelType() const { return ReVero_820::REG_MODEL_GENERAL_LINEAR; }
const ReVero_820::AkFactorCounts& ALMOutputStats::GetFactorCounts() const { return *fpImpl->fpFactorCounts; }
const std::vector<double>& ALMOutputStats::GetMeanValues() const { return *fpImpl->fpMeans; }
const std::vector<double>& ALMOutputStats::GetParamEstimates() const { return fpImpl->fvParamEstimates; }
const std::vector<ReVero_820::AkRegrParameter>& ALMOutputStats::GetParameters() const { return fpImpl->fvParameters; }
double ALMOutputStats::GetTotalFreqWeight() const { return fpImpl->fTotalFreqWeight; }
double ALMOutputStats::GetTotalRegrWeight() const { return fpImpl->fTotalRegrWeight; }
double ALMOutputStats::GetNDegFreedom() const { return fpImpl->fNDegFreedom; }
// Answers with the missing value whichever statistic is asked for.
double ALMOutputStats::GetModelFitStat(AkConst::AkModelFitStat) const { return AkMV::Missing(); }
const AkSymMatrix* ALMOutputStats::GetCovarianceMatrix() const { return fpImpl->fpCovariance; }
const std::vector<AkRegrParameterStats>& ALMOutputStats::GetParamStats() const { return fpImpl->fvParamStats; }
const AkBitSet& ALMOutputStats::GetRedundancyIndicators() const { return fpImpl->fRedundancy; }
const ReVero_820::AkRegRecordValidator& ALMOutputStats::GetRecordValidator() const { return *fpImpl->fpValidator; }

// The row is sized before the call because the design receives only a bare pointer and cannot grow
// the buffer. It is resized even when the expansion then reports false.
bool ALMOutputStats::ExpandRow(const Record& record, std::vector<double>& row) const {
    row.resize(fpImpl->ExpandedRowWidth());
    return fpImpl->fpDesign->ExpandRowXY(record.GetAll(), row.data(), false);
}

// The sparse form of the row: the design receives the vectors themselves, so no size is set
// beforehand.
bool ALMOutputStats::ExpandRow(const Record& record, std::vector<int>& indices, std::vector<double>& values) const {
    return fpImpl->fpDesign->ExpandRowXY(record.GetAll(), indices, values, false);
}

void ALMOutputStats::Cancel() {}

const std::vector<ALMTypeIIIStats>& ALMOutputStats::GetTypeIIIStats() const { return fpImpl->fvTypeIIIStats; }

// Takes ownership of stats. An index within the list replaces that entry, any other appends: with
// 3 entries, index 1 replaces the second, while -1 and 7 both put the model at index 3. No gap is
// left for an index past the end, so models added out of order do not land at the index asked for.
void ALMOutputStats::AddOneCollectStats(ALMCollectStats* stats, int index) {
    std::vector<ALMCollectStats*>& candidates = fpImpl->fvCandidateStats;
    if (index >= 0 && index < static_cast<int>(candidates.size())) {
        ALMCollectStats*& entry = candidates[static_cast<std::size_t>(index)];
        // Storing the same pointer again must not delete the object that the entry goes on using.
        if (entry != stats)
            delete entry;
        entry = stats;
    } else {
        candidates.push_back(stats);
    }
}

const std::vector<ALMCollectStats*>& ALMOutputStats::GetModelsCollectStats() const { return fpImpl->fvCandidateStats; }

// Null for an index outside the list, which SetInference relies on when no candidate matches. The
// list keeps ownership of the result.
const ALMCollectStats* ALMOutputStats::GetOneModelCollectStats(int index) const {
    const std::vector<ALMCollectStats*>& candidates = fpImpl->fvCandidateStats;
    if (index < 0 || index >= static_cast<int>(candidates.size()))
        return nullptr;
    return candidates[static_cast<std::size_t>(index)];
}

const ALMCollectStats* ALMOutputStats::GetSelectedModelCollectStats() const { return fpImpl->fpSelectedStats.get(); }

// Copies the inference results and keeps the pointer for its warnings. A null argument is ignored
// and leaves earlier results in place.
void ALMOutputStats::SetInference(ALMInference* inference) {
    if (inference == nullptr)
        return;
    ALMOutStatsImpl& m = *fpImpl;
    m.fpInference = inference;
    m.fpCovariance = inference->GetCovarMatrix();

    // The model index refers to positions in the candidate list, so a candidate added later is not
    // seen here. When there is none at that index, the selected model is reset to null.
    const ALMCollectStats* selected = GetOneModelCollectStats(inference->GetModelIndex());
    m.fpSelectedStats.reset(selected != nullptr ? new ALMCollectStats(*selected) : nullptr);

    // Parameters of effects that were not selected keep their default record.
    const int nParams = static_cast<int>(m.fvParamStats.size());
    // Records are placed by their own parameter index, not by their order in the list: a record
    // with index 4 goes to slot 4 even if it comes first. An index outside the design's parameters
    // is skipped, which keeps the write within the vector.
    for (const AkRegrParameterStats& stats : inference->GetParamStats()) {
        if (stats.paramIndex >= 0 && stats.paramIndex < nParams)
            m.fvParamStats[static_cast<std::size_t>(stats.paramIndex)] = stats;
    }

    m.fvTypeIIIStats = inference->GetTypeIIIStats();
    m.fvFactorEmmeans = inference->GetFactorEmmeans();
    m.fvCovarEmmeans = inference->GetCovarEmmeans();

    // Without a selected model the redundancy flags and estimates keep their previous contents.
    if (m.fpSelectedStats) {
        m.fRedundancy = m.fpSelectedStats->GetRedundancyIndicators();
        m.fvParamEstimates = m.fpSelectedStats->GetParamEstimates();
    }

    m.fRecomputedCriteria = inference->GetRecomputedModelInfoCriteria();
}

// Takes a snapshot of the pass, so call it once the pass has its final results: later changes to
// them do not reach the copies. Only the warnings are read from the pass afterwards, through the
// stored pointer. Null is ignored.
void ALMOutputStats::SetScoringDataPass(ALMScoringDataPass* pass) {
    if (pass == nullptr)
        return;
    ALMOutStatsImpl& m = *fpImpl;
    m.fpScoringDataPass = pass;
    m.fScatterPlot = pass->GetScatterPlotInfo();
    m.fQQPlot = pass->GetQQPlotInfo();
    m.fPPPlot = pass->GetPPPlotInfo();
    m.fResidualHistogram = pass->GetHistogramOfResidual();
    m.fvCooksDistInfo = pass->GetTopNCooksDistInfo();
    m.fReComputedSSE = pass->GetReComputedSSE();
    m.fTargetHistogram = pass->GetHistogramOfTarget();
    // The outlier count is narrowed to int for the getter and the integer display.
    m.fNOutliers = static_cast<int>(pass->GetNumberOfOutlier());
}

const ALMScatterPlotInfo& ALMOutputStats::GetScatterPlotInfo() const { return fpImpl->fScatterPlot; }
const ALMQQPlotInfo& ALMOutputStats::GetQQPlotInfo() const { return fpImpl->fQQPlot; }
const ALMPPPlotInfo& ALMOutputStats::GetPPPlotInfo() const { return fpImpl->fPPPlot; }
const ALMHistogram& ALMOutputStats::GetHistogramOfResidual() const { return fpImpl->fResidualHistogram; }
const ALMHistogram& ALMOutputStats::GetHistogramOfTarget() const { return fpImpl->fTargetHistogram; }
const std::vector<ALMCooksDistInfo>& ALMOutputStats::GetTopNCooksDistInfo() const { return fpImpl->fvCooksDistInfo; }
double ALMOutputStats::GetReComputedSSE() const { return fpImpl->fReComputedSSE; }
int ALMOutputStats::GetNumberOfOutlier() const { return fpImpl->fNOutliers; }

const std::vector<AkXML_820::AkVariateData>& ALMOutputStats::GetFactorEmmeans() const { return fpImpl->fvFactorEmmeans; }
const std::vector<AkXML_820::AkVariateData>& ALMOutputStats::GetCovarEmmeans() const { return fpImpl->fvCovarEmmeans; }
const ALMModelInfoCriteria& ALMOutputStats::GetRecomputedModelInfoCriteria() const { return fpImpl->fRecomputedCriteria; }

void ALMOutputStats::AddWarnings(const ALMErrorHelpers& warnings) { fpImpl->fWarnings.AddMessages(warnings); }
void ALMOutputStats::SetRemovedCasesCount(double count) { fpImpl->fRemovedCasesCount = count; }
double ALMOutputStats::GetRemovedCasesCount() const { return fpImpl->fRemovedCasesCount; }

// Adds to the warnings already present, without clearing them first. The sources are read at the
// time of the call, so the inference object and scoring pass must still exist, and warnings they
// gain afterwards are not picked up.
void ALMOutputStats::ManagementWarningMessages() {
    ALMOutStatsImpl& m = *fpImpl;
    if (m.fpScoringDataPass != nullptr)
        m.fWarnings.AddMessages(m.fpScoringDataPass->GetWarnings());
    if (m.fpInference != nullptr)
        m.fWarnings.AddMessages(m.fpInference->GetWarnings());
    // Warnings of every candidate are gathered, not just those of the selected model. An entry may
    // be null, since AddOneCollectStats does not reject it.
    for (const ALMCollectStats* stats : m.fvCandidateStats) {
        if (stats != nullptr)
            m.fWarnings.AddMessages(stats->GetWarnings());
    }
    // The count travels with the message as its parameter; a count of 0 adds no message.
    if (m.fRemovedCasesCount > 0.0)
        m.fWarnings.AddMessage(ALMErrorHelper(ALMStatus::Warning(ALMStatus::kRecordsExcluded), m.fRemovedCasesCount));
    // Reports a selected model that consists of the intercept alone. The test for a selected model
    // comes before its effects are read, because the pointer is null when the inference index
    // matched no candidate.
    if (m.fpSettings->GetInterceptUse() && m.fpSelectedStats && m.fpSelectedStats->GetSelectedEffects().InSet() == 0)
        m.fWarnings.AddMessage(ALMErrorHelper(ALMStatus::Warning(ALMStatus::kNoEffectSelected)));
}

const ALMErrorHelpers& ALMOutputStats::GetWarnings() const { return fpImpl->fWarnings; }

// Writes the whole state as one log section, in which the nested records add their own start and
// end lines. Headings are printed even when the part below them is empty or absent, so the layout
// stays the same at every stage of filling.
void ALMOutputStats::Display() const {
    using namespace AkDisplay_820;
    const ALMOutStatsImpl& m = *fpImpl;
    DisplayText(1L, "ALMOutputStats display start");
    DisplayI("Model type", GetModelType());
    DisplayD("Total frequency weight", m.fTotalFreqWeight);
    DisplayD("Total regression weight", m.fTotalRegrWeight);
    DisplayD("Degrees of freedom", m.fNDegFreedom);
    DisplayDV("Means", *m.fpMeans, false);
    DisplayText(1L, "Parameters:");
    for (const ReVero_820::AkRegrParameter& parameter : m.fvParameters)
        parameter.Display();
    DisplayDV("Parameter estimates", m.fvParamEstimates, false);
    DisplayText(1L, "Redundancy indicators:");
    m.fRedundancy.Display();
    DisplayText(1L, "Parameter statistics:");
    for (const AkRegrParameterStats& stats : m.fvParamStats)
        stats.Display();
    DisplayText(1L, "Type III records:");
    for (const ALMTypeIIIStats& record : m.fvTypeIIIStats)
        record.Display();
    DisplayText(1L, "Covariance matrix:");
    // Read through the pointer taken from the inference object, which must therefore still hold
    // the matrix when the display is made.
    if (m.fpCovariance != nullptr)
        m.fpCovariance->Display();
    // Only the number of candidates is shown; the full statistics follow for the selected model
    // alone.
    DisplayI("Number of candidate models", static_cast<int>(m.fvCandidateStats.size()));
    DisplayText(1L, "Selected model statistics:");
    if (m.fpSelectedStats)
        m.fpSelectedStats->Display();
    m.fScatterPlot.Display();
    m.fQQPlot.Display();
    m.fPPPlot.Display();
    // Both histograms are of the same type and print identical labels, so this heading is what
    // tells them apart.
    DisplayText(1L, "Histogram of the studentized residuals:");
    m.fResidualHistogram.Display();
    DisplayText(1L, "Histogram of the target:");
    m.fTargetHistogram.Display();
    DisplayText(1L, "Largest Cook's distances:");
    for (const ALMCooksDistInfo& info : m.fvCooksDistInfo)
        info.Display();
    DisplayD("Recomputed SSE", m.fReComputedSSE);
    DisplayI("Number of outliers", m.fNOutliers);
    DisplayText(1L, "Factor estimated means:");
    for (const AkXML_820::AkVariateData& means : m.fvFactorEmmeans)
        means.Display();
    DisplayText(1L, "Covariate estimated means:");
    for (const AkXML_820::AkVariateData& means : m.fvCovarEmmeans)
        means.Display();
    DisplayText(1L, "Recomputed criteria:");
    m.fRecomputedCriteria.Display();
    DisplayD("Removed cases count", m.fRemovedCasesCount);
    // Gives the size of the list at this moment; warnings from the other sources count only after
    // ManagementWarningMessages has run.
    DisplayI("Number of warnings", static_cast<int>(m.fWarnings.GetMessages().size()));
    DisplayText(1L, "ALMOutputStats display end");
}

} // namespace AkALM_820
