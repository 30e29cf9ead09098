// The builder's own document (copied build task, training data in "originalData") rebuilt
// through the plug-in scores as the builder's algorithm that wrote it: a K chosen by
// cross-validation on R's MASS::Pima.tr, scored on Pima.te (the data of the builder's demo).
#include "knneval/KNNResults.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/VlmDynamicLoadedLibrary.h"

#include "statbase/core/AkMV.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"
#include "statbase/xml/AkXMLFormat.h"

#include "ThrownMessage.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace knn_builder_document_test {

using namespace AkVelmoraScore_820;

// The order must match the values array, the CSV columns after the id, and record positions 2 to
// 8.
const char* const kMeasurements[] = {"npreg", "glu", "bp", "skin", "bmi", "ped", "age"};
// Position 0 holds the id, 1 the focal field, 2 to 8 the measurements, 9 the type and 10 the fold.
// Settings declares its fields in the same order.
constexpr int kWidth = 11; // id, focal, seven measurements, type, fold

// The type is the index of the category in the order Settings lists them: 0 for No, 1 for Yes.
struct Case {
    double id = 0;
    double values[7] = {};
    int type = 0;
};

// Skips the header line and any line that does not have nine cells. A file that cannot be opened
// gives an empty vector, so the caller has to check the number of cases.
std::vector<Case> ReadCases(const std::string& path) {
    std::vector<Case> cases;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) cells.push_back(cell);
        if (cells.size() != 9) continue;
        Case c;
        c.id = std::strtod(cells[0].c_str(), nullptr);
        for (int j = 0; j < 7; ++j) c.values[j] = std::strtod(cells[1 + j].c_str(), nullptr);
        c.type = cells[8] == "Yes" ? 1 : 0;
        cases.push_back(c);
    }
    return cases;
}

std::string Number(double v) { return AkXML_820::ReplaceSep(v, "%.15g"); }

// Writes the settings the builder is created from. The range of each measurement is taken from the
// training cases, so the vector must not be empty.
std::string Settings(const std::vector<Case>& training) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\">\n<DataDictionary numberOfFields=\"11\">\n";
    s += "<DataField name=\"id\" optype=\"continuous\" dataType=\"integer\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"100000\"/></DataField>\n";
    s += "<DataField name=\"focal\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"1\"/></DataField>\n";
    for (int j = 0; j < 7; ++j) {
        double low = training[0].values[j], high = low;
        for (const Case& c : training) {
            low = std::min(low, c.values[j]);
            high = std::max(high, c.values[j]);
        }
        s += std::string("<DataField name=\"") + kMeasurements[j] +
             "\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"" +
             Number(low) + "\" rightMargin=\"" + Number(high) + "\"/></DataField>\n";
    }
    s += "<DataField name=\"type\" optype=\"categorical\" dataType=\"string\"><Value value=\"No\"/><Value "
         "value=\"Yes\"/></DataField>\n<DataField name=\"fold\" optype=\"categorical\" dataType=\"integer\">";
    // Ten categories, 0 to 9, to fit the fold values r % 10 that the test gives the training rows.
    for (int f = 0; f < 10; ++f) s += "<Value value=\"" + std::to_string(f) + "\"/>";
    s += "</DataField>\n</DataDictionary>\n<MiningBuildTask><Extension><Parameters>\n"
         "<Parameter name=\"CaseIDVar\" value=\"id\"/>\n<Parameter name=\"FocalVar\" value=\"focal\"/>\n"
         "<Parameter name=\"target\"><ListValue><Value value=\"type\"/></ListValue></Parameter>\n"
         "<Parameter name=\"inputs\"><ListValue>";
    for (const char* name : kMeasurements) s += std::string("<Value value=\"") + name + "\"/>";
    // K is to be chosen between 3 and 9, with the folds taken from a field of the data, so the row
    // order fixes the split.
    s += "</ListValue></Parameter>\n<Parameter name=\"IsAutoKSelection\" value=\"true\"/>\n"
         "<Parameter name=\"MinK\" value=\"3\"/>\n<Parameter name=\"MaxK\" value=\"9\"/>\n"
         "<Parameter name=\"VFoldVar\" value=\"fold\"/>\n<Parameter name=\"VFoldValue\" value=\"10\"/>\n"
         "</Parameters></Extension></MiningBuildTask>\n</PMML>\n";
    return s;
}

