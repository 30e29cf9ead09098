// The discriminant models of the older vorn-ml documents: "discriminant-model" read into a
// DAModel.
#include "discrimeval/DiscriminantTranslator.h"

#include "discrimeval/DAModel.h"
#include "discrimeval/DMatrix.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VORNModelTags.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = VORNModelTags;
namespace Msg = VlmMessageId;

const char* const kTraceName = "ParseFromTree";

// One cell of "function-coefficients": its value, function and predictor (-1 for the
// function's constant).
struct CoefficientCell {
    double value = 0.0;
    int function = -1;
    int predictor = -1;
};

// The most matrix cells (doubles) a document may make the model hold: the coefficients
// (predictors x functions), the centroids (categories x functions) and the inverse covariance
// matrices (categories x functions x functions) each. A document is refused before a matrix
// of more is sized, so a short document cannot claim a large memory.
constexpr size_t kMaxMatrixCells = size_t(1) << 22;

// Positions of names by their text, or with numeric by the number the text reads as: the first
// position of each, as IndexOf finds it, in constant time.
class NameIndex {
public:
    explicit NameIndex(bool numeric) : fNumeric(numeric) {}
    // Files the name at the next position unless an equal one is filed.
    void Add(const std::string& name) {
        const int at = fCount++;
        if (fNumeric) {
            fNumbers.emplace(StringValue(name).GetDouble(), at);
        } else {
            fTexts.emplace(name, at);
        }
    }
    int Find(const std::string& text) const {
        if (fNumeric) {
            const auto found = fNumbers.find(StringValue(text).GetDouble());
            return found == fNumbers.end() ? -1 : found->second;
        }
        const auto found = fTexts.find(text);
        return found == fTexts.end() ? -1 : found->second;
    }

private:
    bool fNumeric;
    int fCount = 0;
    std::unordered_map<std::string, int> fTexts;
    std::unordered_map<double, int> fNumbers;
};

bool HasAttribute(const BaseTranslator::DOMElement* element, const char* name) {
    const std::vector<XMLCh> tag = AkXML_820::ToUTF16(name);
    return element->hasAttribute(tag.data());
}

} // namespace

int DiscriminantTranslator::IndexOf(const std::vector<std::string>& names, const XMLCh* text, bool numeric) const {
    return IndexOf(names, ToString(text), numeric);
}

int DiscriminantTranslator::IndexOf(const std::vector<std::string>& names, const std::string& text,
                                    bool numeric) const {
    const double number = numeric ? StringValue(text).GetDouble() : 0.0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (numeric ? StringValue(names[i]).GetDouble() == number : names[i] == text) return static_cast<int>(i);
    }
    return -1;
}

