#ifndef KNNFIT_KNNFACTORY_H
#define KNNFIT_KNNFACTORY_H

#include "statbase/protocol/IAkFactory.h"

#include <string>
#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

/// Makes nearest neighbour components from settings documents.
class KNNFactory : public ::IAkFactory {
public:
    KNNFactory() = default;

    /// A new component (owned by the caller) read from the document, or null: error 3 when none
    /// could be made, else the document's error, kept as the factory's status. A component
    /// whose document gave a warning is returned.
    AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(std::istream& settingsDocument) override;
    /// The status of the last CreateAkAlgorithm; OK before any.
    AkCommon_820::AkStatus GetStatus() const override { return fStatus; }

    /// As above, with the caller's dictionary (not owned; may be null) whose case-label field
    /// gives the case labels' categories at build time.
    AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(std::istream& settingsDocument,
                                                  AkXML_820::AkVarList* callerDictionary);
    /// A copy of the process-wide warning list.
    std::vector<AkCommon_820::AkStatus> GetWarnings() const;
    /// With the status 200071, what of the last document is not read and where it stood, one
    /// sentence per item; else empty.
    const std::vector<std::string>& GetUnreadSettings() const { return fvUnreadSettings; }

private:
    AkCommon_820::AkStatus fStatus;
    std::vector<std::string> fvUnreadSettings;
};

} // namespace KNN_800

#endif
