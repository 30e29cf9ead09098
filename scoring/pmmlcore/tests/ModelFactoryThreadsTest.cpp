// Builds on several threads at once: each thread's names list decides its own builds, and the
// list the nested forms fall back on is the one of that thread's last top-level build.
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace model_factory_threads_test {

using AkVelmoraScore_820::ModelFactory;

const std::string kBothAB = "<PMML><Header/><TestModelA/><TestModelB/></PMML>";

// Builds the document `rounds` times with `names`; counts the builds that served the wrong
// model or left another list behind.
int WrongBuilds(const std::vector<std::string>& names, int expectedType, int rounds) {
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
        std::istringstream in(kBothAB);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        if (model == nullptr || model->GetModelType() != expectedType || ModelFactory::fModelNames != names) ++wrong;
    }
    return wrong;
}

} // namespace model_factory_threads_test

TEST(ModelFactoryThreads, EachThreadKeepsItsOwnNamesList) {
    using namespace model_factory_threads_test;
    ASSERT_TRUE(AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder(AK_PMMLCORE_TEST_PLUGIN_DIR));
    const std::vector<std::string> aFirst = {"TestModelA", "TestModelB"};
    const std::vector<std::string> bFirst = {"TestModelB", "TestModelA"};
    int wrongA = -1, wrongB = -1;
    std::thread first([&] { wrongA = WrongBuilds(aFirst, 101, 40); });
    std::thread second([&] { wrongB = WrongBuilds(bFirst, 102, 40); });
    first.join();
    second.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
    // A thread that built nothing has no list of its own.
    bool empty = false;
    std::thread third([&] { empty = ModelFactory::fModelNames.empty(); });
    third.join();
    EXPECT_TRUE(empty);
    AkVelmoraScore_820::VlmDynamicLoadedLibrary::SetPluginFolder("");
}
