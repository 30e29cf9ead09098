#ifndef STATBASE_SAVEXMLTAGS_H
#define STATBASE_SAVEXMLTAGS_H

#include <string>

// The vocabulary of the savexml persistence format: the root, object and value element names,
// their attribute names, the text of a missing Double and the document type's system
// identifier.
//
// Each member is a constant std::string built when statbase is loaded, so it holds its value
// before any code of a library that links statbase runs. Equal values under different names
// (XML_ELE_ROOT and XML_ELE_HEADER) are distinct constants: compare them by value. The table
// itself lives in SaveXMLTags.def.
namespace SaveXMLTags {

#define AK_TAG(name, value) extern const std::string name;
#include "statbase/xml/SaveXMLTags.def"
#undef AK_TAG

} // namespace SaveXMLTags

namespace AkXML_820 {
namespace MV {

// The system-missing value (AkMV) as the savexml Double writer and reader compare with it:
// a Double holding exactly this value is written as "Missing", and "Missing" reads back as it.
// Constant-initialised, so it holds its value during every static initialisation.
extern const double gMissingValue;

} // namespace MV
} // namespace AkXML_820

#endif
