// The contrast matrices of factors: the PMML 4.1 form (a "contrastMatrixType" attribute, an
// optional "Categories" list and a "Matrix"), the vendor basis form ("x-Basis", also as the
// "X-Basis" of a "contrastMatrix" extension) and the bare "Matrix" of Cox regression documents.
// The binary logistic model takes the matrix with the factor's levels as numbers, the Cox model
// with the category values themselves; other kinds check a 4.1 matrix and drop it.
#include "genregeval/GeneralRegressionTranslator.h"

#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
namespace Msg = VlmMessageId;

namespace {

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// Category values read for one factor; whatever has not been handed to a model is deleted when
// the reading ends, on success and on failure alike.
class OwnedCategories {
public:
    OwnedCategories() = default;
    OwnedCategories(const OwnedCategories&) = delete;
    OwnedCategories& operator=(const OwnedCategories&) = delete;
    ~OwnedCategories() {
        for (ScoreValue* value : fvValues) delete value;
    }
    std::vector<ScoreValue*>& Values() { return fvValues; }
    // The values, no longer deleted here.
    std::vector<ScoreValue*> Release() {
        std::vector<ScoreValue*> values;
        values.swap(fvValues);
        return values;
    }

private:
    std::vector<ScoreValue*> fvValues;
};

bool HasTag(const DOMElement* element, const char* tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

std::string Number(int n) { return std::to_string(n); }

// The number of child elements.
int CountChildren(const DOMElement* element) {
    int count = 0;
    for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(element)); child != nullptr;
         child = BaseTranslator::GetNextSiblingElt(child)) {
        ++count;
    }
    return count;
}

// The level of each category value as the binary logistic model compares it with a record's
// number: a string factor's encoder index, a number itself, a date-time in the factor's type.
std::vector<double> MakeLevels(const std::vector<ScoreValue*>& categories, const ScoreDictVar* factor) {
    std::vector<double> levels(categories.size(), -1.0);
    for (size_t k = 0; k < categories.size(); ++k) {
        const ScoreValue* value = categories[k];
        if (value == nullptr) continue;
        switch (factor->GetVarType()) {
        case ScoreDictVar::STRING_VAR:
            if (const ScoreEncoder* encoder = factor->GetEncoder()) levels[k] = encoder->EncodeConst(value);
            break;
        case ScoreDictVar::kNUMERIC_VAR:
            levels[k] = value->GetDouble();
            break;
        case ScoreDictVar::DATE_TIME_VAR:
            if (const auto* dateTime = dynamic_cast<const DateTimeValue*>(value)) {
                levels[k] = dateTime->GetDoubleValue(factor->GetDateTimeType());
            } else {
                levels[k] = value->GetDouble();
            }
            break;
        }
    }
    return levels;
}

// The declared row count, checked against the factor's number of categories (260249).
int ReadRowCount(const DOMElement* element, const char* attribute, const ScoreDictVar* factor) {
    const int n = BaseTranslator::VerifyInt(BaseTranslator::GetAttributeForced(element, attribute));
    const int categories = factor->GetNumberOfCats();
    if (n != categories) {
        RaiseMessage(Msg::kArraySizeNotCategories, Number(n), std::string(attribute), Number(categories),
                     factor->GetName());
    }
    return n;
}

// The declared column count; a matrix needs at least one column (260153).
int ReadColumnCount(const DOMElement* element, const char* attribute, const BaseTranslator& translator) {
    const XMLCh* text = BaseTranslator::GetAttributeForced(element, attribute);
    const int m = BaseTranslator::VerifyInt(text);
    if (m < 1) RaiseMessage(Msg::kInvalidAttributeValueIn, translator.ToString(text), std::string(attribute),
                            translator.ToString(element->getTagName()));
    return m;
}

// A row past the declared count has no place in the matrix (260246).
void CheckRowFits(int k, int n, const DOMElement* matrixElement, const char* attribute, const DOMElement* row,
                  const BaseTranslator& translator) {
    if (k < n) return;
    RaiseMessage(Msg::kCountMismatchOfElement, Number(n), std::string(attribute),
                 Number(CountChildren(matrixElement)), translator.ToString(row->getTagName()),
                 translator.ToString(matrixElement->getTagName()));
}

