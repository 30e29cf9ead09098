// The estimated-marginal-means groups of the statistical-output document: the means of the most
// significant factor effects and, per requested table, its means, contrasts and overall tests.
#include "glmmfit/estimation/GLMMTabrixExporter.h"

#include "genlinfit/GZLStatus.h"
#include "glmmfit/estimation/GLMMEmmeansQueries.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "glmmfit/settings/GLMMXMLTags.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/variables/IAkVariable.h"

#include <algorithm>
#include <string>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using AkXML_820::AkTabrixUtil;
using AkXML_820::XMLElement;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkTestStats;
namespace gx = GLMMXMLTags_800;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

namespace {

// Means that cannot be estimated (the request's L matrix is empty, or no parameter is estimable).
bool IsNonEstimableMeans(const AkStatus& status) {
    // Only the code is compared, not the severity. BuildEmmeansStatistics asks this after it has
    // seen an error, and turns a match into a warning with a table that holds no means; other
    // errors end the export of the tables.
    const long code = status.GetErrorCode();
    return code == GZLM_NAMESPACE_800::GZLStatus::kLMatrixEmpty || code == ReVero_820::AkLsqStatus::kNoEstimableParameter;
}

// Contrasts that cannot be computed because a compared factor, or a combination of the factors,
// has a single category.
bool IsSingleCategoryContrast(const AkStatus& status) {
    // The codes come from two libraries and are treated alike. The contrast readers skip the
    // affected slice or pair and go on, while BuildCustomEmmeans writes a title and a message in
    // place of the contrast table.
    const long code = status.GetErrorCode();
    return code == GZLM_NAMESPACE_800::GZLStatus::kOneCategCompareFactor ||
           code == GZLM_NAMESPACE_800::GZLStatus::kOneCategCompareCombination ||
           code == ReVero_820::AkLsqStatus::kSingleCategory || code == ReVero_820::AkLsqStatus::kSingleRowTest;
}

// A printable list whose pattern is a message or map key, of the map mapId when above 0.
void MarkAsKey(XMLElement* list, bool isKey, int mapId) {
    // For a plain text the map number is ignored, and a key with map number 0 gets no map
    // attribute.
    if (!isKey) return;
    list->AddAttribute(tx::XML_ATT_ISKEY, tx::XML_VAL_TRUE);
    if (mapId > 0) list->AddAttribute(tx::XML_ATT_MAPID, static_cast<double>(mapId));
}

// Frees the elements a list still owns. Deleting a null pointer does nothing, so callers set a
// slot to null as soon as a parent element has taken its element. Skipping that step would free an
// element that is still part of the document.
void DeleteAll(std::vector<XMLElement*>& elements) {
    for (XMLElement* e : elements) delete e;
    elements.clear();
}

// The factors of a requested table regrouped by nesting level: walking from the last factor to
// the first, factors of one level form a group (each joining factor placed before the group's
// others) and a change of level closes the group, so that the factors nested deepest come first.
// A level list that does not match the factors keeps their order.
std::vector<int> RegroupByNestLevel(const std::vector<int>& factors, const std::vector<int>& levels) {
    if (factors.empty() || factors.size() != levels.size()) return factors;
    std::vector<int> result;
    result.reserve(factors.size());
    std::vector<int> group;
    int current = levels.back();
    // The index is tested before it is decremented, so the body runs from the last position down
    // to 0 without the unsigned value wrapping inside it.
    for (std::size_t k = factors.size(); k-- > 0;) {
        // Factors {4, 7, 2, 9} with levels {0, 0, 1, 1} first gather {2, 9}, close that group at
        // the change to level 0, then gather {4, 7}, which gives {2, 9, 4, 7}. Only neighbours are
        // grouped: a level that returns after another one starts a new group.
        if (levels[k] != current) {
            result.insert(result.end(), group.begin(), group.end());
            group.clear();
            current = levels[k];
        }
        group.insert(group.begin(), factors[k]);
    }
    // No change of level closes the last group, so it is added here. Without this the leading
    // factors would be lost.
    result.insert(result.end(), group.begin(), group.end());
    return result;
}

} // namespace

// ---------------------------------------------------------------------------- groups

