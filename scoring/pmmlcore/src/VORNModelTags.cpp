#include "pmmlcore/VORNModelTags.h"

namespace AkVelmoraScore_820 {
namespace VORNModelTags {

#define VORN_TAG(name, text) const char name[sizeof(text)] = text;
#include "pmmlcore/VORNModelTags.def"
#undef VORN_TAG

} // namespace VORNModelTags
} // namespace AkVelmoraScore_820
