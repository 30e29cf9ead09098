/*
 * Turns the NN_TAG entries of NNXMLTags.def into namespace-scope string constants.
 */
#include "neuralfit/xml/NNXMLTags.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"

namespace NNXMLTags_820 {

#define NN_TAG(name, value) const std::string name = value;
#include "neuralfit/xml/NNXMLTags.def"
#undef NN_TAG

} // namespace NNXMLTags_820
