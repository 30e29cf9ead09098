#ifndef STATBASE_AKTEMPFILENAMEMAKER_H
#define STATBASE_AKTEMPFILENAMEMAKER_H

#include <string>

namespace AkCommon_820 {

/// The host's maker of temporary file names. A component that spills records to disk asks it
/// for a name and then opens, writes, reads and removes that file itself. Implemented by the
/// host, which keeps it alive while the component that holds it runs.
class AkTempFileNameMaker {
public:
    virtual ~AkTempFileNameMaker() = default;

    /// A new temporary file name, not handed out before; an empty text when none can be made.
    virtual std::string MakeTempFileName() = 0;
};

} // namespace AkCommon_820

#endif
