// The PMML TreeModel translator at the document and model level: the entry points, the
// old-format test, dictionaries, mining schema and field roles, the tree's attributes, several
// trees, and misclassification costs. The nodes are read in SkTreePMMLTranslatorNodes.cpp.
#include "treeeval/SkTreePMMLTranslator.h"

#include "TranslatorText.h"

#include "treeeval/SkTreePMMLModel.h"
#include "treeeval/SkTreeTranslator.h"
#include "treeeval/TreeNode.h"

#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <cctype>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
using TreeText::HasAttribute;
using TreeText::Named;

SkTreePMMLTranslator::SkTreePMMLTranslator() : PMMLTranslator(""), fModel(std::make_unique<SkTreePMMLModel>()) {
    constexpr size_t kFieldBufferRoom = 256;
    fFieldBuffer.reserve(kFieldBufferRoom);
}

SkTreePMMLTranslator::~SkTreePMMLTranslator() {
    DetachShared();
    for (SplitList& list : fRuleSplitVars) {
        for (ScoreSplitVar* split : list) delete split;
    }
}

void SkTreePMMLTranslator::DetachShared() {
    if (fModel == nullptr || !fSharesDictionaries) return;
    fModel->SetScoreDictionary(nullptr);
    fModel->SetTransformationScoreDictionary(nullptr);
}

std::string SkTreePMMLTranslator::Given(const DOMElement* element, const std::string& name) const {
    return ToString(GetAttribute(element, name));
}

ScoreModel* SkTreePMMLTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    fEncoding = encoding;
    CreateTranscoder(encoding);
    if (TreeText::ElementsNamed(document, Tags::XML_ELE_PMML, 1).empty()) {
        // A tree XML document: this translator's empty model is discarded.
        fModel.reset();
        SkTreeTranslator treeTranslator;
        return treeTranslator.ParseFromTree(document, encoding);
    }
    try {
        return ParseDocument(document);
    } catch (const VlmException&) {
        fModel.reset();
        throw;
    }
}

void SkTreePMMLTranslator::ReadOldFormat(DOMDocument* document) {
    const DOMElement* pmml = TreeText::ElementsNamed(document, Tags::XML_ELE_PMML, 1).front();
    const std::string version = Given(pmml, Tags::XML_ATT_VERSION);
    const std::vector<DOMElement*> applications =
        TreeText::ElementsNamed(document->getDocumentElement(), Tags::XML_ELE_APPLICATION, 1);
    if (applications.empty()) return;
    // The tree builders write an Application without a name of its own as name="": such a
    // document names no old application, and reads.
    const std::string name = ToString(GetAttributePresent(applications.front(), Tags::XML_ATT_NAME));
    const bool oldApplication = name == Tags::XML_VAL_APPLICATION_VORN || name == Tags::XML_VAL_APPLICATION_SKELNOR;
    // The older vendor form: a 2.x or 3.0 document.
    PMMLVersion read;
    const bool oldVersion = ReadPMMLVersion(version, read) && (read.major == 2 || (read.major == 3 && read.minor == 0));
    fOldFormat = oldApplication && oldVersion;
}

std::vector<SkTreePMMLTranslator::DOMElement*> SkTreePMMLTranslator::FindCosts(DOMElement* holder) const {
    std::vector<DOMElement*> costs;
    for (const char* name : {Tags::XML_ELE_MISCLASSIFICATIONCOST, Tags::XML_ELE_MISCLASSIFICATIONCOST_OLD}) {
        costs = TreeText::ElementsNamed(holder, name);
        if (!costs.empty()) break;
    }
    return costs;
}

void SkTreePMMLTranslator::ReadOutputFields(DOMElement* tree) {
    if (tree == nullptr || !Named(tree, Tags::XML_ELE_TREEMODEL)) return;
    OutputFieldSet outputs;
    outputs.Read(*this, tree, fDictionary, fTransDictionary);
    if (outputs.IsEmpty()) return;
    fModel->SetOutputFieldSet(outputs);
    // They name the result dictionary unless the document lists result fields of its own.
    if (fModel->GetResultDictionary() == nullptr) fModel->SetResultScoreDictionary(outputs.MakeResultDictionary());
}

