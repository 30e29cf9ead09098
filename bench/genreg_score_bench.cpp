// Scores generated records through a binary logistic generalized linear model read by the model
// factory and the general regression plug-in, and times it against a naive direct evaluation of
// the same model over contiguous arrays (the inverse logit of X beta + offset).
//
// The document is generated here: a GeneralRegressionModel of the GZLM kind with a binomial
// distribution and the logit link, a binary target, 10 continuous covariates, 2 numeric factors of
// 3 levels each (the last level redundant) and an offset field: 17 parameters, 13 inputs. By
// default 1,000,000 records are scored; each goes through one reused case record whose values
// are set in place by slot index, as a host that scores a stream would do it.
//
// Usage: genreg_score_bench [records] [--repeat n] [--write-document <file>]
// Prints records per second of both, the time per record, the ratio plug-in / naive, the
// largest difference of the probabilities (a check that both evaluate the same model) and the
// targets: within 10x of the naive evaluation and at most 0.7 us per record.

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
constexpr int kCovariates = 10;
constexpr int kFactors = 2;
constexpr int kLevels = 3;
// Record layout of the generated data: covariates, then factor values (1 .. kLevels), then the
// offset.
constexpr int kInputs = kCovariates + kFactors + 1;
// The targets: the plug-in within this factor of the naive evaluation, and at most this many
// microseconds per record.
constexpr double kRatioTarget = 10.0;
constexpr double kMicrosecondsTarget = 0.7;

struct Model {
    double intercept = 0.0;
    std::vector<double> slopes;                     // per covariate
    std::vector<std::vector<double>> factorEffects; // per factor, per level (last 0: redundant)
};

Model MakeModel() {
    Model m;
    m.intercept = -0.3;
    for (int j = 0; j < kCovariates; ++j)
        m.slopes.push_back(0.08 * (j % 5 - 2) + 0.01 * j);
    m.factorEffects = {{0.4, -0.25, 0.0}, {-0.15, 0.35, 0.0}};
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
        for (int j = 0; j < kCovariates; ++j)
            r[j] = normal(rng);
        for (int f = 0; f < kFactors; ++f)
            r[kCovariates + f] = level(rng);
        r[kCovariates + kFactors] = 0.1 * normal(rng);
    }
    return data;
}

std::string CovariateName(int j) { return "x" + std::to_string(j + 1); }
std::string FactorName(int f) { return "f" + std::to_string(f + 1); }

// The PMML 4.1 document of the model. The target's first category "1" is the event: its
// probability is the inverse logit of the linear predictor.
std::string Document(const Model& m) {
    std::ostringstream d;
    d << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">\n<Header/>\n"
      << "<DataDictionary numberOfFields=\"" << kInputs + 1 << "\">\n"
      << "<DataField name=\"y\" optype=\"categorical\" dataType=\"double\">"
      << "<Value value=\"1\"/><Value value=\"0\"/></DataField>\n";
    for (int j = 0; j < kCovariates; ++j)
        d << "<DataField name=\"" << CovariateName(j) << "\" optype=\"continuous\" dataType=\"double\"/>\n";
    for (int f = 0; f < kFactors; ++f) {
        d << "<DataField name=\"" << FactorName(f) << "\" optype=\"categorical\" dataType=\"double\">";
        for (int l = 1; l <= kLevels; ++l)
            d << "<Value value=\"" << l << "\"/>";
        d << "</DataField>\n";
    }
    d << "<DataField name=\"off\" optype=\"continuous\" dataType=\"double\"/>\n</DataDictionary>\n"
      << "<GeneralRegressionModel modelType=\"multinomialLogistic\" modelName=\"GZLM\" algorithmName=\"GZLM\" "
         "targetReferenceCategory=\"0\" functionName=\"classification\" offsetVariable=\"off\" "
         "linkFunction=\"logit\" distribution=\"binomial\">\n<MiningSchema>\n";
    for (int f = 0; f < kFactors; ++f)
        d << "<MiningField name=\"" << FactorName(f) << "\"/>\n";
    for (int j = 0; j < kCovariates; ++j)
        d << "<MiningField name=\"" << CovariateName(j) << "\"/>\n";
    d << "<MiningField name=\"y\" usageType=\"predicted\"/>\n<MiningField name=\"off\"/>\n</MiningSchema>\n";

    // Parameters: the intercept, the factors' levels, the covariates.
    std::vector<std::string> names;
    std::vector<double> betas;
    auto param = [&](double beta) {
        char name[16];
        std::snprintf(name, sizeof name, "P%07zu", names.size() + 1);
        names.emplace_back(name);
        betas.push_back(beta);
        return names.back();
    };
    std::ostringstream list, ppm;
    list << "<ParameterList>\n<Parameter name=\"" << param(m.intercept) << "\" label=\"Intercept\"/>\n";
    for (int f = 0; f < kFactors; ++f)
        for (int l = 1; l <= kLevels; ++l) {
            const std::string p = param(m.factorEffects[f][l - 1]);
            list << "<Parameter name=\"" << p << "\" label=\"[" << FactorName(f) << "=" << l << "]\"/>\n";
            ppm << "<PPCell value=\"" << l << "\" predictorName=\"" << FactorName(f) << "\" parameterName=\"" << p
                << "\"/>\n";
        }
    for (int j = 0; j < kCovariates; ++j) {
        const std::string p = param(m.slopes[j]);
        list << "<Parameter name=\"" << p << "\" label=\"" << CovariateName(j) << "\"/>\n";
        ppm << "<PPCell value=\"1\" predictorName=\"" << CovariateName(j) << "\" parameterName=\"" << p << "\"/>\n";
    }
    d << list.str() << "</ParameterList>\n<FactorList>\n";
    for (int f = 0; f < kFactors; ++f)
        d << "<Predictor name=\"" << FactorName(f) << "\"/>\n";
    d << "</FactorList>\n<CovariateList>\n";
    for (int j = 0; j < kCovariates; ++j)
        d << "<Predictor name=\"" << CovariateName(j) << "\"/>\n";
    d << "</CovariateList>\n<PPMatrix>\n" << ppm.str() << "</PPMatrix>\n<ParamMatrix>\n";
    for (std::size_t p = 0; p < names.size(); ++p)
        d << "<PCell targetCategory=\"1\" parameterName=\"" << names[p] << "\" beta=\"" << akbench::NumberText(betas[p])
          << "\" df=\"" << (betas[p] == 0.0 ? 0 : 1) << "\"/>\n";
    d << "</ParamMatrix>\n</GeneralRegressionModel>\n</PMML>\n";
    return d.str();
}

