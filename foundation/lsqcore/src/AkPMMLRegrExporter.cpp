/*
 * Turns the settings, parameters and estimates of a regression model into the XML elements of a
 * PMML model. The constructor fixes how the flat estimate vector splits into leading thresholds
 * and parameter blocks, collects the active factors and covariates, and builds a name, a label and
 * predictor cells for the parameters. The export methods are const and read that prepared state,
 * so they can be called in any order. The parameter list, the two matrices and the covariance
 * cells refer to one another through the generated parameter names. Finished elements are returned
 * as raw pointers that the caller has to take over.
 */
#include "lsqcore/AkPMMLRegrExporter.h"

#include "AkRegrVarText.h"

#include "statbase/variables/AkContVar.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/stats/AkUniStats.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace ReVero_820 {

namespace P = AkPMMLTags;
using AkCommon_820::AkMV;
using AkXML_820::XMLElement;

using AkRegrVarText::CategoryText;
using AkRegrVarText::VariableName;

namespace {

using ElementPtr = std::unique_ptr<XMLElement>;

// The value text of a covariance cell that stands for a matrix of zeros.
const char kZeroCell[] = "0.0";

// A required numeric attribute is never left out: a value that is not finite gets the schema's
// spelling of it.
void AddRequiredNumber(XMLElement& element, const std::string& name, double value) {
    if (std::isnan(value))
        element.AddAttribute(name, std::string("NaN"));
    else if (std::isinf(value))
        element.AddAttribute(name, std::string(value > 0 ? "INF" : "-INF"));
    else
        element.AddAttribute(name, value);
}

// A required ANOVA value: the missing value is written as the not-a-number literal, which the
// system's readers take back as missing.
void AddRequiredStatistic(XMLElement& element, const std::string& name, double value) {
    if (AkMV::IsMissing(value))
        element.AddAttribute(name, std::string("NaN"));
    else
        AddRequiredNumber(element, name, value);
}

} // namespace

// The member initialisers treat the estimates as one block, which holds for models without several
// target categories. The body then refines the split for the multinomial and ordinal models.
AkPMMLRegrExporter::AkPMMLRegrExporter(const AkRegSettings& settings,
                                       const AkXML_820::AkVarList& variables,
                                       const std::vector<AkRegrParameter>& parameters,
                                       const std::vector<double>& estimates,
                                       const AkBitSet& estimable, const AkBitSet* effectSubset)
    : fSettings(settings),
      fvModelEffects(settings.GetModelEffects()),
      fVariables(variables),
      fvParameters(parameters),
      fvEstimates(estimates),
      fEstimable(estimable),
      fNEstimates(static_cast<int>(estimates.size())),
      fNParamsPerBlock(static_cast<int>(estimates.size())),
      fNLeadingThresholds(0),
      fModelType(settings.GetModelType()),
      fNTargetCategories(0),
      fpTargetEncoder(nullptr) {
    // Only these two model types look up the dependent variable's encoder. For other types
    // TargetText() returns an empty string.
    if (fModelType == REG_MODEL_MULTINOMIAL_LOGISTIC || fModelType == REG_MODEL_ORDINAL_MULTINOMIAL) {
        const AkXML_820::IAkVariable* dependent = variables.GetVarAt(settings.GetDependent());
        if (dependent != nullptr) {
            fNTargetCategories = dependent->GetNumberOfCategories();
            fpTargetEncoder = dependent->GetEncoder();
        }
        const int c = fNTargetCategories;
        // A target with fewer than two categories breaks the writers' guarantee; the estimates
        // are then taken as one block rather than divided by zero.
        if (fModelType == REG_MODEL_MULTINOMIAL_LOGISTIC && c >= 2) {
            // The estimates hold one equal block for each target category but the last. Three
            // categories and 8 estimates give two blocks of 4.
            fNParamsPerBlock = fNEstimates / (c - 1);
        } else if (fModelType == REG_MODEL_ORDINAL_MULTINOMIAL && c >= 2) {
            // An ordinal model has c - 1 thresholds ahead of its other estimates. All but the last
            // of them are counted as leading, and the last one opens the block as its intercept.
            // With 4 categories and 5 estimates, 2 are leading and the block holds 3: one
            // threshold and two further estimates. The min keeps the block size from going
            // negative when there are too few estimates.
            fNLeadingThresholds = std::min(c - 2, fNEstimates);
            fNParamsPerBlock = fNEstimates - fNLeadingThresholds;
        }
    }

    // The subset narrows only the active factor and covariate lists, and with them the mining
    // schema, the predictor lists and the covariate statistics. Parameters are still built for all
    // effects. Its bits are indexes into the settings' effect list.
    if (effectSubset == nullptr) {
        AkModelEffect::GetUsedVariables(fvModelEffects, fvActiveFactors, fvActiveCovariates);
    } else {
        std::vector<AkModelEffect> selected;
        for (std::size_t i = 0; i < fvModelEffects.size(); ++i)
            if (effectSubset->IsIn(static_cast<int>(i)))
                selected.push_back(fvModelEffects[i]);
        AkModelEffect::GetUsedVariables(selected, fvActiveFactors, fvActiveCovariates);
    }

    // This has to come last, since it reads the block sizes set above.
    CreateParameters();
}

