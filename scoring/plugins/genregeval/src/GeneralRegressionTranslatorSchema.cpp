// The mining schema: roles, the target, and the field settings recorded on the dictionary
// variables (missing-value replacement, outlier treatment, value range, category encoders).
#include "genregeval/GeneralRegressionTranslator.h"

#include "pmmlcore/MiningFieldUsage.h"

#include "genregeval/CoxRegModel.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <memory>

namespace AkVelmoraScore_820 {

namespace {

using namespace PMMLModelTags;
using namespace VlmMessageId;

// Compared with the model's GetModelType before the model is cast to CoxRegModel, so it must match
// the type number that class reports.
constexpr int kCoxModelType = 26;
constexpr char kStatusStratum[] = "status";

} // namespace

// Walks the direct children of the schema. Everything that is not an Extension is handled as a
// mining field; an extension holding derived fields is opened only if allowDerived is set, and its
// fields may then also be found in transformDict.
void GeneralRegressionTranslator::ParseMiningSchema(const DOMElement* miningSchema, ScoreDictionary* dataDict,
                                                    TransformationDictionary* transformDict, RegressionModel* model,
                                                    bool allowDerived) {
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(miningSchema)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), XML_ELE_EXTENSION)) {
            HandleMiningField(child, dataDict, transformDict, false, model);
            continue;
        }
        if (!allowDerived) continue;
        // Extender and name must both match; any other extension is passed over without a message.
        if (ToString(GetAttribute(child, XML_ATT_EXTENSION_EXTENDER)) != XML_VAL_EXTENSION_EXTENDER ||
            ToString(GetAttribute(child, XML_ATT_EXT_NAME)) != XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD) {
            continue;
        }
        DOMNodeList* fields = GetElementsByTagName(child, XML_ELE_MININGFIELD);
        const XMLSize_t fieldCount = fields->getLength(); // a walk of the extension: read once
        if (fieldCount == 0) {
            RaiseMessage(kMissingElementIn, XML_ELE_MININGFIELD, XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD);
        }
        for (XMLSize_t i = 0; i < fieldCount; ++i) {
            HandleMiningField(static_cast<DOMElement*>(fields->item(i)), dataDict, transformDict, true, model);
        }
    }
}

// Resolves the variable, gives it its role, then records the field settings on it. The duplicate
// checks read the target and roles left by earlier calls, so all fields of a schema must go
// through the same model.
void GeneralRegressionTranslator::HandleMiningField(const DOMElement* miningField, ScoreDictionary* dataDict,
                                                    TransformationDictionary* transformDict, bool derived,
                                                    RegressionModel* model) {
    const std::string name = ToString(GetAttributeForced(miningField, XML_ATT_MININGFIELD_NAME));
    const std::string usage = ToString(GetAttribute(miningField, XML_ATT_MININGFIELD_USAGETYPE));
    CheckUsageType(usage, fVersionText);

    ScoreDictVar* var = dataDict->GetVar(name);
    // The data dictionary wins when both hold the name, and an ordinary mining field never reaches
    // the transformation dictionary.
    if (var == nullptr && derived && transformDict != nullptr) var = transformDict->GetVar(name);
    if (var == nullptr) RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);

    const bool predicted = usage == XML_ATT_MF_FUT_PREDICTED;
    // A missing usage type counts as active. A usage other than active and predicted gives the
    // variable no role, yet its settings are still recorded below.
    const bool active = usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE;
    if (predicted && model->GetTargetVar() != nullptr) RaiseMessage(kDuplicateTarget, name);
    // Runs before the new role is set, so it sees only roles from before this field: a name listed
    // twice as active is refused at its second entry.
    const ScoreModel::VarRole role = model->GetVarRole(name);
    if (role == ScoreModel::kRoleTarget || role == ScoreModel::kRolePredictor) RaiseMessage(kRequiredValueList, name);

    if (active) {
        if (!model->SetVarRole(var, ScoreModel::kRolePredictor)) {
            RaiseMessage(kErrorInProcessOfVariable, XML_ELE_MININGFIELD, name);
        }
    } else if (predicted) {
        if (!model->SetVarRole(var, ScoreModel::kRoleTarget) || !model->SetTargetVar(var)) {
            RaiseMessage(kErrorInProcessOfVariable, XML_ELE_MININGFIELD, name);
        }
        if (model->GetModelType() == kCoxModelType) {
            // The status variable's event values, each followed by a comma.
            DOMNodeList* strata = GetElementsByTagName(miningField, XML_EXT_ELE_Plenth_STRATUM);
            // item(0) is null for an empty list, so a target without strata passes through. Only
            // the first stratum is looked at, and only when its name is "status".
            const auto* stratum = static_cast<const DOMElement*>(strata->item(0));
            if (stratum != nullptr && ToString(GetAttribute(stratum, XML_ATT_NAME)) == kStatusStratum) {
                std::string events;
                DOMNodeList* values = GetElementsByTagName(stratum, XML_ELE_VALUE);
                const XMLSize_t valueCount = values->getLength(); // a walk of the stratum: read once
                for (XMLSize_t i = 0; i < valueCount; ++i) {
                    // Values "1" and "2" give "1,2,", with the trailing comma kept.
                    events += ToString(GetAttribute(static_cast<DOMElement*>(values->item(i)), XML_ATT_VALUE));
                    events += ',';
                }
                if (!events.empty()) static_cast<CoxRegModel*>(model)->SetTargetString(events);
            }
        }
    }

    // Field settings, whatever the usage.
    if (var->GetMLevel() == ScoreDictVar::CONTINUOUS) {
        // The stats object is created by the first setting that needs it. With a high value of 10
        // and nothing else it is given just a maximum; with no replacement, high or low value
        // SetVarStats receives null.
        std::unique_ptr<VarStats> stats;
        const std::string replacement = ToString(GetAttribute(miningField, XML_ATT_MININGFIELD_MISSREPLACE));
        if (!replacement.empty()) {
            const NumericValue value(VerifyDouble(replacement));
            stats = std::make_unique<VarStats>();
            stats->SetMissingReplacement(&value);
        }
        const std::string outliers = ToString(GetAttribute(miningField, XML_ATT_MININGFIELD_OUTLIERS));
        // Any other text, or none, leaves the variable's current outlier method in place.
        if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASEXTREME) {
            var->SetOutlierHandleMethod(ScoreDictVar::AS_EXTREME_VALUES);
        } else if (outliers == XML_VAL_MININGFIELD_OUTLIERS_ASMISS) {
            var->SetOutlierHandleMethod(ScoreDictVar::AS_MISSING_VALUES);
        }
        const std::string high = ToString(GetAttribute(miningField, XML_ATT_MININGFIELD_HIGHVALUE));
        if (!high.empty()) {
            const double x = VerifyDouble(high);
            if (!stats) stats = std::make_unique<VarStats>();
            stats->SetMax(x);
        }
        const std::string low = ToString(GetAttribute(miningField, XML_ATT_MININGFIELD_LOWVALUE));
        if (!low.empty()) {
            const double x = VerifyDouble(low);
            if (!stats) stats = std::make_unique<VarStats>();
            stats->SetMin(x);
        }
        // release passes the pointer on, and this function no longer frees it.
        var->SetVarStats(stats.release());
    } else if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
        // Reached only by string variables that are not continuous; a numeric variable of another
        // level gets neither stats nor an encoder here.
        SetupCatEncoder(var);
    }
}

} // namespace AkVelmoraScore_820
