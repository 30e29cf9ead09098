#ifndef GENLINFIT_GZLREPORTER_H
#define GENLINFIT_GZLREPORTER_H

#include "statbase/protocol/AkIterationReporter.h"

#include <string>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The progress report of the generalized linear model library. The estimation drivers fill it
// after an iteration (the record pass after every N records) and hand it to the host's listener,
// which reads the values back by exact, case-sensitive measure name:
//   DiscreteMeasure: "records", "iterNum", "stepHalving", "badCases", "goodCase", "paramIndex",
//                    "upperBoundary"; -1 for any other name.
//   ScaleMeasure:    "elapsedTime" (seconds between the start and the current time), "loglike",
//                    "scale", "distParameter"; the missing value for any other name.
//   VectorMeasure:   "paramEstim" (the driver's estimates, possibly null); null otherwise.
// Times are processor-clock readings in microseconds (see ClockMicroseconds).
class GZLReporter : public ReVero_820::AkIterationReporter {
public:
    GZLReporter();
    ~GZLReporter() override = default;

    int DiscreteMeasure(const std::string& name) override;
    double ScaleMeasure(const std::string& name) override;
    const std::vector<double>* VectorMeasure(const std::string& name) override;
    // Estimates null, iteration and step halvings -1, log-likelihood, scale and distribution
    // parameter missing, records, times and bad cases 0, good case 1, upper boundary 1,
    // parameter index -1.
    void Reset() override;
    // Writes nothing.
    void Display() const override {}

    // The processor clock now, in microseconds (clock() through CLOCKS_PER_SEC).
    static double ClockMicroseconds();

    void SetStartTime(double time) { fStartTime = time; }
    // The maximum-likelihood driver's report; the end of the iterations is reported with
    // iteration -1 and missing values.
    void SetInfo(const std::vector<double>* estimates, double scale, double k, int iteration, int stepHalvings,
                 double logLikelihood, double time, int badCases, int goodCase);
    // The GEE driver's report: no step halvings, no log-likelihood.
    void SetInfo(const std::vector<double>* estimates, double scale, double k, int iteration, double time,
                 int badCases, int goodCase);
    // The profile-likelihood report: no step halvings.
    void SetInfo(const std::vector<double>* estimates, double scale, double k, int iteration, int paramIndex,
                 double logLikelihood, double time, int badCases, int goodCase, int upperBoundary);
    // "records" takes the value; the current time always takes the time.
    void SetValues(const std::string& name, int value, double time);

private:
    const std::vector<double>* fpEstimates;
    int fIteration;
    int fStepHalvings;
    double fLogLikelihood;
    int fRecords;
    double fStartTime;
    double fCurrentTime;
    double fScale;
    double fDistParameter;
    int fBadCases;
    int fGoodCase;
    int fUpperBoundary;
    int fParamIndex;
};

} // namespace GZLM_NAMESPACE_800

#endif
