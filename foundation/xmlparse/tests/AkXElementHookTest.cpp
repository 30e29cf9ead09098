// The element hook of the DOM parser: every element is reported when it starts and when it
// ends, and an element the hook takes is gone from the document while the rest of the
// document is built as it would be without it.

#include "xmlparse/AkXSafeParser.h"

#include "xmlparse/AkXDOMUtil.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>
#include <vector>

namespace ak_x_element_hook_test {

using namespace AkXML_820;
XERCES_CPP_NAMESPACE_USE

// Takes every element named "item" whose parent is named "list" and writes down what it saw.
class TakeItems : public AkXElementHook {
public:
    void ElementStarted(DOMElement* element) override {
        events.push_back("<" + ToUTF8(element->getTagName()) + " " + ToUTF8(element->getAttribute(u"id")));
    }
    bool ElementEnded(DOMElement* element) override {
        const std::string name = ToUTF8(element->getTagName());
        events.push_back(">" + name + " " + ToUTF8(element->getTextContent()));
        const DOMNode* parent = element->getParentNode();
        return name == "item" && parent != nullptr && ToUTF8(parent->getNodeName()) == "list";
    }
    std::vector<std::string> events;
};

// The document's text content and element structure, written as name(children) with text.
std::string Shape(const DOMNode* node) {
    std::string out;
    for (const DOMNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) {
            out += "'" + ToUTF8(child->getNodeValue()) + "'";
        } else if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
            out += ToUTF8(child->getNodeName()) + "(" + Shape(child) + ")";
        }
    }
    return out;
}

class ElementHookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

    std::string Parse(AkXSafeDOMParser& parser, const std::string& text) {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "hook-test");
        parser.parse(source);
        return Shape(parser.getDocument());
    }
};

TEST_F(ElementHookTest, TakenElementsLeaveTheRestOfTheDocumentIntact) {
    AkXSafeDOMParser parser;
    TakeItems hook;
    parser.SetElementHook(&hook);
    // Empty and non-empty items, text before, between and after them, a nested list.
    const std::string shape = Parse(parser,
                                    "<r>a<list>b<item id=\"1\">x</item>c<item id=\"2\"/><keep/>"
                                    "<item id=\"3\"><list><item id=\"4\">y</item></list></item>d</list>e</r>");
    EXPECT_EQ(shape, "r('a'list('b''c'keep()'d')'e')");
    const std::vector<std::string> expected = {
        "<r ",      "<list ",   "<item 1", ">item x", "<item 2", ">item ", "<keep ", ">keep ",
        "<item 3",  "<list ",   "<item 4", ">item y", ">list ",  ">item ", ">list bcd", ">r abcde"};
    EXPECT_EQ(hook.events, expected);
}

TEST_F(ElementHookTest, WithoutHookNothingIsTaken) {
    AkXSafeDOMParser plain;
    EXPECT_EQ(Parse(plain, "<r><list><item id=\"1\">x</item></list></r>"), "r(list(item('x')))");
}