AkPMMLRegrExporter::~AkPMMLRegrExporter() = default;

// The number is padded with zeros to seven digits, so 12 becomes P0000012.
std::string AkPMMLRegrExporter::ParamName(int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "P%07d", number);
    return buf;
}

// Builds the readable label and, in parallel, the structured cells that ExportPPMatrix writes
// later. An intercept gets a label but no cells. The factors, categories and nest levels are
// parallel lists, matched by index.
void AkPMMLRegrExporter::BuildParamAttribute(const AkRegrParameter& parameter,
                                             const std::vector<AkModelEffect>& effects,
                                             const AkXML_820::AkVarList& variables,
                                             ParamAttribute& out) {
    out.label.clear();
    out.factorCells.clear();
    out.covariateCells.clear();
    if (parameter.IsIntercept()) {
        out.label = "Intercept";
        return;
    }

    // Factor part, from the deepest nesting level out to level 0.
    const std::vector<int>& factors = parameter.GetFactors();
    const std::vector<int>& categories = parameter.GetCategories();
    const std::vector<int>& levels = parameter.GetFactorNestLevels();
    // Without factors this stays at -1, so the level loop is skipped and the factor part remains
    // empty.
    int highest = -1;
    for (int l : levels)
        highest = std::max(highest, l);
    std::string factorPart;
    int open = 0;
    for (int l = highest; l >= 0; --l) {
        // Each step outwards opens a parenthesis that stays open until the end. With B at level 1
        // and A at level 0 the result is [B=1]([A=2]), and three levels close with two
        // parentheses.
        if (l < highest) {
            factorPart += '(';
            ++open;
        }
        // The separator is reset for each level, so " * " joins only factors of the same level.
        bool first = true;
        for (std::size_t k = 0; k < factors.size(); ++k) {
            if (levels[k] != l)
                continue;
            ParamAttribute::FacAttr cell;
            cell.predictor = VariableName(variables, factors[k]);
            cell.value = CategoryText(variables, factors[k], categories[k]);
            if (!first)
                factorPart += " * ";
            first = false;
            factorPart += '[' + cell.predictor + '=' + cell.value + ']';
            out.factorCells.push_back(cell);
        }
    }
    factorPart.append(static_cast<std::size_t>(open), ')');

    const std::vector<int>& covariates = parameter.GetCovariates();
    if (covariates.empty()) {
        out.label = factorPart;
        return;
    }
    std::string covariatePart;
    for (int cov : covariates) {
        ParamAttribute::CovAttr cell;
        cell.predictor = VariableName(variables, cov);
        cell.power = parameter.GetCovariateMult(cov);
        // A power is spelled out as a product in the label, so X with power 2 reads "X * X". A
        // power below 1 still prints the name once, while the cell keeps the power as it was
        // given.
        for (int m = 0; m < std::max(cell.power, 1); ++m) {
            if (!covariatePart.empty())
                covariatePart += " * ";
            covariatePart += cell.predictor;
        }
        out.covariateCells.push_back(cell);
    }
    if (factorPart.empty()) {
        out.label = covariatePart;
        return;
    }
    const int e = parameter.GetEffectIndex();
    // The effect decides whether the label reads X([A=1]) or [A=1] * X. An effect index outside
    // the list falls back to the second form.
    const bool inParens = e >= 0 && e < static_cast<int>(effects.size()) &&
                          effects[static_cast<std::size_t>(e)].GetFactorsInParens();
    out.label = inParens ? covariatePart + '(' + factorPart + ')' : factorPart + " * " + covariatePart;
}