std::vector<SkTreePMMLTranslator::DOMElement*> SkTreePMMLTranslator::ReadDocumentParts(DOMDocument* document,
                                                                                        const std::vector<DOMElement*>& trees) {
    DOMElement* root = document->getDocumentElement();
    ReadOldFormat(document);
    const DOMElement* dictionary = GetChildByTagForced(root, Tags::XML_ELE_DATADICTIONARY);
    std::unique_ptr<ScoreDictionary> data(fpStreamFields != nullptr && dictionary == fpStreamDictionary
                                              ? fpStreamFields->Finish(dictionary)
                                              : ParseDictionary(dictionary, false));
    fDictionary = data.get();
    // The document's derived fields and those of the trees' LocalTransformations are read as
    // one dictionary, so that a local field may use a document one.
    std::vector<DOMElement*> sources;
    if (DOMElement* global = GetChildByTag(root, Tags::XML_ELE_TRANSFORMATION)) sources.push_back(global);
    for (DOMElement* tree : trees) {
        if (DOMElement* local = GetChildByTag(tree, Tags::XML_ELE_LOCALTRANSFORMATIONS)) sources.push_back(local);
    }
    if (DOMElement* transformations = TreeText::JoinDerivedFields(document, sources)) {
        std::unique_ptr<TransformationDictionary> derived(HandleTransformationDictionary(transformations, fDictionary));
        if (derived != nullptr) {
            derived->SetUpDerivedCaseRecord();
            fTransDictionary = derived.get();
            fModel->SetTransformationScoreDictionary(derived.release());
        }
    }
    fModel->SetScoreDictionary(data.release());

    // Costs: below the document's first Extension, else below the first tree's first Extension
    // that begins with a cost entry.
    std::vector<DOMElement*> costs;
    if (DOMElement* extension = GetChildByTag(root, Tags::XML_ELE_EXTENSION)) costs = FindCosts(extension);
    if (trees.empty()) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_TREEMODEL, Tags::XML_ELE_PMML);
    DOMElement* first = trees.front();
    if (costs.empty()) {
        for (DOMElement* child = GetFirstChildElt(first); child != nullptr; child = GetNextSiblingElt(child)) {
            const DOMElement* entry = Named(child, Tags::XML_ELE_EXTENSION) ? GetFirstChildElt(child) : nullptr;
            if (Named(entry, Tags::XML_ELE_MISCLASSIFICATIONCOST_OLD) || Named(entry, Tags::XML_ELE_MISCLASSIFICATIONCOST)) {
                costs = FindCosts(child);
                break;
            }
        }
    }
    fHasCosts = !costs.empty();

    ReadAlgorithm(first);
    std::string scorable = Given(first, Tags::XML_ATT_RM_IS_SCORABLE);
    std::transform(scorable.begin(), scorable.end(), scorable.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scorable == Tags::XML_VAL_FALSE) RaiseMessage(VlmMessageId::kElementFalse, Tags::XML_ATT_RM_IS_SCORABLE, Tags::XML_ELE_PMML);
    HandleMissingValueStrategy(first);
    ReadOutputFields(first);
    return costs;
}

ScoreModel* SkTreePMMLTranslator::ParseDocument(DOMDocument* document) {
    const std::vector<DOMElement*> trees = TreeText::ElementsNamed(document, Tags::XML_ELE_TREEMODEL);
    const std::vector<DOMElement*> costs = ReadDocumentParts(document, trees);
    std::unique_ptr<TreeNode> firstRoot(BuildTreePMML(trees.front()));
    if (trees.size() > 1) {
        // Further trees take the first one's settings, targets and mining schema.
        fMultipleTrees = true;
        for (size_t t = 1; t < trees.size(); ++t) fModel->SetMultipleNodes(BuildTreePMML(trees[t]));
    }
    fModel->SetRoot(firstRoot.release());
    if (fHasCosts) fModel->SetMisclassificationCost(HandleMisclassificationCost(costs));
    return fModel.release();
}

