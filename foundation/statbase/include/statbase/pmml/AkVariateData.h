#ifndef STATBASE_AKVARIATEDATA_H
#define STATBASE_AKVARIATEDATA_H

#include "statbase/pmml/AkXMLCoordinates.h"
#include "statbase/pmml/AkXMLCoordinatesGroup.h"
#include "statbase/pmml/AkXMLCounts.h"
#include "statbase/pmml/AkXMLRecordInfo.h"

#include <string>
#include <vector>

namespace AkXML_820 {

class XMLElement;

// The data of one chart or table of descriptive statistics, filled by the code that computes
// it; becomes a "UnivariateData", "BivariateData" or "MultivariateData" element.
// The statistic values are the texts of fStatTexts when fStatIsText is set (the initial
// state), otherwise the reals of fStatValues; they pair with fStatNames by position.
class AkVariateData {
public:
    AkVariateData() = default;
    AkVariateData(AkVariateData const&) = default;
    AkVariateData(AkVariateData&&) = default;
    AkVariateData& operator=(AkVariateData const&) = default;
    AkVariateData& operator=(AkVariateData&&) = default;
    virtual ~AkVariateData();

    // New elements owned by the caller, named "UnivariateData", "BivariateData" and
    // "MultivariateData", described by fDescription (AkTabrixUtil::CreateElemVarData).
    XMLElement* GetUnivariateDataElem() const;
    XMLElement* GetBivariateDataElem() const;
    XMLElement* GetMultiVariateDataElem() const;

    // Dumps the data and every holder in it to the display stream.
    void Display() const;

    std::vector<AkXMLCounts> fCounts;
    std::vector<std::string> fStatNames;
    bool fStatIsText = true;
    std::vector<std::string> fStatTexts;
    std::vector<double> fStatValues;
    std::vector<AkXMLCoordinates> fCoordinates;
    std::vector<AkXMLRecordInfo> fRecordInfos;
    std::string fDescription;
    std::vector<AkXMLCoordinatesGroup> fCoordinatesGroups;
};

} // namespace AkXML_820

#endif
