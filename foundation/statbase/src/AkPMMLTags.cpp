/*
 * Defines one string constant for each AK_TAG entry in the included list.
 */
#include "statbase/AkPMMLTags.h"

#include "AkVendorText.h"

namespace AkPMMLTags {

using namespace AkCommon_820::AkVendorText;

#define AK_TAG(name, value) const std::string name = value;
#include "statbase/AkPMMLTags.def"
#undef AK_TAG

} // namespace AkPMMLTags
