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

TEST_F(ElementHookTest, WithoutHookOrWithDocumentTypeNothingIsTaken) {
    const std::string text = "<r><list><item id=\"1\">x</item></list></r>";
    AkXSafeDOMParser plain;
    EXPECT_EQ(Parse(plain, text), "r(list(item('x')))");

    // The identifier map and entity references of a document type may point into elements.
    AkXSafeDOMParser typed;
    TakeItems hook;
    typed.SetElementHook(&hook);
    EXPECT_EQ(Parse(typed, "<!DOCTYPE r [<!ENTITY e \"z\">]>" + text), "r(list(item('x')))");
    EXPECT_EQ(hook.events.size(), 6u);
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