// Trains the builder, exports its document, loads that document as a score model and then scores
// each test case both ways. The builder's own answer is the reference.
TEST(KNNBuilderDocument, PimaDocumentScoresAsTheBuilder) {
    const std::vector<Case> training = ReadCases(std::string(AK_TESTDATA_DIR) + "/pima_train.csv");
    const std::vector<Case> test = ReadCases(std::string(AK_TESTDATA_DIR) + "/pima_test.csv");
    // Checked first because ReadCases drops unusable lines silently and Settings reads the first
    // training case.
    ASSERT_EQ(training.size(), 200u);
    ASSERT_EQ(test.size(), 332u);

    ASSERT_TRUE(AkCommon_820::AkDynamicLoadedLibrary::SetPluginFolder(AK_PLUGIN_DIR));
    // Declared before the factory and the algorithm so that it is destroyed after them: their code
    // lives in this library.
    AkCommon_820::AkDynamicLoadedLibrary library("knnfit", 1);
    auto entry = reinterpret_cast<GetAkFactoryFunction>(library.GetSymbolAddress("GetAkFactory"));
    ASSERT_NE(entry, nullptr) << library.GetErrorText();
    std::unique_ptr<::IAkFactory> factory(entry());
    std::istringstream settings(Settings(training));
    std::unique_ptr<AkCommon_820::IAkAlgorithm> original(factory->CreateAkAlgorithm(settings));
    ASSERT_NE(original, nullptr);
    aktest::VectorRecordSource source;
    for (size_t r = 0; r < training.size(); ++r) {
        std::vector<double> row(kWidth, 0.0);
        row[0] = training[r].id;
        for (int j = 0; j < 7; ++j) row[2 + j] = training[r].values[j];
        // Categorical values are passed as category indexes. The focal value in position 1 keeps
        // its 0.
        row[9] = training[r].type;
        row[10] = static_cast<double>(r % 10);
        source.Add(row);
    }
    ASSERT_FALSE(original->BuildModel(source, nullptr).IsError());
    std::ostringstream document;
    ASSERT_FALSE(original->ExportModel(document, nullptr).IsError());

    std::istringstream in(document.str());
    std::unique_ptr<ScoreModel> model;
    // The outcome is "ok" when nothing was thrown; otherwise it shows the message, which makes a
    // failure readable.
    const std::string outcome = thrown::Outcome(
        [&] { model.reset(ModelFactory::MakeModelFromXML(in, {"NearestNeighborModel"}, "UTF-8")); });
    ASSERT_EQ(outcome, "ok");
    ASSERT_NE(model, nullptr);

    // Handed to GetScore again for each case and deleted once, after the loop.
    ScoreResult* result = nullptr;
    std::vector<double> values;
    std::vector<std::vector<double>> expected;
    for (size_t r = 0; r < test.size(); ++r) {
        const std::string what = "test case " + std::to_string(r + 1);
        CaseRecord record;
        for (int j = 0; j < 7; ++j) record.Add(kMeasurements[j], new NumericValue(test[r].values[j]));
        ASSERT_FALSE(model->GetScore(&record, result, false).IsError()) << what;
        // What the plug-in sends: no case id, focal or fold, the target unknown.
        AkCommon_820::Record builderRecord(kWidth);
        for (int j = 0; j < kWidth; ++j) builderRecord[j] = AkCommon_820::AkMV::Missing();
        for (int j = 0; j < 7; ++j) builderRecord[2 + j] = test[r].values[j];
        builderRecord[9] = -1;
        builderRecord[10] = -1;
        ASSERT_FALSE(original->Score(builderRecord, values, expected).IsError()) << what;
        const std::vector<double>& v = expected.front();
        // The builder's row holds K case ids, K distances, two class shares, K predictions and K
        // further values, so 4K + 2 in all. With 22 values K is 5: ids at 0 to 4, distances at 5
        // to 9, shares at 10 and 11, predictions at 12 to 16.
        const int k = static_cast<int>(v.size() - 2) / 4;
        auto* cls = dynamic_cast<KNNClsResult*>(result);
        ASSERT_NE(cls, nullptr);
        ASSERT_EQ(cls->size(), k) << what;
        for (int j = 0; j < k; ++j) {
            EXPECT_EQ(cls->GetCaseID(j), v[j]) << what;
            // The tolerance is relative for distances above 1 and absolute below: a distance of 50
            // may differ by 5e-11, one of 0.2 by 1e-12.
            EXPECT_LE(std::fabs(cls->GetDistance(j) - v[k + j]), 1e-12 * std::max(1.0, v[k + j])) << what;
            EXPECT_EQ(cls->GetKPrediction(j), v[2 * k + 2 + j]) << what;
        }
        ASSERT_EQ(cls->GetAllValuePercent().size(), 2u);
        // Entry 1 is the share of Yes, found at 2K + 1 in the builder's row.
        EXPECT_DOUBLE_EQ(cls->GetAllValuePercent()[1].second, v[2 * k + 1]) << what;
    }
    delete result;
}

}  // namespace knn_builder_document_test
