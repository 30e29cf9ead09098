// A map trained by R's kohonen::som (tools/refgen/neuraleval_kohonen.R), read as a Kohonen
// network: every row wins the unit kohonen::map assigns it (rows with an equally near unit
// aside), reported at (unit / Y, unit % Y) for units counted from 0 on the 4 by 3 map.
#include "NeuralDocumentFixture.h"

#include "pmmlcore/VectorValue.h"

namespace kohonen_golden_test {

using namespace AkVelmoraScore_820;

class KohonenGolden : public neuraltest::PluginFolderTest {};

TEST_F(KohonenGolden, EveryRowWinsTheUnitKohonenMapReports) {
    const auto model = neuraltest::ReadNetwork(neuraltest::ReadText(neuraltest::DataPath("documents/kohonen_iris.xml")));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), 20);
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(neuraltest::DataPath("kohonen_iris.csv"));
    ASSERT_EQ(table.rows.size(), 150u);
    constexpr int kYDimension = 3;
    ScoreResult* result = nullptr;
    int compared = 0;
    for (const quotedcsv::CsvRow& row : table.rows) {
        const auto record = neuraltest::MakeRecord(*model, table, row);
        ASSERT_TRUE(model->GetScore(record.get(), result, false).IsOK());
        ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_NN_KOHONEN);
        if (row[table.Column("tie")].text == "1") continue;
        const int unit = static_cast<int>(quotedcsv::ParseNumber(row[table.Column("unit")].text)) - 1;
        const auto* coordinates = dynamic_cast<const VectorValue<double>*>(result->GetPrediction());
        ASSERT_NE(coordinates, nullptr);
        ASSERT_EQ(coordinates->GetElements().size(), 2u);
        EXPECT_EQ(coordinates->GetElements()[0], unit / kYDimension);
        EXPECT_EQ(coordinates->GetElements()[1], unit % kYDimension);
        ++compared;
    }
    EXPECT_GT(compared, 140);
    delete result;
}

}  // namespace kohonen_golden_test
