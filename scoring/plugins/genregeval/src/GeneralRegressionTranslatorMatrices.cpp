// The model's tables from the document, after Setup has sized them: the parameter table from
// "ParamMatrix", the Cox base point table from the parameters' reference points, the parameter
// covariance from "PCovMatrix" and the predictor-to-parameter cells from "PPMatrix". Cells are
// matched to the model by name; a cell the model has no place for fails the document.
#include "genregeval/GeneralRegressionTranslator.h"

#include "CategoryFill.h"
#include "genregeval/BLRModel.h"
#include "genregeval/CoxRegModel.h"
#include "genregeval/GLRModel.h"
#include "genregeval/GZLRModel.h"
#include "genregeval/LRModel.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "genregeval/ParamTableCell.h"
#include "genregeval/RegressionModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

namespace Tags = PMMLModelTags;
namespace Msg = VlmMessageId;

namespace {

using DOMElement = XERCES_CPP_NAMESPACE::DOMElement;

// The pairing check at the end of ReadMatrices skips the entry of the model's parameter map that
// has this name.
constexpr const char* kConstantName = "(Constant)";

bool HasTag(const DOMElement* element, const char* tag) {
    return element != nullptr && BaseTranslator::IsEqual(element->getTagName(), tag);
}

bool IsOrdinalKind(int kind) { return kind == kGenRegOrdinal || kind == kGenRegOrdinalGeneralized; }

// The single row of the models that have no target categories, or empty when the kind's
// parameter cells name their target category.
std::string DummyRow(const GenRegReading& reading) {
    // A non-empty answer makes ReadMatrices put every parameter cell in that one row without
    // looking at its target category; an empty one makes it take the category from the cell.
    switch (reading.modelKind) {
    case kGenRegGeneralLinear:
        return GLRModel::kDummyCategory;
    case kGenRegLinearRegression:
        return LRModel::kDummyCategory;
    case kGenRegCox:
    case kGenRegCoxExtended:
        return CoxRegModel::kDummyCategory;
    case kGenRegGeneralized:
        // A continuous target has no categories to name, so the row comes from the model object;
        // with a categorical target the cells name their category themselves. If the model is not
        // a GZLRModel the answer is empty.
        if (reading.continuousTarget) {
            const auto* model = dynamic_cast<const GZLRModel*>(reading.model);
            return model != nullptr ? model->GetDummyCategory() : std::string();
        }
        return std::string();
    default:
        return std::string();
    }
}

// A target category text as the models file it: a number under its category key, any other
// text as written.
std::string CategoryRowName(const ScoreDictVar* target, const std::string& text) {
    // Numbers are keyed by value, not by spelling: "1" and "1.0" parse to the same double and so
    // reach the same row. A text that parses to the system-missing value falls through and is
    // returned as written.
    if (target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
        const NumericValue number(text);
        if (number.GetDouble() != NumericValue::gSysmisValue) return NumericCategoryKey(number.GetDouble());
    }
    return text;
}

} // namespace

