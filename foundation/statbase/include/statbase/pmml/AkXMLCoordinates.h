#ifndef STATBASE_AKXMLCOORDINATES_H
#define STATBASE_AKXMLCOORDINATES_H

#include <string>
#include <vector>

namespace AkXML_820 {

class XMLElement;

// One axis or series of a chart; becomes a "Coordinates" element. fType says which vector
// holds the values: 0 fIntValues, 1 fDoubleValues, 2 fStringValues; -1 (the initial value)
// means none.
class AkXMLCoordinates {
public:
    AkXMLCoordinates() = default;
    AkXMLCoordinates(AkXMLCoordinates const&) = default;
    AkXMLCoordinates(AkXMLCoordinates&&) = default;
    AkXMLCoordinates& operator=(AkXMLCoordinates const&) = default;
    AkXMLCoordinates& operator=(AkXMLCoordinates&&) = default;
    virtual ~AkXMLCoordinates();

    // A new "Coordinates" element owned by the caller, or null when fType is not 0, 1 or 2.
    XMLElement* GetCoordinates() const;

    // Dumps the holder to the display stream.
    void Display() const;

    std::string fFeature;    // what the series is, e.g. "observed", "frequency"
    std::string fField;      // the field the values belong to
    std::string fStatistic;  // the statistic the values are
    std::vector<int> fIntValues;
    std::vector<double> fDoubleValues;
    std::vector<std::string> fStringValues;
    int fType = -1;
};

} // namespace AkXML_820

#endif
