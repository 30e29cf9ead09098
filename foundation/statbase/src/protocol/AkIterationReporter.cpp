#include "statbase/protocol/AkIterationReporter.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace ReVero_820 {

int AkIterationReporter::DiscreteMeasure(const std::string& name) {
    if (name == "iterNum") return m_iteration;
    if (name == "stepHalving") return m_stepHalvings;
    return -1;
}

double AkIterationReporter::ScaleMeasure(const std::string& name) {
    if (name == "loglik") return m_logLikelihood;
    if (name == "time") return m_time;
    return AkCommon_820::AkMV::Missing();
}

const std::vector<double>* AkIterationReporter::VectorMeasure(const std::string& name) {
    if (name == "paramEstim") return m_estimates;
    if (name == "paramEstim2") return m_estimates2;
    if (name == "paramEstim3") return m_estimates3;
    return nullptr;
}

void AkIterationReporter::Reset() { *this = AkIterationReporter(); }

void AkIterationReporter::SetInfo(const std::vector<double>* estimates, int iteration,
                                  int stepHalvings, double logLikelihood, double time) {
    m_estimates = estimates;
    m_iteration = iteration;
    m_stepHalvings = stepHalvings;
    m_logLikelihood = logLikelihood;
    m_time = time;
}

void AkIterationReporter::SetInfo(const std::vector<double>* estimates,
                                  const std::vector<double>* estimates2,
                                  const std::vector<double>* estimates3, int iteration,
                                  double logLikelihood, double time) {
    m_estimates = estimates;
    m_estimates2 = estimates2;
    m_estimates3 = estimates3;
    m_iteration = iteration;
    m_logLikelihood = logLikelihood;
    m_time = time;
}

void AkIterationReporter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "AkIterationReporter display start");
    DisplayI("Iteration number", m_iteration);
    DisplayI("Number of step halving", m_stepHalvings);
    DisplayD("Pseudo -2 log-likelihood", m_logLikelihood);
    DisplayD("Elapsed time in sec", m_time);
    if (m_estimates != nullptr)
        DisplayDV("Parameter estimates", *m_estimates, false);
    else
        DisplayText(1L, "Parameter estimates pointer is 0");
    if (m_estimates2 != nullptr)
        DisplayDV("Parameter estimates, second vector", *m_estimates2, false);
    if (m_estimates3 != nullptr)
        DisplayDV("Parameter estimates, third vector", *m_estimates3, false);
    DisplayText(1L, "AkIterationReporter display end");
}

} // namespace ReVero_820
