/*
 * Builds the XML elements that describe parameter estimates for output tables, including a
 * readable label for each parameter. One path keeps the statistics that point at a valid parameter
 * and writes them flat with labels; the other pairs statistics and parameters by position and adds
 * a nested description of the covariates and factors involved. For that description, variables are
 * first put in the order of the model effect, then categories and nesting levels are realigned to
 * match, and finally the levels become flags that say where a parenthesis opens. Finished elements
 * are handed to their parent element.
 */
#include "lsqcore/AkRegrTabrixUtil.h"

#include "AkRegrVarText.h"

#include "lsqcore/AkPMMLRegrExporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/core/AkPower.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <memory>

namespace ReVero_820 {

namespace P = AkPMMLTags;
namespace T = AkTabrixTags;
using AkCommon_820::AkMV;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;

using AkRegrVarText::CategoryText;
using AkRegrVarText::VariableName;

namespace {

// A missing value leaves the attribute out altogether, so readers of the XML must treat these
// attributes as optional.
void AddIfKnown(XMLElement& element, const std::string& name, double value) {
    if (!AkMV::IsMissing(value))
        element.AddAttribute(name, value);
}

// The effect size decides for the whole group: when it is missing, its bounds are not written
// either.
void AddEffectSize(XMLElement& element, const AkRegrParameterStats& stats) {
    if (AkMV::IsMissing(stats.effectSize))
        return;
    element.AddElement(AkTabrixUtil::CreateElemStatistic(T::XML_VAL_EFFECTSIZE, stats.effectSize));
    element.AddElement(AkTabrixUtil::CreateElemStatistic(T::XML_VAL_LOWERCIEFFECTSIZE, stats.effectSizeLower));
    element.AddElement(AkTabrixUtil::CreateElemStatistic(T::XML_VAL_UPPERCIEFFECTSIZE, stats.effectSizeUpper));
}

// The last position of the variable in order, -1 when absent.
int LastPosition(const std::vector<int>& order, int variable) {
    // The index is unsigned, so the loop counts from size down to 1 and reads at k - 1; counting
    // down to 0 inclusive would wrap around.
    for (std::size_t k = order.size(); k > 0; --k)
        if (order[k - 1] == variable)
            return static_cast<int>(k - 1);
    return -1;
}

// Replaces the entries by their positions in the order, sorts those and reads the variables back.
// With order {7, 3, 5}, the list {5, 7} has positions {2, 0}, sorted {0, 2}, and becomes {7, 5}.
void SortByOrder(const std::vector<int>& order, std::vector<int>& list) {
    if (list.size() < 2)
        return;
    std::vector<int> positions;
    positions.reserve(list.size());
    for (int v : list) {
        const int p = LastPosition(order, v);
        // A variable missing from the order ends the sort before anything is written, so the list
        // keeps its original sequence.
        if (p < 0)
            return;
        positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end());
    for (std::size_t k = 0; k < list.size(); ++k)
        list[k] = order[static_cast<std::size_t>(positions[k])];
}

} // namespace

AkRegrTabrixUtil::~AkRegrTabrixUtil() = default;

// The parameter name is made from the number, and a null label leaves the label attribute out.
// This is the flat form, without exponentiated values or a redundancy mark.
XMLElement* AkRegrTabrixUtil::CreateElemParamStats(const AkRegrParameterStats& stats, int number,
                                                   const std::string* label) {
    XMLElement* e = XMLElement::Create(T::XML_ELE_PARAMSTATS);
    e->AddAttribute(T::XML_ATT_PARAMNAME, AkPMMLRegrExporter::ParamName(number));
    if (label != nullptr)
        e->AddAttribute(T::XML_ATT_PARAMLABEL, *label);
    AddIfKnown(*e, T::XML_ATT_ESTIMATE, stats.estimate);
    AddIfKnown(*e, T::XML_ATT_STDERROR, stats.stdError);
    AddIfKnown(*e, T::XML_ATT_SIG, stats.sig);
    AddIfKnown(*e, T::XML_ATT_TTEST, stats.tStat);
    AddIfKnown(*e, T::XML_ATT_CHISQUARE, stats.waldChiSquare);
    AddIfKnown(*e, P::XML_ATT_DF, stats.df);
    AddIfKnown(*e, T::XML_ATT_CONFINTERVALLOWER, stats.confLower);
    AddIfKnown(*e, T::XML_ATT_CONFINTERVALUPPER, stats.confUpper);
    AddEffectSize(*e, stats);
    return e;
}

// This form takes a ready name and can add the exponentiated estimate, its bounds and the
// redundancy mark. The mark is written only when true, so its absence means not redundant.
XMLElement* AkRegrTabrixUtil::CreateElemParamStats(const AkRegrParameterStats& stats, const std::string& name,
                                                   const bool& redundant) {
    XMLElement* e = XMLElement::Create(T::XML_ELE_PARAMSTATS);
    e->AddAttribute(T::XML_ATT_PARAMNAME, name);
    // The exponentiated estimate of an unknown estimate is unknown as well.
    if (!AkMV::IsMissing(stats.estimate)) {
        e->AddAttribute(T::XML_ATT_ESTIMATE, stats.estimate);
        if (stats.expValues) {
            // Starting from missing means that the attribute is written only if the call stores a
            // known value.
            double exp = AkMV::Missing();
            AkPower::Exponent(stats.estimate, exp);
            AddIfKnown(*e, T::XML_ATT_EXPESTIMATE, exp);
        }
    }
    AddIfKnown(*e, T::XML_ATT_STDERROR, stats.stdError);
    AddIfKnown(*e, T::XML_ATT_SIG, stats.sig);
    // The mixed-model builder keeps its t statistic in the Wald chi-square field.
    AddIfKnown(*e, T::XML_ATT_TTEST, stats.waldChiSquare);
    AddIfKnown(*e, T::XML_ATT_ZTEST, stats.zStat);
    AddIfKnown(*e, T::XML_ATT_CONFINTERVALLOWER, stats.confLower);
    AddIfKnown(*e, T::XML_ATT_CONFINTERVALUPPER, stats.confUpper);
    if (redundant)
        e->AddAttribute(T::XML_ATT_ISREDUNDANT, std::string("true"));
    AddIfKnown(*e, T::XML_ATT_EXPCILOWER, stats.expLower);
    AddIfKnown(*e, T::XML_ATT_EXPCIUPPER, stats.expUpper);
    AddEffectSize(*e, stats);
    return e;
}

// Fills two parallel outputs, a label and a copy of the statistics for each entry kept. The
// parameter is chosen by paramIndex and not by loop position. With 3 parameters and paramIndex
// values 2, -1 and 0, the second entry is dropped and the labels describe parameters 2 and 0.
void AkRegrTabrixUtil::GetParamLables(const std::vector<AkRegrParameterStats>& stats, const AkRegSettings& settings,
                                      const AkXML_820::AkVarList& variables,
                                      const std::vector<AkRegrParameter>& parameters,
                                      std::vector<std::string>& labels, std::vector<AkRegrParameterStats>& usedStats) {
    labels.clear();
    usedStats.clear();
    // No more statistics are examined than there are parameters.
    const std::size_t n = std::min(parameters.size(), stats.size());
    AkPMMLRegrExporter::ParamAttribute attribute;
    for (std::size_t i = 0; i < n; ++i) {
        const int p = stats[i].paramIndex;
        if (p < 0 || static_cast<std::size_t>(p) >= parameters.size())
            continue;
        AkPMMLRegrExporter::BuildParamAttribute(parameters[static_cast<std::size_t>(p)], settings.GetModelEffects(),
                                                variables, attribute);
        usedStats.push_back(stats[i]);
        labels.push_back(attribute.label);
    }
}

// Fills the list with new elements, which the caller has to attach or release. Without regression
// parameters the entries are filtered through GetParamLables; with them, entry i of the statistics
// is paired with parameter i and paramIndex is not consulted.
void AkRegrTabrixUtil::CreateAllElemParamStats(const std::vector<AkRegrParameterStats>& stats,
                                               const AkRegSettings& settings, const AkXML_820::AkVarList& variables,
                                               const std::vector<AkRegrParameter>& parameters,
                                               std::vector<XMLElement*>& elements, bool withRegressionParameters,
                                               bool targetParameters) {
    if (!withRegressionParameters) {
        std::vector<std::string> labels;
        std::vector<AkRegrParameterStats> used;
        GetParamLables(stats, settings, variables, parameters, labels, used);
        elements.resize(used.size());
        for (std::size_t k = 0; k < used.size(); ++k)
            elements[k] = CreateElemParamStats(used[k], static_cast<int>(k + 1), &labels[k]);
        return;
    }

    const std::size_t n = std::min(parameters.size(), stats.size());
    elements.assign(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const AkRegrParameter& parameter = parameters[i];
        XMLElement* e =
            CreateElemParamStats(stats[i], AkPMMLRegrExporter::ParamName(static_cast<int>(i + 1)), stats[i].redundant);
        std::string label;
        XMLElement* regression = nullptr;
        const int effect = parameter.GetEffectIndex();
        // A valid effect index gets the index statistic and a description from the model effects.
        // A negative one is read as a category of the dependent when targetParameters is set, and
        // otherwise goes to CreateRegrParam, which then finds no variables to name.
        if (effect >= 0) {
            e->AddElement(AkTabrixUtil::CreateElemStatistic(T::XML_VAL_FIXEDEFFECTINDEX, std::to_string(effect)));
            regression = CreateRegrParam(settings.GetModelEffects(), parameter, variables, label);
        } else if (targetParameters) {
            regression = CreateRegrParamForTarget(settings.GetDependent(), parameter, variables, label);
        } else {
            regression = CreateRegrParam(settings.GetModelEffects(), parameter, variables, label);
        }
        if (!label.empty())
            e->AddAttribute(T::XML_ATT_PARAMLABEL, label);
        // CreateRegrParamForTarget returns null for a parameter without a target category, and the
        // entry then has neither label nor description.
        if (regression != nullptr)
            e->AddElement(regression);
        elements[i] = e;
    }
}

// Attaches the elements to the parent in the order of the list, which follows the order of the
// statistics.
void AkRegrTabrixUtil::AddAllElemParamStats(const std::vector<AkRegrParameterStats>& stats,
                                            const AkRegSettings& settings, const AkXML_820::AkVarList& variables,
                                            const std::vector<AkRegrParameter>& parameters, XMLElement& parent,
                                            bool withRegressionParameters, bool targetParameters) {
    std::vector<XMLElement*> elements;
    CreateAllElemParamStats(stats, settings, variables, parameters, elements, withRegressionParameters,
                            targetParameters);
    for (XMLElement* e : elements)
        parent.AddElement(e);
}

// The first child, if given, is attached ahead of the parameter entries. It becomes part of the
// returned element, so the caller should not attach it elsewhere.
XMLElement* AkRegrTabrixUtil::CreateParameterEstimates(const std::vector<AkRegrParameterStats>& stats,
                                                       const AkRegSettings& settings,
                                                       const AkXML_820::AkVarList& variables,
                                                       const std::vector<AkRegrParameter>& parameters,
                                                       const std::string& attributeName,
                                                       const std::string& attributeValue, XMLElement* firstChild,
                                                       bool targetParameters) {
    XMLElement* e = XMLElement::Create(T::XML_ELE_PARAMESTIMATES);
    e->AddAttribute(attributeName, attributeValue);
    if (firstChild != nullptr)
        e->AddElement(firstChild);
    AddAllElemParamStats(stats, settings, variables, parameters, *e, true, targetParameters);
    return e;
}

// Builds the label and the matching element from the same name lists, so the two always agree on
// order. An effect index outside the effects leaves those lists empty, which gives an empty label.
XMLElement* AkRegrTabrixUtil::CreateRegrParam(const std::vector<AkModelEffect>& effects,
                                              const AkRegrParameter& parameter,
                                              const AkXML_820::AkVarList& variables, std::string& label) {
    std::vector<std::string> covNames;
    std::vector<int> covPowers;
    std::vector<std::string> facNames;
    std::vector<std::string> facValues;
    std::vector<bool> nested;

    const int e = parameter.GetEffectIndex();
    if (e >= 0 && e < static_cast<int>(effects.size())) {
        const AkModelEffect& effect = effects[static_cast<std::size_t>(e)];
        const std::vector<int> order = effect.GetVarsIndicesForTheEffectInSetting();
        std::vector<int> covariates = parameter.GetCovariates();
        std::vector<int> factors = parameter.GetFactors();
        // Copies are sorted, so the parameter itself keeps its own order, which the realignment of
        // categories below depends on.
        SortCovAndFactor(order, covariates, factors);
        for (int cov : covariates) {
            covNames.push_back(VariableName(variables, cov));
            // The power is looked up by variable after sorting, so covariates need no realignment
            // of their own.
            covPowers.push_back(parameter.GetCovariateMult(cov));
        }
        if (!factors.empty()) {
            std::vector<int> categories = parameter.GetCategories();
            std::vector<int> levels = parameter.GetFactorNestLevels();
            // Only the factor list has been sorted so far. Without this step, categories and
            // levels would still follow the parameter's order and be paired with the wrong
            // factors.
            SortFactorCatAndNestLevel(factors, parameter.GetFactors(), categories, levels);
            for (std::size_t k = 0; k < factors.size(); ++k) {
                facNames.push_back(VariableName(variables, factors[k]));
                facValues.push_back(CategoryText(variables, factors[k], categories[k]));
            }
            TransferNest(effect.GetFactorsInParens(), levels, nested);
        }
    }

    // A covariate is repeated once for each power. Covariate x with power 2 and a factor g at
    // category 1 that is not nested give "x*x*[g=1]".
    std::string text;
    for (std::size_t c = 0; c < covNames.size(); ++c) {
        for (int m = 0; m < covPowers[c]; ++m) {
            text += covNames[c];
            text += '*';
        }
    }
    // Removes the star that follows the last covariate; the factor loop adds its own separator.
    if (!text.empty())
        text.pop_back();
    // A factor on its own is written plainly, as in "g=1", without brackets and whatever its
    // nesting flag says.
    if (facNames.size() == 1 && covNames.empty()) {
        text = facNames[0] + '=' + facValues[0];
    } else {
        int open = 0;
        for (std::size_t k = 0; k < facNames.size(); ++k) {
            // A nested factor opens a parenthesis in place of a star, and all of them are closed
            // together at the end. Covariate x with factors a and b flagged {true, false} gives
            // "x([a=1]*[b=2])".
            if (nested[k]) {
                text += '(';
                ++open;
            } else if (k > 0 || !covNames.empty()) {
                text += '*';
            }
            text += '[' + facNames[k] + '=' + facValues[k] + ']';
        }
        text.append(static_cast<std::size_t>(open), ')');
    }
    label = text;

    XMLElement* r = XMLElement::Create(T::XML_ELE_REGRESSIONPARAM);
    // An intercept is marked by an attribute alone and gets no covariate or factor children.
    if (parameter.IsIntercept()) {
        r->AddAttribute(T::XML_ATT_ISINTERCEPT, std::string("true"));
        return r;
    }
    for (std::size_t c = 0; c < covNames.size(); ++c)
        r->AddElement(AkTabrixUtil::CreateElemCovariate(covNames[c], covPowers[c]));
    for (std::size_t k = 0; k < facNames.size(); ++k)
        r->AddElement(AkTabrixUtil::CreateElemFactor(facNames[k], facValues[k], nested[k]));
    return r;
}

// Describes a parameter that stands for a category of the dependent and not for a model effect. It
// returns null with an empty label unless the effect index is negative and the target category is
// set.
XMLElement* AkRegrTabrixUtil::CreateRegrParamForTarget(int dependent, const AkRegrParameter& parameter,
                                                       const AkXML_820::AkVarList& variables, std::string& label) {
    label.clear();
    if (parameter.GetEffectIndex() >= 0 || parameter.GetTargetCategory() < 0)
        return nullptr;
    const std::string name = VariableName(variables, dependent);
    const std::string value = CategoryText(variables, dependent, parameter.GetTargetCategory());
    label = name + '=' + value;
    XMLElement* r = XMLElement::Create(T::XML_ELE_REGRESSIONPARAM);
    r->AddElement(AkTabrixUtil::CreateElemFactor(name, value, false));
    return r;
}

// The two lists are sorted independently, so one may stay as it was because of an unknown variable
// while the other is reordered.
void AkRegrTabrixUtil::SortCovAndFactor(const std::vector<int>& order, std::vector<int>& covariates,
                                        std::vector<int>& factors) {
    SortByOrder(order, covariates);
    SortByOrder(order, factors);
}

// Moves categories and levels to the positions their factors took in the sorted list. With factors
// {3, 5}, categories {0, 2} and sorted factors {5, 3}, the categories become {2, 0}. Fewer than
// two factors need no change.
void AkRegrTabrixUtil::SortFactorCatAndNestLevel(const std::vector<int>& sortedFactors,
                                                 const std::vector<int>& factors, std::vector<int>& categories,
                                                 std::vector<int>& nestLevels) {
    if (factors.size() < 2)
        return;
    // The results go into new vectors because writing in place would overwrite entries that are
    // still to be read.
    std::vector<int> newCategories(sortedFactors.size(), 0);
    std::vector<int> newLevels(sortedFactors.size(), 0);
    for (std::size_t k = 0; k < sortedFactors.size(); ++k) {
        const auto it = std::find(factors.begin(), factors.end(), sortedFactors[k]);
        const std::size_t j = static_cast<std::size_t>(it - factors.begin());
        // Every sorted factor is one of the factors; an entry outside the lists keeps 0.
        if (it == factors.end() || j >= categories.size() || j >= nestLevels.size())
            continue;
        newCategories[k] = categories[j];
        newLevels[k] = nestLevels[j];
    }
    categories.swap(newCategories);
    nestLevels.swap(newLevels);
}

// Turns levels into depths, where the highest level has depth 0, or 1 when the factors are in
// parentheses. A flag is set where the depth differs from that of the factor before. Levels {1, 0}
// without parentheses give depths {0, 1} and flags {false, true}; levels {0, 0} in parentheses
// give depths {1, 1} and flags {true, false}.
void AkRegrTabrixUtil::TransferNest(bool factorsInParens, const std::vector<int>& nestLevels,
                                    std::vector<bool>& nested) {
    nested.assign(nestLevels.size(), false);
    if (nestLevels.empty())
        return;
    const int highest = *std::max_element(nestLevels.begin(), nestLevels.end());
    const int extra = factorsInParens ? 1 : 0;
    int previous = 0;
    for (std::size_t k = 0; k < nestLevels.size(); ++k) {
        const int depth = highest + extra - nestLevels[k];
        // The first factor has no predecessor, so it is flagged when it already lies at depth 1 or
        // more.
        nested[k] = k == 0 ? depth >= 1 : depth != previous;
        previous = depth;
    }
}

} // namespace ReVero_820
