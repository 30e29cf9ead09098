// The element getters of the chart and table data holders. They build their elements with
// AkTabrixUtil, so they are defined here, on the builder's side: the holders stay plain data
// that the builder reads.

#include "statbase/pmml/AkTabrixUtil.h"

#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/pmml/AkXMLCoordinates.h"
#include "statbase/pmml/AkXMLCoordinatesGroup.h"

namespace AkXML_820 {

XMLElement* AkXMLCoordinates::GetCoordinates() const {
    return AkTabrixUtil::CreateElemCoordinates(*this);
}

XMLElement* AkXMLCoordinatesGroup::GetCoordinatesGroup() const {
    return AkTabrixUtil::CreateElemCoordinatesGroup(*this);
}

XMLElement* AkVariateData::GetUnivariateDataElem() const {
    return AkTabrixUtil::CreateElemVarData(AkTabrixTags::XML_ELE_UNIVARIATEDATE, fDescription,
                                           *this);
}

XMLElement* AkVariateData::GetBivariateDataElem() const {
    return AkTabrixUtil::CreateElemVarData(AkTabrixTags::XML_ELE_BIVARIATEDATE, fDescription,
                                           *this);
}

XMLElement* AkVariateData::GetMultiVariateDataElem() const {
    return AkTabrixUtil::CreateElemVarData(AkTabrixTags::XML_ELE_MULTIVARIATEDATE, fDescription,
                                           *this);
}

} // namespace AkXML_820
