#include "regeval/RegTable.h"

#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/PMMLModelTags.h"

#include <memory>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;

namespace {

// Reads every element of one predictor kind below the table, in document order, appending the
// predictors to out (which the caller owns and deletes should a later read fail).
template <typename Kind>
void ReadKind(PMMLTranslator* translator, VelmoraTranscoder* transcoder, XERCES_CPP_NAMESPACE::DOMElement* table,
              const char* tag, std::vector<std::unique_ptr<RegTablePredictor>>& out) {
    if (translator == nullptr) return;
    const DOMElemUtility reader(translator, transcoder);
    // One list, its length read once and its items in order: asking the list for its length or
    // for an item behind the last one it gave is a walk of the whole table.
    const XERCES_CPP_NAMESPACE::DOMNodeList* list = reader.GetDOMNodeList(table, tag, false);
    const XMLSize_t n = list != nullptr ? list->getLength() : 0;
    for (XMLSize_t i = 0; i < n; ++i) {
        out.push_back(std::make_unique<Kind>(translator, transcoder,
                                             static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(list->item(i))));
    }
}

} // namespace

RegTable::RegTable(const std::string& targetCategory, double intercept,
                   const std::vector<RegTablePredictor*>& predictors)
    : fTargetCategory(targetCategory), fIntercept(intercept), fvPredictors(predictors) {}

RegTable::RegTable(PMMLTranslator* translator, VelmoraTranscoder* transcoder, XERCES_CPP_NAMESPACE::DOMElement* element) {
    const DOMElemUtility reader(translator, transcoder);
    fIntercept = reader.GetAttributeToDouble(element, XML_ATT_INTERCEPT, true);
    fTargetCategory = reader.GetAttributeToString(element, XML_ATT_PC_TARGET_CAT, false);
    std::vector<std::unique_ptr<RegTablePredictor>> read;
    ReadKind<RegTableNumPredictor>(translator, transcoder, element, XML_ELE_NUMERIC_PREDICTOR, read);
    ReadKind<RegTableCatePredictor>(translator, transcoder, element, XML_ELE_CATEGORICAL_PREDICTOR, read);
    ReadKind<RegTablePredictorTerm>(translator, transcoder, element, XML_ELE_PREDICTOR_TERM, read);
    fvPredictors.reserve(read.size());
    for (auto& predictor : read) fvPredictors.push_back(predictor.release());
}

RegTable::~RegTable() { DeletePredictors(); }

void RegTable::SetTargetCategory(const std::string& category) {
    if (!category.empty()) fTargetCategory = category;
}

void RegTable::DeletePredictors() {
    for (RegTablePredictor* predictor : fvPredictors) delete predictor;
    fvPredictors.clear();
}

} // namespace AkVelmoraScore_820
