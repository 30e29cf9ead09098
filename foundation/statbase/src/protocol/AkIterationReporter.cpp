#include "statbase/protocol/AkIterationReporter.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace ReVero_820 {

int AkIterationReporter::DiscreteMeasure(const std::string& name) {
    if (name == "iterNum") return fIteration;
    if (name == "stepHalving") return fStepHalvings;
    return -1;
}

double AkIterationReporter::ScaleMeasure(const std::string& name) {
    if (name == "loglik") return fLogLikelihood;
    if (name == "time") return fTime;
    return AkCommon_820::AkMV::Missing();
}

const std::vector<double>* AkIterationReporter::VectorMeasure(const std::string& name) {
    if (name == "paramEstim") return fpEstimates;
    if (name == "paramEstim2") return fpEstimates2;
    if (name == "paramEstim3") return fpEstimates3;
    return nullptr;
}

void AkIterationReporter::Reset() { *this = AkIterationReporter(); }

void AkIterationReporter::SetInfo(const std::vector<double>* estimates, int iteration,
                                  int stepHalvings, double logLikelihood, double time) {
    fpEstimates = estimates;
    fIteration = iteration;
    fStepHalvings = stepHalvings;
    fLogLikelihood = logLikelihood;
    fTime = time;
}

void AkIterationReporter::SetInfo(const std::vector<double>* estimates,
                                  const std::vector<double>* estimates2,
                                  const std::vector<double>* estimates3, int iteration,
                                  double logLikelihood, double time) {
    fpEstimates = estimates;
    fpEstimates2 = estimates2;
    fpEstimates3 = estimates3;
    fIteration = iteration;
    fLogLikelihood = logLikelihood;
    fTime = time;
}

void AkIterationReporter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "AkIterationReporter display start");
    DisplayI("Iteration number", fIteration);
    DisplayI("Number of step halving", fStepHalvings);
    DisplayD("Pseudo -2 log-likelihood", fLogLikelihood);
    DisplayD("Elapsed time in sec", fTime);
    if (fpEstimates != nullptr)
        DisplayDV("Parameter estimates", *fpEstimates, false);
    else
        DisplayText(1L, "Parameter estimates pointer is 0");
    if (fpEstimates2 != nullptr)
        DisplayDV("Parameter estimates, second vector", *fpEstimates2, false);
    if (fpEstimates3 != nullptr)
        DisplayDV("Parameter estimates, third vector", *fpEstimates3, false);
    DisplayText(1L, "AkIterationReporter display end");
}

} // namespace ReVero_820
