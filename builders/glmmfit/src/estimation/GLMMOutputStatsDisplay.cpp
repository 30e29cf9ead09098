// The diagnostic dump of the output statistics.

#include "GLMMOutStatsImpl.h"
#include "statbase/core/AkDisplay.h"

#include <string>

namespace AkGLMM_800 {

namespace {

// An empty list prints nothing, not even a heading, so callers that want no orphaned title test
// for emptiness first.
void DisplayParameters(const std::vector<ReVero_820::AkRegrParameter>& parameters) {
    for (const auto& p : parameters)
        p.Display();
}

// The title is printed only together with its table. A test that was not computed therefore leaves
// no trace in the dump.
void DisplayTests(const char* title, const ReVero_820::AkModelTestStats* tests) {
    if (tests == nullptr)
        return;
    AkDisplay_820::DisplayText(1, title);
    tests->Display();
}

void DisplayChart(const char* title, const AkXML_820::AkVariateData* chart) {
    if (chart == nullptr)
        return;
    AkDisplay_820::DisplayText(1, title);
    chart->Display();
}

} // namespace

// The dump only reads the fields, so it can be taken at any point after construction, also when
// the status is an error. Optional objects are tested for null on the way.
void GLMMOutputStats::GLMMOutStatsImpl::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "");
    DisplayText(1, "GLMMOutputStats display start");
    DisplayDV("fvMeanValues", fvMeanValues, false);
    DisplayDV("fvThetaParamEstimates", fvThetaParamEstimates, false);
    DisplayDV("fvBetaParamEstimates", fvBetaParamEstimates, false);
    DisplayDV("fvGammaParamEstimates", fvGammaParamEstimates, false);

    DisplayText(1, "fvThetaParameters and stats:");
    for (std::size_t i = 0; i < fvThetaParameters.size(); ++i) {
        fvThetaParameters[i].Display();
        // Descriptors and statistics are separate vectors that need not have the same length, so
        // the index is checked before the statistics are read.
        if (i < fvThetaParamStats.size())
            fvThetaParamStats[i].Display();
    }
    DisplayText(1, "fvBetaParameters and stats:");
    // The loop follows the parameters, not the statistics. A scale row that comes after the fixed
    // parameters in the statistics is not printed here but with the covariance parameters above.
    for (std::size_t i = 0; i < fvBetaParameters.size(); ++i) {
        fvBetaParameters[i].Display();
        if (i < fvBetaParamStats.size())
            fvBetaParamStats[i].Display();
    }

    DisplayText(1, "fvGammaBasicParameters and Random Group parameters, G blocks:");
    // The gamma parameters determine which random specifications appear. The group parameters and
    // G blocks are matched to them by the same index, and entries beyond the end of the gamma list
    // are not shown.
    for (std::size_t i = 0; i < fvGammaBasicParameters.size(); ++i) {
        const int spec = static_cast<int>(i);
        DisplayI("Gamma basic parameters for random spec", spec);
        DisplayParameters(fvGammaBasicParameters[i]);
        if (i < fvRandomGroupParameters.size() && !fvRandomGroupParameters[i].empty()) {
            DisplayI("Group basic parameters for random spec", spec);
            DisplayParameters(fvRandomGroupParameters[i]);
        }
        if (i < fvGBlocks.size())
            fvGBlocks[i].Display();
    }
    if (!fvRepeatedGroupParameters.empty()) {
        DisplayText(1, "Residual Group parameters:");
        DisplayParameters(fvRepeatedGroupParameters);
    }
    if (!fvRepeatedMeasParameters.empty()) {
        DisplayText(1, "Residual Measure parameters:");
        DisplayParameters(fvRepeatedMeasParameters);
    }

    DisplayText(1, "fThetaRedundancy");
    fThetaRedundancy.Display();
    DisplayText(1, "fBetaRedundancy");
    fBetaRedundancy.Display();
    DisplayIV("fvDependCats", fvDependCats);

    // The numbers are passed on without a test for missing values, so a field that was never
    // filled shows whatever stands for missing.
    DisplayD("fTotalFreqWeight", fTotalFreqWeight);
    DisplayD("fTotalRegrWeight", fTotalRegrWeight);
    DisplayD("fNDegFreedom", fNDegFreedom);
    DisplayD("fLogLikehood", fLogLikehood);
    DisplayD("fBIC", fBIC);
    DisplayD("fAICC", fAICC);
    DisplayD("fPearsonChiSquare", fPearsonChiSquare);
    DisplayI("fNThetaResidual", fNThetaResidual);
    DisplayI("fNThetaRandom", fNThetaRandom);
    DisplayI("fNFixedParameters", fNFixedParameters);
    DisplayI("fNRandParamsInSS", fNRandParamsInSS);
    DisplayI("fNSuperSubjects", fNSuperSubjects);

    DisplayTests("Type I statistical tests for all effects", fpTypeIModelTestStats);
    DisplayTests("Type III statistical tests for all effects", fpTypeIIIModelTestStats);
    DisplayTests("Corrected Model Test", fpCorrectedModelTest);
    // These are positions in the list of model effects, counted from 0 without the intercept.
    DisplayIV("Indices of the most significant factor effects", fvTopSigEffects);

    fFirstSubjectData.Display();
    // The table is null until a scoring pass with a classification has been set, and its heading
    // is left out with it.
    if (fpClassificationTable != nullptr) {
        DisplayText(1, "Classification matrix");
        fpClassificationTable->Display();
    }
    DisplayChart("Target histogram", fpTargetHistogram);
    DisplayChart("Target bar chart", fpTargetBarChart);
    DisplayChart("Predicted vs observed", fpPredictedVsObserved);
    DisplayText(1, "GLMMOutputStats display end");
}

} // namespace AkGLMM_800
