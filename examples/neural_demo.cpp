// The neural network host: trains a multilayer perceptron and a radial basis function network
// on iris through the builders' factories from a statbase dictionary, prints each network's
// architecture, training accuracy and confusion matrix, writes both PMML documents, and reads
// them back through the scoring core's model factory and the NeuralNetwork plug-in, checking
// that the plug-in scores every row as the builder does.
//
// Usage: neural_demo <iris.csv> [output folder]

#include "DemoSupport.h"
#include "VectorRecordSource.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/training/MLPFactory.h"
#include "neuralfit/training/RBFFactory.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace AkNeural_820;
namespace Score = AkVelmoraScore_820;

const char* const kInputs[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
const std::vector<std::string> kSpecies = {"setosa", "versicolor", "virginica"};
constexpr double kAgreement = 1e-12;

struct Iris {
    AkXML_820::AkVarList dictionary;
    std::vector<std::vector<double>> rows;  // four measurements, then the species code
};

// The host's dictionary: the measurements with their means, standard deviations and ranges,
// and the species as a string target.
// The fields of one line of the file, quotes removed.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream text(line);
    std::string field;
    while (std::getline(text, field, ',')) {
        if (!field.empty() && field.back() == '\r') field.pop_back();
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
        out.push_back(field);
    }
    return out;
}

// False, with the reason, for a file that cannot be read, lacks a column, holds a measurement
// that is not a number or is subnormal, or holds no records. A subnormal measurement would go
// into the documents' normalisations, which the scoring core reads back as an underflow.
bool ReadIris(const std::string& path, Iris& iris, std::string& error) {
    std::ifstream in(path);
    std::string line;
    error = "cannot read " + path;
    if (!std::getline(in, line)) return false;
    const std::vector<std::string> header = Fields(line);
    std::vector<std::size_t> columns;
    for (const char* name : kInputs) columns.push_back(std::find(header.begin(), header.end(), name) - header.begin());
    columns.push_back(std::find(header.begin(), header.end(), "Species") - header.begin());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] >= header.size()) {
            error = path + ": no column " + (k < 4 ? kInputs[k] : "Species");
            return false;
        }
    }
    while (std::getline(in, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < header.size()) continue;
        std::vector<double> row(4);
        for (std::size_t k = 0; k < 4; ++k) {
            if (!demosupport::ParseNumber(f[columns[k]], row[k])) {
                error = path + ": not a number in column " + kInputs[k] + ": " + f[columns[k]];
                return false;
            }
            if (row[k] != 0.0 && std::fabs(row[k]) < std::numeric_limits<double>::min()) {
                error = path + ": a subnormal number in column " + kInputs[k] + ": " + f[columns[k]];
                return false;
            }
        }
        const std::size_t code = std::find(kSpecies.begin(), kSpecies.end(), f[columns[4]]) - kSpecies.begin();
        row.push_back(code < kSpecies.size() ? static_cast<double>(code) : -1.0);
        iris.rows.push_back(row);
    }
    if (iris.rows.empty()) {
        error = path + ": no records";
        return false;
    }
    const double n = static_cast<double>(iris.rows.size());
    for (int k = 0; k < 4; ++k) {
        double sum = 0, low = iris.rows[0][k], high = low;
        for (const auto& row : iris.rows) {
            sum += row[k];
            low = std::min(low, row[k]);
            high = std::max(high, row[k]);
        }
        const double mean = sum / n;
        double squares = 0;
        for (const auto& row : iris.rows) squares += (row[k] - mean) * (row[k] - mean);
        const int i = iris.dictionary.AddContVar(kInputs[k], "", low, high, AkXML_820::IAkVariable::InputRole, false, 0);
        auto* v = static_cast<AkXML_820::AkContVar*>(iris.dictionary.GetVarAt(i));
        v->SetMean(mean);
        v->SetStdDev(std::sqrt(squares / (n - 1)));
        v->SetVariableStorage(AkXML_820::IAkVariable::RealStorage);
    }
    const int s = iris.dictionary.AddCatVar("Species", "", kSpecies, AkXML_820::IAkVariable::TargetRole);
    iris.dictionary.GetVarAt(s)->SetVariableStorage(AkXML_820::IAkVariable::StringStorage);
    iris.dictionary.SetWeightedCount(n);
    return true;
}

// Prints the architecture, the training accuracy and the confusion matrix; the matrix, rows
// observed and columns predicted.
std::vector<int> PrintTraining(const char* name, INeuralAlgorithm& alg, const Iris& iris) {
    aktest::VectorRecordSource records(iris.rows);
    NNOutputStatistics stats;
    if (!demosupport::Report(alg.ComputeOutputStats(records, static_cast<int>(iris.rows.size()), stats),
                             "output statistics") ||
        !stats.StatsOK()) {
        return {};
    }
    std::printf("%s: architecture 4-%d-3, %d data passes\n", name, alg.GetNumberOfHiddenUnits(),
                alg.GetNumberOfDataPasses());
    std::printf("%s: training accuracy %.2f%%\n", name, stats.fPctCorrect[0]);
    std::printf("%s: confusion matrix (rows observed, columns predicted)\n", name);
    const std::vector<int> matrix = stats.GetMisClassMatrixInOneVec(0);
    for (int r = 0; r < 3; ++r) {
        std::printf("  %-10s %4d %4d %4d\n", kSpecies[static_cast<std::size_t>(r)].c_str(), matrix[r * 3], matrix[r * 3 + 1],
                    matrix[r * 3 + 2]);
    }
    return matrix;
}

