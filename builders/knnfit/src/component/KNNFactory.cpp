/*
 * Creates algorithms for the host and turns an exception from construction into a status, so the
 * caller gets either an algorithm it owns or null with an error to read.
 */
#include "knnfit/component/KNNFactory.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/common/KNNWarning.h"
#include "knnfit/component/KNNAlgorithm.h"

#include <new>

namespace KNN_800 {

using AkCommon_820::AkStatus;

AkCommon_820::IAkAlgorithm* KNNFactory::CreateAkAlgorithm(std::istream& settingsDocument) {
    return CreateAkAlgorithm(settingsDocument, nullptr);
}

AkCommon_820::IAkAlgorithm* KNNFactory::CreateAkAlgorithm(std::istream& settingsDocument,
                                                         AkXML_820::AkVarList* callerDictionary) {
    // Status and unread items describe the latest call only, so read them before the next one.
    fStatus = AkStatus();
    fvUnreadSettings.clear();
    KNNAlgorithm* algorithm = nullptr;
    try {
        algorithm = new KNNAlgorithm(settingsDocument, callerDictionary);
    } catch (...) {
        // Nothing may cross the library boundary; the host learns of it from the status.
        fStatus = KNNStatus::Error(KNNStatus::kNoComponent);
        algorithm = nullptr;
    }
    if (fStatus.IsOK() && algorithm == nullptr) fStatus = KNNStatus::Error(KNNStatus::kNoComponent);
    if (!fStatus.IsError()) fStatus = algorithm->GetStatus();
    // Copied before the delete below, so the items stay available when the document is rejected.
    if (algorithm != nullptr) fvUnreadSettings = algorithm->GetUnreadSettings();
    if (fStatus.IsError() && algorithm != nullptr) {
        delete algorithm;
        return nullptr;
    }
    return algorithm;
}

// Reads the list shared by the process, which a build or a new algorithm clears.
std::vector<AkStatus> KNNFactory::GetWarnings() const { return KNNWarning::GetInstance()->GetWarning(); }

} // namespace KNN_800
