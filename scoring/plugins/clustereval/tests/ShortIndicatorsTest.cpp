// K-means models over a categorical field given by NormDiscrete indicators for fewer categories
// than the field has (R writes one per category but the reference level): a category without an
// indicator sets every indicator to 0. Clusters chosen by squared Euclidean distance, worked by
// hand in each case.
#include "FactoryRead.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace short_indicators_test {

using namespace AkVelmoraScore_820;

// x (with a normalisation the K-means reading leaves aside), colour red green blue with
// indicators for the values given; the clusters given over (x, indicators...).
std::string Document(const std::vector<std::string>& indicated, const std::string& clusters, int count) {
    std::string derived = "<DerivedField name=\"nx\" optype=\"continuous\" dataType=\"double\"><NormContinuous field=\"x\">"
                          "<LinearNorm orig=\"0\" norm=\"0\"/><LinearNorm orig=\"10\" norm=\"1\"/></NormContinuous></DerivedField>";
    std::string fields = "<ClusteringField field=\"nx\"/>";
    for (const std::string& value : indicated) {
        derived += "<DerivedField name=\"c_" + value + "\" optype=\"continuous\" dataType=\"double\"><NormDiscrete field=\"colour\" value=\"" +
                   value + "\"/></DerivedField>";
        fields += "<ClusteringField field=\"c_" + value + "\"/>";
    }
    return R"(<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1"><Header/><DataDictionary>
<DataField name="x" optype="continuous" dataType="double"/>
<DataField name="colour" optype="categorical" dataType="string"><Value value="red"/><Value value="green"/><Value value="blue"/></DataField>
</DataDictionary><TransformationDictionary>)" +
           derived + R"(</TransformationDictionary>
<ClusteringModel functionName="clustering" algorithmName="KMeans" modelClass="centerBased" numberOfClusters=")" +
           std::to_string(count) + R"(">
<MiningSchema><MiningField name="x"/><MiningField name="colour"/></MiningSchema>
<ComparisonMeasure kind="distance"><squaredEuclidean/></ComparisonMeasure>)" +
           fields + clusters + "</ClusteringModel></PMML>";
}

std::string Winner(ScoreModel& model, double x, const std::string& colour) {
    CaseRecord record;
    record.Add("x", new NumericValue(x));
    record.Add("colour", new StringValue(colour));
    ScoreResult* result = nullptr;
    std::string winner = "not scored";
    if (model.GetScore(&record, result, false).IsOK() && result != nullptr && result->GetPrediction() != nullptr) {
        winner = result->GetPrediction()->GetString();
    }
    delete result;
    return winner;
}

// The K-means reading takes the raw x and writes an indicator as its set value, √½ unless the
// document says otherwise.
const double kSet = std::sqrt(0.5);

std::string Centre(const char* name, double x, double first, double second) {
    std::ostringstream text;
    text.precision(17);
    text << "<Cluster name=\"" << name << "\"><Array n=\"3\" type=\"real\">" << x << " " << first << " " << second
         << "</Array></Cluster>";
    return text.str();
}

TEST(ShortIndicators, ACategoryWithoutIndicatorSetsNone) {
    // Centres over (x, green, blue); red has no indicator, so x 8 red is (8, 0, 0): d exactly,
    // where red read as green would be e and read as blue c.
    const std::string clusters = Centre("a", 2, 0, 0) + Centre("b", 2, kSet, 0) + Centre("c", 8, 0, kSet) +
                                 Centre("d", 8, 0, 0) + Centre("e", 8, kSet, 0);
    auto model = clustertest::ReadText(Document({"green", "blue"}, clusters, 5));
    ASSERT_NE(model, nullptr);
    const struct {
        double x;
        const char* colour;
        const char* winner;
    } cases[] = {
        // The winner is named by its position, 1 for a to 5 for e (the clusters have no ids).
        {2.0, "red", "1"}, {8.0, "red", "4"}, {2.0, "green", "2"}, {8.0, "green", "5"}, {8.0, "blue", "3"},
        // (2, 0, √½): 0.5 from a, 1 from b, 36 from c.
        {2.0, "blue", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Winner(*model, c.x, c.colour), c.winner) << c.x << " " << c.colour;
}

TEST(ShortIndicators, OneIndicatorOfThreeCategories) {
    // Centres over (x, blue): a (2, 0), c (2, √½), far (50, 50).
    const std::string clusters = "<Cluster name=\"a\"><Array n=\"2\" type=\"real\">2 0</Array></Cluster>"
                                 "<Cluster name=\"c\"><Array n=\"2\" type=\"real\">2 0.70710678118654757</Array></Cluster>"
                                 "<Cluster name=\"far\"><Array n=\"2\" type=\"real\">50 50</Array></Cluster>";
    auto model = clustertest::ReadText(Document({"blue"}, clusters, 3));
    ASSERT_NE(model, nullptr);
    // The winner by its position: a 1, c 2.
    EXPECT_EQ(Winner(*model, 2.0, "blue"), "2");
    EXPECT_EQ(Winner(*model, 2.0, "red"), "1");
    EXPECT_EQ(Winner(*model, 2.0, "green"), "1");
}

} // namespace short_indicators_test
