#include "pmmlcore/PMMLModelTags.h"

namespace AkVelmoraScore_820 {
namespace PMMLModelTags {

// The arrays are constant data; the extender reference binds to statbase's object, which is a
// constant initialisation too (the address of an object of static storage duration).
#define PMML_TAG(name, text) const char name[sizeof(text)] = text;
#define PMML_TAG_EXTENDER(name) const std::string& name = ::AkPMMLTags::XML_VAL_VORNCOM;
#include "pmmlcore/PMMLModelTags.def"
#undef PMML_TAG_EXTENDER
#undef PMML_TAG

} // namespace PMMLModelTags
} // namespace AkVelmoraScore_820