ScoreModel* SkTreePMMLTranslator::ParseFromTree(DOMElement* element, ScoreDictionary* dataDict,
                                                ScoreDictionary* derivedDict, const std::string& encoding) {
    fEncoding = encoding;
    CreateTranscoder(encoding);
    fDecisionTree = element != nullptr && Named(element, Tags::XML_ELE_DECISIONTREE);
    fDictionary = dataDict;
    fTransDictionary = dynamic_cast<TransformationDictionary*>(derivedDict);
    try {
        if (fTransDictionary != nullptr) {
            fTransDictionary->SetUpDerivedCaseRecord();
            fModel->SetTransformationScoreDictionary(fTransDictionary);
        }
        fModel->SetScoreDictionary(fDictionary);
        if (element == nullptr) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_TREEMODEL, Tags::XML_ELE_PMML);
        ReadAlgorithm(element);
        HandleMissingValueStrategy(element);
        ReadOutputFields(element);
        fModel->SetRoot(BuildTreePMML(element));
    } catch (const VlmException&) {
        // The dictionaries stay the caller's when the build fails.
        fSharesDictionaries = true;
        DetachShared();
        fModel.reset();
        throw;
    }
    return fModel.release();
}

ScoreModel* SkTreePMMLTranslator::ParseFromTree(DOMElement* element, ScoreModel* parent, const std::string& encoding) {
    fEncoding = encoding;
    CreateTranscoder(encoding);
    fDecisionTree = element != nullptr && Named(element, Tags::XML_ELE_DECISIONTREE);
    if (parent == nullptr) RaiseMessage(VlmMessageId::kMissingTarget);
    fDictionary = parent->GetDictionary();
    fTransDictionary = parent->GetTransformationDictionary();
    fSharesDictionaries = true;
    try {
        if (fTransDictionary != nullptr) {
            fTransDictionary->SetUpDerivedCaseRecord();
            fModel->SetTransformationScoreDictionary(fTransDictionary);
        }
        fModel->SetScoreDictionary(fDictionary);
        fTargetVar = parent->GetTargetVar();
        for (const ScoreDictionary* fields : {fDictionary, static_cast<ScoreDictionary*>(fTransDictionary)}) {
            if (fields == nullptr) continue;
            for (const std::string& name : fields->GetVarNames()) {
                const ScoreModel::VarRole role = parent->GetVarRole(name);
                fModel->SetVarRole(name, role);
                if (role != ScoreModel::kRolePredictor) continue;
                ScoreDictVar* var = const_cast<ScoreDictionary*>(fields)->GetVar(name);
                SetupCatEncoder(var);
                fModel->AddPredictor(var);
            }
        }
        if (element == nullptr) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_TREEMODEL, Tags::XML_ELE_PMML);
        ReadAlgorithm(element);
        HandleMissingValueStrategy(element);
        fResultDictionary = ParseResultDictionary(element);
        fModel->SetResultScoreDictionary(fResultDictionary);
        ReadOutputFields(element);
        fModel->SetRoot(BuildTreePMML(element));
    } catch (const VlmException&) {
        DetachShared();
        fModel.reset();
        throw;
    }
    // The parent shares its dictionaries with the model, which gives them back before the
    // parent deletes it.
    return fModel.release();
}

void SkTreePMMLTranslator::ReadAlgorithm(DOMElement* tree) {
    const std::string algorithm = Given(tree, Tags::XML_ATT_MODELALGO);
    if (algorithm == Tags::XML_VAL_ALGORITHM_C5 || algorithm == Tags::XML_VAL_ALGORITHM_C5_LOWER) {
        fC5 = true;
        fModel->SetCFive(true);
    } else if (algorithm == Tags::XML_VAL_ALGORITHM_RULESET) {
        fRuleSet = true;
    }
}

