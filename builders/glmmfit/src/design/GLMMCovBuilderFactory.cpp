#include "glmmfit/design/GLMMCovBuilderFactory.h"

#include "glmmfit/design/GLMMCovBuildAD1.h"
#include "glmmfit/design/GLMMCovBuildDIAG.h"
#include "glmmfit/design/GLMMCovBuildID.h"
#include "glmmfit/design/GLMMCovBuildUN.h"
#include "glmmfit/design/GLMMCovBuildUNR.h"
#include "glmmfit/design/GLMMCovBuildVC.h"

namespace GLMMCovar_800 {

IGLMMCovarBuilder* NewCovarBuilder(GLMMConst_800::CovarType type, int /*band*/) {
    switch (type) {
    case GLMMConst_800::COVAR_AD1: return new GLMMCovBuildAD1();
    case GLMMConst_800::COVAR_DIAG: return new GLMMCovBuildDIAG();
    case GLMMConst_800::COVAR_ID: return new GLMMCovBuildID();
    case GLMMConst_800::COVAR_UN: return new GLMMCovBuildUN();
    case GLMMConst_800::COVAR_UNR: return new GLMMCovBuildUNR();
    case GLMMConst_800::COVAR_VC: return new GLMMCovBuildVC();
    default: return nullptr;
    }
}

} // namespace GLMMCovar_800
