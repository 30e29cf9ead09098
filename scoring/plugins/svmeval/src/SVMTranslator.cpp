/*
 * Builds a scoring model from a PMML document that holds support vector machines. ParseFromTree
 * drives the other methods in a fixed order, because later steps look up what earlier ones stored:
 * data dictionary, derived fields, field roles, model attributes, vectors, machines and kernel.
 * The parsing methods share a plain pointer to the data dictionary, which the model owns. Errors
 * go through RaiseMessage, which the code relies on not to return.
 */
#include "svmeval/SVMTranslator.h"

#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLVersion.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VarStats.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"
#include "svmeval/SVMModel.h"
#include "svmeval/SVMModelData.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace AkVelmoraScore_820 {

using namespace PMMLModelTags;
using namespace VlmMessageId;

namespace {

constexpr const char* kFalseText = "false";
// Array entries are separated by runs of the blank (the vocabulary's separator) and of the
// other XML white-space characters, which a writer may put between entries.
constexpr const char* kXmlWhiteSpace = "\t\r\n";

ScoringLog* Trace() { return ScoringLog::GetInstance(); }

// The tokens of an array text.
std::vector<std::string> SplitEntries(const std::string& text) {
    const std::string separators = std::string(XML_VAL_SVM_SEPARATORS) + kXmlWhiteSpace;
    std::vector<std::string> tokens;
    // Runs of separators count as one, so leading, trailing and doubled blanks give no empty
    // tokens: " 3  1 " yields "3" and "1". A text of separators alone yields an empty list.
    size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        // With no separator left, end is npos: the last token runs to the end of the text and the
        // loop stops.
        const size_t end = text.find_first_of(separators, start);
        tokens.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return tokens;
}

// The child elements of parent with that tag, in document order.
std::vector<BaseTranslator::DOMElement*> ChildrenByTag(BaseTranslator::DOMElement* parent, const std::string& tag) {
    // Looks at direct children alone, so an element of the same tag nested deeper is not picked
    // up.
    std::vector<BaseTranslator::DOMElement*> children;
    for (BaseTranslator::DOMElement* child = BaseTranslator::GetFirstChildElt(parent); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        if (BaseTranslator::IsEqual(child->getTagName(), tag)) children.push_back(child);
    }
    return children;
}

} // namespace

ScoreModel* SVMTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    Trace()->TraceText(1, "Enter:%s", "ParseFromTree");
    if (document == nullptr) return nullptr;
    // The encoding matters just when no transcoder exists yet; one that is already there is kept.
    if (GetTranscoder() == nullptr) CreateTranscoder(encoding);
    DOMElemUtility util(this, GetTranscoder());

    DOMElement* root = document->getDocumentElement();
    if (root == nullptr) RaiseMessage(kMissingNode, XML_ELE_SVMMODEL);
    DOMElement* modelElement = GetChildByTagForced(root, XML_ELE_SVMMODEL);
    // Held by a unique_ptr until the final release, so that an exception from a step below frees
    // the half-built model.
    std::unique_ptr<SVMModel> model(new SVMModel());

    // Version of the writing application.
    if (DOMElement* application = util.GetElemFromNodeList(root, XML_ELE_APPLICATION, 0, false)) {
        const std::string version = util.GetAttributeToString(application, XML_ATT_VERSION, false);
        if (!version.empty()) model->SetVersionInfo(new VersionInfo(version));
    }

    // Data dictionary; the model owns it, the translator keeps a view.
    fpDataDictionary = nullptr;
    if (DOMElement* dataDictionary = GetChildByTag(root, XML_ELE_DATADICTIONARY)) {
        fpDataDictionary = ParseDictionary(dataDictionary, false);
        if (fpDataDictionary != nullptr) model->SetScoreDictionary(fpDataDictionary);
    }

    // Both calls need fpDataDictionary. The target role has to be set before ParseModelAttributes
    // asks the model for its target.
    SetTransformDirectionary(root, modelElement, model.get());
    SetScoreDictVars(util, modelElement, model.get());

    // Model body.
    std::unique_ptr<SVMModelData> data(new SVMModelData());
    // The order matters: the attributes settle the function, the default threshold and the target
    // categories, the dictionary supplies the vectors, and the machines refer to all of these.
    const unsigned long machineCount = ParseModelAttributes(util, modelElement, data.get(), model.get());
    ParseVectorDictionary(util, modelElement, data.get(), model.get());
    ParseSupportVectorMachine(util, modelElement, data.get(), model.get(), machineCount);
    ParseKernelType(util, modelElement, data.get());
    model->SetSupportVectorMachineModel(data.release());

    // Output fields: held by name in every result; the result dictionary names them.
    OutputFieldSet outputs;
    outputs.Read(*this, modelElement, fpDataDictionary, model->GetTransformationDictionary());
    model->SetOutputFields(outputs);
    if (ScoreDictionary* named = outputs.MakeResultDictionary()) model->SetResultScoreDictionary(named);

    Trace()->TraceText(1, "Exit:%s", "ParseFromTree");
    return model.release();
}

