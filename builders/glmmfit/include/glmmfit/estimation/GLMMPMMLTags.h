#ifndef GLMMFIT_GLMMPMMLTAGS_H
#define GLMMFIT_GLMMPMMLTAGS_H

// The mixed-model PMML writer's own vocabulary. Every other name of the document is a constant
// of the foundation's PMML tags or of the generalized linear model writer's table.

#include <string>

namespace GLMMPMMLTags_800 {

inline const std::string XML_ATT_ALGORITHM_NAME = "algorithmName";
inline const std::string XML_VAL_ALGORITHM_NAME_GLMM = "GLMM";

} // namespace GLMMPMMLTags_800

#endif
