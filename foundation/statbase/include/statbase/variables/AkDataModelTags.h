#ifndef STATBASE_AKDATAMODELTAGS_H
#define STATBASE_AKDATAMODELTAGS_H

#include <string>

// The vocabulary of the DataModel element that the PMML exporter writes: measure, storage
// and role values of the fields.
//
// Each member is a constant std::string built when statbase is loaded, so it holds its
// value before any code of a library that links statbase runs (its static initialisers
// included). Equal values under different names are distinct constants: compare them by
// value, never by address. The table itself lives in AkDataModelTags.def.
namespace AkDataModelTags {

#define AK_TAG(name, value) extern const std::string name;
#include "statbase/variables/AkDataModelTags.def"
#undef AK_TAG

} // namespace AkDataModelTags

#endif