void SVMTranslator::SetTransformDirectionary(DOMElement* root, DOMElement* modelElement, SVMModel* model) {
    const std::string version = ToString(GetAttribute(root, XML_ATT_VERSION));
    // For a version other than 3 or 4 no derived fields are set up here, so a vector field then
    // has to come from the data dictionary.
    if (!IsPMMLVersion3Or4(version)) return;
    // The document's TransformationDictionary and the model's own LocalTransformations are both in
    // scope: a dictionary of the document, even an empty one, never hides the local fields.
    try {
        std::unique_ptr<TransformationDictionary> derived(
            HandleModelTransformations(root, modelElement, fpDataDictionary));
        if (derived) {
            // Done while derived still owns the dictionary: if this throws, the dictionary is
            // freed and the model is left without it.
            derived->SetUpDerivedCaseRecord();
            model->SetTransformationScoreDictionary(derived.release());
        }
    } catch (const VlmException&) {
        // Derived fields that cannot be compiled are left out; a vector field that needs one is
        // refused when the vector fields are read.
    }
}

void SVMTranslator::SetScoreDictVars(DOMElemUtility& util, DOMElement* modelElement, SVMModel* model) {
    DOMElement* schema = GetChildByTag(modelElement, XML_ELE_MININGSCHEMA);
    if (schema == nullptr) return;
    const DOMElement* root = modelElement->getOwnerDocument()->getDocumentElement();
    const std::string version = ToString(GetAttribute(root, XML_ATT_VERSION));
    for (DOMElement* field : ChildrenByTag(schema, XML_ELE_MININGFIELD)) {
        const std::string name = util.GetAttributeToString(field, XML_ATT_MININGFIELD_NAME, true);
        ScoreDictVar* var = fpDataDictionary == nullptr ? nullptr : fpDataDictionary->GetVar(name);
        // A mining field that the data dictionary does not know is passed over: it gets neither a
        // role nor a replacement value.
        if (var == nullptr) continue;

        // Role: "active" (also when absent) a predictor, "predicted" the target, else none.
        ScoreModel::VarRole role = ScoreModel::kRolePredictor;
        const std::unique_ptr<XMLCh[]> usageName(ToUTF16(XML_ATT_MININGFIELD_USAGETYPE));
        // Presence is tested apart from the value, because an absent attribute means a predictor,
        // while one that is present goes through CheckUsageType and the comparisons below.
        if (usageName && field->hasAttribute(usageName.get())) {
            const std::string usage = util.GetAttributeToString(field, XML_ATT_MININGFIELD_USAGETYPE, false);
            CheckUsageType(usage, version);
            if (usage == XML_ATT_MF_FUT_ACTIVE) {
                role = ScoreModel::kRolePredictor;
            } else if (usage == XML_ATT_MF_FUT_PREDICTED) {
                role = ScoreModel::kRoleTarget;
            } else {
                role = ScoreModel::kRoleNone;
            }
        }
        model->SetVarRole(name, role);

        // Missing-value replacement.
        const std::string replacement = util.GetAttributeToString(field, XML_ATT_MININGFIELD_MISSREPLACE, false);
        const int level = var->GetMLevel();
        if (replacement.empty() || (level != ScoreDictVar::CONTINUOUS && level != ScoreDictVar::ORDINAL &&
                                    level != ScoreDictVar::NOMINAL)) {
            continue;
        }
        std::unique_ptr<ScoreValue> value;
        // The replacement is built to suit the field's type: the text "5" stays a string for a
        // STRING_VAR and otherwise becomes the number 5.
        if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
            value.reset(new StringValue(replacement));
        } else {
            value.reset(new NumericValue(util.GetAttributeToDouble(field, XML_ATT_MININGFIELD_MISSREPLACE, true)));
        }
        auto* stats = new VarStats();
        stats->SetMissingReplacement(value.get());
        var->SetVarStats(stats);
        // One field with a replacement is enough to set the replace policy on the model.
        model->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
    }
}