AkStatus GLMMTabrixExporter::BuildEmmeansOfSignificantEffects(XMLElement* diagnostics) {
    // All tables are built before any is attached, so an error leaves the diagnostics element
    // untouched. BuildEmmeansStatistics empties its lists on an error, which leaves nothing to
    // free here.
    std::vector<XMLElement*> elements;
    std::vector<std::string> keys;
    std::vector<std::pair<int, bool>> indices;
    const AkStatus status = BuildEmmeansStatistics(elements, keys, indices, false);
    if (status.IsError()) return status;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        XMLElement* group = AkTabrixUtil::CreateElem(gx::XML_ELE_DATAGROUP, pm::XML_ATT_DESCRIPTION, gx::XML_VAL_EMMEANS);
        diagnostics->AddElement(group);
        // The group takes over the table, and the list is not freed afterwards.
        group->AddElement(elements[i]);
        // A message accompanies the table only when its key differs from the normal one, that is,
        // when the means are absent.
        if (keys[i] != gx::XML_VAL_NormalMessage) group->AddElement(BuildMultiMsgElement(keys[i], std::string()));
    }
    return status;
}

AkStatus GLMMTabrixExporter::BuildCustomEmmeans(XMLElement* diagnostics) {
    // Works in two rounds: BuildEmmeansStatistics first makes the table of means for every
    // request, then the loop wraps each table in its own group and adds covariates, contrasts and
    // tests. If a request fails in the second round, the groups already added stay in the
    // diagnostics element and only the tables not yet attached are freed.
    std::vector<XMLElement*> elements;
    std::vector<std::string> keys;
    std::vector<std::pair<int, bool>> indices;
    AkStatus status = BuildEmmeansStatistics(elements, keys, indices, true);
    if (status.IsError()) return status;
    // The three lists are read with one index and must have equal lengths. Without any request
    // they are empty and nothing is written.
    if (elements.empty() || elements.size() != keys.size() || elements.size() != indices.size()) {
        DeleteAll(elements);
        return status;
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        XMLElement* group =
            AkTabrixUtil::CreateElem(gx::XML_ELE_DATAGROUP, pm::XML_ATT_DESCRIPTION, gx::XML_VAL_CUSTOMEMMEANS);
        diagnostics->AddElement(group);
        const int request = indices[i].first;
        // The flag is false for a table without means, either because they cannot be estimated or
        // because a factor failed the category check. Such a request gets its index, the table
        // with factor names and the message, but no covariates or contrasts.
        if (!indices[i].second) {
            group->AddElement(AkTabrixUtil::CreateElemStatistic(gx::XML_VAL_EMMEANINDEX, static_cast<double>(request)));
            group->AddElement(elements[i]);
            elements[i] = nullptr;
            if (keys[i] != gx::XML_VAL_NormalMessage) group->AddElement(BuildMultiMsgElement(keys[i], std::string()));
            continue;
        }
        const AkEmmeansSpec* spec = nullptr;
        std::vector<AkEmmeansStats> rows;
        // The statistics are asked for again because the first round hands back only finished
        // elements. From this answer only the specification is used, for the covariates and the
        // contrast settings.
        status = fpEmmeansQueries->GetEmmeansStats(request, spec, rows);
        if (!status.IsError() && spec == nullptr) status = GLMMStatus::Error(GLMMStatus::kInternalError);
        if (status.IsError()) {
            DeleteAll(elements);
            return status;
        }
        BuildCovariatesInfoLabelElement(group, spec->GetCovariates());
        group->AddElement(AkTabrixUtil::CreateElemStatistic(gx::XML_VAL_EMMEANINDEX, static_cast<double>(request)));
        group->AddElement(elements[i]);
        // The group owns the table from here on, so the slot is cleared before any of the
        // DeleteAll calls below can run.
        elements[i] = nullptr;

        AkStatus testsStatus;
        const int slices = fpEmmeansQueries->GetNEmmeansTests(request, testsStatus);
        // This case must be tested before the general error check, since it is reported as a
        // warning with a message and the export goes on to the next request.
        if (IsSingleCategoryContrast(testsStatus) && !testsStatus.IsOK()) {
            // Only the first compare factor is named. Without one, or when its variable is not
            // found, the message carries an empty name.
            const int compare = spec->GetCompareFactors().empty() ? -1 : spec->GetCompareFactors().front();
            const AkXML_820::IAkVariable* variable = compare >= 0 ? fVarList.GetVarAt(compare) : nullptr;
            const std::string name = variable != nullptr ? variable->GetVariableName() : std::string();
            status = GLMMStatus::Warning(GLMMStatus::kOneLevelCompareFactor);
            fWarnings.AddWarning(status, AkWarnings::SECOND_LIST);
            fWarnings.AddParameter(status, name);
            BuildOnlyContrastTableTitle(group, compare, spec->GetContrastType());
            group->AddElement(BuildMultiMsgElement(gx::XML_VAL_ONLY_ONELEVEL, name));
        } else if (testsStatus.IsError()) {
            DeleteAll(elements);
            return testsStatus;
        } else if (slices > 0) {
            // With no slices there is no contrast table at all. A warning returned here does not
            // stop the loop; it is already recorded in fWarnings, so the next request may
            // overwrite the status.
            status = BuildOneEmmeansTestsInfo(group, *spec, request, slices);
            if (status.IsError()) {
                DeleteAll(elements);
                return status;
            }
        }
    }
    return status;
}

