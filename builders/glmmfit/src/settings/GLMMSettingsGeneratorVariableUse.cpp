// Variable-use check of the settings generator. Placeholder: every field may be used anywhere.
#include "glmmfit/settings/GLMMSettingsGenerator.h"

namespace AkGLMM_800 {

AkCommon_820::AkStatus GLMMSettingsGenerator::CheckVarHasUsed(const AkXML_820::AkVarList& /*varList*/,
                                                              const GLMMSettings& /*glmm*/,
                                                              const std::string& /*field*/,
                                                              ParseObject /*parseObject*/) {
    return AkCommon_820::AkStatus();
}

} // namespace AkGLMM_800
