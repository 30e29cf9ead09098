#ifndef SCOREHUB_AKSCORETAGS_H
#define SCOREHUB_AKSCORETAGS_H

#include <string>

// The vocabulary of the scoring side: the names under which scorers put their results into the
// output record, the keys of the per-record scoring parameters and their fixed values. Every
// constant has internal linkage: each source file that includes this header holds its own copy,
// built by its static initialisation. Compare them by text, never by address; texts are
// case-sensitive ("Probability" and "probability" are different names). The table lives in
// AkScoreTags.def.
namespace AkScoring_820 {
namespace AkScoreTags {

#define AK_TAG(name, value) static const std::string name = value;
#include "scorehub/vocab/AkScoreTags.def"
#undef AK_TAG

} // namespace AkScoreTags
} // namespace AkScoring_820

#endif
