// The readers of a Cox regression model's base points and baseline cumulative hazard tables, in
// the vendor extension form ("X-BaseCumHazardTables") and the PMML form ("BaseCumHazardTables"),
// and the check that hands the baseline to the model once both forms have been read.
#include "genregeval/CoxRegModel.h"
#include "genregeval/GeneralRegressionTranslator.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/RaiseMessage.h"
#include "pmmlcore/VlmMessageIds.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <limits>
#include <set>
#include <string>
#include <utility>

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;

// The initial lower bound of an unstratified table and of a stratum's table; either stays when
// the table has no cell.
constexpr double kUnstratifiedMinTime = std::numeric_limits<double>::max();
constexpr double kStratumMinTime = -std::numeric_limits<double>::max();

XERCES_CPP_NAMESPACE::DOMElement* ElementAt(const XERCES_CPP_NAMESPACE::DOMNodeList* list, XMLSize_t i) {
    return static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(list->item(i));
}

} // namespace

void GeneralRegressionTranslator::HandleBasePointElem(const DOMNodeList* basePoints,
                                                      std::map<std::string, double>& basePointMap) {
    // The length of a list of descendants is a walk of the subtree: read it once, then the items
    // in order, which the list finds from the last one it gave.
    const XMLSize_t count = basePoints->getLength();
    for (XMLSize_t i = 0; i < count; ++i) {
        const DOMElement* point = ElementAt(basePoints, i);
        const std::string name = ToString(GetAttributeForced(point, Tags::XML_EXT_ATT_Plenth_BASEPOINT_PARAMETERNAME));
        const double value = VerifyDouble(GetAttributeForced(point, Tags::XML_ATT_EXT_VALUE));
        basePointMap.emplace(name, value); // the first base point of a parameter holds
    }
}

namespace {

// The cells of one table (descendants of that tag) into hazards; a repeated time keeps its
// first value. minTime becomes the smallest time read and stays as it came with no cell.
void ReadHazardCells(const XERCES_CPP_NAMESPACE::DOMElement* table, const char* cellTag,
                     CoxBaselineData::HazardTable& hazards, double& minTime) {
    const XERCES_CPP_NAMESPACE::DOMNodeList* cells = BaseTranslator::GetElementsByTagName(table, cellTag);
    const XMLSize_t count = cells->getLength(); // a walk of the table: read once
    for (XMLSize_t i = 0; i < count; ++i) {
        const XERCES_CPP_NAMESPACE::DOMElement* cell = ElementAt(cells, i);
        const double time = BaseTranslator::VerifyDouble(
            BaseTranslator::GetAttributeForced(cell, Tags::XML_EXT_ELE_ATT_Plenth_BASELINE_TIME));
        const double hazard = BaseTranslator::VerifyDouble(
            BaseTranslator::GetAttributeForced(cell, Tags::XML_EXT_ELE_ATT_Plenth_BASELINE_CUMHAZARD));
        hazards.emplace(time, hazard);
        if (i == 0 || time < minTime) minTime = time;
    }
}

// One table read into a new entry of the baseline, its lower bound starting at initialMin.
void AppendTable(const XERCES_CPP_NAMESPACE::DOMElement* table, const char* cellTag, double initialMin,
                 CoxBaselineData& baseline) {
    CoxBaselineData::HazardTable hazards;
    double minTime = initialMin;
    ReadHazardCells(table, cellTag, hazards, minTime);
    baseline.tables.push_back(std::move(hazards));
    baseline.minTimes.push_back(minTime);
}

} // namespace

void GeneralRegressionTranslator::HandleBaseCumHazardTables(const DOMElement* table,
                                                            CoxBaselineData::HazardTable& hazards, double& minTime) {
    ReadHazardCells(table, Tags::XML_EXT_ELE_Plenth_BASELINE, hazards, minTime);
}

void GeneralRegressionTranslator::HandleBaseCumHazardTablesEx(const DOMElement* table,
                                                              CoxBaselineData::HazardTable& hazards, double& minTime) {
    ReadHazardCells(table, Tags::XML_ELM_BASELINECELL, hazards, minTime);
}

