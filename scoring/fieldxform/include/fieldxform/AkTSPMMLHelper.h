#ifndef FIELDXFORM_AKTSPMMLHELPER_H
#define FIELDXFORM_AKTSPMMLHELPER_H

#include "statbase/core/AkStatus.h"

#include <istream>
#include <string>

namespace AkVelmoraScore_820 {
class ScoreDictionary;
class TransformationDictionary;
} // namespace AkVelmoraScore_820

namespace AkTransformNS_8_0_0 {

/// Reads the documents the field transformation component is loaded from: a whole PMML
/// document, a document whose root is a DataDictionary, and a document whose root is a
/// TransformationDictionary or "ModelTransform". Each entry parses the stream (from its
/// current position) with the suite's hardened parser, with the parser platform initialised
/// around that one parse, and has the scoring core's PMML translator build the dictionaries,
/// which then belong to the caller. Nothing outside the stream is ever opened. No state is
/// kept between calls; nothing is thrown and nothing is written to any stream.
class AkTSPMMLHelper {
public:
    /// A whole document whose root is "PMML". Both out-parameters are set to null first; the
    /// data dictionary is read from the root's DataDictionary child and the derived fields from
    /// its TransformationDictionary child (an element without DerivedField gives an empty
    /// dictionary). 270010: no platform, no document or another root; 270012: no DataDictionary;
    /// 270013: it cannot be translated; 270014: no TransformationDictionary while `required`;
    /// 270015: the derived fields cannot be translated (the data dictionary read stays in its
    /// out-parameter).
    static AkCommon_820::AkStatus ParsePMML(std::istream& in, AkVelmoraScore_820::ScoreDictionary*& data,
                                            AkVelmoraScore_820::TransformationDictionary*& derived, bool required,
                                            const std::string& encoding);
    /// A document whose root is the DataDictionary. 270010 for another root or no document,
    /// 270013 when it cannot be translated.
    static AkCommon_820::AkStatus ParseDataDictionaryOnly(std::istream& in, AkVelmoraScore_820::ScoreDictionary*& data,
                                                          const std::string& encoding);
    /// A document whose root is "TransformationDictionary" or "ModelTransform"; the derived
    /// fields are checked against `data`, and the new dictionary is written to `derived`, which
    /// is not cleared first. 270010 for another root or no document; 270015 when the derived
    /// fields cannot be translated or `data` is null.
    static AkCommon_820::AkStatus ParseTransformationDictionaryOnly(std::istream& in,
                                                                    AkVelmoraScore_820::ScoreDictionary*& data,
                                                                    AkVelmoraScore_820::TransformationDictionary*& derived,
                                                                    const std::string& encoding);
};

} // namespace AkTransformNS_8_0_0

#endif
