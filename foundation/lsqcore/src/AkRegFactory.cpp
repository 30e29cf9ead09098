/*
 * Turns a settings record into the regression component for its model type. The settings are
 * validated first and the outcome is kept in fStatus; a null return means that no component was
 * built.
 */
#include "lsqcore/AkRegFactory.h"

#include "lsqcore/AkGLMComponent.h"
#include "lsqcore/AkLogComponent.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqConst.h"
#include "lsqcore/AkLsqStatus.h"

namespace ReVero_820 {

IAkRegComponent* AkRegFactory::CreateRegAlgorithm(AkRegSettings& settings) {
    fStatus = settings.IsValidSettings(false);
    if (fStatus.IsError())
        return nullptr;
    switch (settings.GetModelType()) {
    case REG_MODEL_GENERAL_LINEAR:
        // The factory keeps no pointer to what it creates with new, so deleting the component is
        // up to the caller.
        return new AkGLMComponent(settings);
    case REG_MODEL_MULTINOMIAL_LOGISTIC: {
        // A record that answers type 1 without carrying the logistic fields cannot build one.
        const AkLogRegSettings* logistic = dynamic_cast<const AkLogRegSettings*>(&settings);
        if (logistic == nullptr) {
            fStatus = AkCommon_820::AkStatus(AkLsqStatus::kBadRequest, false);
            return nullptr;
        }
        return new AkLogComponent(*logistic);
    }
    default:
        return nullptr;
    }
}

} // namespace ReVero_820