// Fills three parallel lists with one entry per table: the element, its message key, and a pair of
// index and flag telling whether means are present. The index is the request number for custom
// tables and the model effect number otherwise. The caller owns the elements on success. On an
// error the lists come back empty, and elements passed in are freed at the start.
AkStatus GLMMTabrixExporter::BuildEmmeansStatistics(std::vector<XMLElement*>& elements, std::vector<std::string>& keys,
                                                    std::vector<std::pair<int, bool>>& indices, bool custom) {
    DeleteAll(elements);
    keys.clear();
    indices.clear();
    const std::vector<AkEmmeansSpec>& requests = fSettings.GetEmmeans();
    if (fpEmmeansQueries == nullptr) {
        // Requested tables without statistics to fill them is an inconsistency of the caller.
        return custom && !requests.empty() ? GLMMStatus::Error(GLMMStatus::kInternalError) : AkStatus();
    }
    // Custom tables follow the requests in the settings, while the others follow the list of top
    // effects held by the statistics.
    const int n = custom ? static_cast<int>(requests.size()) : fpEmmeansQueries->GetNTopSigFactorEffects();
    const std::vector<int> topEffects = custom ? std::vector<int>() : fpEmmeansQueries->GetTopSigFactorEffects();
    for (int i = 0; i < n; ++i) {
        AkStatus status;
        int groupIndex = i;
        std::vector<int> factors;
        const AkEmmeansSpec* spec = nullptr;
        std::vector<AkEmmeansStats> rows;
        bool checked = false;
        if (custom) {
            factors = requests[static_cast<std::size_t>(i)].GetFactors();
            // The category check comes first, so statistics are not fetched for a table that will
            // not be shown.
            checked = CheckFactorCategNumForEffect(i, true);
            if (checked) status = fpEmmeansQueries->GetEmmeansStats(i, spec, rows);
        } else {
            // The statistics name the effects; an index outside the model's effects is theirs to fix.
            if (static_cast<std::size_t>(i) >= topEffects.size() || topEffects[static_cast<std::size_t>(i)] < 0 ||
                topEffects[static_cast<std::size_t>(i)] >= static_cast<int>(fpModelEffects->size())) {
                DeleteAll(elements);
                keys.clear();
                indices.clear();
                return GLMMStatus::Error(GLMMStatus::kInternalError);
            }
            // The position in the top list and the effect number differ: with top effects {4, 1},
            // position 0 stands for effect 4. The factors and the category check use the effect
            // number, while the query takes the position.
            groupIndex = topEffects[static_cast<std::size_t>(i)];
            factors = (*fpModelEffects)[static_cast<std::size_t>(groupIndex)].GetFactors();
            checked = CheckFactorCategNumForEffect(groupIndex, false);
            int effect = -1;
            if (checked) status = fpEmmeansQueries->GetTopFactorEffectEmmeans(i, effect, spec, rows);
        }
        // A failed check is only a warning. It passes the error test below and ends in the last
        // branch, which writes the factors without any means.
        if (!checked) {
            status = GLMMStatus::Warning(GLMMStatus::kPredictorTooManyValues);
            fWarnings.AddWarning(status, AkWarnings::SECOND_LIST);
        }
        // The specification is dereferenced when the means are written, so a query that succeeds
        // without supplying one is turned into an error first.
        if (!status.IsError() && checked && spec == nullptr) status = GLMMStatus::Error(GLMMStatus::kInternalError);

        XMLElement* element =
            AkTabrixUtil::CreateElemMultivariateData(custom ? gx::XML_VAL_ESTIMATES : gx::XML_VAL_EMMEANS);
        std::string key = gx::XML_VAL_NormalMessage;
        std::pair<int, bool> index(groupIndex, true);
        if (status.IsError()) {
            if (!IsNonEstimableMeans(status)) {
                // This element is not yet in the list, so DeleteAll would not reach it and it has
                // to be freed on its own.
                delete element;
                DeleteAll(elements);
                keys.clear();
                indices.clear();
                return status;
            }
            // Means that cannot be estimated do not stop the other tables. The error becomes a
            // warning, and the table keeps its factor names and gets a message key.
            status = GLMMStatus::Warning(GLMMStatus::kNonEstimableMeans);
            fWarnings.AddWarning(status, AkWarnings::SECOND_LIST);
            key = gx::XML_VAL_NO_NONESTIMABLEMEANS;
            index.second = false;
            BuildCoordinatesGroupOnlyHasFactors(element, factors, gx::XML_VAL_FACTORS);
        } else if (checked) {
            // The regrouped order applies to custom tables only. Below, row.categories[k] is
            // paired with order[k] by position, so the categories of a row have to follow the same
            // order as this list.
            const std::vector<int> order =
                custom ? RegroupByNestLevel(spec->GetFactors(), spec->GetFactorsNestLevel()) : spec->GetFactors();
            const std::size_t nFactors = order.size();
            std::vector<std::vector<int>> categories(nFactors);
            std::vector<double> means;
            std::vector<double> stdErrors;
            std::vector<double> lowers;
            std::vector<double> uppers;
            means.reserve(rows.size());
            stdErrors.reserve(rows.size());
            lowers.reserve(rows.size());
            uppers.reserve(rows.size());
            // The rows are turned into columns, since the document stores one coordinate list per
            // statistic. Each row adds one value to each of the four lists, which keeps them
            // equally long.
            for (const AkEmmeansStats& row : rows) {
                if (nFactors > 0 && row.categories.size() == nFactors)
                    for (std::size_t k = 0; k < nFactors; ++k) categories[k].push_back(row.categories[k]);
                means.push_back(row.mean);
                stdErrors.push_back(row.standardError);
                lowers.push_back(row.lower);
                uppers.push_back(row.upper);
            }
            // A table without factors, such as an overall mean, has an empty order. No factor
            // group is added then, and only the four statistic columns remain.
            BuildCoordinatesGroupForFactors(element, order, categories, gx::XML_VAL_FACTORS, false);
            element->AddElement(AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_STATISTIC, std::string(), gx::XML_VAL_MEAN, means));
            element->AddElement(
                AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_STATISTIC, std::string(), gx::XML_VAL_STDERR, stdErrors));
            element->AddElement(AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_STATISTIC, std::string(),
                                                                    gx::XML_VAL_CONFINTERVALLOWER, lowers));
            element->AddElement(AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_STATISTIC, std::string(),
                                                                    gx::XML_VAL_CONFINTERVALUPPER, uppers));
        } else {
            key = gx::XML_VAL_PredictorHasMoreThanSpecifiedNumCategories;
            index.second = false;
            BuildCoordinatesGroupOnlyHasFactors(element, factors, gx::XML_VAL_FACTORS);
        }
        // The three lists grow together at this single place, which keeps them parallel for every
        // outcome that gets this far.
        elements.push_back(element);
        keys.push_back(key);
        indices.push_back(index);
    }
    // The result is a plain success even when some tables have no means. Those cases are visible
    // through fWarnings, the keys and the flags.
    return AkStatus();
}

