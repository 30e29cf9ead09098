#ifndef HOSTSERVICES_XMLVOCABULARY_H
#define HOSTSERVICES_XMLVOCABULARY_H

// The host vocabulary as text constants, from the one table XMLVocabulary.def.
namespace TbCppHelperV1 {

namespace XMLElements {
#define HS_ELEMENT(name) inline constexpr const char* name = #name;
#define HS_ATTRIBUTE(name)
#define HS_ENTITY(name)
#include "hostservices/XMLVocabulary.def"
#undef HS_ELEMENT
#undef HS_ATTRIBUTE
#undef HS_ENTITY
} // namespace XMLElements

namespace XMLAttributes {
#define HS_ELEMENT(name)
#define HS_ATTRIBUTE(name) inline constexpr const char* name = #name;
#define HS_ENTITY(name)
#include "hostservices/XMLVocabulary.def"
#undef HS_ELEMENT
#undef HS_ATTRIBUTE
#undef HS_ENTITY
} // namespace XMLAttributes

namespace XMLEntities {
#define HS_ELEMENT(name)
#define HS_ATTRIBUTE(name)
#define HS_ENTITY(name) inline constexpr const char* name = #name;
#include "hostservices/XMLVocabulary.def"
#undef HS_ELEMENT
#undef HS_ATTRIBUTE
#undef HS_ENTITY
} // namespace XMLEntities

} // namespace TbCppHelperV1

#endif