unsigned long SVMTranslator::ParseModelAttributes(DOMElemUtility& util, DOMElement* modelElement,
                                                  SVMModelData* data, SVMModel* model) {
    std::string scorable = util.GetAttributeToString(modelElement, XML_ATT_RM_IS_SCORABLE, false);
    // Lower-casing lets "False" and "FALSE" match too. The cast to unsigned char is needed since
    // tolower is undefined for negative char values other than EOF.
    for (char& c : scorable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scorable == kFalseText) RaiseMessage(kElementFalse, XML_ATT_RM_IS_SCORABLE, XML_ELE_PMML);

    const std::string function = util.GetAttributeToString(modelElement, XML_ATT_MINING_FUNCTIONNAME, true);
    if (function == XML_VAL_SVM_CLASSIFICATION) {
        data->SetFunctionName(true);
    } else if (function == XML_VAL_SVM_REGRESSION) {
        data->SetFunctionName(false);
    } else {
        RaiseMessage(kInvalidAttributeValueIn, function, XML_ATT_MINING_FUNCTIONNAME, XML_ELE_SVMMODEL);
    }

    const std::string threshold = util.GetAttributeToString(modelElement, XML_ATT_THRESHOLD, false);
    // Kept as the fallback for machines that give no threshold of their own.
    if (!threshold.empty()) data->SetDefThreshold(VerifyDouble(threshold));

    // Another method than the two PMML has would be scored as one against all.
    const std::string method = util.GetAttributeToString(modelElement, XML_ATT_SVM_CLASSMETHOLD, false);
    if (!method.empty() && method != XML_ATT_SVM_ONEAGAINSTONE && method != XML_ATT_SVM_ONEAGAINSTALL)
        RaiseMessage(kInvalidAttributeValueIn, method, XML_ATT_SVM_CLASSMETHOLD, XML_ELE_SVMMODEL);
    // An absent method counts as one against all, as just the one-against-one text gives false
    // here.
    data->SetClassificationMethod(method != XML_ATT_SVM_ONEAGAINSTONE);

    if (DOMElement* targets = GetChildByTag(modelElement, XML_ELE_TARGETS)) {
        if (fpDataDictionary != nullptr) HandleTargets(targets, fpDataDictionary);
    }

    // This count is checked against the target's categories below and returned as the loop bound
    // for ParseSupportVectorMachine.
    const unsigned long machineCount = util.GetNodeListLength(modelElement, XML_ELE_SVM_SVM, false);
    if (machineCount == 0) RaiseMessage(kMissingElementIn, XML_ELE_SVM_SVM, XML_ELE_SVMMODEL);
    // A regression predicts a number and a classification a category: a target of the other
    // kind is refused by name, whatever the machines.
    const ScoreDictVar* target = model->GetTargetVar();
    // The two tests are equal in the bad cases: a classification with a continuous target (true,
    // true) and a regression with a target that is not continuous (false, false). A missing target
    // passes here and is refused by the check on valid below.
    if (target != nullptr && data->IsClassification() == (target->GetMLevel() == ScoreDictVar::CONTINUOUS)) {
        RaiseMessage(kValueNotTargetDefinition, function, XML_ATT_MINING_FUNCTIONNAME, XML_ELE_SVMMODEL,
                     target->GetName(), XML_ELE_DATADICTIONARY);
    }
    // Has to run before the categories are counted: a target still without categories would give c
    // = 0 and be refused.
    if (data->IsClassification()) FillTargetCategoriesFromMachines(modelElement, model);

    // The target decides the number of machines: c(c-1)/2 for two categories or one-against-one,
    // exactly one for a regression of a continuous target.
    bool valid = target != nullptr;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const unsigned long c = valid ? static_cast<unsigned long>(std::max(target->GetNumberOfCats(), 0)) : 0;
    if (valid && data->IsClassification()) {
        // Two categories need 2 * 1 / 2 = 1 machine, and four in one-against-one need 4 * 3 / 2 =
        // 6. With c of 0 or 1 the expected count is 0, which cannot match, as machineCount is at
        // least 1 here.
        if (c <= 2 || data->IsClassOneAgainstOne()) valid = machineCount == (c > 0 ? c * (c - 1) / 2 : 0);
    } else if (valid) {
        valid = machineCount == 1 && c == 1;
    }
    if (!valid) RaiseMessage(kErrorInProcess, XML_ELE_TARGETS);
    if (!data->IsClassification()) ReadTargetRescale(modelElement, model);
    // Comes after the categories are filled and before the machines are read, as
    // GetIndexOfTargetCate searches the model's category list.
    model->SetTargetCategories();
    data->SetCateNumOfTarget(static_cast<int>(c));
    return machineCount;
}

