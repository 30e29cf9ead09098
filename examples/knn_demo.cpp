// A small host program for the nearest neighbour builder, which it loads by name from the
// plug-in folder (libknnfit820r) and drives through the factory the library exports.
//
// Usage: knn_demo <train.csv> <test.csv> [output-directory]
// Both files hold the columns id, npreg, glu, bp, skin, bmi, ped, age and type ("No" or "Yes"),
// as tools/refgen/knnfit_demo_pima.R writes R's MASS::Pima.tr and Pima.te. The program writes a
// settings document: type is the target, the seven measurements the features (each with the
// interval it spans in the training data), id the case ID, a constant focal field, and a
// 10-category fold field that puts training row r into fold (r - 1) mod 10; K is chosen from 3
// to 9 by 10-fold cross-validation. It builds the model, prints the chosen K and the fold error
// of every K, scores the test cases and prints their confusion table, and writes the model's PMML
// document as pima_knn.xml into the output directory (default: the current directory).
// Exits with 1 when a step fails, saying which on standard error.

#include "statbase/core/AkStatus.h"
#include "statbase/core/Record.h"
#include "statbase/loading/AkDynamicLoadedLibrary.h"
#include "statbase/protocol/IAkAlgorithm.h"
#include "statbase/protocol/IAkFactory.h"
#include "statbase/xml/AkApplicInfo4XML.h"
#include "statbase/xml/AkXMLFormat.h"

#include "DemoSupport.h"
#include "VectorRecordSource.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kMeasurements[] = {"npreg", "glu", "bp", "skin", "bmi", "ped", "age"};
constexpr int kMeasurementCount = 7;
constexpr int kFolds = 10;
constexpr int kMinK = 3;
constexpr int kMaxK = 9;
// Record layout: id, focal, the seven measurements, type, fold.
constexpr int kTypeColumn = 2 + kMeasurementCount;
constexpr int kFoldColumn = kTypeColumn + 1;
constexpr int kWidth = kFoldColumn + 1;

struct Case {
    double id = 0.0;
    double values[kMeasurementCount] = {};
    int type = -1;  // 0 No, 1 Yes
};

bool ReadCases(const std::string& path, std::vector<Case>& cases) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ',')) cells.push_back(cell);
        if (cells.size() != 2 + kMeasurementCount) {
            std::fprintf(stderr, "%s: a row without %d columns\n", path.c_str(), 2 + kMeasurementCount);
            return false;
        }
        // Numbers are read in the classic form whatever the locale: a decimal comma locale would
        // read "0.627" as 0 and build another model.
        Case c;
        bool numbers = demosupport::ParseNumber(cells[0], c.id);
        for (int j = 0; j < kMeasurementCount; ++j)
            numbers = demosupport::ParseNumber(cells[1 + j], c.values[j]) && numbers;
        if (!numbers) {
            std::fprintf(stderr, "%s: a cell of id or of a measurement is not a number\n", path.c_str());
            return false;
        }
        c.type = cells.back() == "No" ? 0 : cells.back() == "Yes" ? 1 : -1;
        if (c.type < 0) {
            std::fprintf(stderr, "%s: type is neither No nor Yes\n", path.c_str());
            return false;
        }
        cases.push_back(c);
    }
    return true;
}

std::string Number(double v) { return AkXML_820::ReplaceSep(v, "%.15g"); }

std::string SettingsDocument(const std::vector<Case>& training) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\">\n<DataDictionary numberOfFields=\"" +
                    std::to_string(kWidth) + "\">\n";
    s += "<DataField name=\"id\" optype=\"continuous\" dataType=\"integer\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"100000\"/></DataField>\n";
    s += "<DataField name=\"focal\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" "
         "leftMargin=\"0\" rightMargin=\"1\"/></DataField>\n";
    for (int j = 0; j < kMeasurementCount; ++j) {
        double low = training[0].values[j], high = training[0].values[j];
        for (const Case& c : training) {
            low = std::min(low, c.values[j]);
            high = std::max(high, c.values[j]);
        }
        s += std::string("<DataField name=\"") + kMeasurements[j] +
             "\" optype=\"continuous\" dataType=\"double\"><Interval closure=\"closedClosed\" leftMargin=\"" +
             Number(low) + "\" rightMargin=\"" + Number(high) + "\"/></DataField>\n";
    }
    s += "<DataField name=\"type\" optype=\"categorical\" dataType=\"string\"><Value value=\"No\"/><Value "
         "value=\"Yes\"/></DataField>\n";
    s += "<DataField name=\"fold\" optype=\"categorical\" dataType=\"integer\">";
    for (int f = 0; f < kFolds; ++f) s += "<Value value=\"" + std::to_string(f) + "\"/>";
    s += "</DataField>\n</DataDictionary>\n<MiningBuildTask><Extension><Parameters>\n";
    s += "<Parameter name=\"CaseIDVar\" value=\"id\"/>\n<Parameter name=\"FocalVar\" value=\"focal\"/>\n";
    s += "<Parameter name=\"target\"><ListValue><Value value=\"type\"/></ListValue></Parameter>\n";
    s += "<Parameter name=\"inputs\"><ListValue>";
    for (const char* name : kMeasurements) s += std::string("<Value value=\"") + name + "\"/>";
    s += "</ListValue></Parameter>\n";
    s += "<Parameter name=\"IsAutoKSelection\" value=\"true\"/>\n<Parameter name=\"MinK\" value=\"" +
         std::to_string(kMinK) + "\"/>\n<Parameter name=\"MaxK\" value=\"" + std::to_string(kMaxK) + "\"/>\n";
    s += "<Parameter name=\"VFoldVar\" value=\"fold\"/>\n<Parameter name=\"VFoldValue\" value=\"" +
         std::to_string(kFolds) + "\"/>\n";
    s += "</Parameters></Extension></MiningBuildTask>\n</PMML>\n";
    return s;
}