// Fills fvParamAttributes so that its index matches the index of an estimate within the thresholds
// and the first block. Later multinomial blocks get no entries of their own, because they reuse
// the names of the first block.
void AkPMMLRegrExporter::CreateParameters() {
    fvParamAttributes.clear();
    if (fModelType == REG_MODEL_ORDINAL_MULTINOMIAL) {
        // Leading thresholds share the name of the intercept that opens the block. For 4
        // categories and 5 estimates the names are P0000001 three times, then P0000002 and
        // P0000003, and the target category tells the first three apart.
        ParamAttribute threshold;
        threshold.name = ParamName(1);
        threshold.label = "Intercept";
        fvParamAttributes.assign(static_cast<std::size_t>(fNLeadingThresholds), threshold);
    }
    // The bound by fvParameters keeps the loop inside the list when it is shorter than the
    // estimates suggest.
    const int end = std::min(fNLeadingThresholds + fNParamsPerBlock, static_cast<int>(fvParameters.size()));
    for (int p = fNLeadingThresholds; p < end; ++p) {
        ParamAttribute attribute;
        // Numbering restarts after the leading thresholds, so the first parameter of the block is
        // again number 1.
        attribute.name = ParamName(p + 1 - fNLeadingThresholds);
        BuildParamAttribute(fvParameters[static_cast<std::size_t>(p)], fvModelEffects, fVariables, attribute);
        fvParamAttributes.push_back(std::move(attribute));
    }
}

std::string AkPMMLRegrExporter::VarName(int variable) const { return VariableName(fVariables, variable); }

// Without an encoder the text is empty, so attributes built from it are written with an empty
// value.
std::string AkPMMLRegrExporter::TargetText(int category) const {
    return fpTargetEncoder != nullptr ? fpTargetEncoder->Decode(category) : std::string();
}

// ------------------------------------------------------------------ MiningSchema and lists

XMLElement* AkPMMLRegrExporter::ExportMiningField(int variable, bool isTarget, double importance) const {
    // The importance is written only when it lies in [0, 1], so callers pass an out-of-range or
    // missing value to leave it out.
    XMLElement* field = XMLElement::Create(P::XML_ELE_MININGFIELD);
    if (importance >= 0.0 && importance <= 1.0)
        field->AddAttribute(P::XML_ATT_IMPORTANCE, importance);
    field->AddAttribute(P::XML_ATT_NAME, VarName(variable));
    if (isTarget)
        field->AddAttribute(P::XML_ATT_MININGFIELDUSE, P::XML_VAL_MININGFIELDPRED);
    return field;
}

// The importance vector must hold the factors first and the covariates after them. With 2 factors
// and 3 covariates it needs exactly 5 values, and the first covariate is at index 2. A vector of
// any other size is ignored as a whole, so that no value lands on the wrong field. An offset or
// trials variable of -1 means the model has none.
XMLElement* AkPMMLRegrExporter::ExportMiningSchema(int offsetVariable, int trialsVariable,
                                                   const std::vector<double>* importance) const {
    const std::size_t nFactors = fvActiveFactors.size();
    const bool useImportance =
        importance != nullptr && importance->size() == nFactors + fvActiveCovariates.size();
    // Any value outside [0, 1] (NaN included) writes no importance.
    const double none = AkMV::Missing();

    // The smart pointer frees the partly built element if a later step throws; release() then
    // hands it to the caller. The other builders that use ElementPtr work the same way.
    ElementPtr schema(XMLElement::Create(P::XML_ELE_MININGSCHEMA));
    for (std::size_t i = 0; i < nFactors; ++i)
        schema->AddElement(ExportMiningField(fvActiveFactors[i], false, useImportance ? (*importance)[i] : none));
    for (std::size_t i = 0; i < fvActiveCovariates.size(); ++i)
        schema->AddElement(
            ExportMiningField(fvActiveCovariates[i], false, useImportance ? (*importance)[nFactors + i] : none));
    schema->AddElement(ExportMiningField(fSettings.GetDependent(), true, none));
    if (trialsVariable != -1)
        schema->AddElement(ExportMiningField(trialsVariable, false, none));
    if (offsetVariable != -1)
        schema->AddElement(ExportMiningField(offsetVariable, false, none));
    return schema.release();
}

