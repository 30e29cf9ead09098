// Target, distribution, link, weights and offset readers of the settings generator. Placeholder:
// every step answers OK and reads nothing yet.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;

AkStatus GLMMSettingsGenerator::ParseWeightOffsetParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                            const AkXML_820::AkVarList& /*varList*/,
                                                            GLMMSettings& /*glmm*/) {
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::ParseFrequencyWeightParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                               const AkXML_820::AkVarList& /*varList*/,
                                                               GLMMSettings& /*glmm*/) {
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::ParseTargetParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                      const AkXML_820::AkVarList& /*varList*/,
                                                      GLMMSettings& /*glmm*/) {
    return AkStatus();
}

AkConst::DistType GLMMSettingsGenerator::ToDistType(const std::string& /*text*/) const {
    return AkConst::DIST_NORMAL;
}

AkConst::LinkType GLMMSettingsGenerator::ToLinkType(const std::string& /*text*/) const {
    return AkConst::LINK_IDENTITY;
}

bool GLMMSettingsGenerator::IsValidDistLink() const {
    return true;
}

} // namespace AkGLMM_800
