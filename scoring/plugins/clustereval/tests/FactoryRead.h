#ifndef CLUSTEREVAL_TESTS_FACTORYREAD_H
#define CLUSTEREVAL_TESTS_FACTORYREAD_H

// ClusteringModel documents read through the model factory, which loads this plug-in from the
// build's plug-in folder. A refused document is a test failure and gives null.

#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

namespace clustertest {

inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> ReadThroughFactory(std::istream& in, const std::string& what) {
    using namespace AkVelmoraScore_820;
    EXPECT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    EXPECT_TRUE(in.good()) << what;
    try {
        return std::unique_ptr<ScoreModel>(ModelFactory::MakeModelFromXML(in, {"ClusteringModel"}, "UTF-8"));
    } catch (const VlmException& e) {
        ADD_FAILURE() << what << ": " << e.GetErrorCode() << " " << e.GetErrorMessage();
        return nullptr;
    }
}

// A document given as text.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> ReadText(const std::string& document) {
    std::istringstream in(document);
    return ReadThroughFactory(in, "document text");
}

// A document file of tests/data/documents.
inline std::unique_ptr<AkVelmoraScore_820::ScoreModel> ReadDocumentFile(const std::string& name) {
    const std::string path = std::string(AK_SOURCE_TESTS_DIR) + "/data/documents/" + name;
    std::ifstream in(path, std::ios::binary);
    return ReadThroughFactory(in, path);
}

} // namespace clustertest

#endif
