#ifndef GLMMFIT_GLMMSCORINGDATAPASS_H
#define GLMMFIT_GLMMSCORINGDATAPASS_H

#include "glmmfit/estimation/GLMMFirstSubjectData.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/stats/AkBarChartData.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/AkHistogramData.h"
#include "statbase/stats/AkScatterPlotData.h"
#include "statbase/variables/AkVarList.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

/// The pass over the training records after a build: it collects the first subject's records
/// for the data-structure table, a histogram (scale target) or bar chart (categorical target,
/// events and trials) of the observed target, a scatter plot of observed against predicted
/// values and a classification matrix (rows observed, columns predicted). The settings and the
/// variable list must outlive the pass; the output statistics keep pointers into it.
class GLMMScoringDataPass {
public:
    /// Builds the accumulators the target calls for. count is the number of records of the fit;
    /// from 101 records on the scatter plot is binned into a 20 x 20 grid. A target of unknown
    /// form stores error 230055 and builds nothing.
    GLMMScoringDataPass(const GLMMSettings& settings, const AkXML_820::AkVarList& vars, double count);
    ~GLMMScoringDataPass();
    GLMMScoringDataPass(const GLMMScoringDataPass&) = delete;
    GLMMScoringDataPass& operator=(const GLMMScoringDataPass&) = delete;

    /// Adds one valid record with its prediction: the predicted mean (predicted number of events
    /// for events and trials) for a scale target, else the predicted category. Answers the
    /// pass's status: error 230055 for an events-and-trials record outside 0 <= y <= t,
    /// 0 <= predicted <= t (t > 0 for a trials variable), or a single target without an
    /// accumulator; that record adds nothing, and the error stays for every later call.
    AkCommon_820::AkStatus AddRecord(const AkCommon_820::Record& record, double predicted);

    const GLMMFirstSubjectData& GetFirstSubjectData() const { return fFirstSubject; }

    /// The histogram's chart data under the target's name, null without a histogram. The first
    /// call appends the distribution's statistics to it: "r" and "p" for the negative binomial
    /// with ancillary parameter k, "shape" for the inverse Gaussian, "shape" and "rate" for the
    /// gamma; later calls answer the same data unchanged, whatever k they pass.
    const AkXML_820::AkVariateData* GetHistogramOfTarget(double k);
    /// The bar chart's data under the target's name with the category labels (or "Event" and
    /// "Non-Event"); null without a bar chart, and null with error 230055 when a categorical
    /// target has no encoder.
    const AkXML_820::AkVariateData* GetBarChartOfTarget();
    /// The scatter plot's data (observed against predicted); null with error 230055 without a
    /// scatter plot.
    const AkXML_820::AkVariateData* GetScatterPlotInfo();
    /// The classification matrix, null when there is none.
    const ReVero_820::AkClassificationMatrix* GetClassification() const { return fpClassification.get(); }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// Writes the pass to the display stream.
    void Display() const;

private:
    void SetSubjectVariables();
    void BuildAccumulators();
    void CollectFirstSubject(const double* values, double y);
    void StoreFirstSubjectRecord(const double* values, double y);
    void AccumulateSingle(double f, double r, double y, double predicted);
    void AccumulateEventsTrials(double f, double r, double y, double t, double predicted);
    void SetError();

    const GLMMSettings* fpSettings;
    [[maybe_unused]] const AkXML_820::AkVarList* fpVars;
    AkCommon_820::AkStatus fStatus;
    int fFreqWeightIndex;
    int fRegrWeightIndex;
    int fTargetIndex;
    const AkXML_820::IAkVariable* fpTargetVar;
    int fDependentType;
    int fTrialsIndex;
    double fTrialsValue;
    bool fbBinning;
    GLMMFirstSubjectData fFirstSubject;
    bool fbCollectionClosed;
    std::unique_ptr<ReVero_820::AkHistogramData> fpHistogram;
    std::unique_ptr<ReVero_820::AkBarChartData> fpBarChart;
    std::unique_ptr<ReVero_820::AkScatterPlotData> fpScatterPlot;
    std::unique_ptr<ReVero_820::AkClassificationMatrix> fpClassification;
    // The histogram's chart data with the distribution's statistics, built at the first request.
    AkXML_820::AkVariateData fHistogramData;
    bool fbHistogramReady;
    // Scratch of the first-subject comparison, reused record after record.
    std::vector<int> fvSubjectScratch;
};

} // namespace AkGLMM_800

#endif
