#ifndef KNNFIT_KNNPMMLHELPER_H
#define KNNFIT_KNNPMMLHELPER_H

#include "statbase/xml/XMLElement.h"

#include <string>
#include <vector>

namespace KNN_800 {

/// The element makers the sections of the nearest-neighbour document share. Tables are
/// "SimpleTable" elements with an empty "RowNames", ";"-joined "ColumnNames" and one "Row"
/// per row. No state.
class KNNPMMLHelper {
public:
    /// Plain elements.
    static constexpr int kPlain = 0;
    /// Spooled elements (KNNXMLArchiveElement).
    static constexpr int kSpooled = 1;

    /// Mode kPlain: a plain element; kSpooled: a spooled one in the directory (null when its
    /// file cannot be made); any other mode: null. Owned by the caller.
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name, int mode, bool utf8,
                                                     const std::string& tempDir);
    /// As above, then the attributes in the order given (name, value pairs).
    static AkXML_820::XMLElement* BuildSimpleElement(const std::string& name,
                                                     const std::vector<std::pair<std::string, std::string>>& attributes,
                                                     int mode, bool utf8, const std::string& tempDir);
    /// A "SimpleTable" with the "name" attribute.
    static AkXML_820::XMLElement* BuildTable(const std::string& tableName, int mode, bool utf8,
                                             const std::string& tempDir);
    /// Adds an empty "RowNames", then "ColumnNames" with the text.
    static void BuildRowColumnNames(AkXML_820::XMLElement* table, const std::string& columns);
    /// Adds a "Row" with the text.
    static void BuildRow(AkXML_820::XMLElement* table, const std::string& text);
    static void BuildRow(AkXML_820::XMLElement* table, const std::vector<int>& values);
    /// The integers joined by ";".
    static std::string ToString(const std::vector<int>& values);
    /// The values at first .. end - 1, each with 15 significant digits, joined by ";".
    static std::string ToString(const std::vector<double>& values, size_t first, size_t end);
    /// A real number with 15 significant digits in the classic locale (the missing value too).
    static std::string Real(double value);
};

} // namespace KNN_800

#endif
