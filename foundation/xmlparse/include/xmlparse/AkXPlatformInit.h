#ifndef XMLPARSE_AKXPLATFORMINIT_H
#define XMLPARSE_AKXPLATFORMINIT_H

#include <mutex>

namespace AkXML_820 {

// The one process-wide mutex under which every Initialize and Terminate of the XML parser
// library is made, by this guard and by any other scope that initialises the library itself.
std::recursive_mutex& AkXPlatformMutex();

// Initialises the XML parser library for the lifetime of the object and terminates it again
// when the object dies, provided the initialisation succeeded. The library counts
// initialisations, so objects may nest or overlap; every Initialize and Terminate call is
// made under one process-wide mutex, because the library's own set-up is not safe against
// concurrent calls. No parser object may outlive the guard that initialised the library for it:
// owners declare the guard before (so it is destroyed after) their parsers and documents.
class AkXPlatformInit {
public:
    AkXPlatformInit();
    ~AkXPlatformInit();
    AkXPlatformInit(const AkXPlatformInit&) = delete;
    AkXPlatformInit& operator=(const AkXPlatformInit&) = delete;

    // True when the library was initialised by this object.
    bool IsOK() const { return fOk; }

private:
    bool fOk;
};

} // namespace AkXML_820

#endif
