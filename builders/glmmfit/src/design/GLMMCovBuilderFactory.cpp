/*
 * Turns a covariance type into a newly allocated builder for that structure.
 */
#include "glmmfit/design/GLMMCovBuilderFactory.h"

#include "glmmfit/design/GLMMCovBuildAD1.h"
#include "glmmfit/design/GLMMCovBuildAR1.h"
#include "glmmfit/design/GLMMCovBuildARH1.h"
#include "glmmfit/design/GLMMCovBuildARMA11.h"
#include "glmmfit/design/GLMMCovBuildCS.h"
#include "glmmfit/design/GLMMCovBuildCSH.h"
#include "glmmfit/design/GLMMCovBuildCSR.h"
#include "glmmfit/design/GLMMCovBuildDIAG.h"
#include "glmmfit/design/GLMMCovBuildFA1.h"
#include "glmmfit/design/GLMMCovBuildFAH1.h"
#include "glmmfit/design/GLMMCovBuildHF.h"
#include "glmmfit/design/GLMMCovBuildID.h"
#include "glmmfit/design/GLMMCovBuildTP.h"
#include "glmmfit/design/GLMMCovBuildTPH.h"
#include "glmmfit/design/GLMMCovBuildTPt.h"
#include "glmmfit/design/GLMMCovBuildUN.h"
#include "glmmfit/design/GLMMCovBuildUNR.h"
#include "glmmfit/design/GLMMCovBuildVC.h"

namespace GLMMCovar_800 {

// The caller owns the returned object and has to delete it. Each call allocates a new builder, so
// sharing one between blocks is up to the caller, as GLMMCovarManager does for the nominal copies.
IGLMMCovarBuilder* NewCovarBuilder(GLMMConst_800::CovarType type, int band) {
    switch (type) {
    case GLMMConst_800::COVAR_CS: return new GLMMCovBuildCS();
    case GLMMConst_800::COVAR_CSH: return new GLMMCovBuildCSH();
    case GLMMConst_800::COVAR_CSR: return new GLMMCovBuildCSR();
    case GLMMConst_800::COVAR_HF: return new GLMMCovBuildHF();
    case GLMMConst_800::COVAR_AR1: return new GLMMCovBuildAR1();
    case GLMMConst_800::COVAR_ARH1: return new GLMMCovBuildARH1();
    case GLMMConst_800::COVAR_ARMA11: return new GLMMCovBuildARMA11();
    case GLMMConst_800::COVAR_AD1: return new GLMMCovBuildAD1();
    case GLMMConst_800::COVAR_DIAG: return new GLMMCovBuildDIAG();
    case GLMMConst_800::COVAR_ID: return new GLMMCovBuildID();
    case GLMMConst_800::COVAR_TP: return new GLMMCovBuildTP();
    case GLMMConst_800::COVAR_TPH: return new GLMMCovBuildTPH();
    // The banded Toeplitz builder is the one structure whose number of parameters depends on more
    // than the block's order, so band goes to it alone; for the other types the argument is
    // ignored.
    case GLMMConst_800::COVAR_TPT: return new GLMMCovBuildTPt(band);
    case GLMMConst_800::COVAR_UN: return new GLMMCovBuildUN();
    case GLMMConst_800::COVAR_UNR: return new GLMMCovBuildUNR();
    case GLMMConst_800::COVAR_VC: return new GLMMCovBuildVC();
    case GLMMConst_800::COVAR_FA1: return new GLMMCovBuildFA1();
    case GLMMConst_800::COVAR_FAH1: return new GLMMCovBuildFAH1();
    // A type without a case gives nullptr, which the caller must test before use.
    // GLMMCovarManager::CreateCovarObject turns it into an error status.
    default: return nullptr;
    }
}

} // namespace GLMMCovar_800
