#ifndef NBEVAL_TRANSLATORHELPERS_H
#define NBEVAL_TRANSLATORHELPERS_H

// What the naive Bayes and Bayesian network translators read alike: the vendor's
// "DerivedFields" mining-schema extension and the category encoder of a field. Header-only:
// both plug-ins compile this one implementation.
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOM.hpp>

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace TranslatorHelpers {

/// Appends the derived inputs a mining-schema Extension lists when it is the vendor's
/// "DerivedFields" extension (none listed: 260115; a name the transformation dictionary does
/// not hold: 260124); any other Extension is passed over.
inline void ReadDerivedFieldsExtension(const BaseTranslator& translator, BaseTranslator::DOMElement* extension,
                                       const TransformationDictionary& derived, std::vector<std::string>& predictors) {
    using namespace PMMLModelTags;
    if (!BaseTranslator::IsEqual(translator.GetTranscoder(),
                                 BaseTranslator::GetAttribute(extension, XML_ATT_EXTENSION_EXTENDER),
                                 XML_VAL_EXTENSION_EXTENDER) ||
        !BaseTranslator::IsEqual(translator.GetTranscoder(),
                                 BaseTranslator::GetAttribute(extension, XML_ATT_DATAFIELD_NAME),
                                 XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD)) {
        return;
    }
    XERCES_CPP_NAMESPACE::DOMNodeList* fields = BaseTranslator::GetElementsByTagName(extension, XML_ELE_MININGFIELD);
    // The length of a list of descendants is a walk of the subtree: read it once, then the items
    // in order, which the list finds from the last one it gave.
    const XMLSize_t count = fields->getLength();
    if (count == 0) {
        RaiseMessage(VlmMessageId::kMissingElementIn, XML_ELE_MININGFIELD, XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD);
    }
    for (XMLSize_t k = 0; k < count; ++k) {
        const auto* field = static_cast<const BaseTranslator::DOMElement*>(fields->item(k));
        const std::string name = translator.ToString(BaseTranslator::GetAttributeForced(field, XML_ATT_DATAFIELD_NAME));
        if (derived.GetVar(name) == nullptr) RaiseMessage(VlmMessageId::kMissingVariable, name, XML_ELE_TRANSFORMATION);
        predictors.push_back(name);
    }
}

/// A new category encoder of the field, text categories unless its storage is numeric, holding
/// its listed values in order; labelled(encoder, code, label) sees each value's code and
/// display text.
template <typename Encoder, typename NumericEncoder, typename StringEncoder, typename Labelled>
Encoder* CategoryEncoderOf(const ScoreDictVar* field, Labelled&& labelled) {
    std::unique_ptr<Encoder> encoder;
    if (field->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
        encoder.reset(new StringEncoder(2));
    } else {
        encoder.reset(new NumericEncoder(2));
    }
    if (const ScoreValueLabelSet* labels = field->GetValueLabels()) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            labelled(*encoder, encoder->Encode(label->GetValue()), label->GetLabel());
        }
    }
    return encoder.release();
}

} // namespace TranslatorHelpers
} // namespace AkVelmoraScore_820

#endif