// Scores every row through the plug-in and through the builder: the builder's output units
// against the plug-in's category values, and the plug-in's predictions tallied into a
// confusion matrix that must equal the builder's.
bool ReadBack(const char* name, const std::string& path, const INeuralAlgorithm& alg, const Iris& iris,
              const std::vector<int>& matrix) {
    std::ifstream in(path);
    std::unique_ptr<Score::ScoreModel> model;
    try {
        model.reset(Score::ModelFactory::MakeModelFromXML(in, {"NeuralNetwork"}, "UTF-8"));
    } catch (const Score::VlmException& e) {
        std::fprintf(stderr, "%s: the document was refused: %ld\n", name, static_cast<long>(e.GetErrorCode()));
        return false;
    }
    if (!model) return false;
    std::vector<int> rebuilt(9, 0);
    int agree = 0;
    double largest = 0.0;
    Score::ScoreResult* result = nullptr;
    AkCommon_820::Record input(4), output(0);
    for (const std::vector<double>& row : iris.rows) {
        Score::CaseRecord record;
        for (int k = 0; k < 4; ++k) {
            record.Add(kInputs[k], new Score::NumericValue(row[k]));
            input[k] = row[k];
        }
        if (!model->GetScore(&record, result, false).IsOK() || result == nullptr || result->GetPrediction() == nullptr ||
            !alg.Score(input, output).IsOK()) {
            continue;
        }
        const auto* cls = dynamic_cast<const Score::ScoreClsResult*>(result);
        bool same = cls != nullptr;
        for (int c = 0; same && c < 3; ++c) {
            const Score::StringValue category(kSpecies[static_cast<std::size_t>(c)]);
            const double difference = std::fabs(cls->GetPercent(&category) - output[c]);
            largest = std::max(largest, difference);
            same = difference <= kAgreement * std::max(1.0, std::fabs(output[c]));
        }
        if (same) ++agree;
        // A row whose species is none of the three (code -1) has no row in the builder's matrix.
        if (!(row[4] >= 0.0)) continue;
        const std::size_t observed = static_cast<std::size_t>(row[4]);
        const std::string predicted = result->GetPrediction()->GetString();
        for (int c = 0; c < 3; ++c)
            if (predicted == kSpecies[static_cast<std::size_t>(c)]) ++rebuilt[observed * 3 + static_cast<std::size_t>(c)];
    }
    delete result;
    std::printf("%s: read back through the NeuralNetwork plug-in: %d of %zu records agree with the builder, "
                "largest difference %.1e\n",
                name, agree, iris.rows.size(), largest);
    const bool sameMatrix = rebuilt == matrix;
    std::printf("%s: the confusion matrix %s the plug-in's predictions\n", name,
                sameMatrix ? "agrees with" : "DIFFERS from");
    return agree == static_cast<int>(iris.rows.size()) && sameMatrix;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <iris.csv> [output folder]\n", argv[0]);
        return 2;
    }
    const std::string folder = argc > 2 ? argv[2] : ".";
    demosupport::PrintTitle("neural_demo", {argv[1]},
                            "a multilayer perceptron and a radial basis function network trained, written as PMML "
                            "and scored back");
    Iris iris;
    std::string error;
    if (!ReadIris(argv[1], iris, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const int n = static_cast<int>(iris.rows.size());
    bool ok = true;

    aktest::VectorRecordSource mlpRecords(iris.rows);
    MLPSettings mlpSettings(iris.dictionary, n);
    mlpSettings.SetMaxNDataPasses(2000);
    MLPFactory mlpFactory;
    std::unique_ptr<MLPAlgorithm> mlp(mlpFactory.CreateNeuralAlgorithm(mlpSettings, iris.dictionary, mlpRecords, nullptr, nullptr));
    if (!mlp || !demosupport::Report(mlp->Train(n, -1), "perceptron training")) return 1;
    const std::vector<int> mlpMatrix = PrintTraining("perceptron", *mlp, iris);
    const std::string mlpPath = folder + "/iris_mlp.xml";
    ok = demosupport::WriteDocument(mlpPath, "perceptron PMML", [&](std::ostream& out) {
             return mlp->ExportModelXML(out, 0, nullptr);
         }) && ok;
    ok = ok && ReadBack("perceptron", mlpPath, *mlp, iris, mlpMatrix);
    std::printf("\n");

    aktest::VectorRecordSource rbfRecords(iris.rows);
    RBFSettings rbfSettings(iris.dictionary, n);
    RBFFactory rbfFactory;
    std::unique_ptr<RBFAlgorithm> rbf(rbfFactory.CreateNeuralAlgorithm(rbfSettings, iris.dictionary, rbfRecords, nullptr, nullptr));
    if (!rbf || !demosupport::Report(rbf->Train(n, -1), "radial basis function training")) return 1;
    const std::vector<int> rbfMatrix = PrintTraining("radial basis function", *rbf, iris);
    const std::string rbfPath = folder + "/iris_rbf.xml";
    ok = demosupport::WriteDocument(rbfPath, "radial basis function PMML", [&](std::ostream& out) {
             return rbf->ExportModelXML(out, 0, nullptr);
         }) && ok;
    ok = ok && ReadBack("radial basis function", rbfPath, *rbf, iris, rbfMatrix);
    return ok ? 0 : 1;
}
