// The factory and the algorithm: a build and an export end to end, the export before a build,
// a source without records, a refused second build that keeps the first build's warnings, a
// source of another kind, the progress of an export and the listener kept on a null one.
#include "prepfit/component/ADPComponent.h"
#include "prepfit/component/ADPStatus.h"

#include "process/ADPEveryOptionFixture.h"
#include "process/ADPProcessFixture.h"

#include "SchemaLint.h"
#include "VectorRawRecordSource.h"
#include "VectorRecordSource.h"

#include "statbase/protocol/ProgressListener.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace adp_component_test {

using namespace AkADP_8_0_0;
using AkXML_820::IAkVariable;
namespace Status = AkADP_8_0_0::ADPStatus;

using adptest::NominalDictionary;

using adptest::StageListener;

std::vector<long> Codes(const std::vector<AkCommon_820::AkStatus>& warnings) {
    std::vector<long> codes;
    for (const auto& w : warnings) codes.push_back(w.GetErrorCode());
    return codes;
}

TEST(ADPComponentTest, BuildAndExportThroughTheFactory) {
    const adptest::BuildsR r;
    AkXML_820::AkSettings settings;
    AkXML_820::AkVarList dictionary = NominalDictionary();
    ADPFactory factory;
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory.CreateAkAlgorithm(settings, dictionary));
    ASSERT_NE(algorithm, nullptr) << factory.GetStatus().GetErrorCode();
    // The settings reader's warnings (absent name extensions) are the factory's.
    const std::vector<long> readerWarnings = Codes(factory.GetWarnings().GetWarning());
    EXPECT_FALSE(readerWarnings.empty());
    StageListener listener;
    algorithm->SetProgressListener(&listener);
    algorithm->SetProgressListener(nullptr);
    // Before a build: code 6 and nothing written.
    std::ostringstream early("kept");
    early.seekp(0, std::ios::end);
    EXPECT_EQ(algorithm->ExportModel(early, nullptr), Status::Error(Status::kModelNotBuilt));
    EXPECT_EQ(early.str(), "kept");
    EXPECT_FALSE(algorithm->IsModelBuilt());
    aktest::VectorRawRecordSource source(r.nominal);
    const AkCommon_820::AkStatus status = algorithm->BuildModel(source, nullptr);
    EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
    EXPECT_TRUE(algorithm->IsModelBuilt());
    // The build's warnings replace the reader's in the factory's list, which the algorithm shows.
    EXPECT_EQ(Codes(algorithm->GetWarnings()), Codes(factory.GetWarnings().GetWarning()));
    EXPECT_NE(Codes(algorithm->GetWarnings()), readerWarnings);
    std::ostringstream document;
    ASSERT_TRUE(algorithm->ExportModel(document, nullptr).IsOK());
    // The listener set first is kept through the null one; the export reports stage 3.
    ASSERT_FALSE(listener.stages.empty());
    EXPECT_EQ(listener.stages.back(), 3);
    const std::string xmllint = aktest::FindXmllint();
    if (!xmllint.empty()) {
        const std::string schema = std::string(AK_TESTDATA_DIR) + "/../foundation/statbase/tests/data/schemas/pmml-4-1.xsd";
        const aktest::LintResult lint = aktest::Validate(xmllint, schema, document.str());
        EXPECT_EQ(lint.exitCode, 0) << lint.output;
    }
    // A build that ended with a warning is not run again: the warning comes back and the
    // warnings of the first build stay.
    const std::vector<long> firstWarnings = Codes(algorithm->GetWarnings());
    ASSERT_TRUE(status.IsWarning());
    aktest::VectorRawRecordSource again(r.nominal);
    EXPECT_EQ(algorithm->BuildModel(again, nullptr), status);
    EXPECT_EQ(again.PassCount(), 0);
    EXPECT_EQ(Codes(algorithm->GetWarnings()), firstWarnings);
}

TEST(ADPComponentTest, SourcesWithoutRecordsOrOfAnotherKind) {
    AkXML_820::AkVarList dictionary = NominalDictionary();
    ADPAlgorithm algorithm(ADPSettings(), dictionary);
    aktest::VectorRawRecordSource empty;
    EXPECT_EQ(algorithm.BuildModel(empty, nullptr), Status::Error(Status::kNoRecords));
    aktest::VectorRawRecordSource later({{aktest::RawReal(1), aktest::RawReal(2), aktest::RawInteger(1), aktest::RawInteger(1)}});
    EXPECT_EQ(algorithm.BuildModel(later, nullptr), Status::Error(Status::kNoRecords));
    EXPECT_EQ(later.PassCount(), 0);
    // A source of plain records cannot feed data preparation.
    ADPAlgorithm other(ADPSettings(), dictionary);
    aktest::VectorRecordSource plain({{1, 2, 1, 1}});
    EXPECT_EQ(other.BuildModel(plain, nullptr), Status::Error(Status::kNoRecordSource));
    EXPECT_FALSE(other.IsModelBuilt());
    EXPECT_FALSE(other.GetComponentVersion().empty());
}

}  // namespace adp_component_test
