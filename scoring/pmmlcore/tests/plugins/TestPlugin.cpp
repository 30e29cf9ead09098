// A model plug-in for tests, built twice (TestModelA and TestModelB, see CMakeLists.txt).
//
// Its translator reads the document's first element named AK_TEST_PLUGIN_ELEMENT (or, in the
// nested forms, the element given): without an attribute "throwMessage" it returns a trivial model whose model type tells the plug-ins apart;
// with one it throws a VlmException carrying that message id and the element name. The plug-in
// counts its live translators, and when it exports PassModelNames it keeps the last list given.

#include "TestScoreModel.h"

#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/VlmErrorFormater.h"
#include "pmmlcore/VlmException.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#define AK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace AkVelmoraScore_820;

std::atomic<int> gLiveTranslators{0};
std::vector<std::string> gPassedNames;
int gPassCalls = 0;

class TestPluginModel : public TestScoreModel {
public:
    int GetModelType() const override { return AK_TEST_PLUGIN_MODEL_TYPE; }
};

class TestPluginTranslator : public PMMLTranslator {
public:
    TestPluginTranslator() : PMMLTranslator("") { ++gLiveTranslators; }
    ~TestPluginTranslator() override { --gLiveTranslators; }

    // The whole document: its first element named after the plug-in.
    ScoreModel* ParseFromTree(DOMDocument* document, const std::string&) override {
        XMLCh* tag = XERCES_CPP_NAMESPACE::XMLString::transcode(AK_TEST_PLUGIN_ELEMENT);
        DOMElement* element = nullptr;
        if (document != nullptr) {
            auto* found = document->getElementsByTagName(tag);
            if (found->getLength() > 0) element = static_cast<DOMElement*>(found->item(0));
        }
        XERCES_CPP_NAMESPACE::XMLString::release(&tag);
        return Build(element);
    }
    // The nested forms: the element given.
    ScoreModel* ParseFromTree(DOMElement* element, ScoreDictionary*, ScoreDictionary*, const std::string&) override {
        return Build(element);
    }
    ScoreModel* ParseFromTree(DOMElement* element, ScoreModel*, const std::string&) override {
        return Build(element);
    }
    using PMMLTranslator::ParseFromTree;

private:
    // A trivial model, or the exception the element's "throwMessage" asks for.
    static ScoreModel* Build(const DOMElement* element) {
        XMLCh* attr = XERCES_CPP_NAMESPACE::XMLString::transcode("throwMessage");
        int messageId = 0;
        if (element != nullptr && element->hasAttribute(attr)) {
            char* text = XERCES_CPP_NAMESPACE::XMLString::transcode(element->getAttribute(attr));
            messageId = std::atoi(text);
            XERCES_CPP_NAMESPACE::XMLString::release(&text);
        }
        XERCES_CPP_NAMESPACE::XMLString::release(&attr);
        if (messageId != 0) {
            VlmException error(&gErrorFormater);
            error.PutErrorMessage(messageId, AK_TEST_PLUGIN_ELEMENT);
            throw error;
        }
        return new TestPluginModel();
    }
};

} // namespace

AK_EXPORT AkVelmoraScore_820::ScoreTranslator* GiveMyTranslator() { return new TestPluginTranslator(); }

AK_EXPORT int DllMain() { return 1; }

#if AK_TEST_PLUGIN_PASS_NAMES
AK_EXPORT void PassModelNames(AkVelmoraScore_820::ScoreTranslator*, const std::vector<std::string>& names) {
    gPassedNames = names;
    ++gPassCalls;
}
#endif

// Test hooks.
AK_EXPORT int TestPluginLiveTranslators() { return gLiveTranslators.load(); }
AK_EXPORT int TestPluginPassCalls() { return gPassCalls; }
AK_EXPORT const std::vector<std::string>* TestPluginPassedNames() { return &gPassedNames; }