// ---------------------------------------------------------------------------- coordinates of factors

void GLMMTabrixExporter::BuildCoordinatesGroupOnlyHasFactors(XMLElement* parent, const std::vector<int>& factors,
                                                             const std::string& description) {
    // Each factor gets a coordinate list without values, so a table that has no means still shows
    // which factors it was about.
    std::vector<XMLElement*> items;
    items.reserve(factors.size());
    for (int factor : factors)
        items.push_back(AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_OBSERVED, GetVariableName(factor), std::string(),
                                                            std::vector<std::string>()));
    parent->AddElement(AkTabrixUtil::CreateElemCoordinatesGroup(nullptr, items, description));
}

void GLMMTabrixExporter::BuildCoordinatesGroupForFactors(XMLElement* parent, const std::vector<int>& factors,
                                                         const std::vector<std::vector<int>>& categories,
                                                         const std::string& description, bool deviation) {
    // A mismatch adds nothing instead of failing. The same return serves contrast lists that
    // stayed empty because every slice was skipped.
    if (factors.empty() || factors.size() != categories.size()) return;
    std::vector<XMLElement*> items;
    items.reserve(factors.size() + 1);
    std::vector<std::string> labels;
    for (std::size_t k = 0; k < factors.size(); ++k) {
        // Decoding appends to the list, so the labels of the previous factor must be cleared
        // first.
        labels.clear();
        DecodeCategoriesForFactor(factors[k], categories[k], labels);
        items.push_back(
            AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_OBSERVED, GetVariableName(factors[k]), std::string(), labels));
    }
    // The extra column repeats the last factor, which is the compare factor because
    // GetSimpleDeviationContrastEmmeansTests puts it at the end. It is as long as that factor's
    // category column: three contrast rows get three mean labels.
    if (deviation) {
        // The deviation contrasts compare each category with the mean of all.
        items.push_back(AkTabrixUtil::CreateElemCoordinates(
            tx::XML_VAL_OBSERVED, GetVariableName(factors.back()), std::string(),
            std::vector<std::string>(categories.back().size(), gx::XML_VAL_CONSTANT_MEAN)));
    }
    parent->AddElement(AkTabrixUtil::CreateElemCoordinatesGroup(nullptr, items, description));
}

