// The usage-type check of every MiningField that the model factory runs before a plug-in reads a
// document: it reaches every field, and it walks a document of many models (a forest of tree
// segments, five fields each) once, not once per field.
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "FastestRun.h"
#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace mining_field_usage_test {

using namespace AkVelmoraScore_820;

// A PMML document of n segments, each a tree whose schema has five fields; the last field of
// the last segment has usage type lastUsage.
std::string Segments(int n, const std::string& lastUsage = "predicted") {
    std::string text = "<PMML version=\"4.1\"><MiningModel><Segmentation>";
    for (int s = 0; s < n; ++s) {
        text += "<Segment><TreeModel><MiningSchema>";
        for (int f = 0; f < 4; ++f) text += "<MiningField name=\"x" + std::to_string(f) + "\"/>";
        text += "<MiningField name=\"y\" usageType=\"" + (s + 1 == n ? lastUsage : std::string("predicted")) +
                "\"/></MiningSchema><Node/></TreeModel></Segment>";
    }
    return text + "</Segmentation></MiningModel></PMML>";
}

TEST(MiningFieldUsage, EveryFieldIsCheckedUpToTheLast) {
    for (const int n : {1, 3, 40}) {
        ParsedDocument good(Segments(n));
        EXPECT_NO_THROW(CheckMiningFieldUsages(good.Root())) << n;
        ParsedDocument bad(Segments(n, "target"));
        try {
            CheckMiningFieldUsages(bad.Root());
            ADD_FAILURE() << n << " segments: the last field's usage type was not refused";
        } catch (const VlmException& e) {
            EXPECT_EQ(e.GetErrorCode(), VlmMessageId::kUnsupportedValue) << n;
        }
    }
}

// Four times the fields take about four times as long; reading the list's length for every
// field (a walk of the whole document each time) made it sixteen. The fastest of three runs
// keeps the ratio clear of a busy machine.
TEST(MiningFieldUsage, ADocumentOfManyModelsIsWalkedOnce) {
    ParsedDocument small(Segments(1000));
    ParsedDocument large(Segments(4000));
    const double a = testsupport::FastestRunSeconds([&] { CheckMiningFieldUsages(small.Root()); });
    const double b = testsupport::FastestRunSeconds([&] { CheckMiningFieldUsages(large.Root()); });
    EXPECT_LT(b, 8.0 * a) << a << " s for 5,000 fields, " << b << " s for 20,000";
}

} // namespace mining_field_usage_test
