// The example of the root README is the host program of examples/embedded (its CMakeLists.txt
// and its source), which CI builds and runs against the installed suite; a test here checks that
// the README quotes those two files as they are. The first test runs the program's road in the
// build tree: the logistic regression fitted from a CSV file through the GZLM factory, written
// as PMML and one record scored back through the scoring core's model factory, with and without
// the intercept the example asks for.

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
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
    double withIntercept = 0.0, withoutIntercept = 0.0;
    for (const bool intercept : {true, false}) {
        // am ~ wt + hp, binomial with logit link, the 0/1 response as events out of one trial,
        // from mtcars.csv
        const std::vector<std::string> columns = {"am", "wt", "hp"};
        AkXML_820::AkVarList vars = aktest::CsvVarList(testdata + "/mtcars.csv", columns, {});
        aktest::CsvRecordSource records(testdata + "/mtcars.csv", columns, vars);
        GZLSettings settings;
        ASSERT_TRUE(settings.SetEventsConstTrials(0, 1.0));
        settings.AddCovariate(1);
        settings.AddCovariate(2);
        settings.SetDistType(AkConst::DIST_BINOMIAL);
        settings.SetLinkType(AkConst::LINK_LOGIT);
        settings.SetScaleType(GZLConst_800::SCALE_FIXED);
        settings.SetInterceptUse(intercept);
        const std::vector<int> slots = {1, 2};
        AkModelEffect wt(0, 2, &slots), hp(0, 2, &slots);
        wt.AddCovariate(1);
        hp.AddCovariate(2);
        ASSERT_TRUE(settings.AddModelEffect(wt));
        ASSERT_TRUE(settings.AddModelEffect(hp));

        std::unique_ptr<IGZLAlgorithm> fit(GZLFactory().CreateAlgorithm(settings, false));
        ASSERT_NE(fit, nullptr); // null when the settings do not make a model
        ASSERT_FALSE(fit->BuildModel(records).IsError());
        std::stringstream pmml;
        ASSERT_FALSE(fit->ExportPMML(vars, pmml, false, nullptr).IsError());

        VlmDynamicLoadedLibrary::SetPluginFolder(pluginFolder);
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(pmml, {"GeneralRegressionModel"}, "UTF-8"));
        ASSERT_NE(model, nullptr);
        CaseRecord record;  // Mazda RX4
        record.Add("wt", new NumericValue(2.62));
        record.Add("hp", new NumericValue(110));
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        (intercept ? withIntercept : withoutIntercept) = result->GetPrediction()->GetDouble();
        delete result;

        // A number given as a StringValue counts as a missing input.
        CaseRecord asText;
        asText.Add("wt", new StringValue("2.62"));
        asText.Add("hp", new NumericValue(110));
        result = nullptr;
        EXPECT_EQ(model->GetScore(&asText, result, false).GetErrorCode(), 90029);
        delete result;
    }
    VlmDynamicLoadedLibrary::SetPluginFolder("");
    // R: predict(glm(am ~ wt + hp, binomial, mtcars), data.frame(wt = 2.62, hp = 110),
    // type = "response") and the same for am ~ wt + hp - 1.
    EXPECT_NEAR(withIntercept, 0.842335536516938, 1e-7);
    EXPECT_NEAR(withoutIntercept, 0.313076614828715, 1e-7);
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
