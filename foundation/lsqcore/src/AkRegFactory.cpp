#include "lsqcore/AkRegFactory.h"

#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogRegSettings.h"

namespace ReVero_820 {

IAkRegComponent* AkRegFactory::CreateRegAlgorithm(AkRegSettings& settings) {
    fStatus = settings.IsValidSettings(false);
    if (fStatus.IsError())
        return nullptr;
    switch (settings.GetModelType()) {
    case 0:
        return new AkGLMComponent(settings);
    case 1: {
        // A record that answers type 1 without carrying the logistic fields cannot build one.
        const AkLogRegSettings* logistic = dynamic_cast<const AkLogRegSettings*>(&settings);
        if (logistic == nullptr) {
            fStatus = AkCommon_820::AkStatus(303, false);
            return nullptr;
        }
        return new AkLogComponent(*logistic);
    }
    default:
        return nullptr;
    }
}

} // namespace ReVero_820
