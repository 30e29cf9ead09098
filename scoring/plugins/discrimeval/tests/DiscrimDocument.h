#ifndef DISCRIMEVAL_TESTS_DISCRIMDOCUMENT_H
#define DISCRIMEVAL_TESTS_DISCRIMDOCUMENT_H

// Reading discriminant documents through the model factory and the plug-in, and a small
// vorn-ml document whose sections the tests replace one at a time.
//
// The small document: predictors x1 (statistics with mean 2) and x2 (no statistics), the text
// target g with categories a and b, one function f1 = x1 + 0.5 x2 - 1, centroids a: 0 and
// b: 2, no inverse covariance matrices, priors 0.5 and 0.5. Category k then scores
// -0.5 (f1 - centroid_k)² + ln 0.5.

#include "discrimeval/DAModel.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "pmmlcore/VlmException.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DiscrimTest {

using AkVelmoraScore_820::DAModel;
using AkVelmoraScore_820::ModelFactory;
using AkVelmoraScore_820::ScoreModel;
using AkVelmoraScore_820::VlmDynamicLoadedLibrary;
using AkVelmoraScore_820::VlmException;

// The plug-in folder of the build for the model factory, reset afterwards.
class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VlmDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR)); }
    void TearDown() override { VlmDynamicLoadedLibrary::SetPluginFolder(""); }
};

// The sections of a small document, each replaceable.
struct DocParts {
    std::string root = R"(<vorn-ml version="2.0">)";
    std::string dictionary = R"(<dictionary>
  <variable name="x1" storage-type="NUMERIC" measurement-level="CONTINUOUS"><var-stats mean="2"/></variable>
  <variable name="g" storage-type="STRING" measurement-level="NOMINAL">
    <categories><category value="a"/><category value="b"/></categories>
  </variable>
  <variable name="x2" storage-type="NUMERIC" measurement-level="CONTINUOUS"/>
</dictionary>)";
    std::string modelAttributes = R"(target-variable-name="g" number-functions="1")";
    std::string coefficients = R"(<function-coefficients>
  <cell row="x1" column="f1" value="1"/>
  <cell row="x2" column="f1" value="0.5"/>
  <cell column="f1" value="-1"/>
</function-coefficients>)";
    std::string fgc = R"(<fgc-matrix>
  <cell row="a" column="f1" value="0"/>
  <cell row="b" column="f1" value="2"/>
</fgc-matrix>)";
    std::string invCovs;
    std::string priors = R"(<prior-vector>
  <prior-value target-category="a" value="0.5"/>
  <prior-value target-category="b" value="0.5"/>
</prior-vector>)";

    std::string Render() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n" + dictionary +
               "\n<model>\n<discriminant-model " + modelAttributes + ">\n" + coefficients + "\n" + fgc + "\n" +
               invCovs + "\n" + priors + "\n</discriminant-model>\n</model>\n</vorn-ml>\n";
    }
};

// The model a document gives through the factory, read as the plug-in's DAModel.
inline std::unique_ptr<DAModel> ReadModel(std::istream& in) {
    std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, {"discriminant-model"}, "UTF-8"));
    auto* discriminant = dynamic_cast<DAModel*>(model.get());
    if (discriminant == nullptr) return nullptr;
    model.release();
    return std::unique_ptr<DAModel>(discriminant);
}

inline std::unique_ptr<DAModel> ReadModel(const std::string& text) {
    std::istringstream in(text);
    return ReadModel(in);
}

// The failure of reading a document: its code and the texts of its first message; code 0
// when it reads.
struct Failure {
    int code = 0;
    std::vector<std::string> params;
};

inline Failure FailureOf(const std::string& text) {
    Failure failure;
    try {
        ReadModel(text);
    } catch (const VlmException& e) {
        failure.code = e.GetErrorCode();
        if (!e.GetMessages().empty()) failure.params = e.GetMessages().front().params;
    }
    return failure;
}

} // namespace DiscrimTest

#endif
