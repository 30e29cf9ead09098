#ifndef KNNFIT_KNNWARNING_H
#define KNNFIT_KNNWARNING_H

#include "statbase/core/AkStatus.h"

#include <mutex>
#include <vector>

namespace KNN_800 {

/// The process-wide list of the builder's warnings, without duplicates, in the order they were
/// met. The settings reader and the input validation add to it; every construction and every
/// build of a component empties it first. Its operations take a lock, so components built on
/// different threads never corrupt it; each component keeps its own copy of what its
/// construction and its last build listed (KNNAlgorithm::GetWarnings).
class KNNWarning {
public:
    /// The single instance, created empty on first use and never destroyed.
    static KNNWarning* GetInstance();

    /// Appends the status unless an equal status is already listed.
    void AddWarning(const AkCommon_820::AkStatus& status);
    /// A copy of the list.
    std::vector<AkCommon_820::AkStatus> GetWarning() const;
    /// Empties the list.
    void ClearWarning();

private:
    KNNWarning() = default;

    static KNNWarning* fInstance;
    mutable std::mutex fMutex;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
};

} // namespace KNN_800

#endif