ScoreModel* DiscriminantTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kTraceName);
    CreateTranscoder(encoding);

    DOMElement* root = document == nullptr ? nullptr : document->getDocumentElement();
    if (root == nullptr) RaiseMessage(Msg::kMissingNode, Tags::XML_ELE_VORNML);
    const std::string versionText = ToString(GetAttribute(root, Tags::XML_ATT_VERSION));
    DOMElement* modelElement = GetChildByTagForced(root, Tags::XML_ELE_MODEL);
    DOMElement* discriminant = GetChildByTagForced(modelElement, Tags::XML_ELE_DISCRIM_MODEL);
    const std::string targetName = ToString(GetAttributeForced(discriminant, Tags::XML_ATT_DM_TARGET_VAR));
    const int declaredFunctions = VerifyInt(GetAttributeForced(discriminant, Tags::XML_ATT_DM_N_FNS));

    auto model = std::make_unique<DAModel>();
    model->SetVersionInfo(new VersionInfo(versionText));
    ScoreDictionary* dictionary = ParseDictionary(GetChildByTagForced(root, Tags::XML_ELE_DICTIONARY));
    model->SetScoreDictionary(dictionary);

    ScoreDictVar* target = dictionary->GetVar(targetName);
    if (target == nullptr) RaiseMessage(Msg::kMissingVariable, targetName, Tags::XML_ELE_DICTIONARY);
    model->SetTargetVar(target);

    // Every variable but the target is a numeric predictor, in dictionary order.
    std::vector<std::string> predictorNames;
    for (const std::string& name : dictionary->GetVarNames()) {
        const ScoreDictVar* var = dictionary->GetVar(name);
        if (name == targetName) {
            model->SetVarRole(name, ScoreModel::kRoleTarget);
            continue;
        }
        if (var->GetVarType() != ScoreDictVar::kNUMERIC_VAR) RaiseMessage(Msg::kNotNumeric, name);
        model->SetVarRole(name, ScoreModel::kRolePredictor);
        predictorNames.push_back(name);
    }
    model->SetPredictorNames(predictorNames);
    if (predictorNames.empty()) RaiseMessage(Msg::kMissingPredictor);
    NameIndex predictorIndex(false);
    for (const std::string& name : predictorNames) predictorIndex.Add(name);

    // Coefficients and constants. Functions are numbered by first appearance; a cell naming a
    // function beyond the declared number is refused before anything is sized by that number.
    std::vector<std::string> functionNames;
    NameIndex functionIndex(false);
    std::vector<CoefficientCell> cells;
    DOMElement* coefficients = GetChildByTagForced(discriminant, Tags::XML_ELE_FN_COEFS);
    for (DOMElement* cell = GetFirstChildElt(coefficients); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        if (!IsEqual(cell->getTagName(), Tags::XML_ELE_CELL)) {
            RaiseMessage(Msg::kInvalidNodeExpect, ToString(cell->getTagName()), Tags::XML_ELE_CELL,
                         Tags::XML_ELE_FN_COEFS);
        }
        CoefficientCell read;
        read.value = VerifyDouble(GetAttributeForced(cell, Tags::XML_ATT_VALUE));
        const std::string column = ToString(GetAttributeForced(cell, Tags::XML_ATT_COLUMN));
        read.function = functionIndex.Find(column);
        if (read.function < 0) {
            const int named = static_cast<int>(functionNames.size()) + 1;
            if (named > declaredFunctions) {
                RaiseMessage(Msg::kValueCountMismatch, std::to_string(declaredFunctions), Tags::XML_ATT_DM_N_FNS,
                             Tags::XML_ELE_DISCRIM_MODEL, std::to_string(named), Tags::XML_ATT_COLUMN,
                             Tags::XML_ELE_FN_COEFS);
            }
            read.function = static_cast<int>(functionNames.size());
            functionNames.push_back(column);
            functionIndex.Add(column);
        }
        if (HasAttribute(cell, Tags::XML_ATT_ROW)) {
            const std::string row = ToString(GetAttribute(cell, Tags::XML_ATT_ROW));
            read.predictor = predictorIndex.Find(row);
            if (read.predictor < 0) RaiseMessage(Msg::kMissingVariable, row, Tags::XML_ELE_DICTIONARY);
        }
        cells.push_back(read);
    }
    const int functionCount = static_cast<int>(functionNames.size());
    if (functionCount != declaredFunctions) {
        RaiseMessage(Msg::kValueCountMismatch, std::to_string(declaredFunctions), Tags::XML_ATT_DM_N_FNS,
                     Tags::XML_ELE_DISCRIM_MODEL, std::to_string(functionCount), Tags::XML_ATT_COLUMN,
                     Tags::XML_ELE_FN_COEFS);
    }
    // Discriminant functions are combinations of the predictors: there are no more of them than
    // predictors, and the coefficient matrix they make must stay within the cell limit.
    const size_t predictorTotal = predictorNames.size();
    if (functionNames.size() > predictorTotal || predictorTotal * functionNames.size() > kMaxMatrixCells) {
        RaiseMessage(Msg::kInvalidAttributeValueIn, std::to_string(declaredFunctions), Tags::XML_ATT_DM_N_FNS,
                     Tags::XML_ELE_DISCRIM_MODEL);
    }
    model->SetFunctionNames(functionNames);
    const int predictorCount = static_cast<int>(predictorNames.size());
    DMatrix coefficientMatrix(predictorCount, functionCount);
    DMatrix constants(1, functionCount);
    for (const CoefficientCell& cell : cells) {
        if (cell.predictor < 0) {
            constants.SetElement(0, cell.function, cell.value);
        } else {
            coefficientMatrix.SetElement(cell.predictor, cell.function, cell.value);
        }
    }

    // Categories: the target's own categories in label order, else those the centroid rows
    // name, in order of first appearance. A numeric category is named by its category key, so
    // that 1000001 and 1000002 stay apart.
    const bool numericTarget = target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    const ScoreValueLabelSet* labels = target->GetValueLabels();
    std::vector<std::string> categoryNames;
    NameIndex categoryIndex(numericTarget);
    if (labels != nullptr) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            const ScoreValue* value = label->GetValue();
            if (value != nullptr) {
                categoryNames.push_back(CategoryKey(*value));
                categoryIndex.Add(categoryNames.back());
            }
        }
    }
    DOMElement* fgcMatrix = GetChildByTagForced(discriminant, Tags::XML_ELE_FGC_MATRIX);
    for (DOMElement* cell = GetFirstChildElt(fgcMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        if (!IsEqual(cell->getTagName(), Tags::XML_ELE_CELL)) {
            RaiseMessage(Msg::kInvalidNodeExpect, ToString(cell->getTagName()), Tags::XML_ELE_CELL,
                         Tags::XML_ELE_FGC_MATRIX);
        }
        const std::string row = ToString(GetAttribute(cell, Tags::XML_ATT_ROW));
        if (categoryIndex.Find(row) >= 0) continue;
        if (labels != nullptr) {
            RaiseMessage(Msg::kMissingDefinitionOfIn, row, Tags::XML_ELE_VARIABLE, Tags::XML_ELE_DICTIONARY);
        }
        categoryNames.push_back(row);
        categoryIndex.Add(row);
    }
    if (categoryNames.empty()) RaiseMessage(Msg::kRequiredValueList, targetName);
    if (labels == nullptr) {
        for (const std::string& name : categoryNames) {
            // A label is refused for an empty name (a centroid cell without "row"), and then
            // the value stays ours to delete.
            std::unique_ptr<ScoreValue> value(target->ToMyValue(name));
            if (!name.empty() && value != nullptr) target->AddScoreValueLabel(value.release(), name);
        }
    }

    model->SetCategoryNames(categoryNames);
    model->Setup();
    model->SetFunctionCoefficients(coefficientMatrix);
    model->SetFunctionConstants(constants);

    // Names the later sections look up; one not found is message 260153 naming the text, the
    // attribute and its element.
    const auto categoryOf = [&](const std::string& text, const char* attribute, const char* element) {
        const int k = categoryIndex.Find(text);
        if (k < 0) RaiseMessage(Msg::kInvalidAttributeValueIn, text, attribute, element);
        return k;
    };
    const auto functionOf = [&](const std::string& text, const char* attribute) {
        const int f = functionIndex.Find(text);
        if (f < 0) RaiseMessage(Msg::kInvalidAttributeValueIn, text, attribute, Tags::XML_ELE_CELL);
        return f;
    };

    const int categoryCount = static_cast<int>(categoryNames.size());
    const size_t categoryTotal = categoryNames.size();
    const size_t functionTotal = functionNames.size();
    DOMElement* invCovs = GetChildByTag(discriminant, Tags::XML_ELE_INV_COV_MATRICES);
    // The centroids, and the inverse covariance matrices when there are any, within the limit.
    if (categoryTotal * functionTotal > kMaxMatrixCells ||
        (invCovs != nullptr && categoryTotal * functionTotal * functionTotal > kMaxMatrixCells)) {
        RaiseMessage(Msg::kInvalidAttributeValueIn, std::to_string(declaredFunctions), Tags::XML_ATT_DM_N_FNS,
                     Tags::XML_ELE_DISCRIM_MODEL);
    }
    DMatrix centroids(categoryCount, functionCount);
    for (DOMElement* cell = GetFirstChildElt(fgcMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        const double value = VerifyDouble(GetAttributeForced(cell, Tags::XML_ATT_VALUE));
        const int category = categoryOf(ToString(GetAttribute(cell, Tags::XML_ATT_ROW)), Tags::XML_ATT_ROW,
                                        Tags::XML_ELE_CELL);
        const int function = functionOf(ToString(GetAttribute(cell, Tags::XML_ATT_COLUMN)), Tags::XML_ATT_COLUMN);
        centroids.SetElement(category, function, value);
    }
    model->SetFGCs(centroids);

    // Inverse covariance matrices, symmetric from either triangle; a category without one
    // keeps an empty matrix, which the model refuses.
    if (invCovs != nullptr) {
        std::vector<DMatrix> matrices(static_cast<size_t>(categoryCount));
        for (DOMElement* matrix = GetFirstChildElt(invCovs); matrix != nullptr; matrix = GetNextSiblingElt(matrix)) {
            if (!IsEqual(matrix->getTagName(), Tags::XML_ELE_INV_COV_MATRIX)) {
                RaiseMessage(Msg::kInvalidNodeExpect, ToString(matrix->getTagName()), Tags::XML_ELE_INV_COV_MATRIX,
                             Tags::XML_ELE_INV_COV_MATRICES);
            }
            const int category = categoryOf(ToString(GetAttributePresent(matrix, Tags::XML_ATT_TARGET_CAT)),
                                            Tags::XML_ATT_TARGET_CAT, Tags::XML_ELE_INV_COV_MATRIX);
            DMatrix& filled = matrices[category];
            filled = DMatrix(functionCount, functionCount);
            for (DOMElement* cell = GetFirstChildElt(matrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
                if (!IsEqual(cell->getTagName(), Tags::XML_ELE_CELL)) {
                    RaiseMessage(Msg::kInvalidNodeExpect, ToString(cell->getTagName()), Tags::XML_ELE_CELL,
                                 Tags::XML_ELE_INV_COV_MATRIX);
                }
                const double value = VerifyDouble(GetAttributeForced(cell, Tags::XML_ATT_VALUE));
                const int row = functionOf(ToString(GetAttribute(cell, Tags::XML_ATT_ROW)), Tags::XML_ATT_ROW);
                const int column =
                    functionOf(ToString(GetAttributeForced(cell, Tags::XML_ATT_COLUMN)), Tags::XML_ATT_COLUMN);
                filled.SetElement(row, column, value);
                filled.SetElement(column, row, value);
            }
        }
        model->SetInvCovs(matrices);
    }

    // Priors; a category without one has prior 0.
    std::vector<double> priors(static_cast<size_t>(categoryCount), 0.0);
    DOMElement* priorVector = GetChildByTagForced(discriminant, Tags::XML_ELE_PRIOR_VECTOR);
    for (DOMElement* prior = GetFirstChildElt(priorVector); prior != nullptr; prior = GetNextSiblingElt(prior)) {
        if (!IsEqual(prior->getTagName(), Tags::XML_ELE_PRIOR_VALUE)) {
            RaiseMessage(Msg::kInvalidNodeExpect, ToString(prior->getTagName()), Tags::XML_ELE_PRIOR_VALUE,
                         Tags::XML_ELE_PRIOR_VECTOR);
        }
        const int category = categoryOf(ToString(GetAttributePresent(prior, Tags::XML_ATT_TARGET_CAT)),
                                        Tags::XML_ATT_TARGET_CAT, Tags::XML_ELE_PRIOR_VALUE);
        priors[category] = VerifyDouble(GetAttributeForced(prior, Tags::XML_ATT_VALUE));
    }
    if (!model->SetPriorProbs(priors)) RaiseMessage(Msg::kUnexpectedError);

    log->TraceText(1, "Exit:%s", kTraceName);
    return model.release();
}

} // namespace AkVelmoraScore_820