// A row of a "Matrix": exactly m numbers. An "Array" is only held to its own "n", so a row
// that is short or long without one is refused here (260241).
std::vector<double> ReadMatrixRow(const DOMElement* row, int m) {
    std::vector<double> numbers = PMMLTranslator::VerifyDoubleArray(row, m);
    if (static_cast<int>(numbers.size()) != m) {
        RaiseMessage(Msg::kArraySizeMismatch, Number(m), Tags::XML_ELE_MATRIX_NBCOLS,
                     Number(static_cast<int>(numbers.size())));
    }
    return numbers;
}

// The factor's labelled values in label order (a label without a value gives null).
std::vector<const ScoreValue*> LabelValues(const ScoreDictVar* factor) {
    std::vector<const ScoreValue*> values;
    if (const ScoreValueLabelSet* labels = factor->GetValueLabels()) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            values.push_back(label == nullptr ? nullptr : label->GetValue());
        }
    }
    return values;
}

// Rows and category values of a matrix whose categories are the factor's value labels: row k
// belongs to the k-th label's value. Every one of the n category values is set, also when the
// matrix has fewer rows; a row or category without a labelled value fails with 260292.
void ReadLabelledRows(const DOMElement* matrixElement, const char* rowsAttribute,
                      GeneralRegressionTranslator::Matrix& matrix, std::vector<ScoreValue*>& categories, const ScoreDictVar* factor,
                      const BaseTranslator& translator) {
    const int n = ReadRowCount(matrixElement, rowsAttribute, factor);
    const int m = ReadColumnCount(matrixElement, Tags::XML_ELE_MATRIX_NBCOLS, translator);
    matrix.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(m), 0.0));
    categories.assign(static_cast<size_t>(n), nullptr);
    const std::vector<const ScoreValue*> labels = LabelValues(factor);
    const auto labelled = [&](int k) { return k < static_cast<int>(labels.size()) && labels[k] != nullptr; };
    int k = 0;
    for (DOMElement* row = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(matrixElement)); row != nullptr;
         row = BaseTranslator::GetNextSiblingElt(row), ++k) {
        if (!labelled(k)) RaiseMessage(Msg::kCategoryMissingOrIntersect, Number(k), factor->GetName());
        categories[k] = labels[k]->Clone();
        matrix[k] = ReadMatrixRow(row, m);
    }
    for (; k < n; ++k) {
        if (!labelled(k)) RaiseMessage(Msg::kCategoryMissingOrIntersect, Number(k), factor->GetName());
        categories[k] = labels[k]->Clone();
    }
}

} // namespace

