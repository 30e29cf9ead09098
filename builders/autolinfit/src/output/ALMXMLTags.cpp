/*
 * Defines one string constant per entry of the tag table, name to value.
 */
#include "autolinfit/output/ALMXMLTags.h"

namespace ALMXMLTags_820 {

#define ALM_XML_TAG_DEFINE(name, value) const std::string name = value;
ALM_XML_TAG_TABLE(ALM_XML_TAG_DEFINE)
#undef ALM_XML_TAG_DEFINE

} // namespace ALMXMLTags_820