std::string GeneralRegressionTranslator::HandleStratumElements(const DOMElement* extension, CoxBaselineData& baseline) {
    std::string stratumVariable;
    const DOMNodeList* strata = GetElementsByTagName(extension, Tags::XML_EXT_ELE_Plenth_STRATUM);
    const XMLSize_t stratumCount = strata->getLength(); // a walk of the extension: read once
    if (stratumCount == 0) {
        // One table and one upper bound for the whole model; anything else appends nothing and
        // is refused when the baseline is checked.
        const DOMNodeList* tables = GetElementsByTagName(extension, Tags::XML_EXT_ELE_Plenth_HAZARD_TABLE);
        if (tables->getLength() == 1) {
            AppendTable(ElementAt(tables, 0), Tags::XML_EXT_ELE_Plenth_BASELINE, kUnstratifiedMinTime, baseline);
        }
        const DOMNodeList* maxTimes = GetElementsByTagName(extension, Tags::XML_EXT_ELE_Plenth_BASEMAXTIME);
        if (maxTimes->getLength() == 1) {
            const double maxTime = VerifyDouble(GetAttributeForced(ElementAt(maxTimes, 0), Tags::XML_ATT_EXT_VALUE));
            baseline.maxTimes.push_back(maxTime);
            baseline.stratumMaxTimes.emplace(CoxRegModel::kNoStratumKey, maxTime);
        }
        return stratumVariable;
    }
    for (XMLSize_t i = 0; i < stratumCount; ++i) {
        const DOMElement* stratum = ElementAt(strata, i);
        if (i == 0) stratumVariable = ToString(GetAttribute(stratum, Tags::XML_EXT_ELE_ATT_Plenth_STRATUM_VARNAME));
        const std::string value = ToString(GetAttributePresent(stratum, Tags::XML_ATT_EXT_VALUE));
        baseline.stratumValues.push_back(value);
        const DOMNodeList* maxTimes = GetElementsByTagName(stratum, Tags::XML_EXT_ELE_Plenth_BASEMAXTIME);
        double maxTime = 0.0;
        if (maxTimes->getLength() > 0) {
            maxTime = VerifyDouble(GetAttributeForced(ElementAt(maxTimes, 0), Tags::XML_ATT_EXT_VALUE));
            baseline.stratumMaxTimes.emplace(value, maxTime);
        }
        const DOMNodeList* tables = GetElementsByTagName(stratum, Tags::XML_EXT_ELE_Plenth_HAZARD_TABLE);
        if (tables->getLength() == 1) {
            AppendTable(ElementAt(tables, 0), Tags::XML_EXT_ELE_Plenth_BASELINE, kStratumMinTime, baseline);
        }
        if (maxTimes->getLength() == 1) baseline.maxTimes.push_back(maxTime);
    }
    return stratumVariable;
}

std::string GeneralRegressionTranslator::HandleStratumElementsEx(const DOMElement* tables, CoxBaselineData& baseline) {
    std::string stratumVariable;
    const DOMNodeList* strata = GetElementsByTagName(tables, Tags::XML_ELM_BASELINESTRATUM);
    const XMLSize_t stratumCount = strata->getLength(); // a walk of the tables: read once
    if (stratumCount == 0) {
        AppendTable(tables, Tags::XML_ELM_BASELINECELL, kUnstratifiedMinTime, baseline);
        const double maxTime = VerifyDouble(GetAttributeForced(tables, Tags::XML_ATT_MAXTIME));
        baseline.maxTimes.push_back(maxTime);
        baseline.stratumMaxTimes.emplace(CoxRegModel::kNoStratumKey, maxTime);
        return stratumVariable;
    }
    for (XMLSize_t i = 0; i < stratumCount; ++i) {
        const DOMElement* stratum = ElementAt(strata, i);
        if (i == 0) stratumVariable = ToString(GetAttribute(stratum, Tags::XML_EXT_ELE_ATT_Plenth_STRATUM_VARNAME));
        const std::string value = ToString(GetAttributePresent(stratum, Tags::XML_ATT_VALUE));
        baseline.stratumValues.push_back(value);
        AppendTable(stratum, Tags::XML_ELM_BASELINECELL, kStratumMinTime, baseline);
        const double maxTime = VerifyDouble(GetAttributeForced(stratum, Tags::XML_ATT_MAXTIME));
        baseline.maxTimes.push_back(maxTime);
        baseline.stratumMaxTimes.emplace(value, maxTime);
    }
    return stratumVariable;
}

void GeneralRegressionTranslator::CheckCoxBaseline(GenRegReading& reading) {
    if (reading.modelKind != kGenRegCox && reading.modelKind != kGenRegCoxExtended) return;
    const CoxBaselineData& baseline = reading.coxBaseline;
    // No table at all is the caller's "missing tables" failure, not a misaligned baseline.
    if (baseline.tables.empty()) return;
    auto* model = static_cast<CoxRegModel*>(reading.model);
    const std::string stratumVariable = model->GetStratumVarName();

    // Scoring indexes the tables, their bounds and the stratum values by stratum: exactly one
    // of each per stratum value, one in all when unstratified.
    const size_t strata = baseline.stratumValues.empty() ? 1 : baseline.stratumValues.size();
    const std::set<std::string> distinct(baseline.stratumValues.begin(), baseline.stratumValues.end());
    const bool aligned = baseline.tables.size() == strata && baseline.minTimes.size() == strata &&
                         baseline.maxTimes.size() == strata && baseline.stratumMaxTimes.size() == strata &&
                         distinct.size() == baseline.stratumValues.size() &&
                         !(baseline.stratumValues.empty() && !stratumVariable.empty());
    if (!aligned) RaiseMessage(VlmMessageId::kBuildModelFailed);

    model->SetStratumCatValMaxMap(baseline.stratumMaxTimes);
    model->SetCumHazardTable(baseline.tables, baseline.stratumValues, stratumVariable);
    model->SetMinMaxTime(baseline.minTimes, baseline.maxTimes);
}

} // namespace AkVelmoraScore_820
