// The scoring host: builds a score computer through the front end's factory from one or more
// model documents, describes its inputs and outputs, scores every row of a CSV file through one
// reused input and output record, prints the first rows and, for a single document, the largest
// difference to the model plug-in's own scores of the same rows (the scoring core's model
// factory, no framework in between).
//
// Usage: score_host_demo <data.csv> <document.xml>...
//        score_host_demo <data.csv> --split <field> <value>=<document.xml>...
// Several documents make a multi-model whose outputs are named by model id (the file's stem).
// With --split each document scores the records whose split field holds its value: the split
// model is built by the scoring framework's factory from the documents' streams (the front end
// has no several-stream form) and wrapped in the front end's computer.
#include "genericscorer/AkScorer.h"
#include "genericscorer/AkScorerFactory.h"
#include "genericscorer/IAkScoreComputer.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"

#include "scorehub/model/ScoringFactory.h"
#include "scorehub/vocab/AkScoringTags.h"

#include "statbase/core/ValueRecord.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkVariable.h"

#include "DemoSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using AkCommon_820::Value;
using AkCommon_820::ValueRecord;

struct Table {
    std::vector<std::string> names;
    std::vector<bool> numeric;
    std::vector<std::vector<std::string>> rows;
};

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) {
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
    }
    return cells;
}

bool IsNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0';
}

bool ReadTable(const std::string& path, Table& table) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return false;
    table.names = SplitCsv(line);
    table.numeric.assign(table.names.size(), true);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> cells = SplitCsv(line);
        cells.resize(table.names.size());
        for (size_t i = 0; i < cells.size(); ++i)
            if (!cells[i].empty() && !IsNumber(cells[i])) table.numeric[i] = false;
        table.rows.push_back(cells);
    }
    return !table.rows.empty();
}