void SkTreePMMLTranslator::HandleMissingValueStrategy(DOMElement* tree) {
    const std::string strategy = Given(tree, Tags::XML_ATT_MISSINGVALUESTRATEGY);
    if (!strategy.empty()) {
        const std::pair<const char*, SkTreePMMLModel::MissingValueStrategy> strategies[] = {
            {Tags::XML_VAL_LASTPREDICTION, SkTreePMMLModel::kLastPrediction},
            {Tags::XML_VAL_NULLPREDICTION, SkTreePMMLModel::kNullPrediction},
            {Tags::XML_VAL_DEFAULTCHILD, SkTreePMMLModel::kDefaultChild},
            {Tags::XML_VAL_WEIGHTEDCONFIDENCE, SkTreePMMLModel::kWeightedConfidence},
            {Tags::XML_VAL_AGGREGATENODES, SkTreePMMLModel::kAggregateNodes},
            {Tags::XML_VAL_NONE, SkTreePMMLModel::kNoStrategy}};
        bool known = false;
        for (const auto& [text, code] : strategies) {
            if (strategy == text) {
                fModel->SetMissingValueStrategy(code);
                known = true;
            }
        }
        if (!known) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, strategy, Tags::XML_ATT_MISSINGVALUESTRATEGY,
                         Tags::XML_ELE_TREEMODEL);
        }
    }
    const std::string penalty = Given(tree, Tags::XML_ATT_MISSINGVALUEPENALTY);
    if (!penalty.empty()) fModel->SetMissingValuePenalty(VerifyDouble(penalty));
    const std::string noTrueChild = Given(tree, Tags::XML_ATT_NOTRUECHILDSTRATEGY);
    // Without the attribute a document means PMML's default, returnNullPrediction.
    if (noTrueChild.empty() || noTrueChild == Tags::XML_VAL_RETURNNULLPREDICTION) {
        fModel->SetNoTrueChildStrategy(SkTreePMMLModel::kReturnNullPrediction);
    } else if (noTrueChild == Tags::XML_VAL_RETURNLASTPREDICTION) {
        fModel->SetNoTrueChildStrategy(SkTreePMMLModel::kReturnLastPrediction);
    } else {
        RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, noTrueChild, Tags::XML_ATT_NOTRUECHILDSTRATEGY,
                     Tags::XML_ELE_TREEMODEL);
    }
}

bool SkTreePMMLTranslator::PrepareTree(DOMElement* tree) {
    if (!fMultipleTrees && !fDecisionTree) {
        if (DOMElement* targets = GetChildByTag(tree, Tags::XML_ELE_TARGETS)) HandleTargets(targets, fDictionary);
        HandleMiningSchema(GetChildByTagForced(tree, Tags::XML_ELE_MININGSCHEMA));
    }
    if (TreeText::ElementsNamed(tree, Tags::XML_ELE_NODE, 1).empty()) {
        RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_NODE, Tags::XML_ELE_TREEMODEL);
    }
    if (fTargetVar == nullptr) RaiseMessage(VlmMessageId::kMissingTarget);
    const ScoreDictVar::MeasureLevel level = fTargetVar->GetMLevel();
    if (level == ScoreDictVar::ORDINAL || level == ScoreDictVar::NOMINAL) return true;
    // A regression tree's prediction passes through its Target (bounds, rescaling, cast).
    TargetRescale rescale;
    rescale.Read(*this, tree, fTargetVar->GetName());
    fModel->SetTargetRescale(rescale);
    return false;
}

TreeNode* SkTreePMMLTranslator::BuildTreePMML(DOMElement* tree) {
    return PrepareTree(tree) ? BuildClsTree(tree) : BuildRegTree(tree);
}

