#include "glmmfit/estimation/GLMMFactory.h"

#include "glmmfit/estimation/GLMMAlgorithm.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

GLMMFactory::GLMMFactory() = default;

GLMMFactory::~GLMMFactory() = default;

AkCommon_820::IAkAlgorithm* GLMMFactory::CreateAkAlgorithm(AkXML_820::AkSettings& settings,
                                                           AkXML_820::AkVarList& variables) {
    fStatus = AkCommon_820::AkStatus();
    // Only a whole mixed-model settings record can be copied into the algorithm; a bare settings
    // tree or another builder's record is refused rather than read as one.
    const auto* glmm = dynamic_cast<const GLMMSettings*>(&settings);
    if (glmm == nullptr) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return nullptr;
    }
    return new GLMMAlgorithm(*glmm, variables);
}

} // namespace AkGLMM_800
