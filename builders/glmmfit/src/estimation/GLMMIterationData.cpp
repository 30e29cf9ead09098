/*
 * Keeps a history of the fit's iterations: each progress report is copied into a new row at the
 * end of a growing list, which can later be printed in the order the reports came.
 */
#include "glmmfit/estimation/GLMMIterationData.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace AkGLMM_800 {

namespace {

// The report's vector of that name, or empty when the report has none.
void CopyVector(ReVero_820::AkIterationReporter& report, const char* name, std::vector<double>& out) {
    // The values are copied, so a stored row does not depend on the report's vector after the
    // call.
    const std::vector<double>* v = report.VectorMeasure(name);
    if (v != nullptr)
        out = *v;
    else
        out.clear();
}

} // namespace

void GLMMIterationRow::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMIterationRow display start");
    DisplayI("Iteration number", iterNum);
    DisplayI("Number of step-halvings", stepHalving);
    DisplayD("Pseudo -2 Log Likelihood", loglik);
    DisplayDV("Parameter estimates", paramEstim, false);
    // An empty vector here means the report had none, so its heading is left out too.
    if (!paramEstim2.empty()) DisplayDV("Parameter estimates, second vector", paramEstim2, false);
    if (!paramEstim3.empty()) DisplayDV("Parameter estimates, third vector", paramEstim3, false);
    DisplayText(1L, "GLMMIterationRow display end");
}

void GLMMIterationData::ReportProgress(ReVero_820::AkIterationReporter& report) {
    // Every call adds a row, even for an iteration number already stored; the reference holds
    // because nothing below grows the list.
    GLMMIterationRow& row = fvIterStats.emplace_back();
    row.iterNum = report.DiscreteMeasure("iterNum");
    row.stepHalving = report.DiscreteMeasure("stepHalving");
    row.loglik = report.ScaleMeasure("loglik");
    CopyVector(report, "paramEstim", row.paramEstim);
    CopyVector(report, "paramEstim2", row.paramEstim2);
    CopyVector(report, "paramEstim3", row.paramEstim3);
}

void GLMMIterationData::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GLMMIterationData display start");
    DisplayText(1L, "fvIterStats:");
    DisplayI("Number of stored iterations", static_cast<int>(fvIterStats.size()));
    for (std::size_t i = 0; i < fvIterStats.size(); ++i) {
        DisplayText(1L, "");
        // The position counts from 0, so three stored rows show 0 to 2, whatever their reported
        // iteration numbers.
        DisplayI("Index of the stored iteration", static_cast<int>(i));
        fvIterStats[i].Display();
    }
    DisplayText(1L, "GLMMIterationData display end");
}

} // namespace AkGLMM_800