// The naive evaluation: eta = b0 + x'b + factor effects + offset over the contiguous rows, the
// probability by the inverse logit, written to out.
void Naive(const Model& m, const std::vector<double>& data, long records, std::vector<double>& out) {
    const double* slopes = m.slopes.data();
    const double* f1 = m.factorEffects[0].data();
    const double* f2 = m.factorEffects[1].data();
    for (long i = 0; i < records; ++i) {
        const double* r = data.data() + static_cast<std::size_t>(i) * kInputs;
        double eta = m.intercept + r[kCovariates + kFactors];
        for (int j = 0; j < kCovariates; ++j)
            eta += r[j] * slopes[j];
        eta += f1[static_cast<int>(r[kCovariates]) - 1] + f2[static_cast<int>(r[kCovariates + 1]) - 1];
        out[static_cast<std::size_t>(i)] = 1.0 / (1.0 + std::exp(-eta));
    }
}

// Scores every record through the model into out (the probability of category "1"); false on
// the first failure.
bool ThroughPlugin(ScoreModel& model, const std::vector<double>& data, long records, std::vector<double>& out) {
    CaseRecord record(kInputs);
    std::vector<std::string> names;
    for (int j = 0; j < kCovariates; ++j)
        names.push_back(CovariateName(j));
    for (int f = 0; f < kFactors; ++f)
        names.push_back(FactorName(f));
    names.emplace_back("off");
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
        if (!status.IsOK() || result == nullptr) {
            std::fprintf(stderr, "record %ld: status %ld\n", i, static_cast<long>(status.GetErrorCode()));
            ok = false;
            break;
        }
        // The first pair is the first category's, "1".
        const auto& pairs = static_cast<const ScoreClsResult*>(result)->GetAllValuePercent();
        out[static_cast<std::size_t>(i)] = pairs.empty() ? -1.0 : pairs.front().second;
    }
    delete result;
    return ok;
}

void PrintMachine() {
    char cpu[256] = "unknown";
    if (FILE* f = std::fopen("/proc/cpuinfo", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f) != nullptr)
            if (std::strncmp(line, "model name", 10) == 0) {
                const char* colon = std::strchr(line, ':');
                if (colon != nullptr)
                    std::snprintf(cpu, sizeof cpu, "%s", colon + 2);
                cpu[std::strcspn(cpu, "\n")] = '\0';
                break;
            }
        std::fclose(f);
    }
    double load = -1.0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1.0;
        std::fclose(f);
    }
    std::printf("machine: %s, %ld logical CPUs, load average %.2f\n", cpu, sysconf(_SC_NPROCESSORS_ONLN), load);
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
    PrintMachine();
    std::printf("genreg_score_bench: %ld records, binary logit GZLM with %d covariates, %d factors of %d levels and "
                "an offset (%d inputs), median of %d runs\n",
                records, kCovariates, kFactors, kLevels, kInputs, repeat);
    const Model m = MakeModel();
    const std::string document = Document(m);
    if (!documentFile.empty())
        std::ofstream(documentFile, std::ios::binary) << document;

    const std::unique_ptr<ScoreModel> model = akbench::BuildScoringModel(document, "GeneralRegressionModel");
    if (model == nullptr)
        return 1;

    const std::vector<double> data = Generate(records);
    std::vector<double> naive(static_cast<std::size_t>(records)), plugin(static_cast<std::size_t>(records));
    double tn = 0.0, tp = 0.0;
    if (!akbench::TimeAlternately(
            repeat, [&] { Naive(m, data, records, naive); },
            [&] { return ThroughPlugin(*model, data, records, plugin); }, tn, tp))
        return 1;
    const double largest = akbench::LargestDifference(naive, plugin);

    const double perRecord = tp / static_cast<double>(records) * 1e6;
    std::printf("naive:   %.3f s, %.3g records/s, %.4f us per record\n", tn, records / tn, tn / records * 1e6);
    std::printf("plug-in: %.3f s, %.3g records/s, %.4f us per record\n", tp, records / tp, perRecord);
    std::printf("largest difference of the probabilities: %.3g\n", largest);
    std::printf("plug-in / naive: %.2f (target at most %.0f: %s); per record %.3f us (target at most %.1f: %s)\n",
                tp / tn, kRatioTarget, tp / tn <= kRatioTarget ? "met" : "not met", perRecord, kMicrosecondsTarget,
                perRecord <= kMicrosecondsTarget ? "met" : "not met");
    return largest < 1e-12 ? 0 : 1;
}
