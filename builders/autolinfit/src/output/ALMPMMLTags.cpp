/*
 * Defines the tag strings by expanding ALM_PMML_TAG_TABLE, one constant per entry.
 */
#include "autolinfit/output/ALMPMMLTags.h"

namespace ALMPMMLTags_820 {

#define ALM_PMML_TAG_DEFINE(name, value) const std::string name = value;
ALM_PMML_TAG_TABLE(ALM_PMML_TAG_DEFINE)
#undef ALM_PMML_TAG_DEFINE

} // namespace ALMPMMLTags_820
