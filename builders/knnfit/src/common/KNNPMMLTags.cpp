/*
 * Defines the PMML tag strings, one std::string constant for each KNN_TAG entry of the included
 * list.
 */
#include "knnfit/common/KNNPMMLTags.h"

#include "statbase/pmml/AkPMMLTags.h"

namespace KNNPMMLTags_800 {

#define KNN_TAG(name, value) const std::string name = value;
#include "knnfit/common/KNNPMMLTags.def"
#undef KNN_TAG

const std::string kFieldFormatKey = "fieldFormat";
const std::string kDefaultTempDir = ".\\temp";

} // namespace KNNPMMLTags_800
