/*
 * Turns each AK_TAG entry of the .def list into a constant string.
 */
#include "glmmfit/settings/GLMMSettingTags.h"

namespace GLMMSettingTags_800 {

#define AK_TAG(name, value) const std::string name = value;
#include "glmmfit/settings/GLMMSettingTags.def"
#undef AK_TAG

} // namespace GLMMSettingTags_800
