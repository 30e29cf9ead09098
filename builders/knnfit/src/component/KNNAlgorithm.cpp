#include "knnfit/component/KNNAlgorithm.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/common/KNNWarning.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/variables/AkVarList.h"

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {
const char kComponentVersion[] = "Nearest neighbour component, version 1.0";
}

KNNAlgorithm::KNNAlgorithm(std::istream& settingsDocument, AkXML_820::AkVarList* callerDictionary)
    : fpSettings(nullptr),
      fpVarList(nullptr),
      fpDataPreparation(nullptr),
      fBuilt(false),
      fpCallerDictionary(callerDictionary) {
    KNNWarning::GetInstance()->ClearWarning();
    fStatus = fParser.ParserXML(settingsDocument);
    fvWarnings = KNNWarning::GetInstance()->GetWarning();
    if (!fStatus.IsError()) {
        fpSettings = fParser.GetSettings();
        fpVarList = fParser.GetVarList();
    }
}

KNNAlgorithm::~KNNAlgorithm() { delete fpDataPreparation; }

AkStatus KNNAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter*) {
    AkStatus result = fStatus;
    if (result.IsError() && fpSettings == nullptr) return result;  // the settings document failed
    result = AkStatus();
    KNNWarning::GetInstance()->ClearWarning();
    if (!training.HasMore()) result = KNNStatus::Error(KNNStatus::kEmptySource);
    if (!result.IsError()) {
        fBuilt = false;
        delete fpDataPreparation;
        fpDataPreparation = new KNNDataPreparation(*fpSettings, *fpVarList, fpCallerDictionary, fCancelInfo);
        result = fpDataPreparation->InputData(training);
        // The model over the prepared cases (K and feature selection, the search structures and
        // the predictions) is made here by the next stage of the builder; until then a build
        // ends with the prepared data and no model.
    }
    fvWarnings = KNNWarning::GetInstance()->GetWarning();
    fStatus = result;
    return fStatus;
}

AkStatus KNNAlgorithm::Score(const AkCommon_820::Record&, std::vector<double>&,
                             std::vector<std::vector<double>>&) const {
    return KNNStatus::Error(KNNStatus::kModelNotBuilt);
}

AkStatus KNNAlgorithm::ExportModel(std::ostream&, AkCommon_820::AkApplicInfo4XML*) const {
    return KNNStatus::Error(KNNStatus::kModelNotBuilt);
}

void KNNAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    if (fpSettings != nullptr && listener != nullptr) fpSettings->SetProgressListener(listener);
}

void KNNAlgorithm::SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) {
    if (cancel != nullptr) fCancelInfo.SetCancelPtr(cancel);
}

std::string KNNAlgorithm::GetComponentVersion() const { return kComponentVersion; }

void KNNAlgorithm::Display(std::ostream& out) const {
    AkDisplay_820::SetOutStream(out);
    AkDisplay_820::DisplayText(1, "KNNAlgorithm display start");
    if (fpSettings != nullptr) fpSettings->Display();
    if (fpDataPreparation != nullptr) fpDataPreparation->Display();
    AkDisplay_820::DisplayText(1, "KNNAlgorithm display end");
}

} // namespace KNN_800
