// The document as the scoring plug-in uses it: the settings section, the data dictionary and
// the training data rebuild a model through the factory that scores as the original does.
#include "../KNNModelFixture.h"
#include "KNNPMMLSupport.h"

#include "knnfit/component/KNNFactory.h"

#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace knnpmml_round_trip_test {

using namespace knntest;

// With C linkage this declaration names the same function as one at global scope, although it
// stands inside the namespace.
extern "C" ::IAkFactory* GetAkFactory();

// The result keeps both markers. The closing marker is searched for from the opening one onwards,
// so an earlier match is not taken. If either is absent the result is empty, and SettingsFrom then
// yields a document without that section.
std::string Section(const std::string& document, const std::string& open, const std::string& close) {
    const size_t begin = document.find(open);
    const size_t end = document.find(close, begin);
    if (begin == std::string::npos || end == std::string::npos) return std::string();
    return document.substr(begin, end + close.size() - begin);
}

// The settings document made of the written settings section and data dictionary.
std::string SettingsFrom(const std::string& document) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\">\n" +
           Section(document, "<MiningBuildTask>", "</MiningBuildTask>") + "\n" +
           Section(document, "<DataDictionary ", "</DataDictionary>") + "\n</PMML>\n";
}

// The training records of "originalData" (every value a number here: the category values of
// the fixture equal their codes).
std::vector<std::vector<double>> RecordsFrom(const std::string& document) {
    std::vector<std::vector<double>> records;
    for (const std::string& row : FindTable(document, "originalData").rows) {
        const std::vector<std::string> cells = SplitRow(row);
        std::vector<double> record;
        // Cell 0 is left out of the record: a row "1;101;0" becomes {101, 0}. Text that is not a
        // number would silently become 0, because strtod reports no error here.
        for (size_t c = 1; c < cells.size(); ++c) record.push_back(std::strtod(cells[c].c_str(), nullptr));
        records.push_back(record);
    }
    return records;
}

TEST(KNNPMMLRoundTrip, RebuiltModelScoresAsTheOriginal) {
    // Three cases: the fixture's own parameters, another metric with median prediction, and K
    // chosen between 3 and 5.
    for (const std::vector<Param>& params :
         {ModelParams(), With(ModelParams(), {P("DistMetric", "CityBlock"), P("ComputePredValFunc", "Median")}),
          With(ModelParams(), {P("IsAutoKSelection", "true"), P("MinK", "3"), P("MaxK", "5"), P("VFoldVar", "fold"),
                               P("VFoldValue", "5")})}) {
        auto original = BuiltModel(params);
        long code = -1;
        const std::string document = Exported(*original, &code);
        ASSERT_EQ(code, 0);

        ::IAkFactory* factory = GetAkFactory();
        ASSERT_NE(factory, nullptr);
        std::istringstream settings(SettingsFrom(document));
        AkCommon_820::IAkAlgorithm* rebuilt = factory->CreateAkAlgorithm(settings);
        ASSERT_NE(rebuilt, nullptr);
        ASSERT_FALSE(rebuilt->GetStatus().IsError()) << rebuilt->GetStatus().GetErrorCode();
        // The training data also comes from the document's text, so scores can agree this closely
        // only if the values were written with enough digits.
        aktest::VectorRecordSource training(RecordsFrom(document));
        ASSERT_EQ(training.Rows().size(), 300u);
        ASSERT_FALSE(rebuilt->BuildModel(training, nullptr).IsError()) << rebuilt->GetStatus().GetErrorCode();

        const auto queries = ModelRecords("knn_model_queries.csv");
        // Both Score calls fill the same values vector, which is not compared; the check rests on
        // expected and actual.
        std::vector<double> values;
        std::vector<std::vector<double>> expected, actual;
        for (size_t q = 0; q < 50; ++q) {
            const AkCommon_820::Record record = AsRecord(queries[q]);
            ASSERT_TRUE(original->Score(record, values, expected).IsOK());
            ASSERT_TRUE(rebuilt->Score(record, values, actual).IsOK());
            ASSERT_EQ(actual.size(), expected.size());
            for (size_t t = 0; t < expected.size(); ++t) {
                ASSERT_EQ(actual[t].size(), expected[t].size());
                // Sizes are asserted before indexing. The tolerance is absolute up to magnitude 1
                // and relative above it: 1e-12 for an expected 0.2, 2.5e-10 for 250.
                for (size_t j = 0; j < expected[t].size(); ++j)
                    EXPECT_LE(std::fabs(actual[t][j] - expected[t][j]), 1e-12 * std::max(1.0, std::fabs(expected[t][j])))
                        << "query " << q << " target " << t << " entry " << j;
            }
        }
        // The test owns both raw pointers and frees the algorithm before the factory that created
        // it.
        delete rebuilt;
        delete factory;
    }
}

}  // namespace knnpmml_round_trip_test