std::string Stem(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Text(const Value& value) {
    if (value.IsNull()) return "null";
    if (value.GetType() == Value::MAP_TYPE || value.GetType() == Value::ARRAY_TYPE) return "{...}";
    if (value.IsNumericValue()) {
        // "." for a number the model does not give (a probability of a node without a score
        // distribution, say), as pmml_score_demo prints it, not the system-missing number.
        if (value.IsSystemMissingValue()) return ".";
        char text[64];
        std::snprintf(text, sizeof(text), "%.10g", value.GetReal());
        return text;
    }
    return value.GetString();
}

// Fills the reused input record in place from one row: numbers as reals, empty cells missing.
void FillInput(const Table& table, const std::vector<std::string>& row, ValueRecord& input) {
    for (size_t i = 0; i < row.size(); ++i) {
        if (table.numeric[i]) input[static_cast<int>(i)] = row[i].empty() ? Value::SYSMISVALUE : std::strtod(row[i].c_str(), nullptr);
        else input[static_cast<int>(i)] = row[i];
    }
}

// The largest difference between the front end's prediction and the plug-in's own over all rows
// (numbers: absolute difference; texts: 1 when they differ). Negative when the model cannot be
// read directly.
double LargestDifference(const std::string& document, const Table& table, const std::vector<Value>& predictions) {
    using namespace AkVelmoraScore_820;
    std::ifstream in(document);
    std::unique_ptr<ScoreModel> model;
    try {
        model.reset(ModelFactory::MakeModelFromXML(in,
                                                   {"TreeModel", "GeneralRegressionModel", "RegressionModel", "ClusteringModel",
                                                    "NaiveBayesModel", "RuleSetModel", "NeuralNetwork", "MiningModel"},
                                                   "UTF-8"));
    } catch (...) {
        return -1.0;
    }
    if (model == nullptr) return -1.0;
    model->SetMissingValuePolicy(ScoreModel::kMVPolicyReplace);
    ScoreResult* result = nullptr;
    CaseRecord record(static_cast<int>(table.names.size()));
    for (size_t i = 0; i < table.names.size(); ++i) {
        if (table.numeric[i]) record.Add(table.names[i], new NumericValue());
        else record.Add(table.names[i], new StringValue(""));
    }
    double largest = 0.0;
    for (size_t r = 0; r < table.rows.size() && r < predictions.size(); ++r) {
        const std::vector<std::string>& row = table.rows[r];
        for (size_t i = 0; i < row.size(); ++i) {
            if (table.numeric[i]) record.SetValue(static_cast<int>(i), row[i].empty() ? NumericValue::GetSysmisValue()
                                                                                      : std::strtod(row[i].c_str(), nullptr));
            else record.SetValue(static_cast<int>(i), row[i]);
        }
        if (!model->GetScore(&record, result, false).IsOK() || result == nullptr || result->GetPrediction() == nullptr)
            continue;
        const ScoreValue* pred = result->GetPrediction();
        if (pred->GetType() == ScoreValue::NUMERIC)
            largest = std::max(largest, std::fabs(pred->GetDouble() - predictions[r].GetReal()));
        else if (pred->GetString() != predictions[r].GetString())
            largest = std::max(largest, 1.0);
    }
    delete result;
    return largest;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <data.csv> <document.xml>...\n", argv[0]);
        return 2;
    }
    demosupport::PrintTitle("score_host_demo", std::vector<std::string>(argv + 1, argv + argc),
                            "the records scored through the scoring front end, every output of the first five");
    Table table;
    if (!ReadTable(argv[1], table)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> documents(argv + 2, argv + argc);
    std::string splitField;
    std::vector<std::string> splitValues;
    if (documents.size() >= 3 && documents[0] == "--split") {
        splitField = documents[1];
        documents.erase(documents.begin(), documents.begin() + 2);
        for (std::string& d : documents) {
            const size_t eq = d.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "with --split each document is given as <value>=<document.xml>\n");
                return 2;
            }
            splitValues.push_back(d.substr(0, eq));
            d = d.substr(eq + 1);
        }
    }

    AkXML_820::AkSettings settings;
    settings.AddSetting(AkScoring_820::AkScoringTags::SCORING_ATT_PMMLFILES, documents, true);
    std::vector<std::string> ids;
    if (documents.size() > 1 && splitField.empty()) {
        for (const std::string& d : documents) ids.push_back(Stem(d));
        settings.AddSetting(AkScoring_820::AkScoringTags::SCORING_ATT_MODELIDS, ids, true);
    }
    AkScoring_820::AkScorerFactory factory;
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer;
    AkCommon_820::AkStatus scoringStatus;
    if (splitField.empty()) {
        computer.reset(factory.CreateAkScoringObject(settings));
    } else {
        // The split model: one id per document, each id naming its split value.
        AkXML_820::AkSettings split;
        std::vector<std::string> splitIds;
        for (size_t i = 0; i < documents.size(); ++i) {
            splitIds.push_back("part" + std::to_string(i + 1));
            split.AddSetting(splitIds.back(), splitValues[i], true);
        }
        split.AddSetting(AkScoring_820::AkScoringTags::SCORING_ATT_SPLITFIELDS, std::vector<std::string>{splitField}, true);
        split.AddSetting(AkScoring_820::AkScoringTags::SCORING_ATT_SPLITMODELIDS, splitIds, true);
        AkXML_820::AkSettings splitSettings;
        splitSettings.AddNewSetting(AkScoring_820::AkScoringTags::SCORING_ATT_SPLITMODEL, split, std::string());
        factory.PrepareSettings(splitSettings);
        std::vector<std::unique_ptr<std::stringstream>> texts;
        std::vector<std::stringstream*> streams;
        for (const std::string& d : documents) {
            std::ifstream file(d, std::ios::binary);
            texts.push_back(std::make_unique<std::stringstream>());
            *texts.back() << file.rdbuf();
            streams.push_back(texts.back().get());
        }
        AkScoring_820::ScoringFactory scoring;
        // The factory keeps the model it built until it is detached.
        if (scoring.CreateScoringModel(splitSettings, streams) != nullptr)
            computer.reset(new AkScoring_820::AkScorer(scoring.Detach(), true));
        else
            scoringStatus = scoring.GetStatus();
    }
    if (computer == nullptr) {
        // The cause: the front end's (or, for a split model, the framework's) status, and the
        // scoring core's words for the refusal where the front end kept them.
        const AkCommon_820::AkStatus status = splitField.empty() ? factory.GetStatus() : scoringStatus;
        const std::string message = splitField.empty() ? factory.GetMessage() : std::string();
        std::fprintf(stderr, "no score computer for the documents: status %ld%s%s\n",
                     static_cast<long>(status.GetErrorCode()), message.empty() ? "" : ": ", message.c_str());
        return 1;
    }

    AkXML_820::AkVarList inputs;
    computer->GetInputVariables(inputs);
    std::printf("model type: %s\ninputs:", computer->GetModelType().c_str());
    for (int i = 0; i < inputs.Size(); ++i) std::printf(" %s", inputs.GetVarAt(i)->GetVariableName().c_str());
    AkXML_820::AkVarList outputs;
    std::vector<AkXML_820::AkScoringResult> results;
    computer->GetOutputInfo(outputs, results);
    std::printf("\noutputs:");
    for (int i = 0; i < outputs.Size(); ++i) std::printf(" %s", outputs.GetVarAt(i)->GetVariableName().c_str());
    std::printf("\n");

    ValueRecord input;
    for (const std::string& name : table.names) input.Add(name, Value());
    ValueRecord output;
    if (!computer->Scorable(output).IsOK()) {
        std::fprintf(stderr, "the computer declares no outputs\n");
        return 1;
    }
    const int predictionSlot = output.IndexOf("prediction");
    std::vector<Value> predictions;
    predictions.reserve(table.rows.size());
    int failed = 0;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        FillInput(table, table.rows[r], input);
        if (!computer->Score(input, output, false).IsOK()) {
            ++failed;
            predictions.emplace_back();
            continue;
        }
        predictions.push_back(predictionSlot >= 0 ? output[predictionSlot] : Value());
        if (r < 5) {
            std::printf("row %zu:", r);
            for (int i = 0; i < output.Size(); ++i) {
                if (output[i].GetType() == Value::MAP_TYPE && !ids.empty()) {
                    // A multi-model's outputs are maps by model id.
                    for (const std::string& id : ids) {
                        Value member = output[i];
                        const Value& value = member[id];
                        if (!value.IsNull())
                            std::printf(" %s[%s]=%s", output.GetName(i).c_str(), id.c_str(), Text(value).c_str());
                    }
                } else {
                    std::printf(" %s=%s", output.GetName(i).c_str(), Text(output[i]).c_str());
                }
            }
            std::printf("\n");
        }
    }
    std::printf("scored %zu rows, %d failed\n", table.rows.size(), failed);
    if (documents.size() == 1 && splitField.empty() && predictionSlot >= 0) {
        const double largest = LargestDifference(documents[0], table, predictions);
        if (largest >= 0.0) std::printf("largest difference to the plug-in: %.3g\n", largest);
    }
    return failed == 0 ? 0 : 1;
}
