// Documents from outside through the DOM parse and the pre-scan: external entities to local
// files, an external DTD and parameter entities on a local listening socket, entity bombs. Each
// is refused with 260109 or read without the entity; the secret file's text appears nowhere,
// nobody connects and memory stays small.
#include "pmmlcore/ScoreParserFactory.h"
#include "pmmlcore/ScoreSax2Parser.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/XercesWrapper.h"
#include "xmlparse/AkXDOMUtil.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <gtest/gtest.h>

#include "HostileInputs.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hostile_document_test {

using namespace AkVelmoraScore_820;
XERCES_CPP_NAMESPACE_USE

using hostile::kMarker;
using hostile::kMaxGrowthKiB;
using hostile::Laughs;
using hostile::Listener;
using hostile::PeakKiB;
using hostile::HostileCase;
using hostile::SecretFile;

// Every name, value and attribute of the DOM below `node`, back to back.
void CollectText(const DOMNode* node, std::string& out) {
    for (; node != nullptr; node = node->getNextSibling()) {
        out += AkXML_820::ToUTF8(node->getNodeName());
        out += AkXML_820::ToUTF8(node->getNodeValue());
        if (const DOMNamedNodeMap* attributes = node->getAttributes()) {
            for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
                out += AkXML_820::ToUTF8(attributes->item(i)->getNodeName());
                out += AkXML_820::ToUTF8(attributes->item(i)->getNodeValue());
            }
        }
        CollectText(node->getFirstChild(), out);
    }
}

struct Outcome {
    int code = 0;          // 0: parsed
    std::string text;      // the DOM's texts, or the exception's message and detail
    bool found = false;    // the pre-scan's answer
};

Outcome ParseBothWays(const std::string& xml) {
    Outcome outcome;
    try {
        XercesWrapper scope;
        std::istringstream in(xml);
        outcome.found = ScoreSax2Parser::IsModelType("NearestNeighborModel", in);
        EXPECT_TRUE(ScoreSax2Parser::RewindStream(in));
        ScoreDOMParser* raw = ScoreParserFactory::MakeDOMParser();
        DOMDocument* document = GetDocElement(raw, in);  // deletes the parser when it throws
        std::unique_ptr<ScoreDOMParser> parser(raw);       // owns the document
        CollectText(document, outcome.text);
    } catch (const VlmException& e) {
        outcome.code = e.GetErrorCode();
        outcome.text = e.GetErrorMessage();
    }
    return outcome;
}

std::string Doc(const std::string& doctype, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n" + doctype + "\n<PMML version=\"4.2\">" + body +
           "<NearestNeighborModel/></PMML>";
}

TEST(HostileDocuments, NothingOutsideTheDocumentIsReadOrReached) {
    SecretFile secret;
    Listener listener;
    const std::vector<HostileCase> cases = hostile::ExternalReferenceCases(
        secret, listener, [](const std::string& use) { return "<Header>" + use + "</Header>"; },
        [](const std::string& use) { return "<Header copyright=\"" + use + "\"/>"; }, "<Header/>");
    for (const HostileCase& c : cases) {
        const long peakBefore = PeakKiB();
        const Outcome outcome = ParseBothWays(Doc(c.doctype, c.element));
        SCOPED_TRACE(c.name);
        EXPECT_LT(PeakKiB() - peakBefore, kMaxGrowthKiB);
        EXPECT_EQ(outcome.text.find(kMarker), std::string::npos) << outcome.text;
        EXPECT_EQ(outcome.text.find("lollol"), std::string::npos) << outcome.text.substr(0, 200);
        if (outcome.code != 0) {
            EXPECT_EQ(outcome.code, 260109) << outcome.text;
            EXPECT_EQ(outcome.text.rfind("Error in parsing the PMML file. Detailed message:", 0), 0u) << outcome.text;
        } else {
            EXPECT_TRUE(c.mayParse) << outcome.text;
            // Read without the entity: the document's own structure is all there.
            EXPECT_NE(outcome.text.find("NearestNeighborModel"), std::string::npos) << outcome.text;
            EXPECT_TRUE(outcome.found);
        }
    }
    EXPECT_EQ(listener.Connections(), 0);
}

TEST(HostileDocuments, ExpansionLimitNamesItselfAndSmallEntitiesStillWork) {
    // A few internal entities are fine; the expansion limit stops a bomb with its own text.
    const Outcome small = ParseBothWays(
        Doc("<!DOCTYPE PMML [<!ENTITY e \"euro\"><!ENTITY two \"&e;&e;\">]>", "<Header copyright=\"&two;\">&e;</Header>"));
    EXPECT_EQ(small.code, 0) << small.text;
    EXPECT_NE(small.text.find("euroeuro"), std::string::npos);
    EXPECT_TRUE(small.found);

    const Outcome bomb = ParseBothWays(Doc(Laughs(9, 10), "<Header>&l9;</Header>"));
    EXPECT_EQ(bomb.code, 260109);
    EXPECT_NE(bomb.text.find("xpansion"), std::string::npos) << bomb.text;
    EXPECT_FALSE(bomb.found);
}

}  // namespace hostile_document_test
