#ifndef GLMMFIT_GLMMSETTINGTAGS_H
#define GLMMFIT_GLMMSETTINGTAGS_H

#include <string>

// The vocabulary of the mixed-model settings tree: the names of its keys and the keyword values
// the settings generator compares texts with, and the words it attaches to its messages. Keys
// and keywords are compared exactly, case included. Two texts occur under two names each:
// "Intercept" (PARA_INTERCEPT at the top level, ATTR_INTERCEPT inside a random block) and
// "Value" (the marginal-means covariate value and the reference-type keyword).
//
// Each member is a constant std::string built when glmmfit is loaded, before any builder runs.
// The table itself lives in GLMMSettingTags.def. The prefix of renamed fields is
// GLMMConst_800::kPrefixString and the build-stage progress measure
// GLMMReporterConst_800::kStageMeasureName.
namespace GLMMSettingTags_800 {

#define AK_TAG(name, value) extern const std::string name;
#include "glmmfit/settings/GLMMSettingTags.def"
#undef AK_TAG

} // namespace GLMMSettingTags_800

#endif
