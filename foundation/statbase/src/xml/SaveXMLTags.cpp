/*
 * Defines the tag strings listed in SaveXMLTags.def and the missing-value constant.
 */
#include "statbase/xml/SaveXMLTags.h"

#include "statbase/core/AkMV.h"

namespace SaveXMLTags {

#define AK_TAG(name, value) const std::string name = value;
#include "statbase/xml/SaveXMLTags.def"
#undef AK_TAG

} // namespace SaveXMLTags

namespace AkXML_820 {
namespace MV {

// extern gives the constant external linkage, which const alone would not.
extern const double gMissingValue = AkCommon_820::AkMV::kMissing;

} // namespace MV
} // namespace AkXML_820