// Starts after the leading thresholds because they repeat the intercept's name; each parameter
// name is thus listed once.
XMLElement* AkPMMLRegrExporter::ExportParameterList() const {
    ElementPtr list(XMLElement::Create(P::XML_ELE_PARAMETERLIST));
    const int end = std::min(fNLeadingThresholds + fNParamsPerBlock, static_cast<int>(fvParamAttributes.size()));
    for (int p = fNLeadingThresholds; p < end; ++p) {
        const ParamAttribute& a = fvParamAttributes[static_cast<std::size_t>(p)];
        XMLElement* parameter = XMLElement::Create(P::XML_ELE_PARAMETER);
        parameter->AddAttribute(P::XML_ATT_NAME, a.name);
        parameter->AddAttribute(P::XML_ATT_LABEL, a.label);
        list->AddElement(parameter);
    }
    return list.release();
}

void AkPMMLRegrExporter::AddPredictors(const std::vector<int>& variables, XMLElement* list) const {
    if (list == nullptr)
        return;
    for (int v : variables) {
        XMLElement* predictor = XMLElement::Create(P::XML_ELE_PREDICTOR);
        predictor->AddAttribute(P::XML_ATT_NAME, VarName(v));
        list->AddElement(predictor);
    }
}

// Returns null when there are no active factors, so the caller has to check before adding the
// result to a parent.
XMLElement* AkPMMLRegrExporter::ExportFactorList() const {
    if (fvActiveFactors.empty())
        return nullptr;
    XMLElement* list = XMLElement::Create(P::XML_ELE_FACTORLIST);
    AddPredictors(fvActiveFactors, list);
    return list;
}

// As with the factor list, null means that there is nothing to write.
XMLElement* AkPMMLRegrExporter::ExportCovariateList() const {
    if (fvActiveCovariates.empty())
        return nullptr;
    XMLElement* list = XMLElement::Create(P::XML_ELE_COVARIATELIST);
    AddPredictors(fvActiveCovariates, list);
    return list;
}

// ------------------------------------------------------------------ matrices

XMLElement* AkPMMLRegrExporter::ExportPPMatrix() const {
    // Links parameters to predictors with one cell for each predictor a parameter involves. A
    // factor cell carries the category text and a covariate cell the power, so the label "X * X"
    // corresponds to a single cell with value 2. An intercept has no cells and therefore does not
    // appear here.
    ElementPtr matrix(XMLElement::Create(P::XML_ELE_PPMATRIX));
    const int end = std::min(fNLeadingThresholds + fNParamsPerBlock, static_cast<int>(fvParamAttributes.size()));
    for (int p = fNLeadingThresholds; p < end; ++p) {
        const ParamAttribute& a = fvParamAttributes[static_cast<std::size_t>(p)];
        for (const ParamAttribute::FacAttr& f : a.factorCells) {
            XMLElement* cell = XMLElement::Create(P::XML_ELE_PPCELL);
            cell->AddAttribute(P::XML_ATT_VALUE, f.value);
            cell->AddAttribute(P::XML_ATT_PREDICTORNAME, f.predictor);
            cell->AddAttribute(P::XML_ATT_PARAMETERNAME, a.name);
            matrix->AddElement(cell);
        }
        for (const ParamAttribute::CovAttr& c : a.covariateCells) {
            XMLElement* cell = XMLElement::Create(P::XML_ELE_PPCELL);
            cell->AddAttribute(P::XML_ATT_VALUE, static_cast<double>(c.power));
            cell->AddAttribute(P::XML_ATT_PREDICTORNAME, c.predictor);
            cell->AddAttribute(P::XML_ATT_PARAMETERNAME, a.name);
            matrix->AddElement(cell);
        }
    }
    return matrix.release();
}