void GeneralRegressionTranslator::ReadContrastMatrix(GenRegReading& reading, const DOMElement* predictor,
                                                     ScoreDictVar* factor) {
    DOMElement* first = GetFirstChildElt(const_cast<DOMElement*>(predictor));
    const std::string matrixType = ToString(GetAttribute(predictor, Tags::XML_ELE_GRM_CONTRASTMATRIXTYPE));
    if (first == nullptr) {
        if (!matrixType.empty()) RaiseMessage(Msg::kMissingElementIn, Tags::XML_ELE_XBASIS, Tags::XML_ELE_PREDICTOR);
        return;
    }
    const int kind = reading.modelKind;
    const bool cox = kind == kGenRegCox || kind == kGenRegCoxExtended;
    const std::string& factorName = factor->GetName();
    Matrix matrix;
    OwnedCategories categories;

    // The binary logistic model takes levels; the category values are deleted with the reading.
    const auto giveBinary = [&](const char* formName) {
        auto* model = dynamic_cast<BLRModel*>(reading.model);
        const std::vector<double> levels = MakeLevels(categories.Values(), factor);
        if (model == nullptr || !model->SetContrastMatrix(factorName, matrix, levels)) {
            RaiseMessage(Msg::kIncorrectDefinitionIn, formName, factorName);
        }
    };
    // The Cox model takes the category values themselves (and deletes them when it refuses).
    const auto giveCox = [&](const char* formName) {
        auto* model = dynamic_cast<CoxRegModel*>(reading.model);
        if (model == nullptr) RaiseMessage(Msg::kIncorrectDefinitionIn, formName, factorName);
        if (!model->SetContrastMatrix(factorName, matrix, categories.Release())) {
            RaiseMessage(Msg::kIncorrectDefinitionIn, formName, factorName);
        }
    };

    if (!matrixType.empty()) {
        HandleContrastMatrix41(predictor, matrix, categories.Values(), factor);
        if (kind == kGenRegBinaryLogistic) {
            giveBinary(Tags::XML_ELE_MATRIX);
        } else if (cox) {
            giveCox(Tags::XML_ELE_MATRIX);
        }
        return;
    }
    if (HasTag(first, Tags::XML_ELE_XBASIS)) {
        if (kind != kGenRegBinaryLogistic) {
            RaiseMessage(Msg::kUnsupportedElementInModel, Tags::XML_ELE_XBASIS, reading.modelTypeText);
        }
        HandleContrastMatrix(first, matrix, categories.Values(), factor);
        giveBinary(Tags::XML_ELE_XBASIS);
    } else if (HasTag(first, Tags::XML_ELE_EXTENSION) && (kind == kGenRegBinaryLogistic || cox)) {
        const std::string name = ToString(GetAttributeForced(first, Tags::XML_ATT_EXT_NAME));
        if (name != Tags::XML_EXT_NAME_Plenth_CONTRASTMATRIX) return;
        DOMElement* basis = GetFirstChildElt(first);
        if (kind == kGenRegBinaryLogistic) {
            if (!HasTag(basis, Tags::XML_ELE_UPERXBASIS)) return;
            HandleContrastMatrix(basis, matrix, categories.Values(), factor);
            giveBinary(Tags::XML_ELE_UPERXBASIS);
        } else if (basis != nullptr) {
            HandleContrastMatrix(basis, matrix, categories.Values(), factor);
            giveCox(Tags::XML_ELE_XBASIS);
        }
    } else if (HasTag(first, Tags::XML_ELE_MATRIX) && cox) {
        HandleContrastMatrixEx(first, matrix, categories.Values(), factor);
        giveCox(Tags::XML_ELE_MATRIX);
    }
}

void GeneralRegressionTranslator::HandleContrastMatrix41(const DOMElement* predictor, Matrix& matrix,
                                                         std::vector<ScoreValue*>& categories, ScoreDictVar* factor) {
    DOMElement* first = GetFirstChildElt(const_cast<DOMElement*>(predictor));
    if (first == nullptr) RaiseMessage(Msg::kMissingElementIn, Tags::XML_ELE_MATRIX, Tags::XML_ELE_XBASIS);
    if (!HasTag(first, Tags::XML_ELE_GRM_CATEGORIES)) {
        DOMElement* matrixElement = GetChildByTag(const_cast<DOMElement*>(predictor), Tags::XML_ELE_MATRIX);
        if (matrixElement == nullptr) RaiseMessage(Msg::kMissingElementIn, Tags::XML_ELE_MATRIX, Tags::XML_ELE_XBASIS);
        ReadLabelledRows(matrixElement, Tags::XML_ELE_MATRIX_NBROWS, matrix, categories, factor, *this);
        return;
    }

    // The categories are listed: a factor declared without category values learns them here.
    bool learned = false;
    for (DOMElement* category = GetFirstChildElt(first); category != nullptr; category = GetNextSiblingElt(category)) {
        if (!HasTag(category, Tags::XML_ELE_GRM_CATEGORY)) {
            RaiseMessage(Msg::kInvalidNodeExpect, ToString(category->getTagName()), Tags::XML_ELE_GRM_CATEGORY,
                         Tags::XML_ELE_GRM_CATEGORIES);
        }
        const std::string text = ToString(GetAttributePresent(category, Tags::XML_ATT_VALUE));
        std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(factor, text));
        if (factor->IsEmptyCateValues() && value != nullptr && !text.empty()) {
            if (factor->AddScoreValueLabel(value->Clone(), text)) learned = true;
        }
        if (value == nullptr || !factor->IsValidValue(value.get())) {
            RaiseMessage(Msg::kValueNotInValueList, text, factor->GetName());
        }
        categories.push_back(value.release());
    }
    // Its encoder learns them too, in the listed order, so that each has the index that a
    // binary logistic model's level is.
    if (learned) SetupCatEncoder(factor);
    DOMElement* matrixElement = GetNextSiblingElt(first);
    if (!HasTag(matrixElement, Tags::XML_ELE_MATRIX)) {
        RaiseMessage(Msg::kMissingElementIn, Tags::XML_ELE_MATRIX, Tags::XML_ELE_PREDICTOR);
    }
    const int n = ReadRowCount(matrixElement, Tags::XML_ELE_MATRIX_NBROWS, factor);
    if (n != static_cast<int>(categories.size())) {
        RaiseMessage(Msg::kCountMismatchOfElement, Number(n), Tags::XML_ELE_MATRIX_NBROWS,
                     Number(static_cast<int>(categories.size())), Tags::XML_ELE_GRM_CATEGORY,
                     Tags::XML_ELE_GRM_CATEGORIES);
    }
    const std::string columnsText = ToString(GetAttributeForced(matrixElement, Tags::XML_ELE_MATRIX_NBCOLS));
    const int m = ReadColumnCount(matrixElement, Tags::XML_ELE_MATRIX_NBCOLS, *this);
    matrix.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(m), 0.0));
    int k = 0;
    for (DOMElement* row = GetFirstChildElt(matrixElement); row != nullptr; row = GetNextSiblingElt(row), ++k) {
        CheckRowFits(k, n, matrixElement, Tags::XML_ELE_MATRIX_NBROWS, row, *this);
        const std::string rowCount = ToString(GetAttribute(row, Tags::XML_ATT_ARRAY_N));
        if (!rowCount.empty() && VerifyInt(rowCount) != m) {
            RaiseMessage(Msg::kConflictingAttributesIn, rowCount, Tags::XML_ATT_ARRAY_N, Tags::XML_ELE_MATRIX,
                         columnsText, Tags::XML_ELE_MATRIX_NBCOLS, Tags::XML_ELE_MATRIX);
        }
        matrix[k] = ReadMatrixRow(row, m);
    }
}

