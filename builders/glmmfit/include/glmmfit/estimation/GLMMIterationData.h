#ifndef GLMMFIT_GLMMITERATIONDATA_H
#define GLMMFIT_GLMMITERATIONDATA_H

#include "statbase/protocol/AkIterationReporter.h"
#include "statbase/protocol/ProgressListener.h"

#include <vector>

namespace AkGLMM_800 {

/// One stored iteration report: what the report's measures of the same names gave.
struct GLMMIterationRow {
    int iterNum = 0;                 // "iterNum"
    int stepHalving = 0;             // "stepHalving"
    double loglik = 0.0;             // "loglik", the objective as the fit reported it
    std::vector<double> paramEstim;  // "paramEstim": the covariance parameters of an outer iteration
    std::vector<double> paramEstim2; // "paramEstim2": the fixed effects; empty when not reported
    std::vector<double> paramEstim3; // "paramEstim3": the random effects; empty when not reported

    /// The labelled dump on the display stream; an empty second or third vector is left out.
    void Display() const;
};

/// A progress listener base for hosts that keep the iteration history of a fit. The host's
/// subclass implements OnProgress and hands the iteration reports it receives to ReportProgress.
class GLMMIterationData : public AkCommon_820::ProgressListener {
public:
    GLMMIterationData() = default;

    /// Reads one iteration report into a new row at the end of the history.
    void ReportProgress(ReVero_820::AkIterationReporter& report);
    const std::vector<GLMMIterationRow>& GetIterStats() const { return fvIterStats; }
    /// The count of stored iterations and every row's dump on the display stream.
    void Display() const;

private:
    std::vector<GLMMIterationRow> fvIterStats;
};

} // namespace AkGLMM_800

#endif