void SVMTranslator::ParseVectorDictionary(DOMElemUtility& util, DOMElement* modelElement, SVMModelData* data,
                                          SVMModel* model) {
    DOMElement* dictionary = util.GetChildElemByName(modelElement, XML_ELE_SVM_VECTORDICTION, false);
    if (dictionary == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_VECTORDICTION, XML_ELE_SVMMODEL);
    DOMElement* fields = util.GetChildElemByName(dictionary, XML_ELE_SVM_VECTORFIELDS, false);
    if (fields == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_VECTORFIELDS, XML_ELE_SVM_VECTORDICTION);

    // The names keep the order of the list, and their number is the upper bound for an index in
    // the sparse arrays.
    std::vector<std::string> names;
    try {
        // Each list below is read once for its length and then in order: its length, or an item
        // behind the last one it gave, is a walk of the whole subtree.
        const DOMNodeList* refs = util.GetDOMNodeList(fields, XML_ELE_SVM_FIELDREF, false);
        const XMLSize_t count = refs != nullptr ? refs->getLength() : 0;
        for (XMLSize_t i = 0; i < count; ++i) {
            auto* ref = static_cast<DOMElement*>(refs->item(i));
            names.push_back(util.GetAttributeToString(ref, XML_ATT_SVM_FIELD, true));
        }
    } catch (const VlmException&) {
        // A failure while reading the references, such as a missing field attribute, is reported
        // as an error of the whole vector fields element.
        RaiseMessage(kErrorInProcess, XML_ELE_SVM_VECTORFIELDS);
    }
    // Every vector field must be a field of the data or the transformation dictionary: the
    // model reads its input through it.
    const TransformationDictionary* derived = model->GetTransformationDictionary();
    for (const std::string& name : names) {
        const bool inData = fpDataDictionary != nullptr && fpDataDictionary->GetVar(name) != nullptr;
        const bool inDerived = derived != nullptr && derived->GetVar(name) != nullptr;
        if (!inData && !inDerived) {
            RaiseMessage(kMissingVariableInEither, name, XML_ELE_DATADICTIONARY, XML_ELE_TRANSFORMATION);
        }
    }
    // Runs once the names are known to exist, and may add categories to fields of the data
    // dictionary.
    FillEmptyCategories(names, model);
    data->SetFieldRefNames(names);

    const DOMNodeList* instanceList = util.GetDOMNodeList(dictionary, XML_ELE_SVM_VECTORINSTANCE, true);
    const XMLSize_t instances = instanceList != nullptr ? instanceList->getLength() : 0;
    // Buffers shared by the instances and cleared for each one; AddVectorInstance stores its own
    // copies.
    std::vector<int> indices;
    std::vector<double> values;
    std::set<std::string> ids;
    for (XMLSize_t i = 0; i < instances; ++i) {
        auto* instance = static_cast<DOMElement*>(instanceList->item(i));
        const std::string id = util.GetAttributeToString(instance, XML_ATT_SVM_ID, true);
        // A support vector names its instance by id: an id given twice names two vectors.
        if (!ids.insert(id).second) RaiseMessage(kDuplicateValue, XML_ATT_SVM_ID, id, XML_ELE_SVM_VECTORDICTION);
        indices.clear();
        values.clear();
        if (DOMElement* sparse = util.GetChildElemByName(instance, XML_ELE_SVM_REALSPARSEARRAY, false)) {
            ParseRealSparseArray(util, sparse, names.size(), indices, values);
        } else {
            // A dense vector (an Array or REAL-ARRAY) is not read: the machines naming it would
            // answer with other scores.
            for (DOMElement* child = GetFirstChildElt(instance); child != nullptr; child = GetNextSiblingElt(child)) {
                // Extension children are skipped, and another child is named in the message. If
                // nothing but extensions is found, the missing sparse array is reported after the
                // loop.
                if (!IsEqual(child->getTagName(), XML_ELE_EXTENSION))
                    RaiseMessage(kUnsupportedElementInModel, ToString(child->getTagName()), XML_ELE_SVMMODEL);
            }
            RaiseMessage(kMissingElementIn, XML_ELE_SVM_REALSPARSEARRAY, XML_ELE_SVM_VECTORINSTANCE);
        }
        // The indices passed on still count from 1; AddVectorInstance shifts them. Both lists have
        // equal length, since ParseRealSparseArray appends to them in pairs.
        data->AddVectorInstance(id, indices, values);
    }
}

