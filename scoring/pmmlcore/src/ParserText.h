#ifndef PMMLCORE_SRC_PARSERTEXT_H
#define PMMLCORE_SRC_PARSERTEXT_H

#include <xercesc/util/XercesDefs.hpp>

#include <string>

namespace AkVelmoraScore_820 {

// A parser text in the local code page, copied so that it outlives the parser and the
// platform. Empty for null, and when it cannot be converted (a platform whose set-up failed
// may have no transcoder).
std::string LocalText(const XMLCh* text);

} // namespace AkVelmoraScore_820

#endif
