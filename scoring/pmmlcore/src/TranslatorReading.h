#ifndef PMMLCORE_SRC_TRANSLATORREADING_H
#define PMMLCORE_SRC_TRANSLATORREADING_H

// Small helpers shared by the readers of the PMML translator base.
#include <xercesc/dom/DOMElement.hpp>

#include <string>

namespace AkVelmoraScore_820 {

class BaseTranslator;
class ScoreDictVar;
class ScoreValue;
class ScoreDictionary;
class TransformVar;

namespace TranslatorReading {

// The PMML dataType of IEEE single precision.
constexpr const char* kFloatDataType = "float";

// Whether a parser text is null or empty: an attribute that is absent or given empty.
inline bool IsEmpty(const XMLCh* text) { return text == nullptr || text[0] == 0; }

// Whether the element carries the attribute at all, empty or not.
bool HasAttribute(const XERCES_CPP_NAMESPACE::DOMElement* element, const char* name);

// The element's tag name in UTF-8.
std::string TagName(const XERCES_CPP_NAMESPACE::DOMElement* element);

// The field of that name in the first dictionary, else in the second; either may be null.
// Null when neither holds it.
ScoreDictVar* FindField(ScoreDictionary* first, ScoreDictionary* second, const std::string& name);
const ScoreDictVar* FindField(const ScoreDictionary* first, const ScoreDictionary* second,
                              const std::string& name);

// As FindField; a name in neither dictionary throws 260125 (the name, "DataDictionary",
// "TransformationDictionary").
ScoreDictVar* FindFieldForced(ScoreDictionary* first, ScoreDictionary* second, const std::string& name);
const ScoreDictVar* FindFieldForced(const ScoreDictionary* first, const ScoreDictionary* second,
                                    const std::string& name);

// Sets a field's storage from a PMML "dataType" text: "string" makes it a string field,
// "integer", "double" and "float" set the numeric data type, a date-time type name makes it a
// date-time field of that type; any other text changes nothing.
void ApplyDataType(ScoreDictVar* field, const XMLCh* dataType);

// Whether a value that a field lists as one of its categories is one of the field's missing
// values: a null value, the system-missing number of a numeric or date-time field, or a value
// inside one of its missing ranges. The field's own missing test keeps a labelled number inside
// a missing range valid, which would let every listed category pass this check.
bool IsListedAsMissing(const ScoreDictVar* field, const ScoreValue* value);

// An expression's "mapMissingTo" as the derived field's missing replacement and "defaultValue"
// as its default value, each made in the field's type when present and not empty.
void ReadMissingReplacement(const BaseTranslator& translator, const XERCES_CPP_NAMESPACE::DOMElement* element,
                            TransformVar& field);
void ReadDefaultValue(const BaseTranslator& translator, const XERCES_CPP_NAMESPACE::DOMElement* element,
                      TransformVar& field);

// The derived field behind a dictionary variable; a null variable or one that is not a
// derived field throws 260221 naming the element being read.
TransformVar& AsTransformVar(ScoreDictVar* field, const char* element);

} // namespace TranslatorReading
} // namespace AkVelmoraScore_820

#endif
