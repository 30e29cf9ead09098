#ifndef AUTOLINFIT_ALMSCORINGDATAPASS_H
#define AUTOLINFIT_ALMSCORINGDATAPASS_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/output/ALMDiagnosticsInfo.h"
#include "autolinfit/output/ALMScoreStats.h"
#include "lsqcore/AkRegRecordValidator.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/stats/GainsChart.h"

#include <vector>

namespace AkCommon_820 {
class MultiPassRecordIter;
} // namespace AkCommon_820

namespace AkXML_820 {
class AkVarList;
} // namespace AkXML_820

namespace ReVero_820 {
class AkCancelInfo;
} // namespace ReVero_820

namespace ALMSCORE_NAMESPACE_820 {
class ALMScorer;
} // namespace ALMSCORE_NAMESPACE_820

namespace AkALM_820 {

class ALMScoringDataPassHelper;
class ALMSettings;

/// The residual diagnostics pass: after selection the builder scores every valid record once
/// with the selected model and gets the error sum of squares recomputed from the records, the
/// target histogram, the observed-versus-predicted scatter data, the histogram, QQ and PP plot
/// of the studentized residuals, the records beyond the Cook's distance threshold (the 100
/// largest, when "CalculateCookDistance" is on) and the gains data of the predictions.
///
/// Test records, when given, are read after the training records into the same plots,
/// histograms, Cook's list and gains. The recomputed SSE corrects the model's analysis of
/// variance, so it sums the training records only, unless SetTestRecordsInSSE(true) says that
/// the model was refitted on the test records too.
class ALMScoringDataPass {
public:
    /// Keeps the references (not owned); totalWeight above 100 bins the scatter data; a
    /// record with a Cook's distance above cooksThreshold counts as an outlier.
    ALMScoringDataPass(const ALMSettings& settings, const AkXML_820::AkVarList& vars,
                       ReVero_820::AkCancelInfo& cancel, ALMSCORE_NAMESPACE_820::ALMScorer* scorer,
                       double totalWeight, double cooksThreshold);
    ~ALMScoringDataPass();
    ALMScoringDataPass(const ALMScoringDataPass&) = delete;
    ALMScoringDataPass& operator=(const ALMScoringDataPass&) = delete;

    /// Keeps a copy of the builder's record validator.
    void SetRecValidator(const ReVero_820::AkRegRecordValidator& validator) { fValidator = validator; }
    /// A recomputed SSE below this tolerance and below 1e-8 is set to 0.
    void SetToleranceForSSE(double tolerance) { fSSETolerance = tolerance; }
    /// Whether the test records add to the recomputed SSE (false until set): true only when
    /// the model was fitted on the test records as well.
    void SetTestRecordsInSSE(bool on) { fbTestRecordsInSSE = on; }

    /// Reads the training records and then the test records (when given) and builds the
    /// results. Answers error 250033 without a scorer; error 307 when a source cannot restart
    /// (no results built); error 3 out of memory; an error of the validator or the scorer ends
    /// the reading with that error; warning 250038 when text identifiers are wanted and the
    /// source cannot give them (identifiers are then dropped); warning 250030 when Cook's
    /// outliers are computed and there is none. Otherwise the status of the last record scored.
    /// A cancel stops the reading; the results are built from the records read.
    AkCommon_820::AkStatus DoScoringDataPass(AkCommon_820::MultiPassRecordIter& train,
                                            AkCommon_820::MultiPassRecordIter* test);

    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    double GetReComputedSSE() const { return fReComputedSSE; }
    double GetNumberOfOutlier() const { return static_cast<double>(fNOutliers); }
    /// The sum of the frequency weights of the records scored without a warning.
    double GetTotalWeight() const { return fTotalWeight; }
    const ALMScatterPlotInfo& GetScatterPlotInfo() const { return fScatterPlot; }
    const ALMQQPlotInfo& GetQQPlotInfo() const { return fQQPlot; }
    const ALMPPPlotInfo& GetPPPlotInfo() const { return fPPPlot; }
    const ALMHistogram& GetHistogramOfResidual() const { return fResidualHistogram; }
    const ALMHistogram& GetHistogramOfTarget() const { return fTargetHistogram; }
    /// At most kMaxCooksRecords records, the largest Cook's distance last.
    const std::vector<ALMCooksDistInfo>& GetTopNCooksDistInfo() const { return fvCooksDistInfo; }
    const std::vector<ReVero_820::LiftInfo>& GetGains() const { return fvGains; }
    /// The pass's own warnings (250030).
    const ALMErrorHelpers& GetWarnings() const { return fWarnings; }
    /// The non-OK statuses of single records.
    const AkCommon_820::AkWarnings& GetAPPWarnings() const { return fAPPWarnings; }
    /// Writes one line, "ALMScoringDataPassHelper display end.".
    void Display() const;

    /// Records kept in the Cook's distance list.
    static constexpr int kMaxCooksRecords = 100;
    /// Bins of the target histogram and of each axis of the scatter grid.
    static constexpr int kTargetBins = 20;
    /// Bins of the studentized residuals over [-kResidualRange, kResidualRange] (width 0.04).
    static constexpr int kResidualBins = 400;
    static constexpr double kResidualRange = 8.0;
    /// Above this total weight the scatter data are binned.
    static constexpr double kRawScatterWeight = 100.0;
    /// The normal quantile shown for a cumulative proportion of 1.
    static constexpr double kLastNormalQuantile = 7.94;

private:
    struct Accumulators;

    // Reads one source into the accumulators; the status tells how it ended.
    void ReadSource(AkCommon_820::MultiPassRecordIter& source, bool isTest, Accumulators& acc);
    void BuildResults(Accumulators& acc);
    void BuildResidualRecords(const ALMScoringDataPassHelper& residuals);

    const ALMSettings& fSettings;
    const AkXML_820::AkVarList& fVars;
    ReVero_820::AkCancelInfo& fCancel;
    ALMSCORE_NAMESPACE_820::ALMScorer* fpScorer;
    AkCommon_820::AkStatus fStatus;
    double fTotalWeight = 0.0;
    int fFreqWeightVar;
    int fRegrWeightVar;
    double fReComputedSSE = 0.0;
    ALMScatterPlotInfo fScatterPlot;
    ALMQQPlotInfo fQQPlot;
    ALMPPPlotInfo fPPPlot;
    ALMHistogram fResidualHistogram;
    std::vector<ALMCooksDistInfo> fvCooksDistInfo;
    ALMHistogram fTargetHistogram;
    double fCooksThreshold;
    int fNOutliers = 0;
    int fRecordIDVar;
    int fDepVar;
    bool fbTextIds;
    bool fbBinnedScatter;
    ALMErrorHelpers fWarnings;
    ReVero_820::AkRegRecordValidator fValidator;
    bool fbComputeCooks = false;
    AkCommon_820::AkWarnings fAPPWarnings;
    double fSSETolerance = 0.0;
    bool fbTestRecordsInSSE = false;
    std::vector<ReVero_820::RegDataInfo> fvGainsData;
    std::vector<ReVero_820::LiftInfo> fvGains;
    ALMSCORE_NAMESPACE_820::ALMScoreStats fScoreStats;
};

} // namespace AkALM_820

#endif
