/*
 * Expands each AK_TAG entry of the included list into a string constant.
 */
#include "autolinfit/settings/ALMSettingTags.h"

namespace ALMSettingTags_820 {

#define AK_TAG(name, value) const std::string name = value;
#include "autolinfit/settings/ALMSettingTags.def"
#undef AK_TAG

} // namespace ALMSettingTags_820