void SkTreePMMLTranslator::HandleMiningSchema(DOMElement* schema) {
    for (DOMElement* child = GetFirstChildElt(schema); child != nullptr; child = GetNextSiblingElt(child)) {
        if (!Named(child, Tags::XML_ELE_EXTENSION)) {
            HandleMiningField(child, false);
            continue;
        }
        if (fTransDictionary == nullptr || Given(child, Tags::XML_ATT_EXTENSION_EXTENDER) != Tags::XML_VAL_EXTENSION_EXTENDER ||
            Given(child, Tags::XML_ATT_EXT_NAME) != Tags::XML_ATT_TRAN_EXT_NAME_DERIVEDFIELD) {
            continue;
        }
        const std::vector<DOMElement*> fields = TreeText::ElementsNamed(child, Tags::XML_ELE_MININGFIELD);
        if (fields.empty()) {
            RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_MININGFIELD, Tags::XML_ELE_EXTENSION);
        }
        for (DOMElement* field : fields) HandleMiningField(field, true);
    }
    if (fTargetVar == nullptr) RaiseMessage(VlmMessageId::kMissingTarget);
}

void SkTreePMMLTranslator::HandleMiningField(DOMElement* field, bool derived) {
    const std::string name = ToString(GetAttributeForced(field, Tags::XML_ATT_MININGFIELD_NAME));
    const bool hasUsage = HasAttribute(field, Tags::XML_ATT_MININGFIELD_USAGETYPE);
    const std::string usage = ToString(GetAttribute(field, Tags::XML_ATT_MININGFIELD_USAGETYPE));
    ScoreDictVar* var = fDictionary->GetVar(name);
    if (derived && fTransDictionary != nullptr) var = fTransDictionary->GetVar(name);
    if (var == nullptr && fTransDictionary != nullptr) {
        // A MiningField may name a derived field: a segment's tree names those of its
        // MiningModel's LocalTransformations, which reach it in the derived dictionary.
        var = fTransDictionary->GetVar(name);
        if (var != nullptr) {
            derived = true;
            fModel->SetNeedDerivedPredictor(true);
        }
    }
    if (var == nullptr) {
        RaiseMessage(VlmMessageId::kMissingVariableInEither, name, Tags::XML_ELE_DATADICTIONARY, Tags::XML_ELE_TRANSFORMATION);
    }
    const ScoreModel::VarRole role = fModel->GetVarRole(name);
    if (role == ScoreModel::kRolePredictor || role == ScoreModel::kRoleTarget) RaiseMessage(VlmMessageId::kNotInputOrTarget, name);
    if (!hasUsage || usage == Tags::XML_ATT_MF_FUT_ACTIVE) {
        fModel->SetVarRole(name, ScoreModel::kRolePredictor);
        const ScoreDictVar::MeasureLevel level = var->GetMLevel();
        if (level == ScoreDictVar::NOMINAL || level == ScoreDictVar::ORDINAL) SetupCatEncoder(var);
        if (level == ScoreDictVar::ORDINAL && var->GetVarType() == ScoreDictVar::STRING_VAR && !fC5 && !fRuleSet) {
            RaiseMessage(VlmMessageId::kNotNumericOrdinal, name);
        }
        if (!derived) HandleMissingValueReplacement(field, var);
        fModel->AddPredictor(var);
    } else if (usage == Tags::XML_ATT_MF_FUT_PREDICTED) {
        if (derived) RaiseMessage(VlmMessageId::kDerivedTarget, name);
        fModel->SetVarRole(name, ScoreModel::kRoleTarget);
        fTargetVar = var; // the last predicted field wins
    } else {
        fModel->SetVarRole(name, ScoreModel::kRoleNone);
    }
}