// Appends exactly one label per category, an empty one when the category cannot be decoded. That
// keeps the label columns as long as the statistic columns and lets BuildOneSegmentInfo read the
// first label of a single category.
void GLMMTabrixExporter::DecodeCategoriesForFactor(int factor, const std::vector<int>& categories,
                                                   std::vector<std::string>& labels) const {
    if (categories.empty()) return;
    const AkXML_820::IAkVariable* variable = factor >= 0 ? fVarList.GetVarAt(factor) : nullptr;
    const AkXML_820::IAkEncoder* encoder = variable != nullptr ? variable->GetEncoder() : nullptr;
    const int count = variable != nullptr ? variable->GetNumberOfCategories() : 0;
    for (int category : categories) {
        // -1 stands for the last category.
        const int code = category == -1 ? count - 1 : category;
        // With 4 categories, -1 becomes code 3 and is decoded, while 4 lies outside the range and
        // gives an empty label. For an unknown variable the count is 0, so no code passes the
        // test.
        labels.push_back(encoder != nullptr && code >= 0 && code < count ? encoder->Decode(code) : std::string());
    }
}

void GLMMTabrixExporter::BuildCovariatesInfoLabelElement(XMLElement* parent,
                                                         const std::vector<std::pair<int, double>>& covariates) {
    // Three levels are nested: the covariates heading, below it one entry per covariate name, and
    // below each name its value. Without covariates the label is still written, with an empty
    // heading list.
    XMLElement* list = BuildPrintableListEle(gx::XML_VAL_COVARIATES, false, 0);
    for (const std::pair<int, double>& covariate : covariates) {
        XMLElement* item = BuildPrintableListEle(GetVariableName(covariate.first), false, 0);
        item->AddElement(BuildPrintableListEle(covariate.second, false, 0));
        list->AddElement(item);
    }
    parent->AddElement(AkTabrixUtil::CreateElemLabel(std::string(), list));
}

// Stands in for a contrast table that has no rows: it carries the compare factor's name without
// categories, under the description of the contrast type. Any type other than deviation and
// pairwise is described as simple.
void GLMMTabrixExporter::BuildOnlyContrastTableTitle(XMLElement* parent, int factor, AkConst::AkContrastType type) {
    const std::string& description = type == AkConst::CONTRAST_DEVIATION ? gx::XML_VAL_DEVIATIONCONTRAST
                                     : type == AkConst::CONTRAST_PAIRWISE ? gx::XML_VAL_PAIRWISECONTRAST
                                                                          : gx::XML_VAL_SIMPLECONTRAST;
    XMLElement* title = AkTabrixUtil::CreateElemMultivariateData(gx::XML_VAL_EMMEANS_SIMPLECONTRAST);
    XMLElement* coordinates = AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_OBSERVED, GetVariableName(factor),
                                                                  std::string(), std::vector<std::string>());
    title->AddElement(AkTabrixUtil::CreateElemCoordinatesGroup(nullptr, {coordinates}, description));
    parent->AddElement(title);
}

// ---------------------------------------------------------------------------- contrast tables

