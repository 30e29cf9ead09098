#include "ensembleeval/MiningTranslator.h"

#include "ensembleeval/MiningModel.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <initializer_list>
#include <memory>
#include <vector>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

constexpr char kParseFromTree[] = "ParseFromTree";
// The text of the failure for a second predicted field (code kOnlyOneTargetCode).
constexpr char kOnlyOneTargetText[] = "Only one target is allowed.";

bool OneOf(const std::string& rule, std::initializer_list<const char*> accepted) {
    for (const char* text : accepted) {
        if (rule == text) return true;
    }
    return false;
}

} // namespace

ScoreModel* MiningTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kParseFromTree);
    CreateTranscoder(encoding);
    DOMElement* root = document != nullptr ? document->getDocumentElement() : nullptr;
    std::unique_ptr<MiningModel> model = std::make_unique<MiningModel>();
    fModel = model.get();
    try {
        model->SetScoreDictionary(ParseDictionary(GetChildByTagForced(root, XML_ELE_DATADICTIONARY), false));
        DOMElement* miningModel = GetChildByTagForced(root, XML_ELE_MININGMODEL);
        DOMElement* transformations = ReadTransformations(root, miningModel);
        HandleMiningSchema(GetChildByTagForced(miningModel, XML_ELE_MININGSCHEMA));
        const std::string function = ToString(GetAttribute(miningModel, XML_ATT_MINING_FUNCTIONNAME));
        if (!function.empty()) model->SetModelTypeStr(function);
        const bool ensemble = ToString(GetAttribute(miningModel, XML_ATT_RM_MODEL_NAME)) == XML_VAL_MINING_ENSEMBLE;
        model->SetOldEnsembleFlag(ensemble);
        if (ensemble) ReadCombiner(miningModel, function);
        const std::string& rule = model->GetCombinerType();
        if (rule == XML_ATT_VAL_WEIGHTED_AVERAGE || rule == XML_ATT_VAL_WEIGHTED_MAJORITY) ReadWeights(transformations);
        BuildMembers(miningModel, encoding);
    } catch (const VlmException&) {
        fModel = nullptr;
        throw;
    }
    fModel = nullptr;
    log->TraceText(1, "Exit:%s", kParseFromTree);
    return model.release();
}

BaseTranslator::DOMElement* MiningTranslator::ReadTransformations(DOMElement* root, DOMElement* miningModel) {
    DOMElement* source = GetChildByTag(root, XML_ELE_TRANSFORMATION);
    if (source == nullptr) source = GetChildByTag(miningModel, XML_ELE_LOCALTRANSFORMATIONS);
    if (source == nullptr) return nullptr;
    std::unique_ptr<TransformationDictionary> derived(HandleTransformationDictionary(source, fModel->GetDictionary()));
    if (derived) {
        derived->SetUpDerivedCaseRecord();
        fModel->SetTransformationScoreDictionary(derived.release());
    }
    return source;
}

void MiningTranslator::HandleMiningSchema(DOMElement* schema) {
    ScoreDictionary* data = fModel->GetDictionary();
    bool targetSeen = false;
    for (DOMElement* field = GetFirstChildElt(schema); field != nullptr; field = GetNextSiblingElt(field)) {
        // Extensions may precede the mining fields.
        if (IsEqual(field->getTagName(), XML_ELE_EXTENSION)) continue;
        const std::string name = ToString(GetAttributeForced(field, XML_ATT_MININGFIELD_NAME));
        const ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
        if (var == nullptr) RaiseMessage(kMissingVariable, name, XML_ELE_DATADICTIONARY);
        const std::string usage = ToString(GetAttribute(field, XML_ATT_MININGFIELD_USAGETYPE));
        if (usage.empty() || usage == XML_ATT_MF_FUT_ACTIVE) {
            fModel->SetVarRole(name, ScoreModel::kRolePredictor);
            fModel->AddPredictorVar(name, var);
        } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
            if (targetSeen) throw VlmException(kOnlyOneTargetCode, kOnlyOneTargetText, &gErrorFormater);
            targetSeen = true;
            fModel->SetVarRole(name, ScoreModel::kRoleTarget);
            fModel->SetTargetVar(var);
        }
    }
}