void SVMTranslator::ParseRealSparseArray(DOMElemUtility& util, DOMElement* array, size_t fieldCount,
                                         std::vector<int>& indices, std::vector<double>& values) {
    indices.clear();
    values.clear();
    const std::string nText = util.GetAttributeToString(array, XML_ATT_SVM_N, false);
    // -1 stands for an absent n, so that the loop for a missing index list runs zero times.
    int n = -1;
    if (!nText.empty()) {
        n = VerifyInt(nText);
        // n may be smaller than the number of vector fields but not larger: with 4 fields, 0 to 4
        // are accepted.
        if (n < 0 || static_cast<size_t>(n) > fieldCount) {
            RaiseMessage(kInvalidAttributeValueIn, nText, XML_ATT_SVM_N, XML_ELE_SVM_REALSPARSEARRAY);
        }
    }
    DOMElement* indexElement = util.GetChildElemByName(array, XML_ELE_SVM_INDICES, false);
    // Without an index list the vector is all zeros, written out entry by entry: n = 3 gives
    // indices 1, 2, 3 with values 0, 0, 0. An absent n or n = 0 gives an empty vector.
    if (indexElement == nullptr) {
        for (int i = 1; i <= n; ++i) {
            indices.push_back(i);
            values.push_back(0.0);
        }
        return;
    }
    DOMElement* entries = util.GetChildElemByName(array, XML_ELE_SVM_REAL_ENTRIES, false);
    // The entries may come under either of two tags; the second is tried when the first is not
    // there.
    if (entries == nullptr) entries = util.GetChildElemByName(array, XML_ELE_SVM_ENTRIES, false);
    if (entries == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_ENTRIES, XML_ELE_SVM_REALSPARSEARRAY);

    const std::vector<std::string> indexTexts = SplitEntries(ToString(indexElement->getTextContent()));
    const std::vector<std::string> entryTexts = SplitEntries(ToString(entries->getTextContent()));
    // Index and entry are matched by position, so lists of different length cannot be paired.
    if (indexTexts.size() != entryTexts.size()) {
        RaiseMessage(kNumberMismatch, std::to_string(indexTexts.size()), XML_ELE_SVM_INDICES,
                     XML_ELE_SVM_REALSPARSEARRAY, std::to_string(entryTexts.size()), XML_ELE_SVM_REAL_ENTRIES,
                     XML_ELE_SVM_REALSPARSEARRAY);
    }
    // Pairs (index, position of the token) sorted by index: the kernels merge ascending indices.
    std::vector<std::pair<int, size_t>> order;
    order.reserve(indexTexts.size());
    for (size_t i = 0; i < indexTexts.size(); ++i) {
        const int index = VerifyInt(indexTexts[i]);
        // Indices count from 1, so with 4 fields 1 to 4 are valid; 0 is refused, as the later
        // shift would make it -1.
        if (index < 1 || static_cast<size_t>(index) > fieldCount) {
            RaiseMessage(kInvalidAttributeValueIn, indexTexts[i], XML_ELE_SVM_INDICES, XML_ELE_SVM_REALSPARSEARRAY);
        }
        // Keeps the token's position, as sorting moves the index away from its entry. Indices "3
        // 1" with entries "0.5 2" give (3, 0), (1, 1), sorted to (1, 1), (3, 0), hence indices 1,
        // 3 with values 2, 0.5.
        order.emplace_back(index, i);
    }
    std::vector<double> numbers;
    numbers.reserve(entryTexts.size());
    for (const std::string& text : entryTexts) numbers.push_back(VerifyDouble(text));
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<int, size_t>& a, const std::pair<int, size_t>& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size(); ++i) {
        // After sorting, equal indices are neighbours, so comparing with the previous pair finds a
        // repeat wherever it stood in the text.
        if (i > 0 && order[i].first == order[i - 1].first) {
            RaiseMessage(kInvalidAttributeValueIn, indexTexts[order[i].second], XML_ELE_SVM_INDICES,
                         XML_ELE_SVM_REALSPARSEARRAY);
        }
        indices.push_back(order[i].first);
        values.push_back(numbers[order[i].second]);
    }
}