AkStatus GLMMTabrixExporter::BuildOneEmmeansTestsInfo(XMLElement* group, const AkEmmeansSpec& request, int index,
                                                      int slices) {
    // Collects the contrast rows and the overall tests completely before it changes the group, so
    // an error leaves the group as it was. A contrast type outside the three handled below leaves
    // the lists empty and keeps the simple description.
    const AkConst::AkContrastType type = request.GetContrastType();
    ContrastLists lists;
    std::vector<AkTestStats> overall;
    std::vector<XMLElement*> segments;
    AkStatus status;
    std::string description = gx::XML_VAL_SIMPLECONTRAST;
    if (type == AkConst::CONTRAST_SIMPLE || type == AkConst::CONTRAST_DEVIATION) {
        if (type == AkConst::CONTRAST_DEVIATION) description = gx::XML_VAL_DEVIATIONCONTRAST;
        status = GetSimpleDeviationContrastEmmeansTests(index, slices, request, lists);
        // The overall tests are read only when the contrast rows succeeded. Their status replaces
        // the earlier one, whose warnings are already recorded.
        if (!status.IsError()) status = GetContrastOverallTests(index, slices, type, overall, segments);
    } else if (type == AkConst::CONTRAST_PAIRWISE) {
        description = gx::XML_VAL_PAIRWISECONTRAST;
        status = GetPairwiseContrastEmmeansTests(index, slices, request, lists);
        if (!status.IsError()) {
            // The comparison v == v is false only for NaN, so this looks for at least one usable
            // significance. An empty list also has none and leads to the warning.
            const bool anyReal = std::any_of(lists.adjustedSigs.begin(), lists.adjustedSigs.end(),
                                             [](double v) { return !AkMV::IsMissing(v) && v == v; });
            if (!anyReal) {
                status = GLMMStatus::Warning(GLMMStatus::kEmmeansPairwiseSig);
                fWarnings.AddWarning(status, AkWarnings::SECOND_LIST);
            }
            const AkStatus overallStatus = GetContrastOverallTests(index, slices, type, overall, segments);
            // The overall status replaces the one from above only when it has something to report,
            // so that a success does not hide the pairwise warning.
            if (!overallStatus.IsOK()) status = overallStatus;
        }
    }
    if (status.IsError()) {
        // The segments are owned here until an overall test takes them, so they are freed on this
        // early return.
        DeleteAll(segments);
        return status;
    }

    XMLElement* table = AkTabrixUtil::CreateElemMultivariateData(gx::XML_VAL_EMMEANS_SIMPLECONTRAST);
    group->AddElement(table);
    // The level is the complement of the confidence level: 0.95 gives 0.05.
    table->AddElement(AkTabrixUtil::CreateElemStatistic(gx::XML_VAL_ADJUSTEDSIGLEVEL, 1.0 - fSettings.GetConfidenceLevel()));
    BuildCoordinatesGroupForFactors(table, lists.columns, lists.categories, description,
                                    type == AkConst::CONTRAST_DEVIATION);
    // Each statistic name is paired with its list by address, so nothing is copied. The order of
    // the entries is the order of the columns in the table.
    const std::pair<const std::string*, const std::vector<double>*> columns[] = {
        {&gx::XML_VAL_CONSTRASTESTIMATE, &lists.estimates}, {&gx::XML_VAL_STDERR, &lists.stdErrors},
        {&gx::XML_VAL_TTEST, &lists.tValues},               {&gx::XML_VAL_DF, &lists.dfs},
        {&gx::XML_VAL_ADJUSTEDSIG, &lists.adjustedSigs},    {&gx::XML_VAL_CONFINTERVALLOWER, &lists.lowerBounds},
        {&gx::XML_VAL_CONFINTERVALUPPER, &lists.upperBounds}};
    for (const auto& column : columns)
        table->AddElement(
            AkTabrixUtil::CreateElemCoordinates(tx::XML_VAL_STATISTIC, std::string(), *column.first, *column.second));

    // Overall tests follow the table; each sits with its slice when slices were gathered.
    const bool withSegments = !segments.empty();
    // Overall tests are written when no slice has a segment or when each test has its own. With
    // unequal counts a test could land beside the wrong slice, so none is written.
    if (!withSegments || segments.size() == overall.size()) {
        const std::string testId = std::to_string(index);
        for (std::size_t k = 0; k < overall.size(); ++k) {
            BuildOneModelTestStatsEle(testId, &overall[k], gx::XML_VAL_OVERALLTESTRESULTS, group,
                                      withSegments ? segments[k] : nullptr, std::string(), 0);
            // The test element has taken the segment. The DeleteAll after the loop then frees only
            // segments that were not handed over, as happens when the counts differ.
            if (withSegments) segments[k] = nullptr;
        }
    }
    DeleteAll(segments);
    return status;
}

