#include "autolinfit/estimation/ALMModelBuilder.h"

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"

#include <string>

namespace AkALM_820 {

using AkCommon_820::AkStatus;

ALMModelBuilder::ALMModelBuilder(const ALMSettings& settings, const AkXML_820::AkVarList& dictionary,
                                 ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fCancelInfo(cancelInfo),
      fWarnings(warnings),
      fIntercept(settings.GetInterceptUse() ? 1 : 0),
      fTolerance(settings.GetTolerance()) {}

ALMModelBuilder::~ALMModelBuilder() = default;

AkStatus ALMModelBuilder::BuildModel(AkCommon_820::MultiPassRecordIter& /*training*/,
                                     AkCommon_820::MultiPassRecordIter* /*test*/) {
    if (fStatus.IsError())
        return fStatus;
    ALMReporter::ReportStage(fpSettings->GetProgressListener(), ALMReporterConst_820::kStageSetUp);
    // The data passes and the effect selection are not built yet: no model can come about.
    fStatus = ALMStatus::Error(ALMStatus::kInternalError);
    return fStatus;
}

AkStatus ALMModelBuilder::Score(const AkCommon_820::Record& /*record*/, std::vector<double>& /*values*/,
                                std::vector<std::vector<double>>& /*extra*/) const {
    // Only a build that created the scorer can score; none does yet.
    return ALMStatus::Error(ALMStatus::kMethodBeforeModel);
}

AkStatus ALMModelBuilder::ExportModel(std::ostream& /*out*/, AkCommon_820::AkApplicInfo4XML* /*application*/) const {
    if (fStatus.IsError())
        return fStatus;
    if (!fbModelBuilt)
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    // The PMML writer is not built yet.
    return ALMStatus::Error(ALMStatus::kInternalError);
}

AkStatus ALMModelBuilder::ExportTabrix(std::ostream& /*out*/) const {
    if (fStatus.IsError())
        return fStatus;
    if (!fbModelBuilt)
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    // The statistical-output writer is not built yet.
    return ALMStatus::Error(ALMStatus::kInternalError);
}

void ALMModelBuilder::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "ALMModelBuilder display begin.");
    DisplayB("Model Built?", fbModelBuilt);
    DisplayI("Intercept", fIntercept);
    DisplayD("Tolerance", fTolerance);
    DisplayS("Number of valid test cases", std::to_string(fNValidTestCases));
    DisplayI("Number of threads", fNThreads);
    DisplayText(1L, "ALMModelBuilder display end.");
}

} // namespace AkALM_820
