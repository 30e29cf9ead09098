#include "scorehub/vocab/AkScoringTags.h"

// One definition per key, in table order, so that the arrays lie one after the other in the
// library's read-only data.
namespace AkScoring_820 {
namespace AkScoringTags {

#define AK_TAG(name, value) const char name[sizeof(value)] = value;
#include "scorehub/vocab/AkScoringTags.def"
#undef AK_TAG

} // namespace AkScoringTags
} // namespace AkScoring_820
