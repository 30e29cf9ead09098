/*
 * Expands the tag list into one constant string per AK_TAG entry.
 */
#include "prepfit/settings/ADPSettingXMLTags.h"

namespace ADPSettingXMLTags_8_0_0 {

#define AK_TAG(name, value) const std::string name = value;
#include "prepfit/settings/ADPSettingXMLTags.def"
#undef AK_TAG

} // namespace ADPSettingXMLTags_8_0_0
