#ifndef TREEEVAL_TESTS_FACTORYFIXTURE_H
#define TREEEVAL_TESTS_FACTORYFIXTURE_H

// Documents read through the scoring core's model factory, which loads this plug-in from the
// build's plug-in folder for "TreeModel" and for tree XML documents.
#include "treeeval/SkTreePMMLModel.h"

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace treetest {

class FactoryReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(""); }

    // The tree model of a document (null when the factory answers another kind of model).
    static std::unique_ptr<AkVelmoraScore_820::SkTreePMMLModel> Read(const std::string& text) {
        std::istringstream in(text);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
        return std::unique_ptr<AkVelmoraScore_820::SkTreePMMLModel>(
            dynamic_cast<AkVelmoraScore_820::SkTreePMMLModel*>(model.release()));
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace treetest

#endif
