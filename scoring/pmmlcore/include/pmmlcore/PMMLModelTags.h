#ifndef PMMLCORE_PMMLMODELTAGS_H
#define PMMLCORE_PMMLMODELTAGS_H

#include <string>

#include "statbase/pmml/AkPMMLTags.h"

// The PMML vocabulary of the scoring core and its model plug-ins: every element name,
// attribute name and fixed attribute value that a translator reads from a document, written
// once here and compared exactly (case-sensitively) by the readers.
//
// Each entry is a constant NUL-terminated character array, constant-initialised, so it holds
// its text before any static initialiser runs. Equal texts under different names are
// distinct arrays: compare by text, never by address. The table lives in PMMLModelTags.def.
//
// The one exception is XML_VAL_EXTENSION_EXTENDER, the value of the "extender" attribute of
// the system's own Extension elements: it is statbase's AkPMMLTags::XML_VAL_VORNCOM itself
// (a reference to it, not a copy), so that the writers and the readers of the suite cannot
// disagree on it.
namespace AkVelmoraScore_820 {
namespace PMMLModelTags {

#define PMML_TAG(name, text) extern const char name[sizeof(text)];
#define PMML_TAG_EXTENDER(name) extern const std::string& name;
#include "pmmlcore/PMMLModelTags.def"
#undef PMML_TAG_EXTENDER
#undef PMML_TAG

} // namespace PMMLModelTags
} // namespace AkVelmoraScore_820

#endif
