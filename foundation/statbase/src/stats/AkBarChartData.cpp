#include "statbase/stats/AkBarChartData.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/pmml/AkTabrixTags.h"

#include <cstddef>

namespace ReVero_820 {

AkBarChartData::AkBarChartData(int nCategories, bool normalise)
    : fNCategories(nCategories > 0 ? nCategories : 0), fWeights(static_cast<std::size_t>(fNCategories), 0.0),
      fNormalise(normalise) {}

AkBarChartData::~AkBarChartData() = default;

bool AkBarChartData::UpdateData(double weight, double category) {
    if (!(category >= 0.0 && category < static_cast<double>(fNCategories)))
        return false;
    fWeights[static_cast<std::size_t>(category)] += weight;
    fTotalWeight += weight;
    return true;
}

const AkXML_820::AkVariateData& AkBarChartData::GenerateAkVariateData(const std::string& name,
                                                                      const std::vector<std::string>& labels) {
    if (!fData.fCounts.empty())
        return fData;
    if (fNormalise)
        for (double& w : fWeights)
            w /= fTotalWeight;
    AkXML_820::AkXMLCounts counts;
    counts.fTotalFreq = fTotalWeight;
    fData.fCounts.push_back(counts);

    AkXML_820::AkXMLCoordinates observed;
    observed.fType = 2;
    if (!name.empty()) {
        observed.fFeature = AkTabrixTags::XML_VAL_OBSERVED;
        observed.fField = name;
    }
    AkXML_820::AkXMLCoordinates frequency;
    frequency.fType = 1;
    frequency.fFeature = AkTabrixTags::XML_VAL_frequency;
    for (std::size_t c = 0; c < fWeights.size(); ++c) {
        if (fWeights[c] > 0.0) {
            observed.fStringValues.push_back(c < labels.size() ? labels[c] : std::string());
            frequency.fDoubleValues.push_back(fWeights[c]);
        }
    }
    fData.fCoordinates.push_back(observed);
    fData.fCoordinates.push_back(frequency);
    return fData;
}

void AkBarChartData::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkBarChartData display start");
    DisplayI("The number of categories", fNCategories);
    DisplayDV("N cases of each category considering frequency weight", fWeights, false);
    DisplayD("Total frequency weight", fTotalWeight);
    DisplayText(1, "AkBarChartData display end");
}

} // namespace ReVero_820
