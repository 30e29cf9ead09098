// Scores generated records through the scoring front end (factory, framework, generic score
// parser, model plug-in) and times it against the model plug-in called directly (the model
// factory's model, a case record filled by slot index, one reused result).
//
// Usage: frontend_score_bench <document.xml> [records] [--repeat n]
// Every input of the document gets whole numbers 1 to 3 drawn at random (so both numeric
// covariates and factors coded 1 ... 3 are served); both paths score the same records through
// one reused input and output record. Prints records per second of both, the ratio front end /
// direct (the median over the repeats) and the largest difference of the predictions. The
// target for the binary logit document of genreg_score_bench (--write-document) is a ratio of
// at most 1.2; for other documents the ratio is printed.
#include "ScoringBench.h"

#include "genericscorer/AkScorerFactory.h"
#include "genericscorer/IAkScoreComputer.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreResult.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr long kDefaultRecords = 1000000;
constexpr double kRatioTarget = 1.2;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <document.xml> [records] [--repeat n]\n", argv[0]);
        return 2;
    }
    long records = kDefaultRecords;
    int repeat = 3;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else records = std::max(1L, std::atol(argv[i]));
    }
    const std::string document = akbench::ReadText(argv[1]);
    if (document.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(document);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, in));
    if (computer == nullptr) {
        std::fprintf(stderr, "the front end built no computer\n");
        return 1;
    }
    AkXML_820::AkVarList inputs;
    computer->GetInputVariables(inputs);
    std::vector<std::string> names;
    for (int i = 0; i < inputs.Size(); ++i) names.push_back(inputs.GetVarAt(i)->GetVariableName());
    const int n = static_cast<int>(names.size());

    std::unique_ptr<AkVelmoraScore_820::ScoreModel> model = akbench::BuildScoringModel(
        document, std::vector<std::string>{"GeneralRegressionModel", "TreeModel", "RegressionModel"});
    if (model == nullptr) return 1;

    std::mt19937_64 rng(20261218);
    std::uniform_int_distribution<int> draw(1, 3);
    std::vector<double> data(static_cast<size_t>(records) * static_cast<size_t>(n));
    for (double& x : data) x = draw(rng);

    // The front end: one input record set in place, one output record.
    AkCommon_820::ValueRecord input, output;
    for (const std::string& name : names) input.Add(name, AkCommon_820::Value(0.0));
    computer->Scorable(output);
    const int prediction = output.IndexOf("prediction");
    std::vector<double> frontEnd(static_cast<size_t>(records)), direct(static_cast<size_t>(records));

    // The plug-in directly: one case record filled by slot index, one reused result.
    AkVelmoraScore_820::CaseRecord record(n);
    for (const std::string& name : names) record.Add(name, new AkVelmoraScore_820::NumericValue());
    AkVelmoraScore_820::ScoreResult* result = nullptr;

    std::vector<double> frontTimes, directTimes;
    long failed = 0;
    for (int rep = 0; rep < repeat; ++rep) {
        Clock::time_point start = Clock::now();
        for (long r = 0; r < records; ++r) {
            const double* row = data.data() + static_cast<size_t>(r) * static_cast<size_t>(n);
            for (int j = 0; j < n; ++j) input[j] = row[j];
            if (!computer->Score(input, output, false).IsOK()) ++failed;
            // Text predictions (classes) are not compared: 0 on both sides.
            frontEnd[static_cast<size_t>(r)] =
                prediction >= 0 && output[prediction].IsNumericValue() ? output[prediction].GetReal() : 0.0;
        }
        frontTimes.push_back(Seconds(start));
        start = Clock::now();
        for (long r = 0; r < records; ++r) {
            const double* row = data.data() + static_cast<size_t>(r) * static_cast<size_t>(n);
            for (int j = 0; j < n; ++j) record.SetValue(j, row[j]);
            if (model->GetScore(&record, result, false).IsOK() && result != nullptr && result->GetPrediction() != nullptr)
                direct[static_cast<size_t>(r)] = result->GetPrediction()->GetType() == AkVelmoraScore_820::ScoreValue::NUMERIC
                                                     ? result->GetPrediction()->GetDouble()
                                                     : 0.0;
        }
        directTimes.push_back(Seconds(start));
    }
    delete result;
    const double front = akbench::Median(frontTimes), plain = akbench::Median(directTimes);
    std::printf("%ld records, %d inputs, %d repeats (%ld front-end failures)\n", records, n, repeat, failed);
    std::printf("front end: %.0f records/s; plug-in directly: %.0f records/s\n", records / front, records / plain);
    std::printf("ratio front end / direct: %.3f (target for the logit document: at most %.1f)\n", front / plain,
                kRatioTarget);
    std::printf("largest difference of numeric predictions: %.3g\n", akbench::LargestDifference(frontEnd, direct));
    return 0;
}
