// Fixed, random and residual effect readers of the settings generator. Placeholder: every step
// answers OK and reads nothing yet.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;

AkStatus GLMMSettingsGenerator::ParseFixedEffectParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                           const AkXML_820::AkVarList& /*varList*/,
                                                           GLMMSettings& /*glmm*/,
                                                           ReVero_820::AkModelEffect& /*effect*/) {
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::ParseRandomEffectParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                            const AkXML_820::AkVarList& /*varList*/,
                                                            GLMMSettings& /*glmm*/,
                                                            ReVero_820::AkModelEffect& /*effect*/) {
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::ParseResidualEffectsParamaters(const AkXML_820::AkSettings& /*settings*/,
                                                               const AkXML_820::AkVarList& /*varList*/,
                                                               GLMMSettings& /*glmm*/,
                                                               ReVero_820::AkModelEffect& /*effect*/) {
    return AkStatus();
}

AkStatus GLMMSettingsGenerator::AddFieldsToModelEffect(std::vector<std::string>& /*fields*/,
                                                       std::vector<int>& /*levels*/,
                                                       const AkXML_820::AkVarList& /*varList*/,
                                                       ReVero_820::AkModelEffect& /*effect*/,
                                                       const GLMMSettings& /*glmm*/, ParseObject /*parseObject*/) {
    return AkStatus();
}

void GLMMSettingsGenerator::SortEffVarsByNestingLevel(std::vector<std::string>& /*fields*/,
                                                      std::vector<int>& /*levels*/) {}

bool GLMMSettingsGenerator::HasDuplicatedCatValue(const std::vector<std::string>& /*fields*/,
                                                  const AkXML_820::AkVarList& /*varList*/) const {
    return false;
}

GLMMConst_800::CovarType GLMMSettingsGenerator::ToCovarType(const std::string& /*text*/) const {
    return GLMMConst_800::COVAR_VC;
}

AkStatus GLMMSettingsGenerator::ParseCovarianceType(const AkXML_820::AkSettings& /*blockNode*/,
                                                    GLMMRandomSpec& /*spec*/) const {
    return AkStatus();
}

bool GLMMSettingsGenerator::Less_pair(const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
    return a.second < b.second;
}

} // namespace AkGLMM_800
