/*
 * Turns each AK_TAG entry of the included .def list into a string constant.
 */
#include "statbase/pmml/AkPMMLTags.h"

#include "xml/AkVendorText.h"

namespace AkPMMLTags {

using namespace AkCommon_820::AkVendorText;

#define AK_TAG(name, value) const std::string name = value;
#include "statbase/pmml/AkPMMLTags.def"
#undef AK_TAG

} // namespace AkPMMLTags
