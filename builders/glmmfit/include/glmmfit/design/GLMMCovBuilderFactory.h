#ifndef GLMMFIT_GLMMCOVBUILDERFACTORY_H
#define GLMMFIT_GLMMCOVBUILDERFACTORY_H

#include "glmmfit/design/IGLMMCovarBuilder.h"
#include "glmmfit/settings/GLMMConst.h"

namespace GLMMCovar_800 {

/// A new builder of the structure (the caller owns it), or null when the structure has no
/// builder. band is the band width of a banded Toeplitz structure and is ignored by the others.
IGLMMCovarBuilder* NewCovarBuilder(GLMMConst_800::CovarType type, int band);

} // namespace GLMMCovar_800

#endif
