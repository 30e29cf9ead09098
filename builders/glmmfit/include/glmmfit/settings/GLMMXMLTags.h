#ifndef GLMMFIT_GLMMXMLTAGS_H
#define GLMMFIT_GLMMXMLTAGS_H

#include <string>

// The vocabulary of the mixed-model output documents: the names of the settings echoed in the
// statistical-output document and their values, the names of its result tables, the message
// keys of its warnings and the pattern labels that name a covariance parameter inside its block
// (a parameter's descriptor carries one of them with a number).
//
// Each member is a constant std::string built when glmmfit is loaded, before any builder runs.
// Equal values under different names are distinct constants: compare them by value. The table
// itself lives in GLMMXMLTags.def; the prefix of renamed fields is GLMMConst_800::kPrefixString.
namespace GLMMXMLTags_800 {

#define AK_TAG(name, value) extern const std::string name;
#include "glmmfit/settings/GLMMXMLTags.def"
#undef AK_TAG

} // namespace GLMMXMLTags_800

#endif
