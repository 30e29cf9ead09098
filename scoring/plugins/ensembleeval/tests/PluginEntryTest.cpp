// The plug-in's entry points as the scoring core's loader finds them, and the model's dump.
#include "EnsembleDocuments.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreTranslator.h"
#include "pmmlcore/VlmMessageIds.h"

#include <cmath>
#include <sstream>
#include <thread>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace plugin_entry_test {

TEST_F(FactoryReading, ExportsTheThreeEntryPoints) {
    VlmDynamicLoadedLibrary plugin("MiningModel", 1);
    auto give = reinterpret_cast<GiveMyTranslatorFunction>(plugin.GetSymbolAddress(kGiveMyTranslatorSymbol));
    auto pass = reinterpret_cast<PassModelNamesFunction>(plugin.GetSymbolAddress(kPassModelNamesSymbol));
    auto main = reinterpret_cast<DllMainFunction>(plugin.GetSymbolAddress(kDllMainSymbol));
    ASSERT_NE(give, nullptr);
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main(), 1);
    std::unique_ptr<ScoreTranslator> translator(give());
    ASSERT_NE(translator, nullptr);
    pass(translator.get(), kModelNames);
}

TEST_F(FactoryReading, DisplayListsPredictorsTargetAndCategories) {
    auto model = Read(Document("classification", "ensemble", ConstantTree(0.6) + Combiner("classification", "avg")));
    ASSERT_NE(model, nullptr);
    std::ostringstream out;
    model->Display(out);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("\nBegin Display of MiningModel.\nInput variable names: x Target variable: \n", 0), 0u) << text;
    EXPECT_NE(text.find("Target categories: A  B  \nPredictor variables and their stats:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("End of MiningModel display.\n"), std::string::npos) << text;
}

// The mean of two regression segments, y = x and y = 3 x.
std::string RegressionSegments() {
    const std::string segment = "<RegressionModel functionName=\"regression\"><MiningSchema><MiningField name=\"x\"/>"
                                "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema><RegressionTable intercept=\"0\">"
                                "<NumericPredictor name=\"x\" coefficient=\"";
    return Document("regression", "segments",
                    "<Segmentation multipleModelMethod=\"average\"><Segment id=\"1\"><True/>" + segment +
                        "1\"/></RegressionTable></RegressionModel></Segment><Segment id=\"2\"><True/>" + segment +
                        "3\"/></RegressionTable></RegressionModel></Segment></Segmentation>");
}

// The mean of two tree segments answering B with probability 0.6 and 0.7.
std::string TreeSegments() {
    std::string segments = "<Segmentation multipleModelMethod=\"average\">";
    for (int b : {6, 7}) {
        segments += "<Segment id=\"" + std::to_string(b) + "\"><True/><TreeModel functionName=\"classification\">"
                    "<MiningSchema><MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/>"
                    "</MiningSchema><Node score=\"B\" recordCount=\"10\"><True/><ScoreDistribution value=\"A\" "
                    "recordCount=\"" + std::to_string(10 - b) + "\"/><ScoreDistribution value=\"B\" recordCount=\"" +
                    std::to_string(b) + "\"/></Node></TreeModel></Segment>";
    }
    return Document("classification", "trees", segments + "</Segmentation>");
}

// Builds and scores `rounds` times; counts the rounds whose answer was not the expected one.
// With the regression plug-in listed the segments' mean is 2 x; without it every build of the
// segments is refused as a document of a model no listed plug-in reads, while the tree
// segments still score.
int WrongRounds(const std::vector<std::string>& names, int rounds) {
    const bool regressionListed = names.size() == 3;
    const std::string trees = TreeSegments();
    const std::string segments = RegressionSegments();
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
        const bool useTrees = i % 2 == 1;
        std::istringstream in(useTrees ? trees : segments);
        std::unique_ptr<ScoreModel> model;
        int code = 0;
        try {
            model.reset(ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        } catch (const VlmException& error) {
            code = error.GetErrorCode();
        }
        if (!useTrees && !regressionListed) {
            if (model != nullptr || code != VlmMessageId::kUnsupportedModel) ++wrong;
            continue;
        }
        if (model == nullptr || code != 0) {
            ++wrong;
            continue;
        }
        CaseRecord record;
        record.Add("x", new NumericValue(1.5 + i));
        ScoreResult* result = nullptr;
        const bool scored = model->GetScore(&record, result, false).IsOK() && result != nullptr &&
                            result->GetPrediction() != nullptr;
        std::unique_ptr<ScoreResult> owned(result);
        if (!scored) {
            ++wrong;
        } else if (useTrees) {
            if (result->GetPrediction()->GetString() != "B" || std::abs(result->GetConfidence() - 0.65) > 1e-12) ++wrong;
        } else if (std::abs(result->GetPrediction()->GetDouble() - 2.0 * (1.5 + i)) > 1e-12) {
            ++wrong;
        }
    }
    return wrong;
}

TEST_F(FactoryReading, TwoThreadsBuildAndScoreEnsemblesWithTheirOwnNamesLists) {
    // Every load of the plug-in hands it the loading thread's names list; two threads loading
    // it at once with different lists each build with their own. (The entry point that keeps
    // the list touched one process-wide copy from both threads, which only a thread-checking
    // build reports: the answers checked here agreed with it too.)
    const std::vector<std::string> withRegression = kModelNames;
    const std::vector<std::string> treesOnly = {"MiningModel", "TreeModel"};
    int wrongFirst = -1;
    int wrongSecond = -1;
    std::thread first([&] { wrongFirst = WrongRounds(withRegression, 30); });
    std::thread second([&] { wrongSecond = WrongRounds(treesOnly, 30); });
    first.join();
    second.join();
    EXPECT_EQ(wrongFirst, 0);
    EXPECT_EQ(wrongSecond, 0);
}

}  // namespace plugin_entry_test
} // namespace ensembletest
