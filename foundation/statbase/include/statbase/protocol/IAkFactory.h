#ifndef STATBASE_IAKFACTORY_H
#define STATBASE_IAKFACTORY_H

#include "statbase/core/AkStatus.h"
#include "statbase/protocol/IAkAlgorithm.h"

#include <istream>

namespace AkXML_820 {
class AkSettings;
class AkVarList;
} // namespace AkXML_820

namespace AkCommon_820 {

/// Creates a builder from the settings tree and the variable dictionary. The factory and every
/// builder it returns belong to the caller.
class IAkFactory {
public:
    virtual ~IAkFactory() = default;

    /// Sets the factory's status to OK, reads the settings and builds the builder. When it
    /// cannot build one, the error is kept as the factory's status and the answer is null.
    virtual IAkAlgorithm* CreateAkAlgorithm(AkXML_820::AkSettings& settings,
                                            AkXML_820::AkVarList& variables) = 0;
    /// The status of the last CreateAkAlgorithm; an error whenever it answered null.
    virtual AkStatus GetStatus() const = 0;
};

} // namespace AkCommon_820

/// The factory form that reads its settings from a settings document: the nearest-neighbour
/// builder's. It lives in the global namespace; its library exports GetAkFactory.
class IAkFactory {
public:
    virtual ~IAkFactory() = default;

    /// As AkCommon_820::IAkFactory::CreateAkAlgorithm, with the settings read from the document.
    virtual AkCommon_820::IAkAlgorithm* CreateAkAlgorithm(std::istream& settingsDocument) = 0;
    /// The status of the last CreateAkAlgorithm; OK before any.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
};

/// The entry point that the nearest-neighbour builder's library exports under the C name
/// "GetAkFactory": a new factory of the settings-document form with an OK status, owned by the
/// caller. Loaders bind it by name and call it through this type.
using GetAkFactoryFunction = ::IAkFactory* (*)();

#endif
