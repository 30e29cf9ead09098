// Scores generated records through a multilayer perceptron read by the model factory and the
// neural network plug-in, and times it against a naive direct evaluation of the same network
// over contiguous arrays (dense layers, logistic hidden units, softmax output).
//
// The document is generated here: a NeuralNetwork of 10 continuous inputs (each normalised from
// [-3, 3] onto [0, 1] by a two-point NormContinuous), one logistic hidden layer of 20 units and
// 3 identity output units under a softmax network, for a three-category target. By default
// 1,000,000 records are scored; each goes through one reused case record whose values are set
// in place by slot index, and one reused result.
//
// Usage: neuraleval_score_bench [records] [--repeat n] [--write-document <file>]
// Prints records per second of both, the time per record, the ratio plug-in / naive and the
// largest difference of the first category's probability (a check that both evaluate the same
// network; the program exits with 1 above 1e-12).

#include "BenchPeers.h"
#include "ScoringBench.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace AkVelmoraScore_820;

namespace {

constexpr long kDefaultRecords = 1000000;
constexpr int kInputs = 10;
constexpr int kHidden = 20;
constexpr int kOutputs = 3;
constexpr double kRange = 3.0; // inputs normalised from [-kRange, kRange] onto [0, 1]

struct Network {
    std::vector<double> hiddenWeights; // kHidden rows of kInputs
    std::vector<double> hiddenBias;
    std::vector<double> outputWeights; // kOutputs rows of kHidden
    std::vector<double> outputBias;
};

Network MakeNetwork() {
    std::mt19937_64 rng(820);
    std::normal_distribution<double> normal(0.0, 1.0);
    Network n;
    for (int k = 0; k < kHidden * kInputs; ++k) n.hiddenWeights.push_back(normal(rng));
    for (int k = 0; k < kHidden; ++k) n.hiddenBias.push_back(0.5 * normal(rng));
    for (int k = 0; k < kOutputs * kHidden; ++k) n.outputWeights.push_back(0.5 * normal(rng));
    for (int k = 0; k < kOutputs; ++k) n.outputBias.push_back(0.2 * normal(rng));
    return n;
}

std::string InputName(int j) { return "x" + std::to_string(j + 1); }

std::string Document(const Network& n) {
    std::ostringstream d;
    d << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">\n"
         "<Header/>\n<DataDictionary numberOfFields=\"" << kInputs + 1 << "\">\n";
    for (int j = 0; j < kInputs; ++j) d << "<DataField name=\"" << InputName(j) << "\" optype=\"continuous\" dataType=\"double\"/>\n";
    d << "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/>"
         "<Value value=\"c\"/></DataField>\n</DataDictionary>\n"
         "<NeuralNetwork functionName=\"classification\" activationFunction=\"logistic\" normalizationMethod=\"softmax\">\n<MiningSchema>";
    for (int j = 0; j < kInputs; ++j) d << "<MiningField name=\"" << InputName(j) << "\"/>";
    d << "<MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>\n<NeuralInputs numberOfInputs=\"" << kInputs << "\">\n";
    for (int j = 0; j < kInputs; ++j) {
        d << "<NeuralInput id=\"" << j << "\"><DerivedField optype=\"continuous\" dataType=\"double\"><NormContinuous field=\""
          << InputName(j) << "\"><LinearNorm orig=\"" << -kRange << "\" norm=\"0\"/><LinearNorm orig=\"" << kRange
          << "\" norm=\"1\"/></NormContinuous></DerivedField></NeuralInput>\n";
    }
    d << "</NeuralInputs>\n<NeuralLayer numberOfNeurons=\"" << kHidden << "\">\n";
    for (int k = 0; k < kHidden; ++k) {
        d << "<Neuron id=\"" << kInputs + k << "\" bias=\"" << akbench::NumberText(n.hiddenBias[k]) << "\">";
        for (int j = 0; j < kInputs; ++j) d << "<Con from=\"" << j << "\" weight=\"" << akbench::NumberText(n.hiddenWeights[k * kInputs + j]) << "\"/>";
        d << "</Neuron>\n";
    }
    d << "</NeuralLayer>\n<NeuralLayer numberOfNeurons=\"" << kOutputs << "\" activationFunction=\"identity\">\n";
    for (int o = 0; o < kOutputs; ++o) {
        d << "<Neuron id=\"" << kInputs + kHidden + o << "\" bias=\"" << akbench::NumberText(n.outputBias[o]) << "\">";
        for (int k = 0; k < kHidden; ++k) d << "<Con from=\"" << kInputs + k << "\" weight=\"" << akbench::NumberText(n.outputWeights[o * kHidden + k]) << "\"/>";
        d << "</Neuron>\n";
    }
    d << "</NeuralLayer>\n<NeuralOutputs numberOfOutputs=\"" << kOutputs << "\">\n";
    const char* categories[] = {"a", "b", "c"};
    for (int o = 0; o < kOutputs; ++o) {
        d << "<NeuralOutput outputNeuron=\"" << kInputs + kHidden + o << "\"><DerivedField optype=\"categorical\" dataType=\"string\">"
          << "<NormDiscrete field=\"y\" value=\"" << categories[o] << "\"/></DerivedField></NeuralOutput>\n";
    }
    d << "</NeuralOutputs>\n</NeuralNetwork>\n</PMML>\n";
    return d.str();
}

// The naive evaluation: the normalised inputs, the logistic hidden units and the softmax of the
// outputs over contiguous arrays; the first category's probability into out.
void Naive(const Network& n, const std::vector<double>& data, long records, std::vector<double>& out) {
    double units[kInputs];
    double hidden[kHidden];
    double z[kOutputs];
    for (long i = 0; i < records; ++i) {
        const double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        for (int j = 0; j < kInputs; ++j) units[j] = (r[j] + kRange) / (2.0 * kRange);
        for (int k = 0; k < kHidden; ++k) {
            double s = n.hiddenBias[k];
            for (int j = 0; j < kInputs; ++j) s += n.hiddenWeights[k * kInputs + j] * units[j];
            hidden[k] = 1.0 / (1.0 + std::exp(-s));
        }
        double largest = -1e308;
        for (int o = 0; o < kOutputs; ++o) {
            double s = n.outputBias[o];
            for (int k = 0; k < kHidden; ++k) s += n.outputWeights[o * kHidden + k] * hidden[k];
            z[o] = s;
            largest = std::max(largest, s);
        }
        double sum = 0.0;
        for (int o = 0; o < kOutputs; ++o) sum += std::exp(z[o] - largest);
        out[static_cast<std::size_t>(i)] = std::exp(z[0] - largest) / sum;
    }
}

// Scores every record through the model into out (the first category's probability); false on
// the first failure.
bool ThroughPlugin(ScoreModel& model, const std::vector<double>& data, long records, std::vector<double>& out) {
    CaseRecord record(kInputs);
    for (int j = 0; j < kInputs; ++j) record.Add(InputName(j), new NumericValue(0.0));
    std::vector<int> slots;
    for (int j = 0; j < kInputs; ++j) slots.push_back(record.GetIndex(InputName(j)));
    const StringValue first("a");
    ScoreResult* result = nullptr;
    bool ok = true;
    for (long i = 0; i < records && ok; ++i) {
        const double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        for (int j = 0; j < kInputs; ++j) record.SetValue(slots[static_cast<std::size_t>(j)], r[j]);
        const AkScore::AkStatus status = model.GetScore(&record, result, false);
        auto* classification = dynamic_cast<ScoreClsResult*>(result);
        if (!status.IsOK() || classification == nullptr) {
            std::fprintf(stderr, "record %ld: status %ld\n", i, static_cast<long>(status.GetErrorCode()));
            ok = false;
            break;
        }
        out[static_cast<std::size_t>(i)] = classification->GetAllValuePercent()[0].second;
    }
    delete result;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    long records = kDefaultRecords;
    int repeat = 3;
    const char* documentFile = nullptr;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--repeat") == 0 && a + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++a]));
        } else if (std::strcmp(argv[a], "--write-document") == 0 && a + 1 < argc) {
            documentFile = argv[++a];
        } else {
            records = std::max(1L, std::atol(argv[a]));
        }
    }
    const Network network = MakeNetwork();
    const std::string document = Document(network);
    if (documentFile != nullptr) std::ofstream(documentFile) << document;
    akbench::PrintMachine();
    std::printf("neuraleval_score_bench: %ld records, perceptron %d-%d-%d (logistic hidden layer, softmax output)\n", records,
                kInputs, kHidden, kOutputs);

    std::mt19937_64 rng(17);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> data(static_cast<std::size_t>(records) * kInputs);
    for (double& x : data) x = normal(rng);

    const std::unique_ptr<ScoreModel> model = akbench::BuildScoringModel(document, "NeuralNetwork");
    if (model == nullptr) return 1;

    std::vector<double> naive(static_cast<std::size_t>(records));
    std::vector<double> plugin(static_cast<std::size_t>(records));
    double tn = 0.0;
    double tp = 0.0;
    if (!akbench::TimeAlternately(
            repeat, [&] { Naive(network, data, records, naive); },
            [&] { return ThroughPlugin(*model, data, records, plugin); }, tn, tp)) {
        return 1;
    }
    const double largest = akbench::LargestDifference(naive, plugin);
    std::printf("naive:   %.3f s, %.3g records/s, %.4f us per record\n", tn, records / tn, tn / records * 1e6);
    std::printf("plug-in: %.3f s, %.3g records/s, %.4f us per record\n", tp, records / tp, tp / records * 1e6);
    std::printf("largest difference of the probabilities: %.3g\n", largest);
    std::printf("plug-in / naive: %.2f\n", tp / tn);
    return largest > 1e-12 ? 1 : 0;
}