// Vectors and coefficients are paired by position, the j-th with the j-th, and kept in the machine
// as two parallel lists of equal length.
void SVMTranslator::ParseSupportVectorMachine(DOMElemUtility& util, DOMElement* modelElement, SVMModelData* data,
                                              SVMModel* model, unsigned long machineCount) {
    bool lastHasExtension = false;
    // Each list is read once for its length and then in order (see ParseVectorDictionary).
    const DOMNodeList* machines = util.GetDOMNodeList(modelElement, XML_ELE_SVM_SVM, true);
    const XMLSize_t machinesFound = machines != nullptr ? machines->getLength() : 0;
    for (unsigned long i = 0; i < machineCount; ++i) {
        auto* element = i < machinesFound ? static_cast<DOMElement*>(machines->item(i)) : nullptr;
        DOMElement* vectors = util.GetChildElemByName(element, XML_ELE_SVM_SUPPORTVECTORS, false);
        if (vectors == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_SUPPORTVECTORS, XML_ELE_SVM_SVM);
        DOMElement* coefficients = util.GetChildElemByName(element, XML_ELE_SVM_COEFFICIENTS, false);
        if (coefficients == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_COEFFICIENTS, XML_ELE_SVM_SVM);
        const DOMNodeList* vectorList = util.GetDOMNodeList(vectors, XML_ELE_SVM_SUPPORTVECTOR, true);
        const DOMNodeList* coefficientList = util.GetDOMNodeList(coefficients, XML_ELE_SVM_COEFFICIENT, true);
        const XMLSize_t vectorCount = vectorList != nullptr ? vectorList->getLength() : 0;
        const XMLSize_t coefficientCount = coefficientList != nullptr ? coefficientList->getLength() : 0;

        // Owned here until it is handed to data, so a refusal midway frees the machine and,
        // through its destructor, the extension.
        std::unique_ptr<SVMModelData::ST_SUPPORTVECTORMACHINE> machine(new SVMModelData::ST_SUPPORTVECTORMACHINE());
        for (XMLSize_t j = 0; j < coefficientCount; ++j) {
            std::string id;
            // A coefficient past the last support vector keeps an empty id, finds no instance and
            // is left out without an error.
            if (j < vectorCount) {
                auto* vector = static_cast<DOMElement*>(vectorList->item(j));
                id = util.GetAttributeToString(vector, XML_ATT_SVM_VECTORID, true);
            }
            auto* coefficient = static_cast<DOMElement*>(coefficientList->item(j));
            const std::string valueText = util.GetAttributeToString(coefficient, XML_ATT_VALUE, false);
            // A coefficient without a value counts as 0.0, and its pair is still stored.
            const double value = valueText.empty() ? 0.0 : VerifyDouble(valueText);
            // A support vector naming no instance is refused: without its pair the machine
            // would answer with other scores.
            AkSVM_700::SVMDataCase* instance = data->GetVectorInstance(id);
            if (instance != nullptr) {
                machine->coefficients.push_back(value);
                // Borrowed: the instance belongs to the vector dictionary in data, and several
                // machines may point to the same one.
                machine->supportVectors.push_back(instance);
            } else if (j < vectorCount) {
                RaiseMessage(kInvalidAttributeValueIn, id, XML_ATT_SVM_VECTORID, XML_ELE_SVM_SUPPORTVECTOR);
            }
        }

        // The vendor probability extension: the machine's first Extension, when it is ours.
        DOMElement* extension = util.GetChildElemByName(element, XML_ELE_EXTENSION, false);
        if (extension != nullptr &&
            util.GetAttributeToString(extension, XML_ATT_EXTENSION_EXTENDER, false) == XML_VAL_EXTENSION_EXTENDER) {
            if (data->IsClassification()) {
                DOMElement* response = util.GetChildElemByName(extension, XML_ELE_SVM_RESPONSECATEGORY, false);
                DOMElement* sigmoid = util.GetChildElemByName(extension, XML_ELE_SVM_PROBABILITYPARAM, false);
                const std::string yes = util.GetAttributeToString(response, XML_ATT_SVM_RESPONSE, false);
                const std::string no = util.GetAttributeToString(response, XML_ATT_SVM_NONRESPONSE, false);
                const std::string a = util.GetAttributeToString(sigmoid, XML_ATT_SVM_PARAMA, false);
                const std::string b = util.GetAttributeToString(sigmoid, XML_ATT_SVM_PARAMB, false);
                // All four texts must be there for a record to be made. If one is empty, the
                // machine counts as having no extension, and the category attributes become
                // required further down.
                if (!yes.empty() && !no.empty() && !a.empty() && !b.empty()) {
                    auto* record = new SVMModelData::ST_MACHINEEXTENSION{NumericValue::gSysmisValue, 0, 0, 0.0, 0.0};
                    // Attached to the machine before it is filled, because the lookups and number
                    // checks that follow may throw, and the machine then deletes the record.
                    machine->extension = record;
                    record->responseIndex = GetIndexOfTargetCate(model, yes);
                    record->nonResponseIndex = GetIndexOfTargetCate(model, no);
                    record->paramA = VerifyDouble(a);
                    record->paramB = VerifyDouble(b);
                }
            } else if (DOMElement* sd = util.GetChildElemByName(extension, XML_ELE_SVM_STANDARDDEVIATION, false)) {
                const double d = VerifyDouble(ToString(sd->getTextContent()));
                // A regression has no response categories, hence the -1 indices and the
                // gSysmisValue parameters; the standard deviation is the one real value in the
                // record.
                machine->extension = new SVMModelData::ST_MACHINEEXTENSION{
                    d, -1, -1, NumericValue::gSysmisValue, NumericValue::gSysmisValue};
            }
        }
        const bool hasExtension = machine->extension != nullptr;

        // Category attributes: required without the extension, as the voting rule needs them.
        const bool needTarget = !hasExtension && data->IsClassification();
        // The alternate category is needed where a machine separates two named categories: in the
        // binary case and in one-against-one. A one-against-all machine among more categories has
        // to give its target category alone.
        const bool needAlternate = !hasExtension && data->IsClassification() &&
                                   (data->IsBinaryClassification() ||
                                    (data->IsMultiClassClassification() && data->IsClassOneAgainstOne()));
        const std::string target = util.GetAttributeToString(element, XML_ATT_PPC_TARGET_CAT, needTarget);
        // An optional attribute that is absent leaves the index at its initial value.
        if (!target.empty()) machine->targetCategoryIndex = GetIndexOfTargetCate(model, target);
        const std::string alternate = util.GetAttributeToString(element, XML_ATT_SVM_ALTERNATETAGCATE, needAlternate);
        if (!alternate.empty()) machine->alternateCategoryIndex = GetIndexOfTargetCate(model, alternate);

        const std::string threshold = util.GetAttributeToString(element, XML_VAL_THRESHOLD, false);
        // An empty text selects the default, whereas a given "0" is taken as a threshold of 0.
        machine->threshold = threshold.empty() ? data->GetDefThreshold() : VerifyDouble(threshold);
        const std::string bias = util.GetAttributeToString(coefficients, XML_ATT_SVM_ABSOLUTEVALUE, false);
        machine->absoluteValue = bias.empty() ? 0.0 : VerifyDouble(bias);

        data->AddSupportVectorMachine(machine.release());
        lastHasExtension = hasExtension;
    }
    // The last machine decides whether the model scores with the vendor extension.
    data->SetVORNExtension(lastHasExtension);
    data->SetAppendProbability(lastHasExtension);
}