void SkTreePMMLTranslator::HandleMissingValueReplacement(DOMElement* field, ScoreDictVar* var) {
    const std::string text = Given(field, Tags::XML_ATT_MININGFIELD_MISSREPLACE);
    if (text.empty()) return;
    // A numeric field's replacement must be a number: unreadable text is refused (260151)
    // rather than replaced by some number.
    std::unique_ptr<ScoreValue> replacement;
    if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
        replacement = std::make_unique<StringValue>(text);
    } else {
        replacement = std::make_unique<NumericValue>(VerifyDouble(text));
    }
    fModel->SetMissingValueReplacement(var, std::move(replacement));
    fModel->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
}

SkTreePMMLTranslator::CostTable SkTreePMMLTranslator::HandleMisclassificationCost(const std::vector<DOMElement*>& costs) const {
    std::vector<std::string> predicted;
    std::vector<std::string> actual;
    std::vector<double> cost;
    auto textOf = [this](const DOMElement* element) { return ToString(element->getFirstChild()->getNodeValue()); };
    for (const DOMElement* entry : costs) {
        const DOMElement* predictedValue = GetFirstChildElt(const_cast<DOMElement*>(entry));
        if (predictedValue == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_MISCLASSIFICATIONCOST);
        if (predictedValue->getFirstChild() == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_PREDICTEDVALUE);
        predicted.push_back(GetValueString(textOf(predictedValue), Given(predictedValue, Tags::XML_ATT_COST_TYPE)));
        const DOMElement* actualValue = GetNextSiblingElt(const_cast<DOMElement*>(predictedValue));
        if (actualValue == nullptr) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_ACTUALVALUE, Tags::XML_ELE_PREDICTEDVALUE);
        if (actualValue->getFirstChild() == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_ACTUALVALUE);
        actual.push_back(GetValueString(textOf(actualValue), Given(actualValue, Tags::XML_ATT_COST_TYPE)));
        const DOMElement* costValue = GetNextSiblingElt(const_cast<DOMElement*>(actualValue));
        if (costValue == nullptr) RaiseMessage(VlmMessageId::kMissingElementIn, Tags::XML_ELE_COST, Tags::XML_ELE_ACTUALVALUE);
        if (costValue->getFirstChild() == nullptr) RaiseMessage(VlmMessageId::kNoChildElement, Tags::XML_ELE_COST);
        cost.push_back(VerifyDouble(textOf(costValue)));
    }
    CostTable table;
    const ScoreValueLabelSet* labels = fTargetVar != nullptr ? fTargetVar->GetValueLabels() : nullptr;
    if (labels == nullptr) return table;
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        if (label == nullptr || label->GetValue() == nullptr) continue;
        const std::string category = CategoryKey(*label->GetValue());
        std::map<std::string, double> row;
        for (size_t i = 0; i < predicted.size(); ++i) {
            if (predicted[i] == category) row.emplace(actual[i], cost[i]); // the first entry wins
        }
        if (!row.empty()) table.emplace(category, row);
    }
    return table;
}

std::string SkTreePMMLTranslator::GetValueString(const std::string& text, const std::string& type) const {
    if (type == Tags::XML_VAL_COST_TYPE_TEXT) {
        if (fTargetVar->GetVarType() != ScoreDictVar::STRING_VAR) {
            RaiseMessage(VlmMessageId::kValueConflictsWithVariable, type, Tags::XML_ATT_COST_TYPE, fTargetVar->GetName());
        }
        return text;
    }
    // Numbers are keyed as the model keys numeric categories, so that every distinct number
    // keeps a distinct key.
    if (type == Tags::XML_VAL_COST_TYPE_DOUBLE) return NumericCategoryKey(VerifyDouble(text));
    if (type == Tags::XML_VAL_COST_TYPE_INTEGER) return NumericCategoryKey(VerifyInt(text));
    RaiseMessage(VlmMessageId::kInvalidAttributeValue, type, Tags::XML_ATT_COST_TYPE);
}

} // namespace AkVelmoraScore_820
