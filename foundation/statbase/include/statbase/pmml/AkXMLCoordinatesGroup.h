#ifndef STATBASE_AKXMLCOORDINATESGROUP_H
#define STATBASE_AKXMLCOORDINATESGROUP_H

#include "statbase/pmml/AkXMLCoordinates.h"

#include <string>
#include <vector>

namespace AkXML_820 {

class XMLElement;

// A described group of series (multivariate charts); becomes a "CoordinatesGroup" element.
class AkXMLCoordinatesGroup {
public:
    AkXMLCoordinatesGroup() = default;
    AkXMLCoordinatesGroup(AkXMLCoordinatesGroup const&) = default;
    AkXMLCoordinatesGroup(AkXMLCoordinatesGroup&&) = default;
    AkXMLCoordinatesGroup& operator=(AkXMLCoordinatesGroup const&) = default;
    AkXMLCoordinatesGroup& operator=(AkXMLCoordinatesGroup&&) = default;
    virtual ~AkXMLCoordinatesGroup();

    // A new "CoordinatesGroup" element owned by the caller.
    XMLElement* GetCoordinatesGroup() const;

    // Dumps the group and each of its series to the display stream.
    void Display() const;

    std::string fDescription;
    std::vector<AkXMLCoordinates> fCoordinates;
};

} // namespace AkXML_820

#endif
