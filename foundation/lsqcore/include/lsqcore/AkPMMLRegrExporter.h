#ifndef LSQCORE_AKPMMLREGREXPORTER_H
#define LSQCORE_AKPMMLREGREXPORTER_H

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegANOVA.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkConst.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/xml/XMLElement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ReVero_820 {

// Writes the parameter-dependent parts of a PMML GeneralRegressionModel: the mining schema, the
// model statistics, the parameter list, the factor and covariate lists, the predictor-to-parameter
// matrix, the parameter covariance matrix and the parameter matrix. A model writer creates the
// GeneralRegressionModel element itself, asks for the parts in the order the schema requires and
// attaches each returned element; every part is a new tree owned by the caller.
//
// The exporter keeps references to the settings, variable list, parameters, estimates and
// estimable set: they must outlive it and stay unchanged. Everything the parts need is computed
// by the constructor; the export operations may be called in any order and repeatedly.
//
// Model types (the settings' GetModelType): 0 one parameter per estimate; 1 one block of
// parameters per non-reference target category (the PMML parameters are those of the first
// block); 2 ordinal, with one extra threshold estimate per target category but the last two,
// named like the intercept, before the regular parameters.
//
// Numbers are written with 15 significant digits in the classic locale. Required numeric
// attributes (beta, a covariance value, the sums of squares and degrees of freedom of an ANOVA
// row) are always written: a value that is not finite as "NaN", "INF" or "-INF", and a missing
// ANOVA value as "NaN", the forms the schema accepts and the system's readers take back as the
// value (NaN as the missing value). Optional numeric attributes are left out when missing.
class AkPMMLRegrExporter {
public:
    // One PMML parameter: its name ("P%07d" from 1), readable label and the cells of the
    // predictor-to-parameter matrix.
    struct ParamAttribute {
        struct FacAttr {
            std::string predictor;  // variable name
            std::string value;      // category value text
        };
        struct CovAttr {
            std::string predictor;  // variable name
            int32_t power = 0;
        };
        std::string name;
        std::string label;
        std::vector<FacAttr> factorCells;
        std::vector<CovAttr> covariateCells;
    };

    // effectSubset selects the effects (bit i for effect i) whose variables form the active
    // factors and covariates; null means all effects. parameters must be as long as estimates.
    AkPMMLRegrExporter(const AkRegSettings& settings, const AkXML_820::AkVarList& variables,
                       const std::vector<AkRegrParameter>& parameters,
                       const std::vector<double>& estimates, const AkBitSet& estimable,
                       const AkBitSet* effectSubset);
    virtual ~AkPMMLRegrExporter();
    AkPMMLRegrExporter(const AkPMMLRegrExporter&) = delete;
    AkPMMLRegrExporter& operator=(const AkPMMLRegrExporter&) = delete;

    const std::vector<int>& GetActiveFactors() const { return fvActiveFactors; }
    const std::vector<int>& GetActiveCovariates() const { return fvActiveCovariates; }
    const std::vector<ParamAttribute>& GetParamInfo() const { return fvParamAttributes; }

    // MiningSchema: the active factors, the active covariates, the dependent (predicted), then
    // the trials and the offset variable (each left out when -1). importance, when given with
    // one entry per active factor and covariate, gives their importance; values outside [0, 1]
    // are left out.
    AkXML_820::XMLElement* ExportMiningSchema(int offsetVariable, int trialsVariable,
                                              const std::vector<double>* importance) const;
    // ParameterList; written even when empty.
    AkXML_820::XMLElement* ExportParameterList() const;
    // FactorList or CovariateList of the active variables; null when there is none.
    AkXML_820::XMLElement* ExportFactorList() const;
    AkXML_820::XMLElement* ExportCovariateList() const;
    // PPMatrix; written even when empty.
    AkXML_820::XMLElement* ExportPPMatrix() const;
    // PCovMatrix of the lower triangle's non-zero cells; one "0.0" cell when all are zero.
    // binaryTarget: one categorical dependent with a binomial distribution; referenceCategory
    // is the index of the dependent's reference category.
    AkXML_820::XMLElement* ExportPCovMatrix(const AkSymMatrix& covariance, AkConst::AkCovbType type,
                                            bool binaryTarget, int referenceCategory) const;
    // ParamMatrix: one PCell per estimate.
    AkXML_820::XMLElement* ExportParamMatrix(bool binaryTarget, int referenceCategory) const;
    // ModelStats: the ANOVA table (when given) under a UnivariateStats of the dependent, then
    // one UnivariateStats per active covariate. covariateMeans is indexed like the settings'
    // covariates.
    AkXML_820::XMLElement* ExportModelStats(const std::vector<double>& covariateMeans,
                                            double caseCount, const AkRegANOVA* anova) const;

    // The parts' building blocks.
    AkXML_820::XMLElement* ExportMiningField(int variable, bool isTarget, double importance) const;
    // One "Predictor" per variable into the list.
    void AddPredictors(const std::vector<int>& variables, AkXML_820::XMLElement* list) const;
    // The Model, Error and Total rows into the Anova element.
    void ExportModelAnova(const AkRegANOVA* anova, AkXML_820::XMLElement* anovaElement) const;
    // Adds the numeric attribute unless the element is null or the value missing.
    void ExportAttributeValue(AkXML_820::XMLElement* element, const std::string& name,
                              double value) const;
    void ExportAttributeValue(AkXML_820::XMLElement* element, const std::string& name, double value,
                              bool fixedPoint) const;

    // The label and the cells of one parameter (name untouched): "Intercept"; factor pieces
    // "[name=value]" joined by " * " level by level from the deepest, each level below the
    // deepest opening a parenthesis closed at the end; covariate names repeated by their power
    // and joined by " * "; covariates + "(" + factors + ")" when the parameter's effect writes
    // its factors in parentheses, else factors + " * " + covariates. The Tabrix parameter
    // tables label parameters with the same text.
    static void BuildParamAttribute(const AkRegrParameter& parameter,
                                    const std::vector<AkModelEffect>& effects,
                                    const AkXML_820::AkVarList& variables, ParamAttribute& out);

    // "P%07d" of the number.
    static std::string ParamName(int number);

protected:
    // Fills the parameter attributes; called by the constructor.
    void CreateParameters();

private:
    std::string VarName(int variable) const;
    std::string TargetText(int category) const;

    const AkRegSettings& fSettings;
    const std::vector<AkModelEffect>& fvModelEffects;
    std::vector<int> fvActiveFactors;
    std::vector<int> fvActiveCovariates;
    const AkXML_820::AkVarList& fVariables;
    const std::vector<AkRegrParameter>& fvParameters;
    const std::vector<double>& fvEstimates;
    const AkBitSet& fEstimable;
    std::vector<ParamAttribute> fvParamAttributes;
    int fNEstimates;
    int fNParamsPerBlock;
    int fNLeadingThresholds;
    int fModelType;
    int fNTargetCategories;
    const AkXML_820::IAkEncoder* fpTargetEncoder;
};

} // namespace ReVero_820

#endif
