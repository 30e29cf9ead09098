#ifndef STATBASE_AKAPPLICINFO4XML_H
#define STATBASE_AKAPPLICINFO4XML_H

#include <string>

namespace AkCommon_820 {

// What the host tells the document writers about itself. Writers take it by pointer; a null
// pointer means that the host gives nothing and the writers use their defaults.
struct AkApplicInfo4XML {
    // A switch that the data preparation and nearest-neighbour builders pass on to their
    // document writers; the foundation's writers do not read it.
    bool fOption = false;
    // Written into the PMML Header's Application element.
    std::string fAppName;
    std::string fAppVersion;
    // Written into the PMML Header's copyright attribute; the writers' default notice when
    // empty.
    std::string fCopyright;
};

} // namespace AkCommon_820

#endif
