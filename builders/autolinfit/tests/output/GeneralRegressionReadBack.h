#ifndef AUTOLINFIT_TESTS_GENERALREGRESSIONREADBACK_H
#define AUTOLINFIT_TESTS_GENERALREGRESSIONREADBACK_H

// Reading a written model document back through the scoring core's model factory and the
// plug-in that serves its model element (the general regression plug-in for a
// GeneralRegressionModel, the regression plug-in for a RegressionModel), for the tests that
// score the documents.

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace almpmml {

// The model of the document's model element (GeneralRegressionModel unless named); null (with a
// test failure) when the scoring core refuses it.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> ReadBack(const std::string& document,
                                                                const std::string& element = "GeneralRegressionModel") {
    namespace Score = AkVelmoraScore_820;
    std::istringstream in(document);
    try {
        return std::unique_ptr<Score::ScoreModel>(
            Score::ModelFactory::MakeModelFromXML(in, {element}, "UTF-8"));
    } catch (const Score::VlmException& e) {
        ADD_FAILURE() << "the document was refused: " << e.GetErrorCode() << " " << e.GetErrorMessage();
    }
    return nullptr;
}

// Points the scoring core at the build's plug-ins for the test, and back at nothing after it.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

} // namespace almpmml

#endif
