/*
 * Defines the PMML element names as shared character arrays, in the exact spelling that XML's
 * case-sensitive names require.
 */
#include "fieldxform/PMMLModelTags.h"

namespace AkTransformNS_8_0_0 {
namespace PMMLModelTags {

const char XML_ELE_PMML[] = "PMML";
const char XML_ELE_DATADICTIONARY[] = "DataDictionary";
const char XML_ELE_TRANSFORMATION[] = "TransformationDictionary";
const char XML_ELE_DERIVEDFIELD[] = "DerivedField";
const char XML_ELE_MODELTRANSFORM[] = "ModelTransform";

} // namespace PMMLModelTags
} // namespace AkTransformNS_8_0_0
