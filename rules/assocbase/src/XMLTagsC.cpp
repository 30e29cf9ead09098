#include "assocbase/XMLTagsC.h"

namespace ASSOC_NAMESPACE_800 {
namespace XMLTagsC {

namespace {
// The copyright text both association documents carry in their header.
constexpr char kAssocCopyright[] = "Copyright (C) AkSuite contributors";
} // namespace

#define AK_TAG(name, value) const std::string name = value;
#include "assocbase/XMLTagsC.def"
#undef AK_TAG

} // namespace XMLTagsC
} // namespace ASSOC_NAMESPACE_800
