#ifndef STATBASE_AKITERATIONREPORTER_H
#define STATBASE_AKITERATIONREPORTER_H

#include "statbase/protocol/ProgressReport.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// The progress report of iterative fits. The fitting loop stores its current values with
// SetInfo and hands the reporter to the host's ProgressListener, which reads them back by these
// measure names (exact, case-sensitive):
//   DiscreteMeasure: "iterNum" (iteration number), "stepHalving" (step halvings in it);
//   ScaleMeasure:    "loglik" (the objective as the loop gives it), "time" (elapsed time);
//   VectorMeasure:   "paramEstim", "paramEstim2", "paramEstim3" (the estimate vectors).
// Other names answer -1, the system-missing value and null. The vectors belong to the loop and
// must stay alive and unchanged while the listener runs.
class AkIterationReporter : public AkCommon_820::ProgressReportVect {
public:
    AkIterationReporter() = default;

    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string& name) override;
    const std::vector<double>* VectorMeasure(const std::string& name) override;

    // Back to the state of a new reporter: null vectors, zero numbers.
    virtual void Reset();
    // The diagnostic dump on the display stream.
    virtual void Display() const;

    // Stores the first estimate vector, the iteration number, the step-halving count, the
    // objective and the time; the second and third vectors stay.
    void SetInfo(const std::vector<double>* estimates, int iteration, int stepHalvings,
                 double logLikelihood, double time);
    // Stores the three estimate vectors, the iteration number, the objective and the time; the
    // step-halving count stays.
    void SetInfo(const std::vector<double>* estimates, const std::vector<double>* estimates2,
                 const std::vector<double>* estimates3, int iteration, double logLikelihood,
                 double time);

private:
    const std::vector<double>* fpEstimates = nullptr;
    const std::vector<double>* fpEstimates2 = nullptr;
    const std::vector<double>* fpEstimates3 = nullptr;
    int fIteration = 0;
    int fStepHalvings = 0;
    double fLogLikelihood = 0.0;
    double fTime = 0.0;
};

} // namespace ReVero_820

#endif
