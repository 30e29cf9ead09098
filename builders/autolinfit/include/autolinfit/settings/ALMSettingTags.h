#ifndef AUTOLINFIT_ALMSETTINGTAGS_H
#define AUTOLINFIT_ALMSETTINGTAGS_H

#include <string>

// The vocabulary of the automatic linear modeling settings tree: the names of its keys and the
// keyword values the settings parser compares texts with. Keys and keywords are compared
// exactly, case included. Every key is optional.
//
// Each member is a constant std::string built when autolinfit is loaded, before any builder
// runs. The table itself lives in ALMSettingTags.def.
namespace ALMSettingTags_820 {

#define AK_TAG(name, value) extern const std::string name;
#include "autolinfit/settings/ALMSettingTags.def"
#undef AK_TAG

} // namespace ALMSettingTags_820

#endif
