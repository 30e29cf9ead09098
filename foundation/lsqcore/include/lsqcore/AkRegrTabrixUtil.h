#ifndef LSQCORE_AKREGRTABRIXUTIL_H
#define LSQCORE_AKREGRTABRIXUTIL_H

#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegSettings.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/XMLElement.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// Builds the Tabrix elements that describe regression parameter estimates: one
// "ParameterStats" per parameter with its statistics and label, optionally with a
// "RegressionParameter" child that spells out its covariates and factor levels. Parameters are
// named "P%07d" from 1 in parameter order, as in the PMML documents of the same model.
//
// Every operation returns new elements owned by the caller. Numeric attributes are written with
// 15 significant digits in the classic locale and left out when missing (or not finite).
class AkRegrTabrixUtil {
public:
    virtual ~AkRegrTabrixUtil();

    // "ParameterStats": paramName ("P%07d" of number), paramLabel (when label is not null),
    // estimate, stdError, sig, tTest, chiSquare, df, confIntervalLower, confIntervalUpper; then
    // the effect size statistics when the effect size is known.
    static AkXML_820::XMLElement* CreateElemParamStats(const AkRegrParameterStats& stats, int number,
                                                       const std::string* label);
    // "ParameterStats": paramName, estimate, expEstimate (with the exponentiated-values flag),
    // stdError, sig, tTest (from the Wald chi-square field), zTest, confIntervalLower,
    // confIntervalUpper, isRedundant ("true" only), expCILower, expCIUpper; then the effect size
    // statistics.
    static AkXML_820::XMLElement* CreateElemParamStats(const AkRegrParameterStats& stats, const std::string& name,
                                                       const bool& redundant);

    // For each used statistics entry (parameter index not -1) among the first parameters.size()
    // entries: the entry and the label of its parameter, built as the PMML writer labels
    // parameters.
    static void GetParamLables(const std::vector<AkRegrParameterStats>& stats, const AkRegSettings& settings,
                               const AkXML_820::AkVarList& variables, const std::vector<AkRegrParameter>& parameters,
                               std::vector<std::string>& labels, std::vector<AkRegrParameterStats>& usedStats);

    // Without regression parameters: one labelled element per used statistics entry, numbered
    // from 1. With them: one named element per parameter, with its effect index, label and
    // "RegressionParameter" (or, with targetParameters, the target category of a parameter
    // outside the model effects).
    static void CreateAllElemParamStats(const std::vector<AkRegrParameterStats>& stats, const AkRegSettings& settings,
                                        const AkXML_820::AkVarList& variables,
                                        const std::vector<AkRegrParameter>& parameters,
                                        std::vector<AkXML_820::XMLElement*>& elements, bool withRegressionParameters,
                                        bool targetParameters);
    // The same elements added in order under parent.
    static void AddAllElemParamStats(const std::vector<AkRegrParameterStats>& stats, const AkRegSettings& settings,
                                     const AkXML_820::AkVarList& variables,
                                     const std::vector<AkRegrParameter>& parameters, AkXML_820::XMLElement& parent,
                                     bool withRegressionParameters, bool targetParameters);
    // "ParameterEstimates" with attributeName = attributeValue, firstChild (when not null; owned
    // from then on), then the elements with regression parameters.
    static AkXML_820::XMLElement* CreateParameterEstimates(const std::vector<AkRegrParameterStats>& stats,
                                                           const AkRegSettings& settings,
                                                           const AkXML_820::AkVarList& variables,
                                                           const std::vector<AkRegrParameter>& parameters,
                                                           const std::string& attributeName,
                                                           const std::string& attributeValue,
                                                           AkXML_820::XMLElement* firstChild, bool targetParameters);

    // "RegressionParameter" of a parameter, its covariates and factors in the order its effect
    // was specified; label receives the compact label (x*x*[A=a1], A=a1 for a lone factor).
    static AkXML_820::XMLElement* CreateRegrParam(const std::vector<AkModelEffect>& effects,
                                                  const AkRegrParameter& parameter,
                                                  const AkXML_820::AkVarList& variables, std::string& label);
    // "RegressionParameter" with one Factor naming the target category of a parameter outside
    // the model effects (label "y=value"); null (label empty) for any other parameter.
    static AkXML_820::XMLElement* CreateRegrParamForTarget(int dependent, const AkRegrParameter& parameter,
                                                           const AkXML_820::AkVarList& variables, std::string& label);

    // Reorders lists of two or more entries to follow order (the last position of a variable
    // listed twice). A list with a variable that order does not hold stays as it is.
    static void SortCovAndFactor(const std::vector<int>& order, std::vector<int>& covariates,
                                 std::vector<int>& factors);
    // Reorders categories and nesting levels (parallel to factors) to follow sortedFactors.
    static void SortFactorCatAndNestLevel(const std::vector<int>& sortedFactors, const std::vector<int>& factors,
                                          std::vector<int>& categories, std::vector<int>& nestLevels);
    // One flag per factor: true where the factor opens a parenthesis. Depth = highest level
    // (+ 1 when the factors are in parentheses) - level; the first flag is depth >= 1, each
    // later one a change of depth.
    static void TransferNest(bool factorsInParens, const std::vector<int>& nestLevels, std::vector<bool>& nested);
};

} // namespace ReVero_820

#endif
