/*
 * Drives one build from the settings document to a model that can score and be exported. The
 * constructor parses the document, BuildModel prepares the training data and then builds the model
 * on it, and Score and ExportModel answer an error until that has succeeded. The parser member
 * owns the settings and the dictionary, so the pointers kept here are only borrowed. Warnings pass
 * through one list shared by the process, which is cleared before parsing or building and copied
 * afterwards.
 */
#include "knnfit/component/KNNAlgorithm.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/common/KNNWarning.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/model/KNNModel.h"
#include "knnfit/pmml/KNNPMMLExporter.h"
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
      fpModel(nullptr),
      fBuilt(false),
      fpCallerDictionary(callerDictionary) {
    KNNWarning::GetInstance()->ClearWarning();
    fStatus = fParser.ParserXML(settingsDocument);
    fvWarnings = KNNWarning::GetInstance()->GetWarning();
    // A warning leaves the settings usable; after an error both pointers stay null, and later
    // methods test for that.
    if (!fStatus.IsError()) {
        fpSettings = fParser.GetSettings();
        fpVarList = fParser.GetVarList();
    }
}

KNNAlgorithm::~KNNAlgorithm() {
    // The model goes first because it was constructed on the preparation.
    delete fpModel;
    delete fpDataPreparation;
}

AkStatus KNNAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& training, AkCommon_820::MultiPassRecordIter*) {
    AkStatus result = fStatus;
    // A failed build also leaves an error in fStatus, but then the settings exist and another
    // build may be tried.
    if (result.IsError() && fpSettings == nullptr) return result;  // the settings document failed
    result = AkStatus();
    KNNWarning::GetInstance()->ClearWarning();
    // Tested before anything is deleted, so an empty source leaves an earlier model able to score.
    if (!training.HasMore()) result = KNNStatus::Error(KNNStatus::kEmptySource);
    if (!result.IsError()) {
        fBuilt = false;
        delete fpModel;
        fpModel = nullptr;
        delete fpDataPreparation;
        fpDataPreparation = new KNNDataPreparation(*fpSettings, *fpVarList, fpCallerDictionary, fCancelInfo);
        result = fpDataPreparation->InputData(training);
    }
    if (!result.IsError()) {
        // Warnings of the preparation (K lowered) stand unless the model fails.
        fpModel = new KNNModel(*fpDataPreparation, fCancelInfo);
        const AkStatus modelStatus = fpModel->BuildModel();
        // Any status other than OK replaces the preparation's, a model warning included.
        if (!modelStatus.IsOK()) result = modelStatus;
        fBuilt = fpModel->IsModelBuilt();
    }
    fvWarnings = KNNWarning::GetInstance()->GetWarning();
    fStatus = result;
    return fStatus;
}

AkStatus KNNAlgorithm::Score(const AkCommon_820::Record& record, std::vector<double>&,
                             std::vector<std::vector<double>>& results) const {
    if (!fBuilt || fpModel == nullptr) return KNNStatus::Error(KNNStatus::kModelNotBuilt);
    return fpModel->Score(record, results);
}

AkStatus KNNAlgorithm::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const {
    if (!fBuilt || fpModel == nullptr || fpDataPreparation == nullptr)
        return KNNStatus::Error(KNNStatus::kModelNotBuilt);
    KNNPMMLExporter writer(*fpSettings, *fpVarList, *fpModel, *fpDataPreparation, fCancelInfo, true);
    return writer.ExportPMML(out, application);
}

void KNNAlgorithm::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    // A null listener is ignored here, so one already installed stays.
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
    if (fpModel != nullptr) fpModel->Display();
    AkDisplay_820::DisplayText(1, "KNNAlgorithm display end");
}

} // namespace KNN_800
