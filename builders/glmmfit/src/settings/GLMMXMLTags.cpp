/*
 * Defines one string constant per AK_TAG entry in the .def list.
 */
#include "glmmfit/settings/GLMMXMLTags.h"

namespace GLMMXMLTags_800 {

#define AK_TAG(name, value) const std::string name = value;
#include "glmmfit/settings/GLMMXMLTags.def"
#undef AK_TAG

} // namespace GLMMXMLTags_800
