// The score-parser interface seen from a parser library: its header first (declaring the DOM
// classes itself), then the XML parser's own headers, whose declarations must agree with it.

#include "statbase/protocol/IAkScoreParser.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

// The forward declarations name the parser's own classes.
static_assert(std::is_same<xercesc::DOMDocument, XERCES_CPP_NAMESPACE::DOMDocument>::value,
              "the forward-declared DOM document is the parser's class");

// The scoring framework's types, as far as this test needs them.
namespace AkCommon_820 {
class IAkScore {
public:
    virtual ~IAkScore() = default;
    virtual std::string ModelElement() const = 0;
};
} // namespace AkCommon_820
namespace ScoreContext {
struct Context {
    int messages = 0;
};
} // namespace ScoreContext

namespace i_ak_score_parser_test {

namespace xc = xercesc;
using AkCommon_820::AkStatus;
using AkCommon_820::IAkScore;

class NamedScorer : public IAkScore {
public:
    explicit NamedScorer(std::string name) : fName(std::move(name)) {}
    std::string ModelElement() const override { return fName; }

private:
    std::string fName;
};

// The test parser's status when it is handed no document or no model element.
constexpr long kNoDocumentOrModel = 260001;

// A parser that serves only the DOM form, as the interface allows.
class DomOnlyParser : public AkCommon_820::IAkScoreParser {
public:
    IAkScore* RestoreScorer(AkXML_820::AkSettings&, AkXML_820::AkVarList&,
                            std::istream&) override {
        return nullptr;
    }
    IAkScore* RestoreScorer(AkXML_820::AkSettings&, AkXML_820::AkVarList&,
                            xc::DOMDocument* document, xc::DOMElement* model) override {
        if (document == nullptr || model == nullptr) {
            fStatus = AkStatus(kNoDocumentOrModel, false);
            return nullptr;
        }
        char* name = xc::XMLString::transcode(model->getTagName());
        auto* scorer = new NamedScorer(name);
        xc::XMLString::release(&name);
        if (fpContext != nullptr) ++fpContext->messages;
        return scorer;
    }
    AkStatus GetStatus() const override { return fStatus; }
    void SetContext(ScoreContext::Context* context) override { fpContext = context; }

private:
    AkStatus fStatus;
    ScoreContext::Context* fpContext = nullptr;
};

extern "C" AkCommon_820::IAkScoreParser* GetTestScoreParser() { return new DomOnlyParser; }

TEST(IAkScoreParser, StreamFormFirstThenTheDomFormOfTheParsedDocument) {
    xc::XMLPlatformUtils::Initialize();
    {
        const std::string text = "<PMML version=\"4.1\"><Header/><TreeModel/></PMML>";
        GetScoreParserFunction entry = &GetTestScoreParser;
        std::unique_ptr<AkCommon_820::IAkScoreParser> parser(entry());
        ScoreContext::Context context;
        parser->SetContext(&context);
        AkXML_820::AkSettings settings;
        AkXML_820::AkVarList variables;
        std::istringstream stream(text);
        EXPECT_EQ(parser->RestoreScorer(settings, variables, stream), nullptr);

        xc::XercesDOMParser dom;
        dom.setLoadExternalDTD(false);
        dom.setDisableDefaultEntityResolution(true);
        xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                     "doc");
        dom.parse(source);
        ASSERT_EQ(dom.getErrorCount(), 0u);
        xc::DOMDocument* document = dom.getDocument();
        auto* model = static_cast<xc::DOMElement*>(document->getDocumentElement()->getLastChild());
        std::unique_ptr<IAkScore> scorer(
            parser->RestoreScorer(settings, variables, document, model));
        ASSERT_NE(scorer, nullptr);
        EXPECT_TRUE(parser->GetStatus().IsOK());
        EXPECT_EQ(scorer->ModelElement(), "TreeModel");
        EXPECT_EQ(context.messages, 1);

        EXPECT_EQ(parser->RestoreScorer(settings, variables, document, nullptr), nullptr);
        EXPECT_EQ(parser->GetStatus().GetErrorCode(), kNoDocumentOrModel);
    }
    xc::XMLPlatformUtils::Terminate();
}

}  // namespace i_ak_score_parser_test