void SVMTranslator::ParseKernelType(DOMElemUtility& util, DOMElement* modelElement, SVMModelData* data) {
    static const std::pair<const char*, SVMConst::KernelFunctionType> kKernels[] = {
        {XML_ELE_SVM_KFTLINEAR, SVMConst::KFT_LINEAR},
        {XML_ELE_SVM_KFTPOLY, SVMConst::KFT_POLYNOMIAL},
        {XML_ELE_SVM_KFTRBF, SVMConst::KFT_RBF},
        {XML_ELE_SVM_KFTSIGMOID, SVMConst::KFT_SIGMOID}};
    DOMElement* kernel = nullptr;
    // The table order decides, not the document order: if two kernel elements are present, the one
    // listed first in the table is taken.
    for (const auto& candidate : kKernels) {
        kernel = util.GetChildElemByName(modelElement, candidate.first, false);
        if (kernel != nullptr) {
            data->SetSVMKernelType(candidate.second);
            break;
        }
    }
    if (kernel == nullptr) RaiseMessage(kMissingElementIn, XML_ELE_SVM_KFTLINEAR, XML_ELE_SVMMODEL);
    // The three parameters are read whatever the kernel type is. An absent one leaves the value
    // already in data untouched.
    const std::string gamma = util.GetAttributeToString(kernel, XML_ATT_SVM_GAMMA, false);
    if (!gamma.empty()) data->SetSVMKernelTypeGamma(VerifyDouble(gamma));
    const std::string coef0 = util.GetAttributeToString(kernel, XML_ATT_SVM_BIAS, false);
    if (!coef0.empty()) data->SetSVMKernelTypeCoef0(VerifyDouble(coef0));
    const std::string degree = util.GetAttributeToString(kernel, XML_ATT_SVM_DEGREE, false);
    if (!degree.empty()) data->SetSVMKernelTypeDegree(VerifyDouble(degree));
}

