#ifndef BNEVAL_TESTS_BNTESTSUPPORT_H
#define BNEVAL_TESTS_BNTESTSUPPORT_H

// Bayesian network models from document texts through the model factory and the plug-in.
#include "bneval/BayesNetClsResult.h"
#include "bneval/BayesNetModel.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bntest {

using namespace AkVelmoraScore_820;

class BnPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

inline std::unique_ptr<BayesNetModel> Build(const std::string& text) {
    std::istringstream in(text);
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"BayesNetModel"}, "UTF-8"));
    auto* typed = dynamic_cast<BayesNetModel*>(model.get());
    if (typed == nullptr) return nullptr;
    model.release();
    return std::unique_ptr<BayesNetModel>(typed);
}

// "ok" for a document that builds, else "E<id>(<params>)" or the code and detail of a plain
// exception ("C<code>(<detail>)").
inline std::string Outcome(const std::string& text) {
    try {
        std::unique_ptr<BayesNetModel> model = Build(text);
        return model ? "ok" : "no model";
    } catch (const VlmException& e) {
        if (e.GetMessages().empty()) return "C" + std::to_string(e.GetErrorCode()) + "(" + e.GetDetail() + ")";
        return thrown::MessageText(e);
    }
}

inline std::string ReadTestDocument(const std::string& name) {
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR "/data/") + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<double> Percents(const ScoreResult* result) {
    std::vector<double> p;
    for (const auto& pair : static_cast<const ScoreClsResult*>(result)->GetAllValuePercent()) p.push_back(pair.second);
    return p;
}

} // namespace bntest

#endif
