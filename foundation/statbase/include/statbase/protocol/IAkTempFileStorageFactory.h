#ifndef STATBASE_IAKTEMPFILESTORAGEFACTORY_H
#define STATBASE_IAKTEMPFILESTORAGEFACTORY_H

#include "statbase/protocol/IAkTempFileStorage.h"

namespace AkCommon_820 {

/// The source of a component's temporary files: the host decides where temporary data lives.
class IAkTempFileStorageFactory {
public:
    virtual ~IAkTempFileStorageFactory() = default;

    /// A new storage the caller owns, or null; *error the failure's code, 0 on success.
    virtual IAkTempFileStorage* CreateTempFileStorage(int* error) = 0;
};

} // namespace AkCommon_820

#endif
