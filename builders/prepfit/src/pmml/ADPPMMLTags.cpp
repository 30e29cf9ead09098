/*
 * Defines string constants in three namespaces by including one .def list three times, each time
 * under a different AK_PMML_GROUP number but with the same AK_TAG expansion.
 */
#include "prepfit/pmml/ADPPMMLTags.h"

#define AK_TAG(name, value) const std::string name = value;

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