// Appends the contrast rows of all slices to one set of parallel columns. The category columns
// begin with the factors that define the slice, followed by the compare factor and, for simple
// contrasts, the compare factor once more for the reference category.
AkStatus GLMMTabrixExporter::GetSimpleDeviationContrastEmmeansTests(int index, int slices,
                                                                    const AkEmmeansSpec& request,
                                                                    ContrastLists& lists) {
    lists.Clear();
    const int compare = request.GetCompareFactors().empty() ? -1 : request.GetCompareFactors().front();
    const bool reference = request.GetContrastType() == AkConst::CONTRAST_SIMPLE && compare != -1;
    const int referenceCategory = request.GetRefCateg();
    // For slice factors 2 and 5 and compare factor 7, a simple contrast has the columns {2, 5, 7,
    // 7} and a deviation contrast {2, 5, 7}.
    const std::size_t extra = reference ? 2 : 1;  // compare-factor columns after the slice's factors
    AkStatus result;
    std::vector<std::pair<int, int>> cells;
    std::vector<int> contrasted;
    std::vector<AkTestStats> tests;
    AkTestStats overall;
    bool columnsSet = false;
    for (int k = 0; k < slices; ++k) {
        const AkStatus status = fpEmmeansQueries->GetEmmeansTests(index, k, cells, contrasted, tests, overall);
        if (status.IsError()) {
            if (!IsSingleCategoryContrast(status)) return status;
            // A slice whose compare factor has a single category contributes no rows. The warning
            // is kept in result, so it survives later slices that succeed.
            result = GLMMStatus::Warning(GLMMStatus::kOneLevelCompareFactor);
            fWarnings.AddWarning(result, AkWarnings::SECOND_LIST);
            continue;
        }
        // With a reference category there is one test fewer than contrasted categories: 4
        // categories give 3 tests, against 4 for a deviation contrast. The check also covers
        // reading contrasted[j] below, which leaves the last entry unread in the reference case.
        if (tests.size() + (reference ? 1 : 0) != contrasted.size())
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        // The first usable slice fixes the columns. Every later one must have the same number of
        // slice factors, because its rows go into the same lists.
        if (!columnsSet) {
            for (const std::pair<int, int>& cell : cells) lists.columns.push_back(cell.first);
            lists.columns.push_back(compare);
            if (reference) lists.columns.push_back(compare);
            if (lists.categories.size() < lists.columns.size()) lists.categories.resize(lists.columns.size());
            columnsSet = true;
        } else if (lists.columns.size() != cells.size() + extra) {
            return GLMMStatus::Error(GLMMStatus::kInternalError);
        }
        const std::size_t compareColumn = cells.size();
        for (std::size_t j = 0; j < tests.size(); ++j) {
            // The slice's own categories are the same for all of its tests, yet they are repeated
            // on each row so that the category columns stay as long as the statistics.
            for (std::size_t c = 0; c < cells.size(); ++c) lists.categories[c].push_back(cells[c].second);
            lists.categories[compareColumn].push_back(contrasted[j]);
            if (reference) lists.categories[compareColumn + 1].push_back(referenceCategory);
            const AkTestStats& test = tests[j];
            lists.estimates.push_back(test.GetContrastEstimate());
            lists.stdErrors.push_back(test.GetStandardError());
            lists.tValues.push_back(test.GetWald());
            lists.dfs.push_back(test.GetDF2());
            lists.adjustedSigs.push_back(test.GetAdjSig());
            lists.lowerBounds.push_back(test.GetLowerConfidenceInterval());
            lists.upperBounds.push_back(test.GetUpperConfidenceInterval());
        }
    }
    return result;
}

// Does for pairwise contrasts what GetSimpleDeviationContrastEmmeansTests does for the other two
// types, but queries one comparison at a time. The last two category columns both belong to the
// compare factor and hold the two sides of the pair.
AkStatus GLMMTabrixExporter::GetPairwiseContrastEmmeansTests(int index, int slices, const AkEmmeansSpec& request,
                                                             ContrastLists& lists) {
    lists.Clear();
    const int compare = request.GetCompareFactors().empty() ? -1 : request.GetCompareFactors().front();
    AkStatus result;
    std::vector<std::pair<int, int>> cells;
    std::vector<int> categories;
    AkEmmeansStats row;
    bool columnsSet = false;
    for (int k = 0; k < slices; ++k) {
        const int comparisons = fpEmmeansQueries->GetNPairwiseEmmeansTests(index, k);
        // A slice with no more than one comparison gives no rows. GetContrastOverallTests likewise
        // treats a count of 1 as a single-category case.
        if (comparisons <= 1) continue;
        for (int j = 0; j < comparisons; ++j) {
            const AkStatus status = fpEmmeansQueries->GetPairwiseEmmeansTests(index, k, j, cells, categories, row);
            if (status.IsError()) {
                // An error of any other kind is reported as an internal error here, whereas the
                // reader for simple and deviation contrasts returns the original status.
                if (!IsSingleCategoryContrast(status)) return GLMMStatus::Error(GLMMStatus::kInternalError);
                result = GLMMStatus::Warning(GLMMStatus::kOneLevelCompareFactor);
                fWarnings.AddWarning(result, AkWarnings::SECOND_LIST);
                // Only this pair is skipped, and the remaining pairs of the slice are still read.
                continue;
            }
            // The two compared categories must both be there before they are read.
            if (categories.empty() || row.categories.empty()) return GLMMStatus::Error(GLMMStatus::kInternalError);
            // The columns are set by the first pair that is read successfully, in whichever slice
            // it occurs, and the pairs after it are checked against them.
            if (!columnsSet) {
                for (const std::pair<int, int>& cell : cells) lists.columns.push_back(cell.first);
                lists.columns.push_back(compare);
                lists.columns.push_back(compare);
                if (lists.categories.size() < cells.size() + 2) lists.categories.resize(cells.size() + 2);
                columnsSet = true;
            } else if (lists.columns.size() != cells.size() + 2) {
                return GLMMStatus::Error(GLMMStatus::kInternalError);
            }
            for (std::size_t c = 0; c < cells.size(); ++c) lists.categories[c].push_back(cells[c].second);
            // One side of the pair comes from the categories list and the other from the returned
            // row, so both must be filled before this point.
            lists.categories[cells.size()].push_back(categories.front());
            lists.categories[cells.size() + 1].push_back(row.categories.front());
            // The row has the same type as a row of means, but in this query its mean field holds
            // the contrast estimate and goes into that column.
            lists.estimates.push_back(row.mean);
            lists.stdErrors.push_back(row.standardError);
            lists.tValues.push_back(row.t);
            lists.dfs.push_back(row.df);
            lists.adjustedSigs.push_back(row.significance);
            lists.lowerBounds.push_back(row.lower);
            lists.upperBounds.push_back(row.upper);
        }
    }
    return result;
}

