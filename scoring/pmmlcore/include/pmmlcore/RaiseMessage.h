#ifndef PMMLCORE_RAISEMESSAGE_H
#define PMMLCORE_RAISEMESSAGE_H

#include "pmmlcore/VlmException.h"

namespace AkVelmoraScore_820 {

// Throws the exception of the translators (the core's and the plug-ins') carrying one numbered message with its texts.
template <typename... Texts>
[[noreturn]] void RaiseMessage(int id, const Texts&... texts) {
    VlmException error(&gErrorFormater);
    error.PutErrorMessage(id, texts...);
    throw error;
}

} // namespace AkVelmoraScore_820

#endif