// Writes the lower triangle with the diagonal, leaving out zeros. The matrix is symmetric, so the
// upper half would only repeat values. Rows and columns follow the order of the estimates, and
// each index is translated into a parameter name and, where the model has them, a target category.
XMLElement* AkPMMLRegrExporter::ExportPCovMatrix(const AkSymMatrix& covariance, AkConst::AkCovbType type,
                                                 bool binaryTarget, int referenceCategory) const {
    ElementPtr matrix(XMLElement::Create(P::XML_ELE_PCOVMATRIX));
    matrix->AddAttribute(P::XML_ATT_TYPE, type == AkConst::COVB_ROBUST ? P::XML_VAL_ROBUST : P::XML_VAL_MODEL);
    // With two categories coded 0 and 1, the estimates belong to the one that is not the
    // reference: reference 1 gives category 0.
    const std::string binaryText = binaryTarget ? TargetText(1 - referenceCategory) : std::string();
    const int nAttributes = static_cast<int>(fvParamAttributes.size());
    // The lower limit of 1 protects the division and remainder below when there are no estimates.
    const int block = std::max(fNParamsPerBlock, 1);
    auto name = [&](int k) -> const std::string& {
        // The lambda returns a reference, so the fallback has to outlive the call; a local string
        // would leave it dangling.
        static const std::string empty;
        return k >= 0 && k < nAttributes ? fvParamAttributes[static_cast<std::size_t>(k)].name : empty;
    };

    // A covariance matrix smaller than the estimate vector is read only as far as it goes.
    const int n = std::min(fNEstimates, covariance.GetNRows());
    bool written = false;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            const double value = covariance.GetElem(i, j);
            // NaN does not compare equal to zero, so such a cell is still written and spelled out
            // by AddRequiredNumber.
            if (value == 0.0)
                continue;
            XMLElement* cell = XMLElement::Create(P::XML_ELE_PCOVCELL);
            // The binary case is tested before the model type, so a two-category target uses the
            // plain index for names even in a multinomial model.
            if (binaryTarget) {
                cell->AddAttribute(P::XML_ATT_TROW, binaryText);
                cell->AddAttribute(P::XML_ATT_TCOL, binaryText);
                cell->AddAttribute(P::XML_ATT_PROW, name(i));
                cell->AddAttribute(P::XML_ATT_PCOL, name(j));
            } else if (fModelType == REG_MODEL_MULTINOMIAL_LOGISTIC) {
                // The quotient selects the target category and the remainder the parameter. With
                // blocks of 4, index 6 is the third parameter of category 1.
                cell->AddAttribute(P::XML_ATT_TROW, TargetText(i / block));
                cell->AddAttribute(P::XML_ATT_TCOL, TargetText(j / block));
                cell->AddAttribute(P::XML_ATT_PROW, name(i % block));
                cell->AddAttribute(P::XML_ATT_PCOL, name(j % block));
            } else if (fModelType == REG_MODEL_ORDINAL_MULTINOMIAL) {
                // Only thresholds belong to a target category. With 4 categories these are the
                // indexes 0 to 2; later estimates apply to all categories and carry none.
                if (i <= fNTargetCategories - 2)
                    cell->AddAttribute(P::XML_ATT_TROW, TargetText(i));
                if (j <= fNTargetCategories - 2)
                    cell->AddAttribute(P::XML_ATT_TCOL, TargetText(j));
                cell->AddAttribute(P::XML_ATT_PROW, name(i));
                cell->AddAttribute(P::XML_ATT_PCOL, name(j));
            } else {
                cell->AddAttribute(P::XML_ATT_PROW, name(i));
                cell->AddAttribute(P::XML_ATT_PCOL, name(j));
            }
            AddRequiredNumber(*cell, P::XML_ATT_VALUE, value);
            matrix->AddElement(cell);
            written = true;
        }
    }

    // If all values were zero, or there were no rows at all, a single cell for the first parameter
    // stands for the whole matrix, so the element is never left empty.
    if (!written) {
        XMLElement* cell = XMLElement::Create(P::XML_ELE_PCOVCELL);
        cell->AddAttribute(P::XML_ATT_PROW, name(0));
        cell->AddAttribute(P::XML_ATT_PCOL, name(0));
        cell->AddAttribute(P::XML_ATT_VALUE, std::string(kZeroCell));
        if (binaryTarget) {
            cell->AddAttribute(P::XML_ATT_TROW, binaryText);
            cell->AddAttribute(P::XML_ATT_TCOL, binaryText);
        } else if (fModelType == REG_MODEL_MULTINOMIAL_LOGISTIC || fModelType == REG_MODEL_ORDINAL_MULTINOMIAL) {
            cell->AddAttribute(P::XML_ATT_TROW, TargetText(0));
            cell->AddAttribute(P::XML_ATT_TCOL, TargetText(0));
        }
        matrix->AddElement(cell);
    }
    return matrix.release();
}

