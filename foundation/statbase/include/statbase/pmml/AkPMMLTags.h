#ifndef STATBASE_AKPMMLTAGS_H
#define STATBASE_AKPMMLTAGS_H

#include <string>

// The PMML vocabulary: element names, attribute names and fixed attribute values of every
// PMML document the suite writes, and the names of its vendor extensions.
//
// Each member is a constant std::string built when statbase is loaded, so it holds its
// value before any code of a library that links statbase runs (its static initialisers
// included). Equal values under different names are distinct constants: compare them by
// value, never by address. The table itself lives in AkPMMLTags.def.
namespace AkPMMLTags {

#define AK_TAG(name, value) extern const std::string name;
#include "statbase/pmml/AkPMMLTags.def"
#undef AK_TAG

} // namespace AkPMMLTags

#endif
