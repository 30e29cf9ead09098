// The host's field-format elements converted into the system's XML tree, compared as written
// text.
#include "hostutil/AkPeerParseXML.h"

#include "statbase/xml/ExportFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace field_formats_test {

using namespace AkTb_820;

// The helper is destroyed on return while the caller goes on using the document, so the returned
// document has to stay usable without the helper that made it.
TbCppHelperV1::XMLDocument Parse(const std::string& text) {
    std::unique_ptr<TbCppHelperV1::HostHelper> helper(TbCppHelperV1::HostHelper::create(nullptr));
    return helper->createFromContents(text);
}

// Turns a null element into the word "null", so a refused conversion fits the same expected-text
// column as a successful one and the table needs no separate flag for it.
std::string Text(const AkXML_820::XMLElement* element) {
    if (element == nullptr) return "null";
    std::string out;
    AkXML_820::ExportFormat format;
    element->ToString(out, format);
    // The writer puts elements on lines of their own; the comparison is of the content.
    std::string joined;
    for (char c : out)
        if (c != '\n') joined += c;
    return joined;
}

struct Case {
    const char* what;
    const char* document;
    bool formats;  // ParseFieldFormats, else ParseFieldFormat
    const char* expected;
};

TEST(FieldFormats, ConversionKeepsListedAttributesAndTheFirstOfEachKind) {
    // The fourth case traces the order: the input has String, Number, Number, Time, Date,
    // Decorated, and the result has Number, Decorated, Date, Time, String. The same rules hold one
    // level down: inside the date format t1 keeps DecimalSymbol but loses GroupingSymbol, and t2
    // is dropped as a second time format.
    const Case cases[] = {
        {"no format children: only the copied attributes, in list order",
         R"(<FieldFormats DefaultDateFormat="d" Count="0" Stray="x"/>)", true,
         R"(<FieldFormats Count="0" DefaultDateFormat="d"/>)"},
        {"the wrong element name gives null", R"(<FieldFormat UseNamedFormat="n"/>)", true, "null"},
        {"the wrong element name gives null (single)", R"(<FieldFormats Count="1"/>)", false, "null"},
        {"the five kinds in their order, the first number format only, each kind's stray attribute dropped",
         R"(<FieldFormats Count="2">
  <StringFormat Name="s" Width="8" Prefix="p"/>
  <NumberFormat Prefix="$" Name="n1" Width="10" DecimalPlaces="2"/>
  <NumberFormat Name="n2"/>
  <TimeFormat Name="t0" PaddedHMS="true" NamesLocal="x"/>
  <DateFormat Name="d" Separator="-" Prefix="p"><TimeFormat Name="t1" GroupingSymbol="," DecimalSymbol="."/><TimeFormat Name="t2"/></DateFormat>
  <DecoratedFormat Name="c" Prefix="$" NegPrefix="(" CustomCurrType="CA" Hexadecimal="1"/>
</FieldFormats>)",
         true,
         R"(<FieldFormats Count="2"><NumberFormat Name="n1" Width="10" DecimalPlaces="2"/>)"
         R"(<DecoratedFormat Name="c" Prefix="$" NegPrefix="(" CustomCurrType="CA"/>)"
         R"(<DateFormat Name="d" Separator="-"><TimeFormat Name="t1" DecimalSymbol="."/></DateFormat>)"
         R"(<TimeFormat Name="t0" PaddedHMS="true"/><StringFormat Name="s" Width="8"/></FieldFormats>)"},
        {"a field's format", R"(<FieldFormat UseNamedFormat="FieldFormat" Name="x"><StringFormat Hexadecimal="false"/></FieldFormat>)",
         false, R"(<FieldFormat UseNamedFormat="FieldFormat"><StringFormat Hexadecimal="false"/></FieldFormat>)"},
    };
    AkPeerParseXML parser;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TbCppHelperV1::XMLDocument document = Parse(c.document);
        // The parser returns a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr; a null result is held there just as well and reaches Text as null.
        std::unique_ptr<AkXML_820::XMLElement> converted(c.formats ? parser.ParseFieldFormats(document)
                                                                   : parser.ParseFieldFormat(document));
        EXPECT_EQ(Text(converted.get()), c.expected);
    }
    // A default-constructed element stands for no input element at all, and it has to give null
    // just as a wrong element name does.
    EXPECT_EQ(parser.ParseFieldFormats(TbCppHelperV1::XMLElement()), nullptr);
}

}  // namespace field_formats_test