// A document type, empty or declaring entities, attribute defaults and identifiers, leaves the
// taken elements taken: the document is built as the same document without one. An identifier
// of a taken element (or of an element in it) is no longer found; one of a kept element is.
TEST_F(ElementHookTest, ADocumentTypeLeavesTakenElementsTaken) {
    // The content, with a reference to the entity e where the document type declares one.
    auto body = [](bool reference) {
        return std::string("<r>a<list>b<item id=\"1\">x</item>c<item id=\"2\"><sub id=\"s\"/></item><keep id=\"k\"/>") +
               (reference ? "&e;" : "") + "d</list>e</r>";
    };
    const struct {
        const char* label;
        std::string documentType;
        bool identifiers;  // the id attributes are declared as identifiers
    } cases[] = {
        {"empty", "<!DOCTYPE r>", false},
        {"an entity", "<!DOCTYPE r [<!ENTITY e \"<item id='3'>z</item>\">]>", false},
        {"an attribute default", "<!DOCTYPE r [<!ENTITY e \"\"><!ATTLIST item kind CDATA 'plain'>]>", false},
        {"identifiers",
         "<!DOCTYPE r [<!ENTITY e \"<item id='3'>z</item>\"><!ATTLIST item id ID #IMPLIED>"
         "<!ATTLIST sub id ID #IMPLIED><!ATTLIST keep id ID #IMPLIED>]>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AkXSafeDOMParser parser;
        TakeItems hook;
        parser.SetElementHook(&hook);
        const bool reference = c.documentType.find("ENTITY") != std::string::npos;
        EXPECT_EQ(Parse(parser, c.documentType + body(reference)), "r('a'list('b''c'keep()'d')'e')");
        const DOMDocument* document = parser.getDocument();
        for (const char16_t* taken : {u"1", u"2", u"3", u"s"}) {
            EXPECT_EQ(document->getElementById(taken), nullptr) << ToUTF8(taken);
        }
        const DOMElement* kept = document->getElementById(u"k");
        EXPECT_EQ(kept != nullptr, c.identifiers);
        if (kept != nullptr) {
            EXPECT_EQ(ToUTF8(kept->getTagName()), "keep");
        }
    }
}

// Many taken elements with identifiers, the identifier map growing while they come and go, each
// followed by a kept element with the same value in an attribute that is no identifier (made
// where the taken attribute was, as the document reuses the memory of what it released): the
// document finds the kept identifiers alone.
TEST_F(ElementHookTest, TakenIdentifiersLeaveTheDocumentsMap) {
    std::string text = "<!DOCTYPE r [<!ATTLIST item id ID #IMPLIED><!ATTLIST keep id ID #IMPLIED>]><r><list>";
    const int items = 3000;
    for (int i = 0; i < items; ++i) {
        const std::string id = "i" + std::to_string(i);
        text += "<item id=\"" + id + "\"/><other name=\"" + id + "\"/>";
        if (i % 1000 == 0) text += "<keep id=\"k" + std::to_string(i) + "\"/>";
    }
    text += "</list></r>";
    AkXSafeDOMParser parser;
    TakeItems hook;
    parser.SetElementHook(&hook);
    Parse(parser, text);
    const DOMDocument* document = parser.getDocument();
    int found = 0;
    for (int i = 0; i < items; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string taken = u"i" + std::u16string(digits.begin(), digits.end());
        if (document->getElementById(taken.c_str()) != nullptr) ++found;
    }
    EXPECT_EQ(found, 0);
    for (const char16_t* kept : {u"k0", u"k1000", u"k2000"}) {
        const DOMElement* element = document->getElementById(kept);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(ToUTF8(element->getTagName()), "keep");
    }
}

TEST_F(ElementHookTest, TheRootIsKeptAndTheParserServesTheNextDocument) {
    AkXSafeDOMParser parser;
    class TakeAll : public AkXElementHook {
    public:
        void ElementStarted(DOMElement*) override {}
        bool ElementEnded(DOMElement*) override { return true; }
    } hook;
    parser.SetElementHook(&hook);
    EXPECT_EQ(Parse(parser, "<r>a<x><y/></x>b</r>"), "r('a''b')");
    EXPECT_EQ(Parse(parser, "<s><t/>c</s>"), "s('c')");
}

TEST_F(ElementHookTest, AnExceptionOfTheHookEndsTheParse) {
    AkXSafeDOMParser parser;
    class Stop : public AkXElementHook {
    public:
        void ElementStarted(DOMElement*) override {}
        bool ElementEnded(DOMElement* element) override {
            if (ToUTF8(element->getTagName()) == "stop") throw 7;
            return false;
        }
    } hook;
    parser.SetElementHook(&hook);
    EXPECT_THROW(Parse(parser, "<r><stop/><more/></r>"), int);
    parser.SetElementHook(nullptr);
    EXPECT_EQ(Parse(parser, "<r><stop/></r>"), "r(stop())");
}

} // namespace ak_x_element_hook_test