// Writes one cell for each estimate, zeros included, using the same translation of indexes into
// names and categories as ExportPCovMatrix. The two must stay in step, or a covariance would refer
// to a different parameter than its estimate.
XMLElement* AkPMMLRegrExporter::ExportParamMatrix(bool binaryTarget, int referenceCategory) const {
    ElementPtr matrix(XMLElement::Create(P::XML_ELE_PARAMMATRIX));
    const std::string binaryText = binaryTarget ? TargetText(1 - referenceCategory) : std::string();
    const int nAttributes = static_cast<int>(fvParamAttributes.size());
    const int block = std::max(fNParamsPerBlock, 1);
    for (int b = 0; b < fNEstimates; ++b) {
        XMLElement* cell = XMLElement::Create(P::XML_ELE_PCELL);
        int k = b;
        if (binaryTarget) {
            cell->AddAttribute(P::XML_ATT_TARGETCATEGORY, binaryText);
        } else if (fModelType == REG_MODEL_MULTINOMIAL_LOGISTIC) {
            cell->AddAttribute(P::XML_ATT_TARGETCATEGORY, TargetText(b / block));
            k = b % block;
        } else if (fModelType == REG_MODEL_ORDINAL_MULTINOMIAL) {
            // The same threshold limit as in the covariance matrix: with 4 categories, b = 0, 1
            // and 2 get a category.
            if (b + 1 < fNTargetCategories)
                cell->AddAttribute(P::XML_ATT_TARGETCATEGORY, TargetText(b));
        }
        // An index beyond the prepared attributes gives an empty name, so the estimate itself is
        // still written.
        cell->AddAttribute(P::XML_ATT_PARAMETERNAME,
                           k < nAttributes ? fvParamAttributes[static_cast<std::size_t>(k)].name : std::string());
        AddRequiredNumber(*cell, P::XML_ATT_BETA, fvEstimates[static_cast<std::size_t>(b)]);
        // Degrees of freedom are 1 for an estimable parameter and 0 for one that is not.
        cell->AddAttribute(P::XML_ATT_DF, fEstimable.IsIn(b) ? 1.0 : 0.0);
        matrix->AddElement(cell);
    }
    return matrix.release();
}

// ------------------------------------------------------------------ ModelStats

void AkPMMLRegrExporter::ExportAttributeValue(XMLElement* element, const std::string& name, double value) const {
    // For optional attributes: a missing value leaves the attribute out, in contrast to
    // AddRequiredStatistic, which writes NaN.
    if (element == nullptr || AkMV::IsMissing(value))
        return;
    element->AddAttribute(name, value);
}

void AkPMMLRegrExporter::ExportAttributeValue(XMLElement* element, const std::string& name, double value,
                                              bool fixedPoint) const {
    // The plain overload already skips null elements and missing values, so only the fixed-point
    // path repeats that check.
    if (!fixedPoint) {
        ExportAttributeValue(element, name, value);
        return;
    }
    if (element == nullptr || AkMV::IsMissing(value))
        return;
    element->AddAttribute(name, value, true);
}

