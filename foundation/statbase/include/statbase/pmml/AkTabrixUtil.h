#ifndef STATBASE_AKTABRIXUTIL_H
#define STATBASE_AKTABRIXUTIL_H

#include "statbase/xml/XMLElement.h"

#include <string>
#include <vector>

// The element builders of the Tabrix statistical-output document.
//
// Every Create operation returns a new element owned by the caller. Every element passed in
// to become a child (alone or inside a vector) is owned by the callee from then on, whether
// it is attached or not: an element the builder does not attach is deleted. The vectors
// themselves stay the caller's. Null children are skipped.
//
// Attribute conventions: text attributes are stored unchanged (the writer escapes them);
// numeric attributes are written with 15 significant digits in the classic locale and left
// out when not finite; booleans are "true" and "false"; "missing" is AkMV's system-missing
// value. In value lists a missing real is written "__MISSING__".
namespace AkXML_820 {

class AkXMLCounts;
class AkXMLCoordinates;
class AkXMLCoordinatesGroup;
class AkXMLRecordInfo;
class AkVariateData;

class AkTabrixUtil {
public:
    AkTabrixUtil() = default;
    virtual ~AkTabrixUtil();

    // ------------------------------------------------------------ root and data elements

    // "Tabrix" with the document namespace, the schema-instance namespace, version "1.0" and
    // the schema location.
    static XMLElement* BuildRoot();

    // The data elements; "description" only when not empty.
    static XMLElement* CreateElemUnivarData(std::string const& description);
    static XMLElement* CreateElemBivarData(std::string const& description);
    static XMLElement* CreateElemMultivariateData(std::string const& description);
    static XMLElement* CreateElemStructuredData(std::string const& description);

    // The element elementName with the data's counts, statistics and coordinates.
    // "UnivariateData" writes at most the first two coordinates holders, "BivariateData" at
    // most the first three, "MultivariateData" its coordinates groups and then all its
    // coordinates holders; any other name writes no coordinates. Record information is not
    // written (AddRecordInfos does that).
    static XMLElement* CreateElemVarData(std::string const& elementName,
                                         std::string const& description,
                                         AkVariateData const& data);

    // "Counts": "totalFreq" always; "missingFreq" and "invalidFreq" when not missing;
    // "cardinality" when 0 or more.
    static XMLElement* CreateElemCounts(AkXMLCounts const& c);
    static XMLElement* CreateElemCounts(double total, double missing, double invalid,
                                        double cardinality);

    // "Statistic" with "name" and "value"; the real form leaves "value" out when missing.
    static XMLElement* CreateElemStatistic(std::string const& name, std::string const& value);
    static XMLElement* CreateElemStatistic(std::string const& name, double value);

    // ------------------------------------------------------------ arrays

    // "Array" type "int" with "n" = size.
    static XMLElement* CreateElemArray(std::vector<int> const& v);
    // "Array" type "int" without "n"; a null p gives no text child.
    static XMLElement* CreateElemArray(int const* p, int count);
    // "Array" type "real" with "n" = size.
    static XMLElement* CreateElemArray(std::vector<double> const& v);
    // "Array" type "real" with "n" = count; a null p gives no text child.
    static XMLElement* CreateElemArray(double const* p, int count);
    // "Array" type "string" with "n" = size. Double quotes and backslashes are escaped with a
    // backslash; when any item is empty or holds white space every item is wrapped in double
    // quotes, so that the text always splits back into exactly n tokens.
    static XMLElement* CreateElemArray(std::vector<std::string> const& v);
    // "Array" type "string" with "n" = count and the text as it is.
    static XMLElement* CreateElemArray(std::string const& text, int count);

    // ------------------------------------------------------------ coordinates

