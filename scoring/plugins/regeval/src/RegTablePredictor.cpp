/*
 * Turns the predictor elements of a regression table into objects that hold field names, a
 * category, an exponent and a coefficient. The kinds differ in which of these they fill, and the
 * rest get neutral values: an empty category or an exponent of 1. Each kind can be built from
 * given values or from a DOM element. The element constructors start the base with placeholders,
 * read the attributes through a DOMElemUtility and hand over the results in one closing call to
 * Assign.
 */
#include "regeval/RegTablePredictor.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/VelmoraTranscoder.h"

#include <utility>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;

namespace {

constexpr int kDefaultExponent = 1;

// The exponent of a numeric predictor: 1 when the attribute is absent (or empty), else the
// integer it holds; any other text is refused (260151) rather than read as some default.
int ReadExponent(const DOMElemUtility& reader, XERCES_CPP_NAMESPACE::DOMElement* element) {
    // An attribute holding "2" gives 2. The text is fetched first, so that an absent attribute can
    // be told from one that holds a bad number.
    const std::string text = reader.GetAttributeToString(element, XML_ATT_EXPONENT, false);
    if (text.empty()) return kDefaultExponent;
    return BaseTranslator::VerifyInt(text);
}

} // namespace

RegTablePredictor::RegTablePredictor(PredictorType type, std::vector<std::string> names, std::string category,
                                     int exponent, double coefficient)
    : fvNames(std::move(names)), fCategory(std::move(category)), fType(type), fExponent(exponent),
      fCoefficient(coefficient) {}

// Replaces everything except the type, which the base constructor alone sets, so a predictor keeps
// its kind. Arguments are taken by value and moved, so callers can give up their strings without a
// copy.
void RegTablePredictor::Assign(std::vector<std::string> names, std::string category, int exponent, double coefficient) {
    fvNames = std::move(names);
    fCategory = std::move(category);
    fExponent = exponent;
    fCoefficient = coefficient;
}

RegTableNumPredictor::RegTableNumPredictor(const std::string& name, int exponent, double coefficient)
    : RegTablePredictor(kNumericPredictor, {name}, std::string(), exponent, coefficient) {}

RegTableNumPredictor::RegTableNumPredictor(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                                           XERCES_CPP_NAMESPACE::DOMElement* element)
    : RegTablePredictor(kNumericPredictor, {}, std::string(), kDefaultExponent, 0.0) {
    const DOMElemUtility reader(translator, transcoder);
    std::string name = reader.GetAttributeToString(element, XML_ATT_NAME, true);
    const int exponent = ReadExponent(reader, element);
    const double coefficient = reader.GetAttributeToDouble(element, XML_ATT_COEFFICIENT, true);
    Assign({std::move(name)}, std::string(), exponent, coefficient);
}

RegTableCatePredictor::RegTableCatePredictor(const std::string& name, const std::string& category, double coefficient)
    : RegTablePredictor(kCategoricalPredictor, {name}, category, kDefaultExponent, coefficient) {}

RegTableCatePredictor::RegTableCatePredictor(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                                             XERCES_CPP_NAMESPACE::DOMElement* element)
    : RegTablePredictor(kCategoricalPredictor, {}, std::string(), kDefaultExponent, 0.0) {
    const DOMElemUtility reader(translator, transcoder);
    std::string name = reader.GetAttributeToString(element, XML_ATT_NAME, true);
    // The category text is read as written: an empty one names the empty category.
    std::string category;
    // The transcoder is called directly here, not through the reader, so both pointers are tested
    // first. With either one null the category stays empty.
    if (translator != nullptr && transcoder != nullptr) {
        category = transcoder->transcodeTo(BaseTranslator::GetAttributePresent(element, XML_ATT_VALUE));
    }
    const double coefficient = reader.GetAttributeToDouble(element, XML_ATT_COEFFICIENT, true);
    Assign({std::move(name)}, std::move(category), kDefaultExponent, coefficient);
}

RegTablePredictorTerm::RegTablePredictorTerm(const std::vector<std::string>& names, double coefficient)
    : RegTablePredictor(kPredictorTerm, names, std::string(), kDefaultExponent, coefficient) {}

namespace {

// Gathers the field names of a term in list order. A field referenced twice is stored twice:
// references to x, x and z give {x, x, z}.
std::vector<std::string> FieldRefNames(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                                       XERCES_CPP_NAMESPACE::DOMElement* element) {
    const DOMElemUtility reader(translator, transcoder);
    std::vector<std::string> names;
    if (translator == nullptr) return names;
    // The list's length read once and its items in order: each is otherwise a walk of the term.
    const XERCES_CPP_NAMESPACE::DOMNodeList* refs = reader.GetDOMNodeList(element, XML_ELE_FIELDREF, false);
    const XMLSize_t n = refs != nullptr ? refs->getLength() : 0;
    for (XMLSize_t i = 0; i < n; ++i) {
        names.push_back(reader.GetAttributeToString(static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(refs->item(i)),
                                                    XML_ATT_FIELD, true));
    }
    return names;
}

} // namespace

RegTablePredictorTerm::RegTablePredictorTerm(PMMLTranslator* translator, VelmoraTranscoder* transcoder,
                                             XERCES_CPP_NAMESPACE::DOMElement* element)
    : RegTablePredictor(kPredictorTerm, {}, std::string(), kDefaultExponent, 0.0) {
    // Names are read before the coefficient, so a failing field reference is reported ahead of a
    // bad coefficient.
    std::vector<std::string> names = FieldRefNames(translator, transcoder, element);
    const double coefficient = DOMElemUtility(translator, transcoder).GetAttributeToDouble(element, XML_ATT_COEFFICIENT, true);
    // The term reads no exponent of its own and always stores 1.
    Assign(std::move(names), std::string(), kDefaultExponent, coefficient);
}

} // namespace AkVelmoraScore_820
