// The parameter, factor and covariate lists: numbering, the constant term, the intercept test
// and the predictors' roles and measurement checks.
#include "genregeval/GeneralRegressionTranslator.h"

#include "genregeval/RegressionModel.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

using namespace PMMLModelTags;
using namespace VlmMessageId;

constexpr char kConstantName[] = "(Constant)";
constexpr char kInterceptLabel[] = "Intercept";
// Goes only into the error text for conditional logistic models; the label test compares against
// the capitalised form above.
constexpr char kInterceptText[] = "intercept";

} // namespace

// Fills parameterNames and parameterLabels as parallel vectors, document order first and the
// constant last, then settles whether the model has an intercept. The target category flag and the
// model kind must already be set in reading, since both steer the result. AddParameters and
// ReadPredictorLists work from what is left here.
void GeneralRegressionTranslator::ReadParameterList(GenRegReading& reading) {
    DOMElement* list = GetChildByTagForced(reading.modelElement, XML_ELE_PARAM_LIST);
    reading.parameterNames.clear();
    reading.parameterLabels.clear();
    reading.interceptSeen = false;
    bool constantSeen = false;
    for (DOMElement* child = GetFirstChildElt(list); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), XML_ELE_PARAM)) {
            RaiseMessage(kInvalidAttributeValueIn, ToString(child->getTagName()), XML_ELE_PARAM, XML_ELE_PARAM_LIST);
        }
        const std::string name = ToString(GetAttributeForced(child, XML_ATT_PARAM_NAME));
        const std::string label = ToString(GetAttribute(child, XML_ATT_PARAM_LABEL));
        const std::string reference = ToString(GetAttribute(child, XML_EXT_NAME_Plenth_REFERENCEPOINT));
        // This comes before the name test, so a reference point on the constant or on a repeated
        // name is taken too. An empty one is skipped before it can reach the number check.
        if (!reference.empty()) reading.basePoints.emplace(name, VerifyDouble(reference));

        // The constant is only flagged here, so several occurrences still give one entry, and the
        // label it carries in the document is dropped.
        if (name == kConstantName) {
            constantSeen = true;
        } else if (std::find(reading.parameterNames.begin(), reading.parameterNames.end(), name) ==
                   reading.parameterNames.end()) {
            // A repeated name keeps its first position and label, as the model's numbering does.
            reading.parameterNames.push_back(name);
            reading.parameterLabels.push_back(label);
        }
        // The match is exact and case-sensitive. It stands outside the name branches, so the label
        // counts even on a repeated parameter or on the constant.
        if (!reading.interceptSeen && reading.oneCategoryTarget && !label.empty() && label == kInterceptLabel) {
            reading.interceptSeen = true;
        }
    }
    // The constant goes last whatever its place in the document; a linear regression always has one.
    if (constantSeen || reading.modelKind == kGenRegLinearRegression) {
        // Both vectors grow together to stay aligned by index. Names read as (Constant), age, dose
        // end up as age, dose, (Constant).
        reading.parameterNames.emplace_back(kConstantName);
        reading.parameterLabels.emplace_back(kConstantName);
    }

    // Without an intercept label, a PP matrix with one cell fewer than there are parameters
    // leaves one parameter without a predictor: an intercept.
    reading.impliedIntercept = reading.interceptSeen;
    // A label found above already decides the matter, so the cells are counted only without one.
    if (!reading.interceptSeen && reading.oneCategoryTarget) {
        std::vector<std::string> prescan;
        if (DOMElement* ppMatrix = GetChildByTag(reading.modelElement, XML_ELE_PP_MATRIX)) {
            // Every child element counts as a cell, repeated or empty names included, because only
            // the number of entries is used.
            for (DOMElement* cell = GetFirstChildElt(ppMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
                prescan.push_back(ToString(GetAttribute(cell, XML_ATT_PPC_PARAMNAME)));
            }
        }
        // Three parameters and two cells give 3 == 2 + 1, an implied intercept. The test for an
        // empty prescan matters for a single parameter with no matrix, where 1 == 0 + 1 would
        // otherwise pass. The parameter count includes the constant, so this must follow its
        // append.
        reading.impliedIntercept = !prescan.empty() && reading.parameterNames.size() == prescan.size() + 1;
    }
    // Both intercept tests require a one-category target, so impliedIntercept stays false for
    // other targets and they have to be refused by the second condition.
    if (reading.modelKind == kGenRegConditionalLogistic && (reading.impliedIntercept || !reading.oneCategoryTarget)) {
        RaiseMessage(kRequireOneTargetCategory, kInterceptText, XML_ATT_PARAM_LABEL, reading.modelTypeText);
    }
}

