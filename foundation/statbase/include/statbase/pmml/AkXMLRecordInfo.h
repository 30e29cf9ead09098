#ifndef STATBASE_AKXMLRECORDINFO_H
#define STATBASE_AKXMLRECORDINFO_H

#include <string>
#include <vector>

namespace AkXML_820 {

// The values that belong to one record, such as a case shown in a chart; becomes a
// "RecordInfo" element (AkTabrixUtil::CreateElemRecordInfo). fType says which vector holds
// the value lists: 0 fIntValues, 1 fDoubleValues, 2 fStringValues; -1 (initial) none.
class AkXMLRecordInfo {
public:
    AkXMLRecordInfo() = default;
    AkXMLRecordInfo(AkXMLRecordInfo const&) = default;
    AkXMLRecordInfo(AkXMLRecordInfo&&) = default;
    AkXMLRecordInfo& operator=(AkXMLRecordInfo const&) = default;
    AkXMLRecordInfo& operator=(AkXMLRecordInfo&&) = default;
    virtual ~AkXMLRecordInfo();

    // Dumps the holder to the display stream.
    void Display() const;

    std::string fRecordId;
    std::string fRecordLabel;
    std::vector<std::vector<int>> fIntValues;
    std::vector<std::vector<double>> fDoubleValues;
    std::vector<std::vector<std::string>> fStringValues;
    int fType = -1;
};

} // namespace AkXML_820

#endif
