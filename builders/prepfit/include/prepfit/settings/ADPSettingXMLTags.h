#ifndef PREPFIT_ADPSETTINGXMLTAGS_H
#define PREPFIT_ADPSETTINGXMLTAGS_H

#include <string>

// The vocabulary of the data preparation settings tree: the 75 keys the settings reader asks
// for, the value words it compares texts with, the default name extensions, and the keys that
// are defined but never asked for. Each member is a constant std::string built when prepfit is
// loaded, before any reader runs. The table itself lives in ADPSettingXMLTags.def.
namespace ADPSettingXMLTags_8_0_0 {

#define AK_TAG(name, value) extern const std::string name;
#include "prepfit/settings/ADPSettingXMLTags.def"
#undef AK_TAG

} // namespace ADPSettingXMLTags_8_0_0

#endif