void GeneralRegressionTranslator::HandleContrastMatrix(const DOMElement* basis, Matrix& matrix,
                                                       std::vector<ScoreValue*>& categories, ScoreDictVar* factor) {
    const int n = ReadRowCount(basis, Tags::XML_ATT_XBASIS_NROW, factor);
    const int m = ReadColumnCount(basis, Tags::XML_ATT_XBASIS_NCOL, *this);
    matrix.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(m), 0.0));
    categories.assign(static_cast<size_t>(n), nullptr);
    std::set<std::string> named;
    int k = 0;
    for (DOMElement* row = GetFirstChildElt(const_cast<DOMElement*>(basis)); row != nullptr;
         row = GetNextSiblingElt(row), ++k) {
        CheckRowFits(k, n, basis, Tags::XML_ATT_XBASIS_NROW, row, *this);
        const std::string text = ToString(GetAttributePresent(row, Tags::XML_ATT_VALUE));
        std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(factor, text));
        if (value == nullptr || !factor->IsValidValue(value.get())) {
            RaiseMessage(Msg::kValueNotInValueList, text, factor->GetName());
        }
        named.insert(CategoryKey(*value));
        categories[k] = value.release();
        matrix[k] = VerifyDoubleArray(row, m);
    }
    // Rows the element leaves out keep their zeros; their categories are the factor's labelled
    // values that no row named, in label order, so that every row has its category value.
    const std::vector<const ScoreValue*> labels = LabelValues(factor);
    size_t next = 0;
    for (; k < n; ++k) {
        while (next < labels.size() && (labels[next] == nullptr || named.count(CategoryKey(*labels[next])) > 0)) {
            ++next;
        }
        if (next == labels.size()) RaiseMessage(Msg::kCategoryMissingOrIntersect, Number(k), factor->GetName());
        categories[k] = labels[next++]->Clone();
    }
}

void GeneralRegressionTranslator::HandleContrastMatrixEx(const DOMElement* matrixElement, Matrix& matrix,
                                                         std::vector<ScoreValue*>& categories, ScoreDictVar* factor) {
    ReadLabelledRows(matrixElement, Tags::XML_ELE_MATRIX_NBROWS, matrix, categories, factor, *this);
}

} // namespace AkVelmoraScore_820
