// The example of the root README is the host program of examples/embedded (its CMakeLists.txt
// and its source), which CI builds and runs against the installed suite; a test here checks that
// the README quotes those two files as they are. The first test runs the program's road in the
// build tree: the Poisson log-linear model fitted from a CSV file through the GZLM factory,
// written as PMML and one record scored back through the scoring core's model factory.

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"
#include "statbase/core/AkConst.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "CsvRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace readme_example {
namespace readme_example_test {

using namespace AkVelmoraScore_820;
using namespace GZLM_NAMESPACE_800;
using ReVero_820::AkModelEffect;

// What the README shows of a file: the lines strictly between the markers, without the
// indentation of the first of them.
std::string QuotedBlock(const std::string& path, const std::string& begin, const std::string& end) {
    std::ifstream in(path);
    std::string line, block;
    bool inside = false;
    std::size_t indent = std::string::npos;
    while (std::getline(in, line)) {
        if (line.find(end) != std::string::npos) break;
        if (inside) {
            if (indent == std::string::npos) indent = line.find_first_not_of(' ');
            block += (line.size() >= indent ? line.substr(indent) : line) + "\n";
        }
        if (line.find(begin) != std::string::npos) inside = true;
    }
    return block;
}

TEST(ReadmeExample, FitsWritesAndScoresBack) {
    const std::string testdata = AK_TESTDATA_DIR;
    const std::string pluginFolder = AK_PLUGIN_DIR;
    double predicted = 0.0;
    {
        // breaks ~ wool + tension, Poisson with log link, from warpbreaks.csv (breaks,wool,tension)
        const std::vector<std::string> columns = {"breaks", "wool", "tension"};
        AkXML_820::AkVarList vars = aktest::CsvVarList(testdata + "/warpbreaks.csv", columns, {"wool", "tension"});
        for (int i : {1, 2}) vars.GetVarAt(i)->SetVariableStorage(AkXML_820::IAkVariable::StringStorage);
        aktest::CsvRecordSource records(testdata + "/warpbreaks.csv", columns, vars);
        GZLSettings settings;
        settings.SetDependent(0);
        settings.AddFactor(1, 2);
        settings.AddFactor(2, 3);
        settings.SetDistType(AkConst::DIST_POISSON);
        settings.SetLinkType(AkConst::LINK_LOG);
        settings.SetScaleType(GZLConst_800::SCALE_FIXED);
        const std::vector<int> slots = {1, 2};
        AkModelEffect wool(2, 0, &slots), tension(2, 0, &slots);
        wool.AddNewFactor(1, false);
        tension.AddNewFactor(2, false);
        settings.AddModelEffect(wool);
        settings.AddModelEffect(tension);

        std::unique_ptr<IGZLAlgorithm> fit(GZLFactory().CreateAlgorithm(settings, false));
        ASSERT_NE(fit, nullptr); // null when the settings do not make a model
        ASSERT_FALSE(fit->BuildModel(records).IsError());
        std::stringstream pmml;
        ASSERT_FALSE(fit->ExportPMML(vars, pmml, false, nullptr).IsError());

        VlmDynamicLoadedLibrary::SetPluginFolder(pluginFolder);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(pmml, {"GeneralRegressionModel"}, "UTF-8"));
        CaseRecord record;
        record.Add("wool", new StringValue("A"));
        record.Add("tension", new StringValue("L"));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        predicted = result->GetPrediction()->GetDouble(); // the mean number of breaks
        delete result;
    }
    VlmDynamicLoadedLibrary::SetPluginFolder("");
    // R: fitted(glm(breaks ~ wool + tension, family = poisson, data = warpbreaks))[1]; the
    // default convergence leaves the estimates about 1e-8 from the optimum.
    EXPECT_NEAR(predicted, 40.123538012217487, 1e-6);
}

// The whole text of a file.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReadmeExample, ReadmeQuotesTheEmbeddedHost) {
    const std::string embedded = std::string(AK_SOURCE_TESTS_DIR) + "/../embedded/";
    const std::string readme = std::string(AK_SOURCE_TESTS_DIR) + "/../../README.md";
    const struct {
        const char* file;
        const char* marker;
        const char* fence;
    } quotes[] = {{"CMakeLists.txt", "embedded-cmake", "```cmake\n"},
                  {"embedded_host.cpp", "embedded-host", "```cpp\n"}};
    for (const auto& q : quotes) {
        SCOPED_TRACE(q.file);
        const std::string source = FileText(embedded + q.file);
        ASSERT_FALSE(source.empty());
        const std::string marker = q.marker;
        EXPECT_EQ(QuotedBlock(readme, "<!-- " + marker + "-begin -->", "<!-- " + marker + "-end -->"),
                  q.fence + source + "```\n");
    }
}

}  // namespace readme_example_test
} // namespace readme_example
