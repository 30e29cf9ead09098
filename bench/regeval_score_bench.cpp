// Scores generated records through a RegressionModel read by the model factory and the
// regression plug-in, and times it against a direct evaluation of the same model over
// contiguous arrays (intercept + x'b + the factors' level effects).
//
// The document is generated here: a PMML 4.1 RegressionModel (function "regression",
// normalization "none") with 8 numeric predictors and 2 numeric-coded categorical fields of 3
// levels (CategoricalPredictor for levels 2 and 3 of each). By default 1,000,000 records are
// scored; each goes through one reused case record whose values are set in place by slot index,
// into one reused result, as a host that scores a stream would do it.
//
// Usage: regeval_score_bench [records] [--repeat n] [--write-document <file>]
// Prints records per second of both, the time per record, the ratio plug-in / direct, the
// largest difference of the predictions (a check that both evaluate the same model) and the
// target: at most 1 us per record.

#include "BenchPeers.h"
#include "ScoringBench.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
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
#include <unistd.h>
#include <vector>

using namespace AkVelmoraScore_820;

namespace {

constexpr long kDefaultRecords = 1000000;
constexpr int kNumeric = 8;
constexpr int kFactors = 2;
constexpr int kLevels = 3;
// Record layout of the generated data: the numeric predictors, then the factor levels (1 ..
// kLevels).
constexpr int kInputs = kNumeric + kFactors;
// The target: at most this many microseconds per record.
constexpr double kMicrosecondsTarget = 1.0;

struct Model {
    double intercept = 0.0;
    std::vector<double> slopes;                     // per numeric predictor
    std::vector<std::vector<double>> factorEffects; // per factor, per level (level 1: 0)
};

Model MakeModel() {
    Model m;
    m.intercept = 1.25;
    for (int j = 0; j < kNumeric; ++j)
        m.slopes.push_back(0.11 * (j % 4 - 1.5) + 0.013 * j);
    m.factorEffects = {{0.0, 0.45, -0.3}, {0.0, -0.2, 0.6}};
    return m;
}

// Row-major: record i's inputs at [i * kInputs, (i + 1) * kInputs).
std::vector<double> Generate(long records) {
    std::mt19937_64 rng(20261217);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_int_distribution<int> level(1, kLevels);
    std::vector<double> data(static_cast<std::size_t>(records) * kInputs);
    for (long i = 0; i < records; ++i) {
        double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        for (int j = 0; j < kNumeric; ++j)
            r[j] = normal(rng);
        for (int f = 0; f < kFactors; ++f)
            r[kNumeric + f] = level(rng);
    }
    return data;
}

std::string NumericName(int j) { return "x" + std::to_string(j + 1); }
std::string FactorName(int f) { return "f" + std::to_string(f + 1); }

std::string Document(const Model& m) {
    std::ostringstream d;
    d << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">\n<Header/>\n"
      << "<DataDictionary numberOfFields=\"" << kInputs + 1 << "\">\n"
      << "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>\n";
    for (int j = 0; j < kNumeric; ++j)
        d << "<DataField name=\"" << NumericName(j) << "\" optype=\"continuous\" dataType=\"double\"/>\n";
    for (int f = 0; f < kFactors; ++f) {
        d << "<DataField name=\"" << FactorName(f) << "\" optype=\"categorical\" dataType=\"double\">";
        for (int l = 1; l <= kLevels; ++l)
            d << "<Value value=\"" << l << "\"/>";
        d << "</DataField>\n";
    }
    d << "</DataDictionary>\n"
      << "<RegressionModel functionName=\"regression\" normalizationMethod=\"none\" targetFieldName=\"y\">\n"
      << "<MiningSchema>\n";
    for (int j = 0; j < kNumeric; ++j)
        d << "<MiningField name=\"" << NumericName(j) << "\"/>\n";
    for (int f = 0; f < kFactors; ++f)
        d << "<MiningField name=\"" << FactorName(f) << "\"/>\n";
    d << "<MiningField name=\"y\" usageType=\"predicted\"/>\n</MiningSchema>\n"
      << "<RegressionTable intercept=\"" << akbench::NumberText(m.intercept) << "\">\n";
    for (int j = 0; j < kNumeric; ++j)
        d << "<NumericPredictor name=\"" << NumericName(j) << "\" coefficient=\"" << akbench::NumberText(m.slopes[j]) << "\"/>\n";
    for (int f = 0; f < kFactors; ++f)
        for (int l = 2; l <= kLevels; ++l)
            d << "<CategoricalPredictor name=\"" << FactorName(f) << "\" value=\"" << l << "\" coefficient=\""
              << akbench::NumberText(m.factorEffects[f][l - 1]) << "\"/>\n";
    d << "</RegressionTable>\n</RegressionModel>\n</PMML>\n";
    return d.str();
}

// The direct evaluation over the contiguous rows, written to out.
void Direct(const Model& m, const std::vector<double>& data, long records, std::vector<double>& out) {
    const double* slopes = m.slopes.data();
    const double* f1 = m.factorEffects[0].data();
    const double* f2 = m.factorEffects[1].data();
    for (long i = 0; i < records; ++i) {
        const double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        double y = m.intercept;
        for (int j = 0; j < kNumeric; ++j)
            y += r[j] * slopes[j];
        y += f1[static_cast<int>(r[kNumeric]) - 1] + f2[static_cast<int>(r[kNumeric + 1]) - 1];
        out[static_cast<std::size_t>(i)] = y;
    }
}

// Scores every record through the model into out; false on the first failure.
bool ThroughPlugin(ScoreModel& model, const std::vector<double>& data, long records, std::vector<double>& out) {
    CaseRecord record(kInputs);
    std::vector<std::string> names;
    for (int j = 0; j < kNumeric; ++j)
        names.push_back(NumericName(j));
    for (int f = 0; f < kFactors; ++f)
        names.push_back(FactorName(f));
    for (const std::string& name : names)
        record.Add(name, new NumericValue(0.0));
    std::vector<int> slots;
    for (const std::string& name : names)
        slots.push_back(record.GetIndex(name));
    ScoreResult* result = nullptr;
    bool ok = true;
    for (long i = 0; i < records && ok; ++i) {
        const double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        for (int k = 0; k < kInputs; ++k)
            record.SetValue(slots[static_cast<std::size_t>(k)], r[k]);
        const AkScore::AkStatus status = model.GetScore(&record, result, false);
        if (!status.IsOK() || result == nullptr || result->GetPrediction() == nullptr) {
            std::fprintf(stderr, "record %ld: status %ld\n", i, static_cast<long>(status.GetErrorCode()));
            ok = false;
            break;
        }
        out[static_cast<std::size_t>(i)] = result->GetPrediction()->GetDouble();
    }
    delete result;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    long records = kDefaultRecords;
    int repeat = 3;
    std::string documentFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--write-document") == 0 && i + 1 < argc)
            documentFile = argv[++i];
        else
            records = std::max(1L, std::atol(argv[i]));
    }
    akbench::PrintMachine();
    std::printf("regeval_score_bench: %ld records, RegressionModel with %d numeric predictors and %d categorical "
                "fields of %d levels, median of %d runs\n",
                records, kNumeric, kFactors, kLevels, repeat);
    const Model m = MakeModel();
    const std::string document = Document(m);
    if (!documentFile.empty())
        std::ofstream(documentFile, std::ios::binary) << document;

