// The usage-type check of every MiningField that the model factory runs before a plug-in reads a
// document: it reaches every field, and it walks a document of many models (a forest of tree
// segments, five fields each) once, not once per field (counted in element visits).
#include "pmmlcore/MiningFieldUsage.h"
#include "pmmlcore/VlmException.h"
#include "pmmlcore/VlmMessageIds.h"

#include "ArmedElementVisitCounter.h"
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

// The check visits each element of the document twice, however many fields it holds: the list's
// length is one walk of the document, its items in order another. Reading the length for every
// field (a walk of the whole document each time) visits the elements once per field, and four
// times the fields then make sixteen times the visits.
TEST(MiningFieldUsage, ADocumentOfManyModelsIsWalkedOnce) {
    using ElementVisitCounting::ElementsIn;
    using ElementVisitCounting::VisitsOf;
    const std::string smallText = Segments(1000);
    const std::string largeText = Segments(4000);
    ParsedDocument small(smallText);
    ParsedDocument large(largeText);
    const long long a = VisitsOf([&] { CheckMiningFieldUsages(small.Root()); });
    const long long b = VisitsOf([&] { CheckMiningFieldUsages(large.Root()); });
    ASSERT_GT(a, 0) << "the test binary does not count the XML library's element visits";
    EXPECT_LE(b, 4 * a + 100) << a << " visits for 5,000 fields, " << b << " for 20,000";
    EXPECT_LE(b, 2 * ElementsIn(largeText) + 10) << ElementsIn(largeText) << " elements";
}

} // namespace mining_field_usage_test
