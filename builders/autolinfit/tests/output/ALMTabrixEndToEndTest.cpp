// The statistical-output document of models built end to end: the host's settings tree parsed
// by the factory, the algorithm's build over the shared mtcars fixture, then the document of
// the built model's settings and output statistics, one per available selection method (none,
// forward stepwise). The golden documents under tests/data were reviewed by eye against the
// document's description (sections in order, the settings echo of the parsed settings, the
// history leaving out stepwise's intercept-only model, the messages of the build's warnings);
// the build's numbers are the builder's, which its own tests compare with R.
#include "autolinfit/output/ALMTabrixExporter.h"

#include "ALMTestDictionary.h"
#include "ParsedDocument.h"
#include "TabrixTestSupport.h"
#include "VectorRecordSource.h"
#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMFactory.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/output/ALMOutputStats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_tabrix_end_to_end_test {

// Overwrites the golden documents with what the writer produces, for review by eye; off in
// every committed build.
constexpr bool kWriteGolden = false;

TEST(TabrixEndToEndTest, OneDocumentPerSelectionMethod) {
    const struct {
        const char* method;
        const char* golden;
        bool history;
    } rows[] = {{"none", "alm_tabrix_e2e_none.xml", false},
                {"forwardStepwise", "alm_tabrix_e2e_stepwise.xml", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        AkXML_820::AkVarList dictionary = almtest::MtcarsDictionary();
        AkXML_820::AkSettings tree = almtest::SettingsTree()
                                         .Text("TargetField", "mpg")
                                         .Texts("InputFieldList", {"cyl", "disp", "hp", "wt", "qsec"})
                                         .Flag("Intercept", true)
                                         .Text("VarSelectionMethod", row.method)
                                         .Get();
        ALMFactory factory;
        std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(tree, dictionary));
        ASSERT_NE(made, nullptr) << factory.GetStatus().GetErrorCode();
        auto& algorithm = dynamic_cast<ALMAlgorithm&>(*made);
        aktest::VectorRecordSource training(almtest::MtcarsRows(dictionary));
        ASSERT_FALSE(algorithm.BuildModel(training, nullptr).IsError());
        const ALMOutputStats* stats = algorithm.GetModel().GetOutputStats();
        ASSERT_NE(stats, nullptr);

        ALMTabrixExporter exporter(algorithm.GetALMSettings(), dictionary, stats);
        const std::string document = almtabrix::Document(exporter);
        ParsedDocument parsed(document);
        auto* summary = almtabrix::Child(almtabrix::Child(parsed.Root(), "PMMLModel"), "TrainingSummary");
        // The build's warnings (if any), the history of a selection, the estimates.
        std::vector<std::string> got = almtabrix::ChildNames(summary);
        std::vector<std::string> want(stats->GetWarnings().GetMessages().size(), "Message");
        if (row.history) want.push_back("IterationHistory");
        want.push_back("ParameterEstimates");
        EXPECT_EQ(got, want);
        if (kWriteGolden) {
            std::ofstream(almtabrix::GoldenPath(row.golden), std::ios::binary) << document;
            continue;
        }
        EXPECT_EQ(document, almtabrix::ReadGolden(row.golden));
    }
}

}  // namespace alm_tabrix_end_to_end_test
} // namespace AkALM_820
