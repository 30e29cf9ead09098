// The diagnostics section of the statistical-output document filled from a residual
// diagnostics pass over mtcars: the section order (no Q-Q plot), the histograms, the Cook's
// distance element and its record identifiers, the observed-by-predicted block counts and the
// effect tests of a fit that is not perfect. The golden document under tests/data was reviewed
// by eye, element by element, against the document's description; its numbers are the pass's,
// which the pass's own tests compare with R.
#include "autolinfit/output/ALMTabrixExporter.h"

#include "DiagnosticsPassOutputs.h"
#include "ParsedDocument.h"
#include "TabrixTestSupport.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMScoringDataPass.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_tabrix_diagnostics_test {

using AkCommon_820::AkMV;
using almtabrix::Appended;
using almtabrix::ChildNames;

// Overwrites the golden document with what the writer produces, for review by eye; off in
// every committed build.
constexpr bool kWriteGolden = false;

// The threshold that flags a handful of mtcars records (4 / (n - p) of the fit).
const double kCooksThreshold = 4.0 / (100.0 - almtest::kMtcarsNonRedundant);

class TabrixDiagnosticsTest : public ::testing::Test, protected almtest::DiagnosticsPassOutputs {
protected:
    void Pass(double threshold, bool labels = false) {
        pass = RunPass(threshold, labels);
        out->SetScoringDataPass(pass.get());
    }
    std::string Diagnostics(const ALMSettings& s) {
        ALMTabrixExporter writer(s, vars, out.get());
        return Appended([&](AkXML_820::XMLElement* e) { writer.BuildModelDiagnostics(e); });
    }

    std::unique_ptr<ALMScoringDataPass> pass;
};

TEST_F(TabrixDiagnosticsTest, SectionOrderAndGoldenDocument) {
    Pass(kCooksThreshold);
    ASSERT_GT(out->GetNumberOfOutlier(), 0);
    ALMTabrixExporter writer(settings, vars, out.get());
    const std::string document = almtabrix::Document(writer);
    ParsedDocument parsed(document);
    auto* diagnostics = almtabrix::Child(almtabrix::Child(parsed.Root(), "PMMLModel"), "ModelDiagnostics");
    // Fit summary, residual and target histograms, Cook's distances, observed by predicted,
    // P-P plot; no estimated means and no tests without an inference.
    EXPECT_EQ(ChildNames(diagnostics),
              (std::vector<std::string>{"Statistic", "Statistic", "UnivariateData", "UnivariateData", "BivariateData",
                                        "BivariateData", "BivariateData"}));
    EXPECT_EQ(document.find("QQPlotOfResiduals"), std::string::npos);
    if (kWriteGolden) {
        std::ofstream(almtabrix::GoldenPath("alm_tabrix_mtcars_diagnostics.xml"), std::ios::binary) << document;
        return;
    }
    EXPECT_EQ(document, almtabrix::ReadGolden("alm_tabrix_mtcars_diagnostics.xml"));
}

// Cook's distances only with outlier flagging on and at least one outlier.
TEST_F(TabrixDiagnosticsTest, CooksDistanceOnlyWithFlaggingAndOutliers) {
    Pass(kCooksThreshold);
    EXPECT_NE(Diagnostics(settings).find("description=\"CooksDistance\""), std::string::npos);
    ALMSettings off = settings;
    off.SetAutoOutlierRemoveFlag(false);
    EXPECT_EQ(Diagnostics(off).find("CooksDistance"), std::string::npos);

    Pass(1e9);
    ASSERT_EQ(out->GetNumberOfOutlier(), 0);
    EXPECT_EQ(Diagnostics(settings).find("CooksDistance"), std::string::npos);
}

