// A NeuralNetwork document through the front end: the factory routes it to this library, whose
// scores give the scikit-learn fit's probabilities and classes.
#include "QuotedCsv.h"
#include "genericscorer/AkScorerFactory.h"
#include "statbase/settings/AkSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace front_end_test {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

// AK_SOURCE_TESTS_DIR must expand to a string literal, since it is joined to the relative path by
// literal concatenation.
std::string ReferencePath(const std::string& name) {
    return std::string(AK_SOURCE_TESTS_DIR "/../../../plugins/neuraleval/tests/data/") + name;
}

TEST(NNetFrontEnd, FactoryScoresTheReferenceFit) {
    std::ifstream file(ReferencePath("documents/sk_iris_softmax.xml"), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::ostringstream text;
    text << file.rdbuf();
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(text.str());
    // The unique_ptr owns the computer the factory returns; the assertion below ends the test
    // before a null one is dereferenced.
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, in));
    ASSERT_NE(computer, nullptr);
    ValueRecord out;
    // Called once, ahead of the loop; the same record then receives the results of every row.
    ASSERT_TRUE(computer->Scorable(out).IsOK());
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(ReferencePath("sk_iris_softmax.csv"));
    // Keeps an empty or truncated table from passing with few or no rows compared.
    ASSERT_GT(table.rows.size(), 50u);
    for (const quotedcsv::CsvRow& row : table.rows) {
        ValueRecord record;
        // The four measurements are parsed and added as numbers, while band and wide go in as the
        // text of their cells.
        for (const char* field : {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"})
            record.Add(field, Value(quotedcsv::ParseNumber(row[table.Column(field)].text)));
        for (const char* field : {"band", "wide"}) record.Add(field, Value(row[table.Column(field)].text));
        ASSERT_TRUE(computer->Score(record, out, false).IsOK());
        EXPECT_EQ(out.Get("prediction").GetString(), row[table.Column("predicted")].text);
        Value members = out.Get("probcategory");
        // Each class's probability is compared with the column named p_ plus the class, such as
        // p_setosa, within an absolute 1e-12.
        for (const char* c : {"setosa", "versicolor", "virginica"})
            EXPECT_NEAR(members[c].GetReal(), quotedcsv::ParseNumber(row[table.Column(std::string("p_") + c)].text), 1e-12)
                << c;
    }
}

}  // namespace front_end_test