// Finds the one target category that all parameter cells name and hands its key to the GZLRModel.
// Nothing is set if the model is of another class, there is no matrix, a cell names no category or
// two cells differ: for a string target, cells naming "yes", "yes" and "no" leave the model
// untouched at the third, while "yes" three times stores "yes".
void GeneralRegressionTranslator::ReadModelledCategory(GenRegReading& reading) {
    auto* model = dynamic_cast<GZLRModel*>(reading.model);
    DOMElement* paramMatrix = GetChildByTag(reading.modelElement, Tags::XML_ELE_PARAM_MATRIX);
    if (model == nullptr || paramMatrix == nullptr) return;
    std::string named;
    for (DOMElement* cell = GetFirstChildElt(paramMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        if (!HasTag(cell, Tags::XML_ELE_PCELL)) continue;
        const std::string text = ToString(GetAttribute(cell, Tags::XML_ATT_PC_TARGET_CAT));
        // A cell without a category is refused when the matrix is read.
        if (text.empty()) return;
        const std::string key = CategoryRowName(model->GetTargetVar(), text);
        if (named.empty()) {
            named = key;
        } else if (key != named) {
            return;
        }
    }
    model->SetModelledCategory(named);
}

// Needs reading.model to be set and its target, variable roles and parameters to be known already,
// because cells are placed by looking those up. An absent matrix element skips its step, so the
// table it would fill stays as it was. Every refused cell goes through RaiseMessage, and the code
// after such a check counts on control not coming back.
void GeneralRegressionTranslator::ReadMatrices(GenRegReading& reading) {
    RegressionModel* model = reading.model;
    DOMElement* element = reading.modelElement;
    const int kind = reading.modelKind;
    const ScoreDictVar* target = model->GetTargetVar();
    // Without a target the count is 0, and the ordinal test below then compares with -1, which
    // categoriesRead never equals.
    const int categoryCount = target != nullptr ? target->GetNumberOfCats() : 0;
    const std::string targetName = target != nullptr ? target->GetName() : reading.targetName;

    // Parameter matrix.
    if (DOMElement* paramMatrix = GetChildByTag(element, Tags::XML_ELE_PARAM_MATRIX)) {
        const std::string dummyRow = DummyRow(reading);
        int categoriesRead = 0;
        std::string lastCategory;
        std::string referenceRow;
        bool referenceSet = false;
        ParamTable* table = model->GetParamTable();
        for (DOMElement* cell = GetFirstChildElt(paramMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
            if (HasTag(cell, Tags::XML_ELE_EXTENSION)) continue;
            if (!HasTag(cell, Tags::XML_ELE_PCELL)) {
                RaiseMessage(Msg::kInvalidAttributeValueIn, ToString(cell->getTagName()), Tags::XML_ELE_PCELL,
                             Tags::XML_ELE_PARAM_MATRIX);
            }
            std::string row;
            if (!dummyRow.empty()) {
                row = dummyRow;
            } else if (IsOrdinalKind(kind) && categoriesRead == categoryCount - 1) {
                // The thresholds came first, one per category but the last; the slopes that
                // follow are written without a category and belong to the last one read.
                row = lastCategory;
            } else {
                const std::string text = ToString(GetAttributePresent(cell, Tags::XML_ATT_PC_TARGET_CAT));
                // Counts the cells that name a category, which for the ordinal kinds are the
                // thresholds. With four target categories the first three cells raise it to 3,
                // equal to categoryCount - 1, so the fourth and later cells take the row of the
                // third without reading a category.
                ++categoriesRead;
                row = CategoryRowName(target, text);
                lastCategory = row;
                std::unique_ptr<ScoreValue> value;
                if (target != nullptr && target->GetVarType() == ScoreDictVar::kNUMERIC_VAR) {
                    value = std::make_unique<NumericValue>(text);
                } else {
                    value = std::make_unique<StringValue>(text);
                }
                if (target == nullptr || !target->IsValidValue(value.get())) {
                    RaiseMessage(Msg::kValueNotInValueList, text, targetName);
                }
                if (kind == kGenRegBinaryLogistic) {
                    // The table holds one category's linear predictor: the first cell names it,
                    // every other cell must name the same.
                    if (!referenceSet) {
                        // release gives the value up to the model, and is evaluated only if the
                        // cast succeeds; in all other cases the unique_ptr frees the value at the
                        // end of the block.
                        if (auto* binary = dynamic_cast<BLRModel*>(model)) binary->SetReferencedTargetCate(value.release());
                        referenceRow = row;
                        referenceSet = true;
                    } else if (row != referenceRow) {
                        RaiseMessage(Msg::kValueNotInValueList, text, targetName);
                    }
                }
            }
            const std::string parameter = ToString(GetAttributeForced(cell, Tags::XML_ATT_PC_PARAMNAME));
            const double beta = VerifyDouble(GetAttributeForced(cell, Tags::XML_ATT_PC_BETA));
            const std::string dfText = ToString(GetAttribute(cell, Tags::XML_ATT_PC_DF));
            // The degrees of freedom are optional and read as 0 when absent; a text that is
            // present must pass VerifyInt.
            const ParamTableCell values(beta, dfText.empty() ? 0 : VerifyInt(dfText));
            if (table == nullptr || !table->SetCell(row, parameter, values)) {
                RaiseMessage(Msg::kValueMismatch, row, Tags::XML_ATT_PC_TARGET_CAT, parameter, Tags::XML_ATT_PC_PARAMNAME,
                             Tags::XML_ELE_PCELL);
            }
        }
    }

    // Base points of the Cox regression models: one per parameter, by the parameter's index.
    if ((kind == kGenRegCox || kind == kGenRegCoxExtended) && !reading.basePoints.empty()) {
        const ParamTable* table = model->GetParamTable();
        const int parameters = table != nullptr ? table->GetNumOfParameters() : 0;
        const int points = static_cast<int>(reading.basePoints.size());
        const auto mismatch = [&](int matched) {
            RaiseMessage(Msg::kNumberMismatch, std::to_string(points), Tags::XML_EXT_ELE_Plenth_BASEPOINT,
                         Tags::XML_EXT_NAME_Plenth_REFERENCEPOINT, std::to_string(matched), Tags::XML_ELE_PARAM,
                         Tags::XML_ELE_PARAM_LIST);
        };
        // A missing table counts as 0 parameters. As basePoints is not empty here, that is already
        // a mismatch, so the loop below, which uses table without a test, is not reached with a
        // null pointer.
        if (points != parameters) mismatch(parameters);
        std::vector<double> basePoints(static_cast<size_t>(parameters), 0.0);
        int matched = 0;
        for (const auto& entry : reading.basePoints) {
            const int index = table->GetParameterIndex(entry.first);
            if (index >= 0 && index < parameters) {
                // Values go by parameter index, not by reading order: a base point of 2.5 for the
                // parameter with index 1 lands in basePoints[1]. A name without an index in range
                // is only left out here and caught by the count afterwards: 3 points of which 2
                // match are reported as 3 against 2.
                basePoints[static_cast<size_t>(index)] = entry.second;
                ++matched;
            }
        }
        // A base point naming no parameter would leave a parameter without one.
        if (matched != points) mismatch(matched);
        if (auto* cox = dynamic_cast<CoxRegModel*>(model)) cox->SetBasePointTable(basePoints);
    }

    // Parameter covariance.
    DOMElement* covMatrix = GetChildByTag(element, Tags::XML_ELE_PCOV_MATRIX);
    // The model is asked for a covariance matrix only if the document has one. If it returns none,
    // the cells are not read at all.
    PCovMatrix* covariance = covMatrix != nullptr ? model->CreatePCovMatrix() : nullptr;
    if (covariance != nullptr) {
        for (DOMElement* cell = GetFirstChildElt(covMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
            if (HasTag(cell, Tags::XML_ELE_EXTENSION)) continue;
            if (!HasTag(cell, Tags::XML_ELE_PCOV_CELL)) {
                RaiseMessage(Msg::kInvalidNodeExpect, ToString(cell->getTagName()), Tags::XML_ELE_PCOV_CELL,
                             Tags::XML_ELE_PCOV_MATRIX);
            }
            const std::string pCol = ToString(GetAttributeForced(cell, Tags::XML_ATT_PCC_PCOL));
            const std::string pRow = ToString(GetAttributeForced(cell, Tags::XML_ATT_PCC_PROW));
            const double value = VerifyDouble(GetAttributeForced(cell, Tags::XML_ATT_PCC_VALUE));
            const std::string tCol = CategoryRowName(target, ToString(GetAttribute(cell, Tags::XML_ATT_PCC_TCol)));
            const std::string tRow = CategoryRowName(target, ToString(GetAttribute(cell, Tags::XML_ATT_PCC_TROW)));
            const auto refuse = [&](const char* attribute) {
                RaiseMessage(Msg::kRequireNullAttribute, attribute, reading.modelTypeText);
            };
            bool stored = false;
            // The categories a cell names pick the form of SetCell. Without any, the cell is kept
            // by its two parameters alone, which kGenRegMultinomial refuses because it requires
            // both categories.
            if (tRow.empty() && tCol.empty()) {
                if (kind == kGenRegMultinomial) {
                    RaiseMessage(Msg::kMissingTwoAttributeValues, Tags::XML_ATT_PCC_TCol, Tags::XML_ATT_PCC_TROW,
                                 reading.modelTypeText);
                }
                stored = covariance->SetCell(pCol, pRow, value);
            } else if (tRow.empty()) {
                if (!IsOrdinalKind(kind)) refuse(Tags::XML_ATT_PCC_TCol);
                // One category alone is an ordinal form: a threshold, which belongs to a category,
                // paired with a slope, which does not. The flag is false when the category is the
                // column's and true when it is the row's.
                stored = covariance->SetCell(pCol, pRow, tCol, false, value);
            } else if (tCol.empty()) {
                if (!IsOrdinalKind(kind)) refuse(Tags::XML_ATT_PCC_TROW);
                stored = covariance->SetCell(pCol, pRow, tRow, true, value);
            } else if (kind == kGenRegMultinomial || kind == kGenRegMultinomialGeneralized || IsOrdinalKind(kind)) {
                // A multinomial model of a generalized linear fit is the same model class; its
                // covariance cells name both categories as the plain multinomial model's do
                // (the system's own writer produces them).
                stored = covariance->SetCell(pCol, pRow, tRow, tCol, value);
            } else if (kind == kGenRegConditionalLogistic || kind == kGenRegBinaryLogistic ||
                       kind == kGenRegGeneralized) {
                // For these kinds both categories may be written but add nothing to the position:
                // the cell is stored by its parameters alone.
                stored = covariance->SetCell(pCol, pRow, value);
            } else {
                // The remaining kinds, such as the Cox and linear regression ones, have no place
                // for categories in a covariance cell.
                refuse(Tags::XML_ATT_PCC_TCol);
            }
            if (!stored) {
                RaiseMessage(Msg::kValueMismatch, pCol, Tags::XML_ATT_PCC_PCOL, pRow, Tags::XML_ATT_PCC_PROW,
                             Tags::XML_ELE_PCOV_CELL);
            }
        }
    }

    // Predictor-to-parameter cells.
    DOMElement* ppMatrix = GetChildByTag(element, Tags::XML_ELE_PP_MATRIX);
    // Leaving here also passes over the linear regression pairing check, which looks at the cells
    // filled below.
    if (ppMatrix == nullptr) return;
    PPCMatrix* ppc = model->GetPPCMatrix();
    std::vector<std::vector<double>>& numeric = model->GetNumericPPMatrix();
    for (DOMElement* cell = GetFirstChildElt(ppMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        if (!HasTag(cell, Tags::XML_ELE_PP_CELL)) {
            RaiseMessage(Msg::kInvalidAttributeValueIn, ToString(cell->getTagName()), Tags::XML_ELE_PP_CELL,
                         Tags::XML_ELE_PP_MATRIX);
        }
        const std::string parameter = ToString(GetAttributeForced(cell, Tags::XML_ATT_PPC_PARAMNAME));
        const std::string predictor = ToString(GetAttributeForced(cell, Tags::XML_ATT_PPC_PREDNAME));
        ScoreDictVar* var = LookUpVariableForced(reading, predictor, true);
        const std::string text = ToString(GetAttributePresent(cell, Tags::XML_ATT_PPC_VALUE));
        // Stays -1 unless the helper sets it through the reference; the value is used only for
        // factors of string type.
        int categoryIndex = -1;
        FillCateValuesToDataDict(var, text, categoryIndex);

        std::unique_ptr<ScoreValue> value;
        double number = 0.0;
        const ScoreModel::VarRole role = model->GetVarRole(var);
        if (role == ScoreModel::kRoleFactor) {
            if (var->GetVarType() == ScoreDictVar::STRING_VAR) {
                value = std::make_unique<StringValue>(text);
                // The numeric table cannot hold text, so a string category is written as its
                // index: the category at index 2 becomes 2.0. A numeric factor is written as its
                // own value.
                number = categoryIndex;
            } else {
                number = VerifyDouble(text);
                value = std::make_unique<NumericValue>(number);
            }
            // Only factors are checked against the variable's values; a covariate takes any number
            // that VerifyDouble accepts.
            if (!var->IsValidValue(value.get())) RaiseMessage(Msg::kValueNotInValueList, text, predictor);
        } else if (role == ScoreModel::kRoleCovariate) {
            number = VerifyDouble(text);
            value = std::make_unique<NumericValue>(number);
        } else {
            RaiseMessage(Msg::kInvalidPredictorName, predictor);
        }
        // ppc is tested first, so without a matrix release is not evaluated and the unique_ptr
        // still owns the value.
        if (ppc == nullptr || !ppc->SetCell(parameter, predictor, value.release())) {
            RaiseMessage(Msg::kValueMismatch, parameter, Tags::XML_ATT_PPC_PARAMNAME, predictor,
                         Tags::XML_ATT_PPC_PREDNAME, Tags::XML_ELE_PP_CELL);
        }
        // An empty table means there is no numeric copy to keep. Otherwise both indexes are
        // checked against the table's real sizes before writing, and a cell outside them stays
        // only in the PPCMatrix.
        if (!numeric.empty()) {
            const int p = model->GetParameterIndex(parameter);
            const int q = model->GetPredictorIndex(predictor);
            if (p >= 0 && q >= 0 && static_cast<size_t>(p) < numeric.size() &&
                static_cast<size_t>(q) < numeric[static_cast<size_t>(p)].size()) {
                numeric[static_cast<size_t>(p)][static_cast<size_t>(q)] = number;
            }
        }
    }

    // A linear regression model pairs parameter k with predictor k: each parameter but the
    // constant must link to its own predictor and to no other.
    if (kind == kGenRegLinearRegression && ppc != nullptr) {
        // entry.second is the parameter's index k. For k = 2 and three columns, cell (2, 2) must
        // be filled and cells (2, 0) and (2, 1) empty; the inner loop stops at the first stray
        // cell.
        for (const auto& entry : model->GetParameterMap()) {
            if (entry.first == kConstantName) continue;
            const int k = entry.second;
            bool paired = ppc->GetCell(k, k) != nullptr;
            for (int q = 0; paired && q < ppc->GetNumOfColumns(); ++q) {
                if (q != k && ppc->GetCell(k, q) != nullptr) paired = false;
            }
            if (!paired) {
                RaiseMessage(Msg::kParameterWithoutPredictor, Tags::XML_ELE_PARAM_LIST, Tags::XML_ELE_COV_LIST);
            }
        }
    }
}

bool GeneralRegressionTranslator::FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index) {
    return FillCategoryValue(*this, var, text, index);
}

} // namespace AkVelmoraScore_820