std::vector<double> Record(const Case& c, int row) {
    std::vector<double> r(kWidth, 0.0);
    r[0] = c.id;
    for (int j = 0; j < kMeasurementCount; ++j) r[2 + j] = c.values[j];
    r[kTypeColumn] = c.type;
    r[kFoldColumn] = row % kFolds;
    return r;
}

// The rows of the document's "KSelection" table: K and its fold error.
std::vector<std::pair<int, double>> KSelection(const std::string& document) {
    std::vector<std::pair<int, double>> rows;
    const size_t table = document.find("name=\"KSelection\"");
    if (table == std::string::npos) return rows;
    const size_t end = document.find("</SimpleTable>", table);
    for (size_t at = document.find("<Row>", table); at < end; at = document.find("<Row>", at + 1)) {
        const std::string row = document.substr(at + 5, document.find("</Row>", at) - at - 5);
        const size_t separator = row.find(';');
        // The writer ends a row's text with the indentation of its closing tag.
        const std::string text = separator == std::string::npos ? std::string() : row.substr(separator + 1);
        double error = 0.0;
        if (!demosupport::ParseNumber(text.substr(0, text.find_first_of(" \t\r\n")), error))
            error = AkCommon_820::AkMV::Missing();
        rows.emplace_back(std::atoi(row.substr(0, separator).c_str()), error);
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: knn_demo <train.csv> <test.csv> [output-directory]\n");
        return 1;
    }
    const std::string outputDirectory = argc > 3 ? argv[3] : ".";
    demosupport::PrintTitle("knn_demo", {argv[1], argv[2]},
                            "a nearest neighbour model built, K chosen by cross-validation, the test cases scored");
    std::vector<Case> training, test;
    if (!ReadCases(argv[1], training) || !ReadCases(argv[2], test) || training.empty()) return 1;

    // The builder is loaded by name from the plug-in folder, never along the loader's path.
    AkCommon_820::AkDynamicLoadedLibrary library("knnfit", 1);
    auto entry = reinterpret_cast<GetAkFactoryFunction>(library.GetSymbolAddress("GetAkFactory"));
    if (entry == nullptr) {
        std::fprintf(stderr, "cannot load the nearest neighbour builder: %s\n", library.GetErrorText().c_str());
        return 1;
    }
    std::unique_ptr<::IAkFactory> factory(entry());
    std::istringstream settings(SettingsDocument(training));
    std::unique_ptr<AkCommon_820::IAkAlgorithm> algorithm(factory != nullptr ? factory->CreateAkAlgorithm(settings)
                                                                             : nullptr);
    if (algorithm == nullptr) {
        std::fprintf(stderr, "the settings document was refused (status %ld)\n",
                     factory != nullptr ? factory->GetStatus().GetErrorCode() : 0L);
        return 1;
    }
    if (!demosupport::Report(algorithm->GetStatus(), "reading the settings")) return 1;

    aktest::VectorRecordSource source;
    for (size_t r = 0; r < training.size(); ++r) source.Add(Record(training[r], static_cast<int>(r)));
    if (!demosupport::Report(algorithm->BuildModel(source, nullptr), "building the model")) return 1;
    std::printf("Nearest neighbour model: target `type`, inputs the seven measurements\n");
    std::printf("Training cases: %zu\n", training.size());

    std::ostringstream document;
    if (!demosupport::Report(algorithm->ExportModel(document, nullptr), "writing the document")) return 1;
    const std::vector<std::pair<int, double>> errors = KSelection(document.str());
    for (const auto& e : errors) std::printf("K %d: fold error %.6f\n", e.first, e.second);

    int confusion[2][2] = {{0, 0}, {0, 0}};
    int chosenK = 0;
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    for (size_t r = 0; r < test.size(); ++r) {
        const std::vector<double> row = Record(test[r], static_cast<int>(r));
        AkCommon_820::Record record(kWidth);
        for (int j = 0; j < kWidth; ++j) record[j] = row[static_cast<size_t>(j)];
        if (!demosupport::Report(algorithm->Score(record, values, results), "scoring")) return 1;
        // One vector for the target: K case IDs, K distances, 2 probabilities, the class with
        // the nearest 1 .. K, K case labels.
        const std::vector<double>& v = results[0];
        const int k = static_cast<int>(v.size() - 2) / 4;
        chosenK = k;
        const int predicted = static_cast<int>(v[static_cast<size_t>(3 * k + 1)]);
        ++confusion[test[r].type][predicted];
    }
    std::printf("Chosen K: %d\n", chosenK);
    std::printf("Test cases: %zu\n", test.size());
    std::printf("observed No: predicted No %d, predicted Yes %d\n", confusion[0][0], confusion[0][1]);
    std::printf("observed Yes: predicted No %d, predicted Yes %d\n", confusion[1][0], confusion[1][1]);
    std::printf("Test accuracy: %.6f\n",
                static_cast<double>(confusion[0][0] + confusion[1][1]) / static_cast<double>(test.size()));

    AkCommon_820::AkApplicInfo4XML application;
    application.fAppName = "knn_demo";
    const std::string path = outputDirectory + "/pima_knn.xml";
    return demosupport::WriteDocument(path, "The nearest neighbour model",
                                      [&](std::ostream& out) { return algorithm->ExportModel(out, &application); })
               ? 0
               : 1;
}
