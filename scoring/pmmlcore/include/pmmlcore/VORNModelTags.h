#ifndef PMMLCORE_VORNMODELTAGS_H
#define PMMLCORE_VORNMODELTAGS_H

// The vocabulary of the older vorn-ml model documents: element names, attribute names, fixed
// attribute values and number texts, written once here and compared exactly (case-sensitively)
// by the readers of that format (the dictionary reader of VORNTranslator and the regression and
// discriminant translators).
//
// Each entry is a constant NUL-terminated character array, constant-initialised, so it holds
// its text before any static initialiser runs. Equal texts under different names are distinct
// arrays: compare by text, never by address. The table lives in VORNModelTags.def.
namespace AkVelmoraScore_820 {
namespace VORNModelTags {

#define VORN_TAG(name, text) extern const char name[sizeof(text)];
#include "pmmlcore/VORNModelTags.def"
#undef VORN_TAG

} // namespace VORNModelTags
} // namespace AkVelmoraScore_820

#endif