void MiningTranslator::ReadCombiner(DOMElement* miningModel, const std::string& function) {
    DOMElement* regression = GetChildByTagForced(miningModel, XML_ELE_REGRESSION);
    DOMElement* local = GetChildByTagForced(regression, XML_ELE_LOCALTRANSFORMATIONS);
    DOMElement* derived = GetChildByTagForced(local, XML_ELE_DERIVEDFIELD);
    DOMElement* apply = GetChildByTagForced(derived, XML_ELE_APPLY);
    const std::string rule = ToString(GetAttributeForced(apply, XML_ATT_FUNCTION));
    bool allowed = true;
    if (function == XML_VAL_MINING_CLASSIFICATION) {
        allowed = OneOf(rule, {XML_ATT_VAL_AVERAGE, XML_ATT_VAL_MAXIMUM, XML_ATT_VAL_MEDIAN,
                               XML_ATT_VAL_WEIGHTED_AVERAGE, XML_ATT_VAL_MAJORITY, XML_ATT_VAL_WEIGHTED_MAJORITY});
    } else if (function == XML_VAL_MINING_REGRESSION) {
        allowed = OneOf(rule, {XML_ATT_VAL_AVERAGE, XML_ATT_VAL_MEDIAN});
    } else {
        return;
    }
    if (!allowed) RaiseMessage(kInvalidAttributeValueIn, rule, XML_ATT_FUNCTION, XML_ELE_APPLY);
    fModel->SetCombinerType(rule);
}

void MiningTranslator::ReadWeights(DOMElement* transformations) {
    const std::string& rule = fModel->GetCombinerType();
    for (DOMElement* child = GetFirstChildElt(transformations); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), XML_ELE_DEFINEFUNCTION)) continue;
        if (ToString(GetAttributeForced(child, XML_ATT_NAME)) != rule) continue;
        DOMElement* apply = GetChildByTagForced(child, XML_ELE_APPLY);
        for (DOMElement* term = GetFirstChildElt(apply); term != nullptr; term = GetNextSiblingElt(term)) {
            if (!IsEqual(term->getTagName(), XML_ELE_APPLY)) RaiseMessage(kMissingElementIn, XML_ELE_APPLY, XML_ELE_APPLY);
            DOMElement* constant = GetChildByTagForced(term, XML_ELE_CONSTANT);
            fModel->AddWeight(VerifyDouble(constant->getTextContent()));
        }
        return;
    }
}

void MiningTranslator::BuildMembers(DOMElement* miningModel, const std::string& encoding) {
    const std::vector<std::string> noNames;
    for (DOMElement* child = GetFirstChildElt(miningModel); child != nullptr; child = GetNextSiblingElt(child)) {
        const std::string tag = ToString(child->getTagName());
        if (tag != XML_ELE_REGRESSION && tag != XML_ELE_DECISIONTREE) continue;
        ScoreModel* member = ModelFactory::MakeModelFromXML(child, noNames, fModel, encoding);
        if (member == nullptr) RaiseMessage(kRestoreBaseModelFailed, tag);
        fModel->AddBaseModel(member);
        // Member outputs become known fields, so later members can read them; a member copies
        // the ensemble's roles, so an output is also made an input of the members after it
        // (the mining schema cannot list it: it is no data field when the schema is read).
        const ScoreDictionary* outputs = member->GetResultDictionary();
        if (outputs == nullptr) continue;
        fModel->GetDictionary()->AddVar(outputs);
        for (const std::string& name : outputs->GetVarNames()) {
            if (fModel->GetVarRole(name) == ScoreModel::kRoleAbsent) fModel->SetVarRole(name, ScoreModel::kRolePredictor);
        }
    }
}

} // namespace AkVelmoraScore_820