    // "Coordinates" with "feature" (always), "field" and "statistic" when not empty, then the
    // "Array" of the values (built by the CreateElemArray form of the same values).
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic, int const* p,
                                             int count);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<int> const& values);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic, double const* p,
                                             int count);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<double> const& values);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::string const& text, int count);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<std::string> const& values);
    // As above, with extra (when not null) added before the "Array".
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<int> const& values, XMLElement* extra);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<double> const& values,
                                             XMLElement* extra);
    static XMLElement* CreateElemCoordinates(std::string const& feature, std::string const& field,
                                             std::string const& statistic,
                                             std::vector<std::string> const& values,
                                             XMLElement* extra);
    // By the holder's type: 0 integers, 1 reals, 2 texts; null for any other type.
    static XMLElement* CreateElemCoordinates(AkXMLCoordinates const& c);

    // "CoordinatesGroup"; "description" when not empty; one "Coordinates" per holder that
    // yields one.
    static XMLElement* CreateElemCoordinatesGroup(AkXMLCoordinatesGroup const& g);
    // "CoordinatesGroup"; "description" when not empty; first, then the items.
    static XMLElement* CreateElemCoordinatesGroup(XMLElement* first,
                                                  std::vector<XMLElement*> const& items,
                                                  std::string const& description);
    // Adds one "Coordinates" per holder among the first upper holders (a holder that yields
    // no element adds nothing). lower takes part in no decision. A null element gets nothing.
    static void AddCoordinatesToVarData(XMLElement* element,
                                        std::vector<AkXMLCoordinates> const& coordinates,
                                        int lower, int upper);

    // ------------------------------------------------------------ record information

    // "RecordInfo" with "recordId" (always) and "recordLabel" (when not empty), then one
    // "Array" (vector form) for each of the first two value lists.
    static XMLElement* CreateElemRecordInfo(std::string const& recordId,
                                            std::string const& recordLabel,
                                            std::vector<std::vector<int>> const& values);
    static XMLElement* CreateElemRecordInfo(std::string const& recordId,
                                            std::string const& recordLabel,
                                            std::vector<std::vector<double>> const& values);
    static XMLElement* CreateElemRecordInfo(std::string const& recordId,
                                            std::string const& recordLabel,
                                            std::vector<std::vector<std::string>> const& values);
    // By the holder's type: 0 integers, 1 reals, 2 texts; null for any other type.
    static XMLElement* CreateElemRecordInfo(AkXMLRecordInfo const& r);
    // One "RecordInfo" per holder that yields one, in order.
    static void AddRecordInfos(XMLElement& parent, std::vector<AkXMLRecordInfo> const& infos);

    // ------------------------------------------------------------ content lists
    // Each adds exactly one text child, except the pointer forms given a null pointer, which
    // add nothing. Items are separated by single blanks.

    static void AddIntList(XMLElement& element, int const* p, int count);
    static void AddIntList(XMLElement& element, std::vector<int> const& v);
    static void AddDoublesList(XMLElement& element, std::vector<double> const& v);
    static void AddDoublesList(XMLElement& element, double const* p, int count);
    // The texts joined as they are: a blank goes before an item only when the text built so
    // far is not empty (no escaping, no quoting).
    static void AddStringList(XMLElement& element, std::vector<std::string> const& v);
    static void AddStringList(XMLElement& element, std::string const& text);
    // out becomes in with every double quote preceded by a backslash and every backslash
    // doubled.
    static void ReplaceSpecialChar(std::string const& in, std::string& out);

    // ------------------------------------------------------------ generic elements

    // Text attributes are always added, also when empty.
    static XMLElement* CreateElem(std::string const& name, std::string const& attr,
                                  std::string const& value);
    static XMLElement* CreateElem(std::string const& name, std::string const& attr, double value);
    static XMLElement* CreateElem(std::string const& name, std::string const& attr1,
                                  std::string const& value1, std::string const& attr2,
                                  std::string const& value2);
    static XMLElement* CreateElem(std::string const& name, std::string const& attr1,
                                  std::string const& value1, std::string const& attr2,
                                  std::string const& value2, std::string const& attr3,
                                  std::string const& value3);

    // ------------------------------------------------------------ model terms and labels

    // "FieldInfo": "fieldName", "fieldValue" (when not empty / not missing), "isNull".
    static XMLElement* CreateElemFieldInfo(std::string const& fieldName,
                                           std::string const& fieldValue, bool isNull);
    static XMLElement* CreateElemFieldInfo(std::string const& fieldName, double fieldValue,
                                           bool isNull);
    // "Covariate" with "field" and the numeric "power".
    static XMLElement* CreateElemCovariate(std::string const& field, int power);
    // "Factor" with "field", "value" (always; the real form does not test for missing) and
    // "nest".
    static XMLElement* CreateElemFactor(std::string const& field, std::string const& value,
                                        bool nest);
    static XMLElement* CreateElemFactor(std::string const& field, double value, bool nest);
    // "RegressionParameter" with "name" (when not empty) and "isIntercept"; the second form
    // then holds the elements of first and of second.
    static XMLElement* CreateElemRegressionParameter(std::string const& name, bool isIntercept);
    static XMLElement* CreateElemRegressionParameter(std::vector<XMLElement*> const& first,
                                                     std::vector<XMLElement*> const& second,
                                                     std::string const& name, bool isIntercept);
    // "Label" with "label" when not empty; optionally one child, or one "RegressionParameter"
    // built from the first four arguments.
    static XMLElement* CreateElemLabel(std::string const& label);
    static XMLElement* CreateElemLabel(std::string const& label, XMLElement* child);
    static XMLElement* CreateElemLabel(std::vector<XMLElement*> const& first,
                                       std::vector<XMLElement*> const& second,
                                       std::string const& name, bool isIntercept,
                                       std::string const& label);

    // ------------------------------------------------------------ matrices and segments

    // "RowColLabels" with "dimension" ("row", "col" or "both").
    static XMLElement* CreateElemRowColLabels(std::string const& dimension);
    static XMLElement* CreateElemRowColLabels(XMLElement* child, std::string const& dimension);
    static XMLElement* CreateElemRowColLabels(std::vector<XMLElement*> const& labels,
                                              std::string const& dimension);
    // "MatrixLabels" holding the items when there are one or two of them; a list of any other
    // length leaves the element empty and its items are deleted.
    static XMLElement* CreateElemMatrixLabels(std::vector<XMLElement*> const& items);
    // "Indices" with "dimension" and the child.
    static XMLElement* CreateElemIndices(XMLElement* child, std::string const& dimension);
    // "Matrix" with "kind", "nbRows", "nbCols" (left out for kind "symmetric") and
    // "rowMajor"; children first, the two elements of pair (a pair of any other size is
    // deleted), content (the values, an "Array"), labels (a "MatrixLabels").
    static XMLElement* CreateElemMatrix(XMLElement* first, std::vector<XMLElement*> const& pair,
                                        XMLElement* content, XMLElement* labels,
                                        unsigned nbRows, unsigned nbCols,
                                        std::string const& kind, bool rowMajor);
    static XMLElement* CreateElemSegmentInfo(XMLElement* child);
    static XMLElement* CreateElemSegmentInfo(std::vector<XMLElement*> const& items);
    static XMLElement* CreateElemSegmentData(XMLElement* info, XMLElement* data);
};

} // namespace AkXML_820

#endif
