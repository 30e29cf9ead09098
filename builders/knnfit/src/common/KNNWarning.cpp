#include "knnfit/common/KNNWarning.h"

#include <algorithm>

namespace KNN_800 {

KNNWarning* KNNWarning::fInstance = nullptr;

KNNWarning* KNNWarning::GetInstance() {
    // A function-local static is made once even when two threads ask at the same time; the
    // member is set within that one initialisation, never again by later callers (two threads
    // writing it at once, even the same value, would race).
    static KNNWarning* const instance = (fInstance = new KNNWarning());
    return instance;
}

void KNNWarning::AddWarning(const AkCommon_820::AkStatus& status) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (std::find(fvWarnings.begin(), fvWarnings.end(), status) == fvWarnings.end())
        fvWarnings.push_back(status);
}

std::vector<AkCommon_820::AkStatus> KNNWarning::GetWarning() const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fvWarnings;
}

void KNNWarning::ClearWarning() {
    std::lock_guard<std::mutex> lock(fMutex);
    fvWarnings.clear();
}

} // namespace KNN_800
