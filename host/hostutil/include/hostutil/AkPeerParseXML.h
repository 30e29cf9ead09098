#ifndef HOSTUTIL_AKPEERPARSEXML_H
#define HOSTUTIL_AKPEERPARSEXML_H

#include "hostservices/HostXML.h"

#include "statbase/xml/XMLElement.h"

#include <string>
#include <vector>

namespace AkTb_820 {

/// Converts the host's field-format elements into the system's own XML tree (statbase's
/// XMLElement), which the variable list keeps and output writers copy: the same element names,
/// and of each element only the attributes of its kind's fixed list, in list order, with their
/// texts unchanged. The five format kinds are taken in the order number, decorated, date, time,
/// string, only the first direct child of each; a date format keeps its first nested time format.
class AkPeerParseXML {
public:
    AkPeerParseXML();
    virtual ~AkPeerParseXML();

    /// The converted "FieldFormats" element, owned by the caller; null when the element is
    /// invalid or has another name.
    AkXML_820::XMLElement* ParseFieldFormats(TbCppHelperV1::XMLElement element) const;
    /// The converted "FieldFormat" element, owned by the caller; null as above.
    AkXML_820::XMLElement* ParseFieldFormat(TbCppHelperV1::XMLElement element) const;

private:
    using Names = std::vector<std::string>;

    static Names InitFormatsXMLAtts();
    static Names InitFormatXMLAtts();
    static Names InitNumFmtXMLAtts();
    static Names InitDecFmtXMLAtts();
    static Names InitDateFmtXMLAtts();
    static Names InitTimeFmtXMLAtts();
    static Names InitStrFmtXMLAtts();
    static Names InitAllFormatXML();

    static void AddXMLAttributes(TbCppHelperV1::XMLElement& from, AkXML_820::XMLElement& to, const Names& names);
    static void AddAttributeValue(TbCppHelperV1::XMLElement& from, AkXML_820::XMLElement& to, const std::string& name);
    static TbCppHelperV1::XMLElement FindElement(const TbCppHelperV1::XMLElement& parent, const std::string& name);
    AkXML_820::XMLElement* Convert(TbCppHelperV1::XMLElement element, const std::string& name, const Names& attributes) const;
    void AddAllFormatXML(const TbCppHelperV1::XMLElement& parent, AkXML_820::XMLElement& to) const;
    AkXML_820::XMLElement* AddNumberFormatXML(const TbCppHelperV1::XMLElement& parent) const;
    AkXML_820::XMLElement* AddDecoratedFormatXML(const TbCppHelperV1::XMLElement& parent) const;
    AkXML_820::XMLElement* AddDateFormatXML(const TbCppHelperV1::XMLElement& parent) const;
    AkXML_820::XMLElement* AddTimeFormatXML(const TbCppHelperV1::XMLElement& parent) const;
    AkXML_820::XMLElement* AddStringFormatXML(const TbCppHelperV1::XMLElement& parent) const;
    AkXML_820::XMLElement* AddFormatKind(const TbCppHelperV1::XMLElement& parent, const std::string& kind,
                                         const Names& attributes) const;
};

} // namespace AkTb_820

#endif
