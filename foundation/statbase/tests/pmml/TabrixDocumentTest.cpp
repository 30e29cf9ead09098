#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkTabrixTags.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLWriter.h"

#include "TabrixTestSupport.h"
#include "XercesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tabrix_document_test {

namespace ax = AkXML_820;
namespace xc = xercesc;
using ax::AkTabrixUtil;
using xercestest::ReadFile;
using xercestest::Utf8;
using xercestest::XercesText;

const double M = AkCommon_820::AkMV::kMissing;

// Text items that a reader splitting on white space could lose or break apart (an empty one,
// one holding a tab), and ones that need escaping. None holds a blank.
const std::vector<std::string> kObserved = {"\"hi\"", "C:\\dir", "tab\there", "", "plain"};

// A document as a component writer assembles it: the root, a univariate chart with counts,
// real statistics and two series (a third series is beyond what univariate data writes), and
// a symmetric 3 x 3 matrix given as its packed lower triangle with row and column labels.
std::unique_ptr<ax::XMLElement> BuildDocument() {
    std::unique_ptr<ax::XMLElement> root(AkTabrixUtil::BuildRoot());

    ax::AkVariateData d;
    d.fDescription = "Histogram of x & y";
    ax::AkXMLCounts counts;
    counts.fTotalFreq = 20;
    counts.fMissingFreq = 2;
    counts.fInvalidFreq = 0;
    counts.fCardinality = 5;
    d.fCounts = {counts};
    d.fStatIsText = false;
    d.fStatNames = {"mean", "median", "skewness", "kurtosis"};
    d.fStatValues = {2.5, M, 1.0 / 3.0};

    ax::AkXMLCoordinates observed;
    observed.fType = 2;
    observed.fFeature = "observed";
    observed.fField = "x";
    observed.fStringValues = kObserved;
    ax::AkXMLCoordinates frequency;
    frequency.fType = 1;
    frequency.fFeature = "frequency";
    frequency.fField = "x";
    frequency.fStatistic = "count";
    frequency.fDoubleValues = {10, 6.5, M, 0.1, 1e20};
    ax::AkXMLCoordinates third;
    third.fType = 0;
    third.fFeature = "third";
    third.fIntValues = {1, 2, 3};
    d.fCoordinates = {observed, frequency, third};
    root->AddElement(d.GetUnivariateDataElem());

    ax::XMLElement* names = AkTabrixUtil::CreateElemArray(std::vector<std::string>{"x", "y", "z"});
    ax::XMLElement* labels =
        AkTabrixUtil::CreateElemMatrixLabels({AkTabrixUtil::CreateElemRowColLabels(names, "both")});
    ax::XMLElement* packed =
        AkTabrixUtil::CreateElemArray(std::vector<double>{1, 0.5, 2, 0.25, -0.125, 3});
    root->AddElement(
        AkTabrixUtil::CreateElemMatrix(nullptr, {}, packed, labels, 3, 3, "symmetric", true));
    return root;
}

std::string DocumentText() {
    std::unique_ptr<ax::XMLElement> root = BuildDocument();
    std::ostringstream out;
    EXPECT_EQ(ax::WriteTree(out, nullptr, root.get(), true), 0);
    return out.str();
}

using TabrixDocument = xercestest::XercesSession;

TEST_F(TabrixDocument, MatchesTheGoldenFile) {
    // The golden file was written by hand from the layout rules: declaration line, an empty
    // line (the root's start tag begins with a line feed), one line per start tag, an array's
    // text and end tag on the line of its start tag, no line feed after the root's end tag.
    // Its content follows the builders' rules: attributes in their fixed order, a missing
    // statistic value left out, the fourth statistic name without a value dropped, only the
    // first two series of univariate data, "__MISSING__" for a missing real, 15 significant
    // digits, no column count on a symmetric matrix, the observed items all quoted because
    // one is empty and one holds a tab, and the matrix labels unquoted.
    const std::string golden = ReadFile(AK_SOURCE_TESTS_DIR "/data/tabrix_document.xml");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(DocumentText(), golden);
}

TEST_F(TabrixDocument, IsWellFormedAndEveryArrayHoldsItsCountOfTokens) {
    const std::string text = DocumentText();

    xercestest::ParsedText parsed(text, true, "tabrix");  // the xsi prefix must be declared
    ASSERT_EQ(parsed.ErrorCount(), 0u) << parsed.Messages();

    xc::DOMElement* root = parsed.Document()->getDocumentElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Utf8(root->getLocalName()), "Tabrix");
    EXPECT_EQ(Utf8(root->getNamespaceURI()), AkTabrixTags::XML_VAL_XMLNS);

    XercesText arrayTag("Array"), nAttr("n"), statTag("Statistic");
    EXPECT_EQ(root->getElementsByTagName(statTag.m)->getLength(), 3u);
    xc::DOMNodeList* arrays = root->getElementsByTagName(arrayTag.m);
    ASSERT_EQ(arrays->getLength(), 4u);
    for (XMLSize_t i = 0; i < arrays->getLength(); ++i) {
        auto* a = static_cast<xc::DOMElement*>(arrays->item(i));
        const std::string content = Utf8(a->getTextContent());
        SCOPED_TRACE(content);
        EXPECT_EQ(std::to_string(tabrixtest::SplitTokens(content).size()),
                  Utf8(a->getAttribute(nAttr.m)));
    }
    // The first array is the observed series: its items come back exactly.
    EXPECT_EQ(tabrixtest::SplitTokens(Utf8(arrays->item(0)->getTextContent())), kObserved);
}

}  // namespace tabrix_document_test
