// The older "vorn-ml" regression documents: the "regression-model" element of the whole
// document read into a multinomial logistic, conditional logistic or linear regression model.
#include "genregeval/RegressionTranslator.h"

#include "CategoryFill.h"
#include "genregeval/CLRModel.h"
#include "genregeval/LRModel.h"
#include "genregeval/MLRModel.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "genregeval/PCovMatrix.h"
#include "genregeval/PPCMatrix.h"
#include "genregeval/ParamTable.h"
#include "genregeval/ParamTableCell.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoringLog.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VORNModelTags.h"
#include "pmmlcore/VersionInfo.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = VORNModelTags;
namespace Msg = VlmMessageId;

const char* const kTraceName = "ParseFromTree";
// The intercept's parameter name; it is always the last parameter.
const char* const kConstantName = "(Constant)";
// Every parameter of these documents is labelled with one blank.
const char* const kBlankLabel = " ";

// The model kinds as the trace numbers them.
constexpr int kKindMultinomial = 0;
constexpr int kKindConditional = 1;
constexpr int kKindRegression = 2;

} // namespace

RegressionTranslator::RegressionTranslator() = default;
RegressionTranslator::~RegressionTranslator() = default;

// Builds the model in a fixed order: kind, dictionary, target, parameters, predictors, then Setup,
// and only then the cells of the tables, with FinishSetup last. Each check that fails calls
// RaiseMessage, and the code after it relies on that call not returning; after an unknown model
// type, for instance, the model pointer is still null. The caller gets a raw pointer and owns the
// model.
ScoreModel* RegressionTranslator::ParseFromTree(DOMDocument* document, const std::string& encoding) {
    ScoringLog* log = ScoringLog::GetInstance();
    log->TraceText(1, "Enter:%s", kTraceName);
    CreateTranscoder(encoding);

    // A null document becomes a null root here instead of being dereferenced, and the lookups
    // below are handed that null.
    DOMElement* root = document == nullptr ? nullptr : document->getDocumentElement();
    const std::string versionText = ToString(GetAttribute(root, Tags::XML_ATT_VERSION));
    DOMElement* modelElement = GetChildByTagForced(root, Tags::XML_ELE_MODEL);
    DOMElement* regression = GetChildByTagForced(modelElement, Tags::XML_ELE_REGRESS_MODEL);

    const std::string modelType = ToString(GetAttribute(regression, Tags::XML_ATT_RM_MODEL_TYPE));
    // The value -1 means that no model type has matched yet. The unique_ptr holds the model until
    // the end, so an exception thrown on the way frees the half-built one.
    int kind = -1;
    std::unique_ptr<RegressionModel> model;
    if (modelType == Tags::XML_VAL_MT_MLR) {
        kind = kKindMultinomial;
        model = std::make_unique<MLRModel>();
    } else if (modelType == Tags::XML_VAL_MT_CLR) {
        kind = kKindConditional;
        model = std::make_unique<CLRModel>();
    } else if (modelType == Tags::XML_VAL_MT_REGRESS) {
        kind = kKindRegression;
        model = std::make_unique<LRModel>();
    } else {
        RaiseMessage(Msg::kInvalidAttributeValueIn, modelType, Tags::XML_ATT_RM_MODEL_TYPE, Tags::XML_ELE_REGRESS_MODEL);
    }
    log->TraceText(2, "The Model Type is %d.", kind);
    // This flag gates everything special to linear regression below: the forced intercept, the
    // one-to-one pairing of slopes and predictors, the single table row and the covariance matrix.
    const bool linear = kind == kKindRegression;

    model->SetVersionInfo(new VersionInfo(versionText));
    const std::string dfText = ToString(GetAttribute(regression, Tags::XML_ATT_RM_MODEL_DF));
    // A missing or empty attribute leaves the model's own degrees of freedom as they were, rather
    // than failing the number check.
    if (!dfText.empty()) model->SetDF(VerifyDouble(dfText));

    // The raw pointer stays in use after the model has been given the dictionary: the target, the
    // predictors and the PP cells are all looked up through it.
    ScoreDictionary* dictionary = ParseDictionary(GetChildByTagForced(root, Tags::XML_ELE_DICTIONARY));
    model->SetScoreDictionary(dictionary);

    const std::string targetName = ToString(GetAttribute(regression, Tags::XML_ATT_RM_TARGET_VAR));
    ScoreDictVar* target = dictionary->GetVar(targetName);
    if (target == nullptr) RaiseMessage(Msg::kMissingVariable, targetName, Tags::XML_ELE_DICTIONARY);
    model->SetTargetVar(target);

    // Parameters in document order, the intercept held back so that it comes last. A
    // regression always has an intercept: parameter k belongs to predictor k and the last
    // parameter is the constant, so a document without one gets it.
    DOMElement* parameterList = GetChildByTagForced(regression, Tags::XML_ELE_PARAM_LIST);
    // Only remembers that the intercept was met, wherever it stands and however often. The names
    // "(Constant)", "x1", "x2" thus give the parameter order x1, x2, (Constant).
    bool constantSeen = false;
    for (DOMElement* child = GetFirstChildElt(parameterList); child != nullptr; child = GetNextSiblingElt(child)) {
        const std::string tag = ToString(child->getTagName());
        if (tag != Tags::XML_ELE_PARAM) {
            RaiseMessage(Msg::kInvalidAttributeValueIn, tag, Tags::XML_ELE_PARAM, Tags::XML_ELE_PARAM_LIST);
        }
        const std::string name = ToString(GetAttribute(child, Tags::XML_ATT_NAME));
        if (name == kConstantName) {
            constantSeen = true;
        } else {
            model->AddParameter(name, kBlankLabel); // a repeated name keeps its first place
        }
    }
    // A multinomial or conditional model without the intercept in its list stays without one.
    if (constantSeen || linear) model->AddParameter(kConstantName, kBlankLabel);

    const std::pair<const char*, ScoreModel::VarRole> lists[] = {
        {Tags::XML_ELE_FAC_LIST, ScoreModel::kRoleFactor},
        {Tags::XML_ELE_COV_LIST, ScoreModel::kRoleCovariate},
    };
    // Factors are added before covariates, whatever their order in the document. For a linear
    // model the slopes must follow the same order: with factor A and covariate x, the slope of A
    // comes first. Either list may be absent, and the loop then relies on GetFirstChildElt giving
    // null for a null parent.
    for (const auto& [listName, role] : lists) {
        DOMElement* list = GetChildByTag(regression, listName);
        for (DOMElement* child = GetFirstChildElt(list); child != nullptr; child = GetNextSiblingElt(child)) {
            const std::string tag = ToString(child->getTagName());
            if (tag != Tags::XML_ELE_PREDICTOR) {
                RaiseMessage(Msg::kInvalidAttributeValueIn, tag, Tags::XML_ELE_PREDICTOR, listName);
            }
            const std::string name = ToString(GetAttribute(child, Tags::XML_ATT_NAME));
            if (dictionary->GetVar(name) == nullptr) {
                RaiseMessage(Msg::kMissingVariable, name, Tags::XML_ELE_DICTIONARY);
            }
            model->AddPredictor(name);
            model->SetVarRole(name, role);
        }
    }

    // The linear model pairs parameter k with predictor k: the parameters other than the
    // intercept must be as many as the predictors.
    const int predictorCount = static_cast<int>(model->GetPredictorMap().size());
    if (linear) {
        // The subtraction takes off the intercept, which a linear model is certain to have by now.
        // Parameters x1, x2 and (Constant) give 3 - 1 = 2 slopes, so exactly two predictors must
        // have been listed, factors and covariates counted together.
        const int slopes = static_cast<int>(model->GetParameterMap().size()) - 1;
        if (slopes > predictorCount) {
            RaiseMessage(Msg::kMoreParametersThanPredictors, Tags::XML_ELE_PARAM_LIST, Tags::XML_ELE_COV_LIST);
        }
        if (slopes < predictorCount) {
            RaiseMessage(Msg::kParameterWithoutPredictor, Tags::XML_ELE_PARAM_LIST, Tags::XML_ELE_COV_LIST);
        }
    }

    // Runs once the parameters and predictors are complete and before any cell is stored. Moving
    // it up would set the model up from unfinished lists.
    if (!model->Setup()) RaiseMessage(Msg::kBuildModelFailed);

    // The type of the target decides how the category of each parameter cell is turned into a row
    // key.
    const bool numericTarget = target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    DOMElement* pTable = GetChildByTagForced(regression, Tags::XML_ELE_P_TABLE);
    for (DOMElement* cell = GetFirstChildElt(pTable); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        const std::string tag = ToString(cell->getTagName());
        if (tag != Tags::XML_ELE_P_CELL) {
            RaiseMessage(Msg::kInvalidAttributeValueIn, tag, Tags::XML_ELE_P_CELL, Tags::XML_ELE_P_TABLE);
        }
        // A regression has one row; the other models file numeric categories under the key
        // of their number, so that "1.0" and "1" name one row.
        std::string categoryText = LRModel::kDummyCategory;
        // Two forms are kept: category is the key used for the lookup, while categoryText stays as
        // the document wrote it, so that an error message shows the original spelling.
        std::string category = categoryText;
        if (!linear) {
            categoryText = ToString(GetAttribute(cell, Tags::XML_ATT_PC_TARGET_CAT));
            category = numericTarget ? CategoryKey(NumericValue(categoryText)) : categoryText;
        }
        const std::string parameter = ToString(GetAttribute(cell, Tags::XML_ATT_PARAMETER_NAME));
        const double beta = VerifyDouble(ToString(GetAttribute(cell, Tags::XML_ATT_PC_BETA)));
        const std::string dfCellText = ToString(GetAttribute(cell, Tags::XML_ATT_PC_DF));
        // An absent df counts as 0. The beta has no such default, and its text goes to
        // VerifyDouble even when empty.
        const int df = dfCellText.empty() ? 0 : VerifyInt(dfCellText);
        if (!model->GetParamTable()->SetCell(category, parameter, ParamTableCell(beta, df))) {
            RaiseMessage(Msg::kValueMismatch, categoryText, Tags::XML_ATT_PC_TARGET_CAT, parameter,
                         Tags::XML_ATT_PARAMETER_NAME, Tags::XML_ELE_P_CELL);
        }
    }

    DOMElement* ppMatrix = GetChildByTag(regression, Tags::XML_ELE_PP_MATRIX);
    // This is a reference to the model's own matrix, so the writes below change the model
    // directly.
    std::vector<std::vector<double>>& numericPP = model->GetNumericPPMatrix();
    for (DOMElement* cell = GetFirstChildElt(ppMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        const std::string tag = ToString(cell->getTagName());
        if (tag != Tags::XML_ELE_PP_CELL) {
            RaiseMessage(Msg::kInvalidAttributeValueIn, tag, Tags::XML_ELE_PP_CELL, Tags::XML_ELE_PP_MATRIX);
        }
        const std::string parameter = ToString(GetAttribute(cell, Tags::XML_ATT_PARAMETER_NAME));
        const std::string predictor = ToString(GetAttribute(cell, Tags::XML_ATT_PP_PREDICTOR));
        const std::string valueText = ToString(GetAttribute(cell, Tags::XML_ATT_VALUE));

        ScoreDictVar* field = dictionary->GetVar(predictor);
        int code = -1;
        // Gives the category code of the text through the last argument; code keeps its -1 if
        // nothing sets it. The returned flag is not used here.
        FillCateValuesToDataDict(field, valueText, code);
        // A predictor that is not in the dictionary takes role 0, so GetVarRole is not called with
        // null.
        const ScoreModel::VarRole role = field == nullptr ? 0 : model->GetVarRole(field);
        std::unique_ptr<ScoreValue> value;
        double number = 0.0;
        // A string factor is stored twice in different forms: its text goes into the PP cell and
        // its category code into the numeric matrix. If "high" has code 2, the cell holds "high"
        // and the matrix 2. Numeric factors and all covariates store the same number in both, so
        // "2.5" gives 2.5 twice.
        if (role == ScoreModel::kRoleFactor && field->GetVarType() == ScoreDictVar::STRING_VAR) {
            value = std::make_unique<StringValue>(valueText);
            number = code;
        } else if (role == ScoreModel::kRoleFactor || role == ScoreModel::kRoleCovariate) {
            number = VerifyDouble(valueText);
            value = std::make_unique<NumericValue>(number);
        } else {
            RaiseMessage(Msg::kInvalidPredictorName, predictor);
        }
        // The release hands the value over to the matrix, and this method no longer holds it.
        if (!model->GetPPCMatrix()->SetCell(parameter, predictor, value.release())) {
            RaiseMessage(Msg::kValueMismatch, parameter, Tags::XML_ATT_PARAMETER_NAME, predictor,
                         Tags::XML_ATT_PP_PREDICTOR, Tags::XML_ELE_PP_CELL);
        }
        const int row = model->GetParameterIndex(parameter);
        const int column = model->GetPredictorIndex(predictor);
        // In a linear model a cell may only lie on the diagonal. A cell joining parameter 1 to
        // predictor 0 is refused, and so is one that names the intercept, whose index is past the
        // last predictor.
        if (linear && row != column) {
            RaiseMessage(Msg::kParameterWithoutPredictor, Tags::XML_ELE_PARAM_LIST, Tags::XML_ELE_COV_LIST);
        }
        // The numeric matrix may be empty or smaller than the indexes ask for; such a cell is then
        // left out of it but stays in the PPC matrix. The tests for -1 must come before the casts,
        // which would turn -1 into a huge index.
        if (!numericPP.empty() && row != -1 && column != -1 && static_cast<size_t>(row) < numericPP.size() &&
            static_cast<size_t>(column) < numericPP[static_cast<size_t>(row)].size()) {
            numericPP[static_cast<size_t>(row)][static_cast<size_t>(column)] = number;
        }
    }
    // Given a PP matrix, every slope of a regression must name its own predictor.
    if (linear && ppMatrix != nullptr) {
        // Stops before the intercept, which has no predictor: with two predictors, cells (0,0) and
        // (1,1) are required and parameter 2 is not looked at. Together with the diagonal check
        // above, this leaves exactly one pairing for each slope.
        for (int k = 0; k < predictorCount; ++k) {
            if (model->GetPPCMatrix()->GetCell(k, k) == nullptr) {
                RaiseMessage(Msg::kParameterWithoutPredictor, Tags::XML_ELE_PARAM_LIST, Tags::XML_ELE_COV_LIST);
            }
        }
    }

    // For the other two kinds the element is not even looked up; the null pointer makes the loop
    // below do nothing, so a covariance matrix in their documents is ignored.
    DOMElement* pcovMatrix = linear ? GetChildByTag(regression, Tags::XML_ELE_PCOV_MATRIX) : nullptr;
    for (DOMElement* cell = GetFirstChildElt(pcovMatrix); cell != nullptr; cell = GetNextSiblingElt(cell)) {
        const std::string tag = ToString(cell->getTagName());
        if (tag != Tags::XML_ELE_PCOV_CELL) {
            RaiseMessage(Msg::kInvalidNodeExpect, tag, Tags::XML_ELE_PCOV_CELL, Tags::XML_ELE_PCOV_MATRIX);
        }
        const std::string pCol = ToString(GetAttribute(cell, Tags::XML_ATT_PCOV_P_COL));
        const std::string pRow = ToString(GetAttribute(cell, Tags::XML_ATT_PCOV_P_ROW));
        const double value = VerifyDouble(ToString(GetAttribute(cell, Tags::XML_ATT_VALUE)));
        // The matrix keeps itself symmetric: one write sets both cells.
        if (!model->GetPCovMatrix()->SetCell(pCol, pRow, value)) {
            RaiseMessage(Msg::kValueMismatch, pCol, Tags::XML_ATT_PCOV_P_COL, pRow, Tags::XML_ATT_PCOV_P_ROW,
                         Tags::XML_ELE_PCOV_CELL);
        }
    }

    // Comes after the last cell is stored, so that the model finishes its setup with all its
    // tables filled.
    model->FinishSetup();
    log->TraceText(1, "Exit:%s", kTraceName);
    return model.release();
}

// Forwards to the shared helper, passing this translator along. The index is an output, written
// through the reference.
bool RegressionTranslator::FillCateValuesToDataDict(ScoreDictVar* var, const std::string& text, int& index) {
    return FillCategoryValue(*this, var, text, index);
}

} // namespace AkVelmoraScore_820
