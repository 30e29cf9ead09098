#ifndef SCOREHUB_AKSCORINGTAGS_H
#define SCOREHUB_AKSCORINGTAGS_H

// The keys of the one settings tree that configures the scoring road (what to output, which
// parser library serves which model, what the header pass found). scorehub exports each key once
// as a NUL-terminated character array; the score-parser libraries and the front end bind them by
// symbol instead of repeating the texts, so the namespace, the names, the array form and the
// order of the table are part of the library's interface. Keys are compared exactly, case
// included. The table lives in AkScoringTags.def.
namespace AkScoring_820 {
namespace AkScoringTags {

#define AK_TAG(name, value) extern const char name[sizeof(value)];
#include "scorehub/vocab/AkScoringTags.def"
#undef AK_TAG

} // namespace AkScoringTags
} // namespace AkScoring_820

#endif
