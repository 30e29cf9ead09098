// The plug-in's entry points as the scoring core's loader finds them, and the model's dump.
#include "EnsembleDocuments.h"

#include "pmmlcore/ScoreTranslator.h"

#include <sstream>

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

}  // namespace plugin_entry_test
} // namespace ensembletest
