#ifndef FIELDXFORM_PMMLMODELTAGS_H
#define FIELDXFORM_PMMLMODELTAGS_H

// The element names that the transformation document reader looks for. Compared exactly
// (case-sensitively) with the tag names of the document.
namespace AkTransformNS_8_0_0 {
namespace PMMLModelTags {

extern const char XML_ELE_PMML[];             // "PMML": root of a whole document
extern const char XML_ELE_DATADICTIONARY[];   // "DataDictionary"
extern const char XML_ELE_TRANSFORMATION[];   // "TransformationDictionary"
extern const char XML_ELE_DERIVEDFIELD[];     // "DerivedField"
extern const char XML_ELE_MODELTRANSFORM[];   // "ModelTransform": second root of a transformation-only document

} // namespace PMMLModelTags
} // namespace AkTransformNS_8_0_0

#endif
