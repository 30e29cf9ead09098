#ifndef PREPFIT_ADPPMMLTAGS_H
#define PREPFIT_ADPPMMLTAGS_H

#include <string>

// The vocabulary of the data preparation PMML document, in three namespaces: ADPPMMLTags (the
// elements, attributes and fixed values particular to data preparation), ADPPMMLStringValue_8_0_0
// (step keys and codes, action codes and keys, function names, classes of fields) and
// ADPPMML_8_0_0 (the time units written as Constant contents). Each member is a constant
// std::string built when prepfit is loaded, before any writer runs. The table itself lives in
// ADPPMMLTags.def.

#define AK_TAG(name, value) extern const std::string name;

namespace ADPPMMLTags {
#define AK_PMML_GROUP 0
#include "prepfit/pmml/ADPPMMLTags.def"
#undef AK_PMML_GROUP
} // namespace ADPPMMLTags

namespace ADPPMMLStringValue_8_0_0 {
#define AK_PMML_GROUP 1
#include "prepfit/pmml/ADPPMMLTags.def"
#undef AK_PMML_GROUP
} // namespace ADPPMMLStringValue_8_0_0

namespace ADPPMML_8_0_0 {
#define AK_PMML_GROUP 2
#include "prepfit/pmml/ADPPMMLTags.def"
#undef AK_PMML_GROUP
} // namespace ADPPMML_8_0_0

#undef AK_TAG

#endif
