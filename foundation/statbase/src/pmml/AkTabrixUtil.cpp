/*
 * Builds the elements of a Tabrix XML document, from the root down to text lists of numbers and
 * strings. The small helpers at the top format values and attach optional parts; the public
 * builders combine them, and the larger ones call the smaller ones. Builders return a new element
 * as a raw pointer that the caller must attach or delete, and child elements passed in are handed
 * over to the result. Optional data is left out instead of written empty: null children are
 * skipped, and many attributes are omitted when their value is empty or missing. Attributes and
 * children are added in a fixed order.
 */
#include "statbase/pmml/AkTabrixUtil.h"

#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/pmml/AkXMLCoordinates.h"
#include "statbase/pmml/AkXMLCoordinatesGroup.h"
#include "statbase/pmml/AkXMLCounts.h"
#include "statbase/pmml/AkXMLRecordInfo.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace AkXML_820 {

namespace {

using AkCommon_820::AkMV;
namespace pm = AkPMMLTags;
namespace tx = AkTabrixTags;

// A missing real in a value list.
constexpr char kMissingItem[] = "__MISSING__";

// Rough item widths used to size a list text once.
constexpr std::size_t kIntItemWidth = 8;
// A real can be longer, such as -1.23456789012345e-100 with 22 characters, so this is only a
// starting size and the string still grows when needed.
constexpr std::size_t kRealItemWidth = 16;

// Integers are written in full: the text of Format(double(v), true, "%.15g"), which for any
// 32-bit integer is its plain digits whatever the locale. std::to_chars writes the same digits
// without allocating.
void AppendInt(std::string& out, int v) {
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion cannot run out
    // of room and its error code needs no check.
    char buf[16];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The text of ReplaceSep(v, "%.15g") (15 significant digits, classic locale), appended
// without a temporary; the system-missing value is written "__MISSING__".
void AppendReal(std::string& out, double v) {
    // This test must come first, because the missing value is itself a double and would otherwise
    // be printed like an ordinary number.
    if (AkMV::IsMissing(v)) {
        out += kMissingItem;
        return;
    }
    // With 15 significant digits the longest text is 22 characters: sign, digit, point, 14 digits
    // and an exponent such as e-308. Rounding to 15 digits also hides binary noise: 0.1 + 0.2
    // comes out as 0.3.
    char buf[32];
    std::to_chars_result r =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

// A blank before every item but the first non-empty text.
void AppendSeparator(std::string& out) {
    if (!out.empty()) out += ' ';
}

// The values 3, -1 and 20 give "3 -1 20". A count of 0 gives an empty text and never reads p, so
// the null data() of an empty vector is acceptable.
std::string IntListText(int const* p, std::size_t count) {
    std::string text;
    text.reserve(count * kIntItemWidth);
    for (std::size_t i = 0; i < count; ++i) {
        AppendSeparator(text);
        AppendInt(text, p[i]);
    }
    return text;
}

// A missing value still takes up one token, so 1.5, missing, 2 gives "1.5 __MISSING__ 2" and later
// items keep their positions.
std::string RealListText(double const* p, std::size_t count) {
    std::string text;
    text.reserve(count * kRealItemWidth);
    for (std::size_t i = 0; i < count; ++i) {
        AppendSeparator(text);
        AppendReal(text, p[i]);
    }
    return text;
}

// The text with a backslash before every double quote and every backslash.
void AppendEscaped(std::string& out, std::string const& text) {
    // The text a"b\c becomes a\"b\\c. The backslash itself must be escaped too, or a reader could
    // not tell an escaping backslash from a literal one.
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
}

// A negative count becomes 0; a plain cast would turn it into a huge unsigned number and the loops
// would run past the array.
std::size_t CountOf(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

// These four are the white space characters of XML. The fixed list does not depend on the locale
// and accepts negative char values, unlike isspace.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The element has no owner yet: whoever receives the pointer has to attach it to a parent or
// delete it.
XMLElement* NewElement(std::string const& name) { return new XMLElement(name); }

// Used for optional attributes, so that a reader finds no attribute at all instead of an empty
// one.
void AddIfNotEmpty(XMLElement& e, std::string const& attr, std::string const& value) {
    if (!value.empty()) e.AddAttribute(attr, value);
}

// The flag is written in both states, so false is stated in the output and not implied by a
// missing attribute.
void AddBool(XMLElement& e, std::string const& attr, bool value) {
    e.AddAttribute(attr, value ? tx::XML_VAL_TRUE : tx::XML_VAL_FALSE);
}

// Skipping null lets builders accept optional children, and lets the builders that return null for
// an unknown type code drop that item from its parent.
void AddChild(XMLElement& e, XMLElement* child) {
    if (child != nullptr) e.AddElement(child);
}

// List order becomes document order. Null entries leave no gap.
void AddChildren(XMLElement& e, std::vector<XMLElement*> const& children) {
    for (XMLElement* c : children) AddChild(e, c);
}

// For elements that were handed over but do not go into the tree. Null entries are harmless to
// delete. The pointers in the list dangle afterwards.
void DeleteAll(std::vector<XMLElement*> const& elements) {
    for (XMLElement* c : elements) delete c;
}

XMLElement* DescribedElement(std::string const& name, std::string const& description) {
    XMLElement* e = NewElement(name);
    AddIfNotEmpty(*e, pm::XML_ATT_DESCRIPTION, description);
    return e;
}

// Starts every Array with its type, so the type attribute is added before the count and the
// content.
XMLElement* TypedArray(std::string const& type) {
    XMLElement* e = NewElement(pm::XML_ELE_ARRAY);
    e->AddAttribute(pm::XML_ATT_TYPE, type);
    return e;
}

// The cast selects the numeric form of AddAttribute. A double holds whole numbers exactly up to 2
// to the power of 53, so real list sizes lose nothing.
void AddCount(XMLElement& e, std::size_t n) {
    e.AddAttribute(pm::XML_ATT_LOWER_N, static_cast<double>(n));
}

// "Coordinates" with its three naming attributes, before any child.
XMLElement* CoordinatesHead(std::string const& feature, std::string const& field,
                            std::string const& statistic) {
    // The feature is written even when empty, while the field and the statistic appear only when
    // they have text.
    XMLElement* e = NewElement(tx::XML_ELE_COORDINATES);
    e->AddAttribute(pm::XML_ATT_FEATURE, feature);
    AddIfNotEmpty(*e, pm::XML_ATT_FIELD, field);
    AddIfNotEmpty(*e, tx::XML_ATT_STATISTIC, statistic);
    return e;
}

// "Coordinates" holding `extra` (when given) and then the "Array" that CreateElemArray builds
// from `array` (a vector, or a pointer or text with its count).
template <class... ArrayArgs>
XMLElement* Coordinates(std::string const& feature, std::string const& field,
                        std::string const& statistic, XMLElement* extra, ArrayArgs const&... array) {
    // The argument types in the pack pick the CreateElemArray overload, and with it the type
    // written on the Array. The head and the extra child must be added before the Array to keep
    // the child order.
    XMLElement* e = CoordinatesHead(feature, field, statistic);
    AddChild(*e, extra);
    e->AddElement(AkTabrixUtil::CreateElemArray(array...));
    return e;
}

template <class Value>
XMLElement* RecordInfo(std::string const& recordId, std::string const& recordLabel,
                       std::vector<std::vector<Value>> const& values) {
    // The record id is written unconditionally and the label only when it has text. Given three
    // value lists, the first two become Array children and the third is ignored; given none, the
    // element has no children.
    XMLElement* e = NewElement(tx::XML_ELE_RECORDINFO);
    e->AddAttribute(tx::XML_ATT_RECORDID, recordId);
    AddIfNotEmpty(*e, tx::XML_ATT_RECORDLABEL, recordLabel);
    // A record carries at most two value lists (its two chart coordinates).
    std::size_t n = std::min<std::size_t>(values.size(), 2);
    for (std::size_t i = 0; i < n; ++i) e->AddElement(AkTabrixUtil::CreateElemArray(values[i]));
    return e;
}

} // namespace

AkTabrixUtil::~AkTabrixUtil() = default;

// ---------------------------------------------------------------- root and data elements

XMLElement* AkTabrixUtil::BuildRoot() {
    // Sets up the namespaces, version and schema location only. The data elements are for the
    // caller to add to the returned root.
    XMLElement* e = NewElement(tx::XML_ELE_TABRIX);
    e->AddAttribute(tx::XML_ATT_XMLNS, tx::XML_VAL_XMLNS);
    e->AddAttribute(pm::XML_ATT_XMLNSXSI, pm::XML_VAL_SCHEMAINSTANCE);
    e->AddAttribute(pm::XML_ATT_VERSION, tx::XML_VAL_XMLVERSION);
    e->AddAttribute(pm::XML_ATT_SCHEMALOC, tx::XML_VAL_SCHEMALOCATION);
    return e;
}

// This and the next three builders give a bare element with at most a description attribute. The
// caller adds the content; CreateElemVarData is the one that fills an element from a data object.
XMLElement* AkTabrixUtil::CreateElemUnivarData(std::string const& description) {
    return DescribedElement(tx::XML_ELE_UNIVARIATEDATE, description);
}

XMLElement* AkTabrixUtil::CreateElemBivarData(std::string const& description) {
    return DescribedElement(tx::XML_ELE_BIVARIATEDATE, description);
}

XMLElement* AkTabrixUtil::CreateElemMultivariateData(std::string const& description) {
    return DescribedElement(tx::XML_ELE_MULTIVARIATEDATA, description);
}

XMLElement* AkTabrixUtil::CreateElemStructuredData(std::string const& description) {
    return DescribedElement(tx::XML_ELE_STRUCTUREDDATE, description);
}

XMLElement* AkTabrixUtil::CreateElemVarData(std::string const& elementName,
                                            std::string const& description,
                                            AkVariateData const& data) {
    // The children follow in a fixed order: counts, then statistics, then coordinates. The element
    // name decides how many coordinates are taken, and a name that matches none of the branches
    // below gets counts and statistics but no coordinates.
    XMLElement* e = DescribedElement(elementName, description);

    for (AkXMLCounts const& c : data.fCounts) e->AddElement(CreateElemCounts(c));

    // Names and values pair by position; a name without a value (or the reverse) is dropped.
    if (data.fStatIsText) {
        // With three names and two texts, two statistics are written. fStatValues is not looked at
        // in this branch.
        std::size_t n = std::min(data.fStatNames.size(), data.fStatTexts.size());
        for (std::size_t i = 0; i < n; ++i) {
            e->AddElement(CreateElemStatistic(data.fStatNames[i], data.fStatTexts[i]));
        }
    } else {
        std::size_t n = std::min(data.fStatNames.size(), data.fStatValues.size());
        for (std::size_t i = 0; i < n; ++i) {
            e->AddElement(CreateElemStatistic(data.fStatNames[i], data.fStatValues[i]));
        }
    }

    if (elementName == tx::XML_ELE_UNIVARIATEDATE) {
        // At most two coordinates are taken here, and at most three in the bivariate branch. With
        // five in the list, the univariate case writes the first two and ignores the rest.
        AddCoordinatesToVarData(e, data.fCoordinates, 1, 2);
    } else if (elementName == tx::XML_ELE_BIVARIATEDATE) {
        AddCoordinatesToVarData(e, data.fCoordinates, 2, 3);
    } else if (elementName == tx::XML_ELE_MULTIVARIATEDATE) {
        // Groups go in before the ungrouped coordinates, and both kinds can appear in the same
        // element.
        for (AkXMLCoordinatesGroup const& g : data.fCoordinatesGroups) {
            e->AddElement(CreateElemCoordinatesGroup(g));
        }
        // The limit parameter is an int, so the size is capped at the largest 32-bit int before
        // the cast. Passing the full size as the upper limit means no coordinate is cut off.
        int all = static_cast<int>(std::min<std::size_t>(data.fCoordinates.size(), 0x7fffffff));
        AddCoordinatesToVarData(e, data.fCoordinates, 0, all);
    }
    return e;
}

XMLElement* AkTabrixUtil::CreateElemCounts(AkXMLCounts const& c) {
    // Unpacks the record for the overload below, which decides which of the four figures are
    // written.
    return CreateElemCounts(c.fTotalFreq, c.fMissingFreq, c.fInvalidFreq, c.fCardinality);
}

XMLElement* AkTabrixUtil::CreateElemCounts(double total, double missing, double invalid,
                                           double cardinality) {
    // The total is written unconditionally, while the other three figures are optional. A
    // cardinality of 0 is written, since only negative values are left out.
    XMLElement* e = NewElement(pm::XML_ELE_COUNTS);
    e->AddAttribute(pm::XML_ATT_TOTALFREQ, total);
    if (!AkMV::IsMissing(missing)) e->AddAttribute(pm::XML_ATT_MISSINGFREQ, missing);
    if (!AkMV::IsMissing(invalid)) e->AddAttribute(pm::XML_ATT_INVALIDFREQ, invalid);
    // The missing value is negative, so this also leaves out a missing cardinality.
    if (cardinality >= 0) e->AddAttribute(pm::XML_ATT_CARDINALITY, cardinality);
    return e;
}

// The text form writes the value attribute even for an empty text, so name and value both appear.
XMLElement* AkTabrixUtil::CreateElemStatistic(std::string const& name, std::string const& value) {
    XMLElement* e = NewElement(tx::XML_ELE_STATISTIC);
    e->AddAttribute(pm::XML_ATT_NAME, name);
    e->AddAttribute(pm::XML_ATT_VALUE, value);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemStatistic(std::string const& name, double value) {
    XMLElement* e = NewElement(tx::XML_ELE_STATISTIC);
    e->AddAttribute(pm::XML_ATT_NAME, name);
    // A missing number leaves out the value attribute but keeps the element, so the reader still
    // sees that the statistic was named.
    if (!AkMV::IsMissing(value)) e->AddAttribute(pm::XML_ATT_VALUE, value);
    return e;
}

// ---------------------------------------------------------------- arrays

XMLElement* AkTabrixUtil::CreateElemArray(std::vector<int> const& v) {
    // The count comes from the vector itself and therefore matches the number of tokens in the
    // text.
    XMLElement* e = TypedArray(pm::XML_VAL_INT);
    AddCount(*e, v.size());
    AddIntList(*e, v);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemArray(int const* p, int count) {
    XMLElement* e = TypedArray(pm::XML_VAL_INT);
    AddIntList(*e, p, count);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemArray(std::vector<double> const& v) {
    // Missing items count towards n, because AddDoublesList writes a token for them too.
    XMLElement* e = TypedArray(pm::XML_VAL_REAL);
    AddCount(*e, v.size());
    AddDoublesList(*e, v);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemArray(double const* p, int count) {
    // The count is the caller's, so it must equal the number of readable values at p; the list is
    // read with the same count.
    XMLElement* e = TypedArray(pm::XML_VAL_REAL);
    e->AddAttribute(pm::XML_ATT_LOWER_N, static_cast<double>(count));
    AddDoublesList(*e, p, count);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemArray(std::vector<std::string> const& v) {
    // The items x and y give the text x y without quotes. The items "a b" and c are both quoted,
    // as "a b" "c", because the first holds a blank. An empty item followed by z gives "" "z",
    // which keeps two tokens.
    XMLElement* e = TypedArray(pm::XML_VAL_STRING);
    AddCount(*e, v.size());

    // Quotes and backslashes are escaped with a backslash. If any item would not survive
    // splitting on white space as one token (an empty item, or one holding a blank, tab or
    // line break), every item is quoted so that the text always holds exactly n tokens.
    // Escaping only adds backslashes, so the test can be made on the unescaped items.
    bool quote = false;
    // Each item is allowed two quotes and one separator, hence the 3 below. Escapes are not
    // counted, so the text may still grow.
    std::size_t size = 0;
    for (std::string const& s : v) {
        if (s.empty() || std::find_if(s.begin(), s.end(), IsWhiteSpace) != s.end()) quote = true;
        size += s.size() + 3;
    }
    std::string text;
    text.reserve(size);
    for (std::string const& s : v) {
        // Without quoting no item is empty, so every item but the first gets its blank.
        AppendSeparator(text);
        if (quote) text += '"';
        // Escaping is done with or without quotes, so a reader has to undo backslashes in both
        // forms.
        AppendEscaped(text, s);
        if (quote) text += '"';
    }
    // The finished text goes to the overload that adds it unchanged. The vector overload would
    // join the raw items and lose the quoting.
    AddStringList(*e, text);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemArray(std::string const& text, int count) {
    // The text must already be a complete list with its own separators, quotes and escapes, and
    // count must be its number of tokens. Neither is checked against the other.
    XMLElement* e = TypedArray(pm::XML_VAL_STRING);
    e->AddAttribute(pm::XML_ATT_LOWER_N, static_cast<double>(count));
    AddStringList(*e, text);
    return e;
}

// ---------------------------------------------------------------- coordinates

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic, int const* p,
                                                int count) {
    // The null pointer stands for no extra child, so the Array is the only child. The pointer and
    // count together select the int form of CreateElemArray.
    return Coordinates(feature, field, statistic, nullptr, p, count);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<int> const& values) {
    // Passing the vector selects the int Array form that takes its count from the vector size.
    return Coordinates(feature, field, statistic, nullptr, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic, double const* p,
                                                int count) {
    // Selects the real Array form, which writes missing values as a token instead of dropping
    // them.
    return Coordinates(feature, field, statistic, nullptr, p, count);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<double> const& values) {
    return Coordinates(feature, field, statistic, nullptr, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::string const& text, int count) {
    // The text is used as a ready list, so quoting and escaping have to be done before the call.
    return Coordinates(feature, field, statistic, nullptr, text, count);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<std::string> const& values) {
    // The items go through the quoting rules of CreateElemArray, so raw strings can be passed,
    // including ones with blanks or quotes.
    return Coordinates(feature, field, statistic, nullptr, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<int> const& values,
                                                XMLElement* extra) {
    // The extra child lands in front of the Array and belongs to the result from here on. It may
    // be null, which gives the same output as the overload without it.
    return Coordinates(feature, field, statistic, extra, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<double> const& values,
                                                XMLElement* extra) {
    return Coordinates(feature, field, statistic, extra, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(std::string const& feature,
                                                std::string const& field,
                                                std::string const& statistic,
                                                std::vector<std::string> const& values,
                                                XMLElement* extra) {
    return Coordinates(feature, field, statistic, extra, values);
}

XMLElement* AkTabrixUtil::CreateElemCoordinates(AkXMLCoordinates const& c) {
    // The type code says which of the three value vectors holds the data; the other two are not
    // read. The null result for an unknown code must be checked by the caller, as AddChild does.
    switch (c.fType) {
    case 0:
        return CreateElemCoordinates(c.fFeature, c.fField, c.fStatistic, c.fIntValues);
    case 1:
        return CreateElemCoordinates(c.fFeature, c.fField, c.fStatistic, c.fDoubleValues);
    case 2:
        return CreateElemCoordinates(c.fFeature, c.fField, c.fStatistic, c.fStringValues);
    default:
        return nullptr;
    }
}

XMLElement* AkTabrixUtil::CreateElemCoordinatesGroup(AkXMLCoordinatesGroup const& g) {
    // The group element is built even when it ends up empty. Coordinates with an unknown type code
    // are dropped without affecting the ones around them.
    XMLElement* e = DescribedElement(tx::XML_ELE_COORDINATESGROUP, g.fDescription);
    for (AkXMLCoordinates const& c : g.fCoordinates) AddChild(*e, CreateElemCoordinates(c));
    return e;
}

XMLElement* AkTabrixUtil::CreateElemCoordinatesGroup(XMLElement* first,
                                                     std::vector<XMLElement*> const& items,
                                                     std::string const& description) {
    // For children that are already built. The first one goes ahead of the list, and null entries
    // are skipped, so a group without a leading child passes null.
    XMLElement* e = DescribedElement(tx::XML_ELE_COORDINATESGROUP, description);
    AddChild(*e, first);
    AddChildren(*e, items);
    return e;
}

void AkTabrixUtil::AddCoordinatesToVarData(XMLElement* element,
                                           std::vector<AkXMLCoordinates> const& coordinates,
                                           int /*lower*/, int upper) {
    // A null target is accepted and nothing is built, so no element is left without an owner.
    if (element == nullptr) return;
    // The upper limit is a cap and not a demand: a list of one with a limit of 2 adds one element.
    // A limit of zero or below adds none.
    std::size_t n = std::min(coordinates.size(), CountOf(upper));
    for (std::size_t i = 0; i < n; ++i) AddChild(*element, CreateElemCoordinates(coordinates[i]));
}

// ---------------------------------------------------------------- record information

XMLElement* AkTabrixUtil::CreateElemRecordInfo(std::string const& recordId,
                                               std::string const& recordLabel,
                                               std::vector<std::vector<int>> const& values) {
    // The element type of the vectors picks the Array form inside the template, so these records
    // carry int arrays.
    return RecordInfo(recordId, recordLabel, values);
}

XMLElement* AkTabrixUtil::CreateElemRecordInfo(std::string const& recordId,
                                               std::string const& recordLabel,
                                               std::vector<std::vector<double>> const& values) {
    return RecordInfo(recordId, recordLabel, values);
}

XMLElement* AkTabrixUtil::CreateElemRecordInfo(
    std::string const& recordId, std::string const& recordLabel,
    std::vector<std::vector<std::string>> const& values) {
    return RecordInfo(recordId, recordLabel, values);
}

XMLElement* AkTabrixUtil::CreateElemRecordInfo(AkXMLRecordInfo const& r) {
    // Uses the same codes as CreateElemCoordinates: 0 for int, 1 for double and 2 for string
    // lists. A new code needs a case in both switches, or its items vanish from the output.
    switch (r.fType) {
    case 0:
        return CreateElemRecordInfo(r.fRecordId, r.fRecordLabel, r.fIntValues);
    case 1:
        return CreateElemRecordInfo(r.fRecordId, r.fRecordLabel, r.fDoubleValues);
    case 2:
        return CreateElemRecordInfo(r.fRecordId, r.fRecordLabel, r.fStringValues);
    default:
        return nullptr;
    }
}

void AkTabrixUtil::AddRecordInfos(XMLElement& parent, std::vector<AkXMLRecordInfo> const& infos) {
    // Records are added after the children the parent already has, in list order. One with an
    // unknown type code adds nothing.
    for (AkXMLRecordInfo const& r : infos) AddChild(parent, CreateElemRecordInfo(r));
}

// ---------------------------------------------------------------- content lists

void AkTabrixUtil::AddIntList(XMLElement& element, int const* p, int count) {
    // A null pointer adds no text node at all, whereas a valid pointer with a count of zero or
    // below adds an empty one.
    if (p == nullptr) return;
    element.AddElement(new XMLString(IntListText(p, CountOf(count))));
}

void AkTabrixUtil::AddIntList(XMLElement& element, std::vector<int> const& v) {
    // An empty vector still gets a text node, even if data() is null, because a size of 0 means
    // that nothing is read.
    element.AddElement(new XMLString(IntListText(v.data(), v.size())));
}

void AkTabrixUtil::AddDoublesList(XMLElement& element, std::vector<double> const& v) {
    // As with the int vectors, an empty list produces an empty text node instead of none.
    element.AddElement(new XMLString(RealListText(v.data(), v.size())));
}

void AkTabrixUtil::AddDoublesList(XMLElement& element, double const* p, int count) {
    // Same rule as for int pointers: null adds nothing, and CountOf turns a negative count into an
    // empty list.
    if (p == nullptr) return;
    element.AddElement(new XMLString(RealListText(p, CountOf(count))));
}

void AkTabrixUtil::AddStringList(XMLElement& element, std::vector<std::string> const& v) {
    // The items are joined exactly as they are, without quotes or escapes, so "a" and "b c" become
    // a b c, which reads as three tokens. Callers that need item boundaries kept use
    // CreateElemArray. The extra 1 per item is for the separator.
    std::size_t size = 0;
    for (std::string const& s : v) size += s.size() + 1;
    std::string text;
    text.reserve(size);
    for (std::string const& s : v) {
        AppendSeparator(text);
        text += s;
    }
    element.AddElement(new XMLString(text));
}

void AkTabrixUtil::AddStringList(XMLElement& element, std::string const& text) {
    // Nothing is added to or checked in the text; it becomes the content as it stands.
    element.AddElement(new XMLString(text));
}

void AkTabrixUtil::ReplaceSpecialChar(std::string const& in, std::string& out) {
    // The output is cleared before the input is read, so the two arguments must be different
    // strings. Earlier content of the output is lost.
    out.clear();
    // The 8 spare characters cover a few escapes without a second allocation; more escapes make
    // the string grow.
    out.reserve(in.size() + 8);
    AppendEscaped(out, in);
}

// ---------------------------------------------------------------- generic elements

XMLElement* AkTabrixUtil::CreateElem(std::string const& name, std::string const& attr,
                                     std::string const& value) {
    XMLElement* e = NewElement(name);
    // The attribute is written even when the value is empty, unlike the builders that go through
    // AddIfNotEmpty.
    e->AddAttribute(attr, value);
    return e;
}

XMLElement* AkTabrixUtil::CreateElem(std::string const& name, std::string const& attr,
                                     double value) {
    XMLElement* e = NewElement(name);
    // The number is passed on without a test for the missing value, so callers that may hold one
    // must check first.
    e->AddAttribute(attr, value);
    return e;
}

XMLElement* AkTabrixUtil::CreateElem(std::string const& name, std::string const& attr1,
                                     std::string const& value1, std::string const& attr2,
                                     std::string const& value2) {
    // Building on the shorter overload keeps the attributes in argument order.
    XMLElement* e = CreateElem(name, attr1, value1);
    e->AddAttribute(attr2, value2);
    return e;
}

XMLElement* AkTabrixUtil::CreateElem(std::string const& name, std::string const& attr1,
                                     std::string const& value1, std::string const& attr2,
                                     std::string const& value2, std::string const& attr3,
                                     std::string const& value3) {
    // Chains to the two-attribute form, so the third attribute comes last.
    XMLElement* e = CreateElem(name, attr1, value1, attr2, value2);
    e->AddAttribute(attr3, value3);
    return e;
}

// ---------------------------------------------------------------- model terms and labels

XMLElement* AkTabrixUtil::CreateElemFieldInfo(std::string const& fieldName,
                                              std::string const& fieldValue, bool isNull) {
    // The null flag is written as given and not worked out from the value, so the caller has to
    // keep the two consistent. An empty text leaves out the value attribute, and the flag then
    // tells the reader whether the field was null.
    XMLElement* e = NewElement(tx::XML_ELE_FIELDINFO);
    e->AddAttribute(tx::XML_ATT_FIELDNAME, fieldName);
    AddIfNotEmpty(*e, tx::XML_ATT_FIELDVALUE, fieldValue);
    AddBool(*e, tx::XML_ATT_ISNULL, isNull);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemFieldInfo(std::string const& fieldName, double fieldValue,
                                              bool isNull) {
    XMLElement* e = NewElement(tx::XML_ELE_FIELDINFO);
    e->AddAttribute(tx::XML_ATT_FIELDNAME, fieldName);
    // A missing number plays the part that an empty text plays in the overload above: the value is
    // left out and the flag stays.
    if (!AkMV::IsMissing(fieldValue)) e->AddAttribute(tx::XML_ATT_FIELDVALUE, fieldValue);
    AddBool(*e, tx::XML_ATT_ISNULL, isNull);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemCovariate(std::string const& field, int power) {
    XMLElement* e = NewElement(tx::XML_ELE_COVARIATE);
    e->AddAttribute(pm::XML_ATT_FIELD, field);
    // The cast picks the numeric attribute form; an int converts to double exactly.
    e->AddAttribute(tx::XML_ATT_POWER, static_cast<double>(power));
    return e;
}

XMLElement* AkTabrixUtil::CreateElemFactor(std::string const& field, std::string const& value,
                                           bool nest) {
    XMLElement* e = NewElement(tx::XML_ELE_FACTOR);
    e->AddAttribute(pm::XML_ATT_FIELD, field);
    // A factor level is written unconditionally, so an empty text still appears as a value. This
    // differs from CreateElemFieldInfo, which omits it.
    e->AddAttribute(pm::XML_ATT_VALUE, value);
    AddBool(*e, tx::XML_ATT_NEST, nest);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemFactor(std::string const& field, double value, bool nest) {
    XMLElement* e = NewElement(tx::XML_ELE_FACTOR);
    e->AddAttribute(pm::XML_ATT_FIELD, field);
    // The numeric level is written with no test for the missing value, so it should be a real
    // level of the factor.
    e->AddAttribute(pm::XML_ATT_VALUE, value);
    AddBool(*e, tx::XML_ATT_NEST, nest);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemRegressionParameter(std::string const& name,
                                                        bool isIntercept) {
    XMLElement* e = NewElement(tx::XML_ELE_REGRESSIONPARAM);
    // An unnamed parameter, such as an intercept identified by its flag alone, simply has no name
    // attribute.
    AddIfNotEmpty(*e, pm::XML_ATT_NAME, name);
    AddBool(*e, tx::XML_ATT_ISINTERCEPT, isIntercept);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemRegressionParameter(std::vector<XMLElement*> const& first,
                                                        std::vector<XMLElement*> const& second,
                                                        std::string const& name,
                                                        bool isIntercept) {
    // Both lists become direct children of one element, first list ahead of second, with nothing
    // marking the border between them. Either list may be empty.
    XMLElement* e = CreateElemRegressionParameter(name, isIntercept);
    AddChildren(*e, first);
    AddChildren(*e, second);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemLabel(std::string const& label) {
    XMLElement* e = NewElement(tx::XML_ELE_LABEL);
    // An empty label gives an element without the attribute, which still works as a container for
    // a child.
    AddIfNotEmpty(*e, pm::XML_ATT_LABEL, label);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemLabel(std::string const& label, XMLElement* child) {
    XMLElement* e = CreateElemLabel(label);
    // A null child gives the same result as the overload without one.
    AddChild(*e, child);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemLabel(std::vector<XMLElement*> const& first,
                                          std::vector<XMLElement*> const& second,
                                          std::string const& name, bool isIntercept,
                                          std::string const& label) {
    // Nests two levels in one call: the label element holds a regression parameter, and that holds
    // both lists. The inner element is created even when both lists are empty.
    return CreateElemLabel(label, CreateElemRegressionParameter(first, second, name, isIntercept));
}

// ---------------------------------------------------------------- matrices and segments

XMLElement* AkTabrixUtil::CreateElemRowColLabels(std::string const& dimension) {
    // The dimension is required and written as it comes, since it tells the reader whether the
    // labels describe rows or columns.
    XMLElement* e = NewElement(tx::XML_ELE_ROWCOLLABELS);
    e->AddAttribute(tx::XML_ATT_DIMENTION, dimension);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemRowColLabels(XMLElement* child, std::string const& dimension) {
    XMLElement* e = CreateElemRowColLabels(dimension);
    // Takes over one ready child; null leaves the element with only its dimension.
    AddChild(*e, child);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemRowColLabels(std::vector<XMLElement*> const& labels,
                                                 std::string const& dimension) {
    XMLElement* e = CreateElemRowColLabels(dimension);
    // The order of the list is the order of the labels in the output, so it must match the order
    // of the rows or columns they describe.
    AddChildren(*e, labels);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemMatrixLabels(std::vector<XMLElement*> const& items) {
    // The caller gives up the items in every case and must not use them after the call. With three
    // items, for example, all three are deleted and the result is an empty element. The size
    // decides, so null entries count towards it.
    XMLElement* e = NewElement(tx::XML_ELE_MATRIXLABELS);
    // Row labels, or row and column labels. Any other list is not attached; the elements were
    // handed over all the same, so they are deleted here.
    if (items.size() == 1 || items.size() == 2) {
        AddChildren(*e, items);
    } else {
        DeleteAll(items);
    }
    return e;
}

XMLElement* AkTabrixUtil::CreateElemIndices(XMLElement* child, std::string const& dimension) {
    XMLElement* e = NewElement(tx::XML_ELE_INDICES);
    e->AddAttribute(tx::XML_ATT_DIMENTION, dimension);
    // The child is optional here too; without it the element carries just the dimension.
    AddChild(*e, child);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemMatrix(XMLElement* first, std::vector<XMLElement*> const& pair,
                                           XMLElement* content, XMLElement* labels,
                                           unsigned nbRows, unsigned nbCols,
                                           std::string const& kind, bool rowMajor) {
    // Children go in as first, the pair, the content and the labels, with null ones skipped. All
    // of them are handed over, including a pair list that does not hold exactly two entries: that
    // list is deleted and the matrix is built without it.
    XMLElement* e = NewElement(tx::XML_ELE_MATRIX);
    e->AddAttribute(pm::XML_ATT_KIND, kind);
    e->AddAttribute(tx::XML_ATT_NBROWS, static_cast<double>(nbRows));
    // A symmetric matrix is square: its order is enough.
    if (kind != tx::XML_VAL_SYMMETRIC) {
        // A 3 by 4 matrix of another kind gets both sizes, while a symmetric one of order 3 gets
        // only the row count and nbCols is ignored.
        e->AddAttribute(tx::XML_ATT_NBCOLS, static_cast<double>(nbCols));
    }
    AddBool(*e, tx::XML_ATT_ROWMAJOR, rowMajor);

    AddChild(*e, first);
    if (pair.size() == 2) {
        AddChildren(*e, pair);
    } else {
        DeleteAll(pair);  // handed over but not attached
    }
    // The content and labels are attached whether or not the pair was accepted.
    AddChild(*e, content);
    AddChild(*e, labels);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemSegmentInfo(XMLElement* child) {
    XMLElement* e = NewElement(tx::XML_ELE_SEGMENTINFO);
    // With a null child this still returns an element, so the caller can attach the result without
    // a test.
    AddChild(*e, child);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemSegmentInfo(std::vector<XMLElement*> const& items) {
    XMLElement* e = NewElement(tx::XML_ELE_SEGMENTINFO);
    // The list form keeps the order given and skips null entries; an empty list gives an empty
    // element.
    AddChildren(*e, items);
    return e;
}

XMLElement* AkTabrixUtil::CreateElemSegmentData(XMLElement* info, XMLElement* data) {
    XMLElement* e = NewElement(tx::XML_ELE_SEGMETNTDATA);
    // The segment description goes in before its data. Either may be null, and the other is still
    // attached.
    AddChild(*e, info);
    AddChild(*e, data);
    return e;
}

} // namespace AkXML_820
