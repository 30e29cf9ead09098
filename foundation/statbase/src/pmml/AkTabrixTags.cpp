/*
 * Expands the .def list of Tabrix tags into string constants, one per AK_TAG entry.
 */
#include "statbase/pmml/AkTabrixTags.h"

#include "xml/AkVendorText.h"

namespace AkTabrixTags {

using namespace AkCommon_820::AkVendorText;

#define AK_TAG(name, value) const std::string name = value;
#include "statbase/pmml/AkTabrixTags.def"
#undef AK_TAG

} // namespace AkTabrixTags
