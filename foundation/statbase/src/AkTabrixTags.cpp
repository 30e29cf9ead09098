/*
 * Defines one string constant for each AK_TAG entry in the included list.
 */
#include "statbase/AkTabrixTags.h"

#include "AkVendorText.h"

namespace AkTabrixTags {

using namespace AkCommon_820::AkVendorText;

#define AK_TAG(name, value) const std::string name = value;
#include "statbase/AkTabrixTags.def"
#undef AK_TAG

} // namespace AkTabrixTags