// Reads one overall test per slice and, for slices defined by factors, a segment describing the
// slice. The caller owns the segments, and any that are passed in are freed first.
AkStatus GLMMTabrixExporter::GetContrastOverallTests(int index, int slices, AkConst::AkContrastType type,
                                                     std::vector<AkTestStats>& tests,
                                                     std::vector<XMLElement*>& segments) {
    tests.clear();
    DeleteAll(segments);
    AkStatus result;
    std::vector<std::pair<int, int>> cells;
    std::vector<int> contrasted;
    std::vector<AkTestStats> sliceTests;
    for (int k = 0; k < slices; ++k) {
        // A new test object for each slice keeps values of an earlier slice out of this one.
        AkTestStats test;
        AkStatus status;
        if (type == AkConst::CONTRAST_PAIRWISE) {
            // A slice with a single comparison has no overall test of its own.
            if (fpEmmeansQueries->GetNPairwiseEmmeansTests(index, k) == 1)
                status = AkStatus(GZLM_NAMESPACE_800::GZLStatus::kOneCategCompareCombination, false);
            else
                status = fpEmmeansQueries->GetPairwiseOverallTest(index, k, cells, test);
        } else {
            // The same query also returns the single contrasts of the slice. They were already
            // taken by GetSimpleDeviationContrastEmmeansTests, so only the overall test is used
            // here.
            status = fpEmmeansQueries->GetEmmeansTests(index, k, cells, contrasted, sliceTests, test);
        }
        if (status.IsError()) {
            if (!IsSingleCategoryContrast(status)) return status;
            result = GLMMStatus::Warning(GLMMStatus::kOneLevelCompareFactor);
            fWarnings.AddWarning(result, AkWarnings::SECOND_LIST);
            // A skipped slice adds neither a test nor a segment, so that position k keeps meaning
            // the same slice in both lists.
            continue;
        }
        tests.push_back(test);
        // A request without slice factors has no cells and therefore no segments, which the caller
        // reads as tests that stand on their own.
        if (!cells.empty()) segments.push_back(BuildOneSegmentInfo(cells));
    }
    return result;
}

// ---------------------------------------------------------------------------- small elements

XMLElement* GLMMTabrixExporter::BuildOneSegmentInfo(const std::vector<std::pair<int, int>>& slice) {
    // Describes a slice as one field per factor, with the variable name and the decoded category
    // held fixed in it. A slice at category 1 of factor 5 becomes the name of variable 5 with the
    // label of code 1.
    std::vector<XMLElement*> items;
    items.reserve(slice.size());
    std::vector<std::string> label;
    for (const std::pair<int, int>& cell : slice) {
        label.clear();
        DecodeCategoriesForFactor(cell.first, {cell.second}, label);
        // The first label exists even for a category that cannot be decoded, because
        // DecodeCategoriesForFactor then appends an empty one.
        items.push_back(AkTabrixUtil::CreateElemFieldInfo(GetVariableName(cell.first), label.front(), false));
    }
    return AkTabrixUtil::CreateElemSegmentInfo(items);
}

// The new element has no parent yet, so the caller must add it to one or free it.
XMLElement* GLMMTabrixExporter::BuildPrintableListEle(const std::string& pattern, bool isKey, int mapId) {
    XMLElement* list = XMLElement::Create(tx::XML_ELE_PRINTABLELIST);
    list->AddAttribute(tx::XML_ATT_PATTERN, pattern);
    MarkAsKey(list, isKey, mapId);
    return list;
}

// The overload for numbers differs only in how the pattern is written.
// BuildCovariatesInfoLabelElement uses it for the covariate values and the text form for their
// names.
XMLElement* GLMMTabrixExporter::BuildPrintableListEle(double pattern, bool isKey, int mapId) {
    XMLElement* list = XMLElement::Create(tx::XML_ELE_PRINTABLELIST);
    AddNumberAttribute(list, tx::XML_ATT_PATTERN, pattern);
    MarkAsKey(list, isKey, mapId);
    return list;
}

} // namespace AkGLMM_800