// Adds three rows to the table in the order Model, Error, Total. F and the p-value belong to the
// model row only, and the total row has no mean square. A null table or null input adds nothing.
void AkPMMLRegrExporter::ExportModelAnova(const AkRegANOVA* anova, XMLElement* anovaElement) const {
    if (anova == nullptr || anovaElement == nullptr)
        return;
    // Sums of squares and degrees of freedom are required by the schema; the other values are
    // left out when missing.
    XMLElement* model = XMLElement::Create(P::XML_ELE_MODELANOVAROW);
    model->AddAttribute(P::XML_ATT_TYPE, std::string("Model"));
    AddRequiredStatistic(*model, P::XML_ATT_SUMOFSQUARES, anova->modelSS);
    AddRequiredStatistic(*model, P::XML_ATT_DEGREEESOFREEDOM, anova->modelDF);
    ExportAttributeValue(model, P::XML_ATT_MEANSOFSQUARES, anova->modelMS);
    ExportAttributeValue(model, P::XML_ATT_FVALUE, anova->F);
    ExportAttributeValue(model, P::XML_ATT_PVALUE, anova->pValue, true);
    anovaElement->AddElement(model);

    XMLElement* error = XMLElement::Create(P::XML_ELE_MODELANOVAROW);
    error->AddAttribute(P::XML_ATT_TYPE, std::string("Error"));
    AddRequiredStatistic(*error, P::XML_ATT_SUMOFSQUARES, anova->errorSS);
    AddRequiredStatistic(*error, P::XML_ATT_DEGREEESOFREEDOM, anova->errorDF);
    ExportAttributeValue(error, P::XML_ATT_MEANSOFSQUARES, anova->errorMS);
    anovaElement->AddElement(error);

    XMLElement* total = XMLElement::Create(P::XML_ELE_MODELANOVAROW);
    total->AddAttribute(P::XML_ATT_TYPE, std::string("Total"));
    AddRequiredStatistic(*total, P::XML_ATT_SUMOFSQUARES, anova->totalSS);
    AddRequiredStatistic(*total, P::XML_ATT_DEGREEESOFREEDOM, anova->totalDF);
    anovaElement->AddElement(total);
}

// Collects the ANOVA table under the dependent variable and one statistics element for each active
// covariate. Both parts are optional, so the returned element can be without children.
XMLElement* AkPMMLRegrExporter::ExportModelStats(const std::vector<double>& covariateMeans, double caseCount,
                                                 const AkRegANOVA* anova) const {
    ElementPtr stats(XMLElement::Create(P::XML_ELE_MODELSTATS));
    if (anova != nullptr) {
        XMLElement* dependent = XMLElement::Create(P::XML_ELE_UNIVARIATESTATS);
        dependent->AddAttribute(P::XML_ATT_FIELD, VarName(fSettings.GetDependent()));
        XMLElement* table = XMLElement::Create(P::XML_ELE_MODELANOVA);
        ExportModelAnova(anova, table);
        dependent->AddElement(table);
        stats->AddElement(dependent);
    }

    if (!fvActiveCovariates.empty()) {
        AkCommon_820::AkPMMLExporter base(nullptr);
        const std::vector<int>& settingsCovariates = fSettings.GetCovariates();
        const std::vector<double> none;
        for (int cov : fvActiveCovariates) {
            double mean = AkMV::Missing();
            // Means are stored in the order of the settings' covariate list, which can be longer
            // than the active one. With settings {4, 6, 9} and only 9 active, the mean is at
            // position 2, not 0. A covariate that is not found, or has no mean at its position,
            // keeps the missing value.
            const auto it = std::find(settingsCovariates.begin(), settingsCovariates.end(), cov);
            const std::size_t position = static_cast<std::size_t>(it - settingsCovariates.begin());
            if (it != settingsCovariates.end() && position < covariateMeans.size())
                mean = covariateMeans[position];
            double min = AkMV::Missing();
            double max = AkMV::Missing();
            // The cast gives null for a variable of another kind, and the range then stays
            // missing.
            if (const auto* cont = dynamic_cast<const AkXML_820::AkContVar*>(fVariables.GetVarAt(cov))) {
                min = cont->GetMin();
                max = cont->GetMax();
            }
            const AkXML_820::AkUniStats record(VarName(cov), caseCount,
                                               AkXML_820::AkUniStats::SummStats(min, max, mean, AkMV::Missing()),
                                               none, none);
            XMLElement* element = nullptr;
            const AkCommon_820::AkStatus status = base.ExportUniStats(record, element);
            // The element is ours until it has been added to the parent, so it is deleted when the
            // export fails; deleting a null pointer does nothing.
            if (status.IsOK() && element != nullptr)
                stats->AddElement(element);
            else
                delete element;
        }
    }
    return stats.release();
}

} // namespace ReVero_820