    const std::unique_ptr<ScoreModel> model = akbench::BuildScoringModel(document, "RegressionModel");
    if (model == nullptr)
        return 1;

    const std::vector<double> data = Generate(records);
    std::vector<double> direct(static_cast<std::size_t>(records)), plugin(static_cast<std::size_t>(records));
    double td = 0.0, tp = 0.0;
    if (!akbench::TimeAlternately(
            repeat, [&] { Direct(m, data, records, direct); },
            [&] { return ThroughPlugin(*model, data, records, plugin); }, td, tp))
        return 1;
    const double largest = akbench::LargestDifference(direct, plugin);

    const double perRecord = tp / static_cast<double>(records) * 1e6;
    std::printf("direct:  %.3f s, %.3g records/s, %.4f us per record\n", td, records / td, td / records * 1e6);
    std::printf("plug-in: %.3f s, %.3g records/s, %.4f us per record\n", tp, records / tp, perRecord);
    std::printf("largest difference of the predictions: %.3g\n", largest);
    std::printf("plug-in / direct: %.2f; per record %.3f us (target at most %.1f: %s)\n", tp / td, perRecord,
                kMicrosecondsTarget, perRecord <= kMicrosecondsTarget ? "met" : "not met");
    return largest < 1e-12 ? 0 : 1;
}