// Numeric identifiers give a real array, identifier texts a string array, neither an empty
// RecordInfo; without an identifier variable there is no RecordInfo.
TEST_F(TabrixDiagnosticsTest, RecordInfoOfTheFlaggedRecords) {
    const auto cooks = [&](const ALMSettings& s) {
        ALMTabrixExporter writer(s, vars, out.get());
        return Appended([&](AkXML_820::XMLElement* e) { writer.BuildCooksDistance(e); });
    };
    Pass(kCooksThreshold);
    const std::vector<ALMCooksDistInfo>& records = out->GetTopNCooksDistInfo();
    ASSERT_FALSE(records.empty());
    std::ostringstream ids;
    ids.precision(15);
    for (std::size_t i = 0; i < records.size(); ++i) ids << (i ? " " : "") << records[i].recordID;
    const std::string numeric = cooks(settings);
    EXPECT_NE(numeric.find("<RecordInfo recordId=\"row\"><Array type=\"real\" n=\"" + std::to_string(records.size()) +
                           "\">" + ids.str() + "</Array></RecordInfo>"),
              std::string::npos)
        << numeric;
    ALMSettings noId = settings;
    noId.SetRecordIDVar(-1);
    EXPECT_EQ(cooks(noId).find("RecordInfo"), std::string::npos);

    settings.SetRecordIDVar(almtest::kModel);
    Pass(kCooksThreshold, true);
    const std::string labelled = cooks(settings);
    EXPECT_NE(labelled.find("<RecordInfo recordId=\"model\"><Array type=\"string\""), std::string::npos) << labelled;
    EXPECT_NE(labelled.find(out->GetTopNCooksDistInfo().front().recordLabel.substr(0, 4)), std::string::npos);

    // A pass without identifiers: the records carry neither.
    settings.SetRecordIDVar(-1);
    Pass(kCooksThreshold);
    ALMSettings named = settings;
    named.SetRecordIDVar(kRowId);
    const std::string bare = cooks(named);
    EXPECT_NE(bare.find("<RecordInfo recordId=\"row\"/>"), std::string::npos) << bare;
    // The distances and observed values come first, in record order.
    EXPECT_EQ(bare.find("<BivariateData description=\"CooksDistance\"><Statistic name=\"numOfOutliers\" value=\"" +
                        std::to_string(out->GetNumberOfOutlier()) +
                        "\"/><Coordinates feature=\"statistic\" statistic=\"CooksDistance\">"),
              0u)
        << bare;
}

TEST_F(TabrixDiagnosticsTest, ResidualHistogramOnlyWithRecords) {
    EXPECT_EQ(Diagnostics(settings).find("ResidualHistogram"), std::string::npos);
    EXPECT_NE(Diagnostics(settings).find("<UnivariateData description=\"TargetHistogram\">"), std::string::npos);
    Pass(kCooksThreshold);
    const std::string text = Diagnostics(settings);
    EXPECT_NE(text.find("<UnivariateData description=\"ResidualHistogram\"><Counts totalFreq=\"100\" totalCount="),
              std::string::npos);
    EXPECT_NE(text.find("<Coordinates feature=\"statistic\" statistic=\"studResidual\">"), std::string::npos);
    EXPECT_LT(text.find("ResidualHistogram"), text.find("TargetHistogram"));
}

TEST(TabrixFrequencyTest, BlockCountsAreTruncated) {
    std::vector<int> counts = {7};
    ALMTabrixExporter::ChangeDoubleToIntegerForFrequency({2.9, 3.0, 0.5, 12.999}, counts);
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 0, 12}));
    ALMTabrixExporter::ChangeDoubleToIntegerForFrequency({}, counts);
    EXPECT_TRUE(counts.empty());
}

// A fit that is not perfect keeps F, significance and the first degrees of freedom, each left
// out when missing; the second degrees of freedom are never written.
TEST_F(TabrixDiagnosticsTest, EffectTestOfAnImperfectFit) {
    Pass(kCooksThreshold);
    ASSERT_GT(out->GetReComputedSSE(), 1e-12);
    ALMTabrixExporter writer(settings, vars, out.get());
    ALMTypeIIIStats record;
    record.effectIndex = 0;
    record.sumOfSquares = 12.5;
    record.meanSquare = 6.25;
    record.fStatistic = 3.5;
    record.df1 = 2.0;
    record.df2 = 90.0;
    record.significance = 0.0343;
    EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { writer.BuildOneModelTestStatsEle("cyl", "Cylinders", record, e); }),
              "<ModelTestStats description=\"modelEffect\" testID=\"cyl\" testType=\"III\">"
              "<Statistic name=\"sumOfSquares\" value=\"12.5\"/><Statistic name=\"meanSquare\" value=\"6.25\"/>"
              "<FTest fStatistic=\"3.5\" sig=\"0.0343\" df1=\"2\"/></ModelTestStats>");
    record.fStatistic = AkMV::Missing();
    record.significance = AkMV::Missing();
    record.meanSquare = AkMV::Missing();
    EXPECT_EQ(Appended([&](AkXML_820::XMLElement* e) { writer.BuildOneModelTestStatsEle("cyl", "", record, e); }),
              "<ModelTestStats description=\"modelEffect\" testID=\"cyl\" testType=\"III\">"
              "<Statistic name=\"sumOfSquares\" value=\"12.5\"/><Statistic name=\"meanSquare\"/>"
              "<FTest df1=\"2\"/></ModelTestStats>");
}

}  // namespace alm_tabrix_diagnostics_test
} // namespace AkALM_820