// Relies on ReadParameterList having left one label per name; the constant is therefore added
// last.
void GeneralRegressionTranslator::AddParameters(GenRegReading& reading) {
    for (size_t i = 0; i < reading.parameterNames.size(); ++i) {
        reading.model->AddParameter(reading.parameterNames[i], reading.parameterLabels[i]);
    }
}

// Either list may be absent. Run it after ReadParameterList, because the closing checks count the
// parameter names.
void GeneralRegressionTranslator::ReadPredictorLists(GenRegReading& reading) {
    RegressionModel* model = reading.model;
    // Factors are numbered before covariates.
    if (DOMElement* factors = GetChildByTag(reading.modelElement, XML_ELE_FAC_LIST)) {
        for (DOMElement* predictor = GetFirstChildElt(factors); predictor != nullptr;
             predictor = GetNextSiblingElt(predictor)) {
            if (!IsEqual(predictor->getTagName(), XML_ELE_PREDICTOR)) {
                RaiseMessage(kInvalidAttributeValueIn, ToString(predictor->getTagName()), XML_ELE_PREDICTOR,
                             XML_ELE_FAC_LIST);
            }
            const std::string name = ToString(GetAttributeForced(predictor, XML_ATT_PRED_NAME));
            model->AddPredictor(name);
            ScoreDictVar* var = LookUpVariableForced(reading, name, true);
            const ScoreDictVar::MeasureLevel level = var->GetMLevel();
            if (level != ScoreDictVar::ORDINAL && level != ScoreDictVar::NOMINAL) {
                RaiseMessage(kInvalidAttributeValueIn, XML_VAL_OT_CONTINUOUS, XML_ATT_DATAFIELD_OPTYPE, name);
            }
            // A null label set and an empty one are treated alike.
            const ScoreValueLabelSet* labels = var->GetValueLabels();
            // A field declared without categories may take them from its contrast matrix.
            if ((labels == nullptr || labels->Size() == 0) && !var->IsEmptyCateValues()) {
                RaiseMessage(kRequiredValueList, name);
            }
            model->SetVarRole(var, ScoreModel::kRoleFactor);
            ReadContrastMatrix(reading, predictor, var);
        }
    }
    // Factors sex and arm with covariate age are added as sex, arm, age even when the covariate
    // list comes first in the document.
    if (DOMElement* covariates = GetChildByTag(reading.modelElement, XML_ELE_COV_LIST)) {
        for (DOMElement* predictor = GetFirstChildElt(covariates); predictor != nullptr;
             predictor = GetNextSiblingElt(predictor)) {
            if (!IsEqual(predictor->getTagName(), XML_ELE_PREDICTOR)) {
                RaiseMessage(kInvalidAttributeValueIn, ToString(predictor->getTagName()), XML_ELE_PREDICTOR,
                             XML_ELE_COV_LIST);
            }
            const std::string name = ToString(GetAttributeForced(predictor, XML_ATT_PRED_NAME));
            model->AddPredictor(name);
            ScoreDictVar* var = LookUpVariableForced(reading, name, true);
            if (var->GetMLevel() != ScoreDictVar::CONTINUOUS) {
                RaiseMessage(kRequiredAttributeValue, XML_VAL_OT_CONTINUOUS, XML_ATT_DATAFIELD_OPTYPE, name);
            }
            model->SetVarRole(var, ScoreModel::kRoleCovariate);
        }
    }

    const int kind = reading.modelKind;
    // Cox models may have no parameters at all. A linear regression cannot fail here, as its
    // constant is always in the list; its count is checked below.
    if (kind != kGenRegCox && kind != kGenRegCoxExtended && reading.parameterNames.empty()) {
        RaiseMessage(kNoChildElement, XML_ELE_PARAM_LIST);
    }

    // A linear regression pairs its k-th non-constant parameter with its k-th predictor, so the
    // two counts must agree: more parameters would read past the predictors, fewer would leave
    // predictors without a coefficient.
    if (kind == kGenRegLinearRegression) {
        // The constant pairs with no predictor, so age, dose, (Constant) counts as 2.
        const size_t parameters = static_cast<size_t>(
            std::count_if(reading.parameterNames.begin(), reading.parameterNames.end(),
                          [](const std::string& name) { return name != kConstantName; }));
        const size_t predictors = model->GetPredictorMap().size();
        // Three parameters against two predictors stop here; one against two stops at the next
        // test.
        if (parameters > predictors) {
            RaiseMessage(kMoreParametersThanPredictors, XML_ELE_PARAM_LIST, XML_ELE_COV_LIST);
        }
        if (parameters < predictors) {
            RaiseMessage(kParameterWithoutPredictor, XML_ELE_PARAM_LIST, XML_ELE_COV_LIST);
        }
    }
}

} // namespace AkVelmoraScore_820