// Turns a category text into its position in the model's target category list. A numeric target is
// compared by number, so "1.0" finds the category 1, while other targets need the exact text. An
// empty list or an empty text gives 0; a text that matches no category is refused.
int SVMTranslator::GetIndexOfTargetCate(const SVMModel* model, const std::string& text) const {
    const std::vector<const ScoreValue*>& values = model->GetTargetCategories();
    if (values.empty() || text.empty()) return 0;
    const ScoreDictVar* target = model->GetTargetVar();
    const bool numeric = target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    if (numeric) {
        double x = 0.0;
        try {
            x = VerifyDouble(text);
        } catch (const VlmException&) {
            // Replaces the number error by one that names the text and the target. It leaves by an
            // exception, so the search below does not run with x still at 0.
            RaiseMessage(kValueNotInValueList, text, target->GetName());
        }
        const NumericValue number(x);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != nullptr && number == *values[i]) return static_cast<int>(i);
        }
    } else {
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i] != nullptr && values[i]->GetString() == text) return static_cast<int>(i);
        }
    }
    // Reached when no category matched. The call does not return, which is why no return value
    // follows.
    RaiseMessage(kValueNotInValueList, text, target != nullptr ? target->GetName() : std::string());
}

void SVMTranslator::ReadTargetRescale(DOMElement* modelElement, SVMModel* model) {
    const ScoreDictVar* target = model->GetTargetVar();
    // The rescale is looked up under the target's name, so without a target there is nothing to
    // read.
    if (target == nullptr) return;
    TargetRescale rescale;
    rescale.Read(*this, modelElement, target->GetName());
    model->SetTargetRescale(rescale);
}

// Supplies categories to a target whose dictionary entry has none, taking them from the machines'
// attributes in order of appearance. Machines a/b, a/c and b/c give a, b, c, so the count is 3 and
// the expected 3 * 2 / 2 = 3 machines match.
void SVMTranslator::FillTargetCategoriesFromMachines(DOMElement* modelElement, const SVMModel* model) {
    const ScoreDictVar* target = model->GetTargetVar();
    if (target == nullptr || fpDataDictionary == nullptr) return;
    // The target obtained from the model is const, so the writable field is fetched from the
    // dictionary by name.
    ScoreDictVar* field = fpDataDictionary->GetVar(target->GetName());
    // A field that is not found counts as continuous, which makes the test below return before
    // field is dereferenced.
    const int level = field != nullptr ? field->GetMLevel() : ScoreDictVar::CONTINUOUS;
    if ((level != ScoreDictVar::NOMINAL && level != ScoreDictVar::ORDINAL) || !field->IsEmptyCateValues()) return;
    for (DOMElement* machine : ChildrenByTag(modelElement, XML_ELE_SVM_SVM)) {
        for (const char* attribute : {XML_ATT_PPC_TARGET_CAT, XML_ATT_SVM_ALTERNATETAGCATE}) {
            const std::string category = ToString(GetAttribute(machine, attribute));
            // An attribute may be absent, such as the alternate category in one-against-all;
            // nothing is added for it.
            if (category.empty()) continue;
            // A text the field's type cannot hold is refused (260151), as in a Value list; a
            // category already labelled is not labelled twice (the new value is deleted).
            std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(field, category));
            if (value != nullptr) field->AddScoreValueLabel(value.release(), category);
        }
    }
}

// Gives a data field without categories the input value of a derived field that encodes it.
// Without a data dictionary or derived fields there is nothing to do.
void SVMTranslator::FillEmptyCategories(const std::vector<std::string>& names, SVMModel* model) {
    if (fpDataDictionary == nullptr) return;
    TransformationDictionary* derived = model->GetTransformationDictionary();
    if (derived == nullptr) return;
    for (const std::string& name : names) {
        // The cast gives null both for a name that the derived dictionary lacks and for a variable
        // of another class, so plain data fields are skipped here.
        auto* field = dynamic_cast<TransformVar*>(derived->GetVar(name));
        if (field == nullptr || !field->IsDerivedVariable()) continue;
        ScoreDictVar* source = fpDataDictionary->GetVar(field->GetFieldName());
        // Categories that the source field already has are left as they are.
        if (source == nullptr || !source->IsEmptyCateValues()) continue;
        const auto& pairs = field->GetAllEncodedValues();
        // Just a field that encodes a single value is used; one with no pair, several pairs or a
        // null input is left alone.
        if (pairs.size() != 1 || pairs[0].first == nullptr) continue;
        // The encoded pair keeps its own value, and the source field is given a clone.
        ScoreValue* input = pairs[0].first->Clone();
        const std::string label = input->GetString();
        if (!source->AddScoreValueLabel(input, label) && label.empty()) delete input;
    }
}

} // namespace AkVelmoraScore_820
