#ifndef STATBASE_AKTABRIXTAGS_H
#define STATBASE_AKTABRIXTAGS_H

#include <string>

// The Tabrix vocabulary: element names, attribute names and fixed values of the
// statistical-output document.
//
// Each member is a constant std::string built when statbase is loaded, so it holds its
// value before any code of a library that links statbase runs (its static initialisers
// included). Equal values under different names are distinct constants: compare them by
// value, never by address. The table itself lives in AkTabrixTags.def.
namespace AkTabrixTags {

#define AK_TAG(name, value) extern const std::string name;
#include "statbase/pmml/AkTabrixTags.def"
#undef AK_TAG

} // namespace AkTabrixTags

#endif
