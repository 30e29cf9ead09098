#ifndef GENERICSCORER_TESTS_ENDTOENDFIXTURE_H
#define GENERICSCORER_TESTS_ENDTOENDFIXTURE_H

// Shared helpers of the end-to-end tests: documents and reference files, a computer built
// through the front end, and the scoring core's own scores of the same records (the model
// plug-in through ModelFactory, no framework in between).
#include "genericscorer/AkScorerFactory.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericCategoryKey.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreResultField.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"

#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkVarList.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string TestData(const std::string& name) { return std::string(AK_TESTDATA_DIR) + "/" + name; }
inline std::string Source(const std::string& name) { return std::string(AK_PROJECT_DIR) + "/" + name; }

/// One input field: a number or a text.
struct Field {
    std::string name;
    bool numeric = true;
};

/// One record of a reference file: its input values (texts) and what follows "|".
struct Row {
    std::vector<std::string> values;
    std::vector<std::string> expected;
};

/// A document block of the reference files ("document", "fields", "rec ... | ...").
struct Block {
    std::string name;
    std::vector<Field> fields;
    std::vector<Row> rows;
};

inline std::map<std::string, Block> ReadBlocks(const std::string& path) {
    std::map<std::string, Block> blocks;
    std::ifstream in(path);
    std::string line;
    Block* current = nullptr;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "document") {
            std::string name;
            words >> name;
            current = &blocks[name];
            current->name = name;
        } else if (word == "fields" && current != nullptr) {
            int n = 0;
            words >> n;
            for (int i = 0; i < n; ++i) {
                std::string spec;
                words >> spec;
                const size_t colon = spec.rfind(':');
                current->fields.push_back({spec.substr(0, colon), spec.substr(colon + 1) == "n"});
            }
        } else if (word == "rec" && current != nullptr) {
            Row row;
            bool after = false;
            while (words >> word) {
                if (word == "|") after = true;
                else (after ? row.expected : row.values).push_back(word);
            }
            current->rows.push_back(row);
        }
    }
    return blocks;
}

/// A table of numbers with a header line of names, every column an input.
inline Block NumberTable(const std::string& path) {
    Block block;
    block.name = path;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::istringstream header(line);
    std::string name;
    while (header >> name) block.fields.push_back({name, true});
    while (std::getline(in, line)) {
        Row row;
        std::istringstream cells(line);
        std::string cell;
        while (cells >> cell) row.values.push_back(cell);
        if (row.values.size() == block.fields.size()) block.rows.push_back(row);
    }
    return block;
}

/// The iris measurements of testdata/iris.csv with their species.
inline Block IrisBlock() {
    Block block;
    block.name = "iris";
    block.fields = {{"Sepal.Length", true}, {"Sepal.Width", true}, {"Petal.Length", true}, {"Petal.Width", true}};
    std::ifstream in(TestData("iris.csv"));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        Row row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.values.push_back(cell);
        row.expected.push_back(row.values.back());
        row.values.pop_back();
        block.rows.push_back(row);
    }
    return block;
}

/// The number of one member of a map field of the record (system-missing when absent).
inline double Member(const AkCommon_820::ValueRecord& record, const std::string& field, const std::string& member) {
    AkCommon_820::Value value = record.Get(field);
    return value[member].GetReal();
}

inline std::string NumericCategoryKeyText(double x) { return AkVelmoraScore_820::NumericCategoryKey(x); }

/// A number's text; the empty text is the missing value.
inline double Number(const std::string& text) {
    return text.empty() ? AkVelmoraScore_820::NumericValue::gSysmisValue : std::stod(text);
}

/// A cell of a numeric field that holds no value: empty or "NA" (as R writes it).
inline bool IsMissingCell(const std::string& text) { return text.empty() || text == "NA"; }

/// The host's input record of a row; a missing numeric cell is the host's null value.
inline AkCommon_820::ValueRecord InputRecord(const Block& block, const Row& row) {
    AkCommon_820::ValueRecord record;
    for (size_t i = 0; i < block.fields.size(); ++i) {
        if (!block.fields[i].numeric) record.Add(block.fields[i].name, AkCommon_820::Value(row.values[i]));
        else if (IsMissingCell(row.values[i])) record.Add(block.fields[i].name, AkCommon_820::Value());
        else record.Add(block.fields[i].name, AkCommon_820::Value(Number(row.values[i])));
    }
    return record;
}

/// The model elements the front end routes, for the scoring core's own build.
inline std::vector<std::string> ModelElements() {
    return {"TreeModel",       "discriminant-model",      "GeneralRegressionModel", "ClusteringModel",
            "NeuralNetwork",   "NaiveBayesModel",         "AssociationModel",       "RuleSetModel",
            "BayesNetModel",   "SupportVectorMachineModel", "NearestNeighborModel", "MiningModel",
            "RegressionModel"};
}

/// How the scoring core's model factory reads a document: "built", "null", or its refusal as
/// "code: message".
inline std::string CoreReading(const std::string& document) {
    try {
        std::istringstream in(document);
        std::unique_ptr<AkVelmoraScore_820::ScoreModel> model(
            AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, ModelElements(), "UTF-8"));
        return model != nullptr ? "built" : "null";
    } catch (const AkVelmoraScore_820::VlmException& e) {
        return std::to_string(e.GetErrorCode()) + ": " + e.ConstructMessage();
    }
}

/// How the front end's scorer factory reads a document: "built", or its refusal as
/// "code: message".
inline std::string FrontEndReading(const std::string& document) {
    AkXML_820::AkSettings settings;
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(document);
    std::unique_ptr<AkXML_820::IAkScoreComputer> computer(factory.CreateAkScoringObject(settings, in));
    if (computer != nullptr) return "built";
    return std::to_string(factory.GetStatus().GetErrorCode()) + ": " + factory.GetMessage();
}

/// What the scoring core itself gives for one record.
struct CoreScore {
    bool ok = false;
    long code = 0;  // the status code when not ok
    bool textPrediction = false;
    std::string text;
    double number = 0.0;
    double confidence = 0.0;
    std::vector<std::pair<std::string, double>> percents;  // by category key
    bool hasStdDev = false;
    double stdDev = 0.0;
    // The values the result holds under the names of the document's Output fields, also after
    // a record that failed: texts as they are, numbers as their text (an empty text for the
    // system-missing number or a null value).
    std::map<std::string, std::string> named;
    std::map<std::string, double> namedNumbers;
    // Whether the result (when there is one) holds a prediction that is no missing value.
    bool hasPrediction = false;
};

/// The model plug-in's scores through ModelFactory, record by record.
class CoreModel {
public:
    explicit CoreModel(const std::string& document, const std::vector<std::string>& names = ModelElements()) {
        std::istringstream in(document);
        fModel.reset(AkVelmoraScore_820::ModelFactory::MakeModelFromXML(in, names, "UTF-8"));
        if (fModel) fModel->SetMissingValuePolicy(0);
    }
    ~CoreModel() { delete fResult; }
    bool IsBuilt() const { return fModel != nullptr; }

    CoreScore Score(const Block& block, const Row& row) {
        using namespace AkVelmoraScore_820;
        CaseRecord record(static_cast<int>(block.fields.size()));
        for (size_t i = 0; i < block.fields.size(); ++i) {
            if (!block.fields[i].numeric) record.Add(block.fields[i].name, new StringValue(row.values[i]));
            else if (IsMissingCell(row.values[i])) record.Add(block.fields[i].name, new NumericValue(NumericValue::GetSysmisValue()));
            else record.Add(block.fields[i].name, new NumericValue(Number(row.values[i])));
        }
        CoreScore score;
        const AkScore::AkStatus status = fModel->GetScore(&record, fResult, false);
        score.ok = status.IsOK() && fResult != nullptr;
        score.code = status.GetErrorCode();
        if (const auto* fields = dynamic_cast<const ScoreResultField*>(fResult)) {
            for (const auto& [name, value] : fields->GetMapResultValue()) {
                const bool number = value != nullptr && value->GetType() == ScoreValue::NUMERIC;
                const bool missing = value == nullptr || (number && value->IsSystemMissingValue());
                score.named[name] = missing ? std::string() : value->GetString();
                score.namedNumbers[name] = missing || !number ? NumericValue::gSysmisValue : value->GetDouble();
            }
        }
        if (fResult != nullptr) {
            const ScoreValue* held = fResult->GetPrediction();
            const bool number = held != nullptr && held->GetType() == ScoreValue::NUMERIC;
            score.hasPrediction =
                held != nullptr && !(number ? held->IsSystemMissingValue() : held->GetString().empty());
        }
        if (!score.ok) return score;
        const ScoreValue* pred = fResult->GetPrediction();
        if (pred != nullptr) {
            score.textPrediction = pred->GetType() != ScoreValue::NUMERIC;
            if (score.textPrediction) score.text = pred->GetString();
            else score.number = pred->GetDouble();
        }
        score.confidence = fResult->GetConfidence();
        if (const auto* cls = dynamic_cast<const ScoreClsResult*>(fResult))
            for (const auto& pair : cls->GetAllValuePercent())
                if (pair.first != nullptr) score.percents.emplace_back(CategoryKey(*pair.first), pair.second);
        if (const auto* reg = dynamic_cast<const ScoreRegResult*>(fResult)) {
            score.hasStdDev = true;
            score.stdDev = reg->GetStdDev();
        }
        return score;
    }

private:
    std::unique_ptr<AkVelmoraScore_820::ScoreModel> fModel;
    AkVelmoraScore_820::ScoreResult* fResult = nullptr;
};

/// A computer of the front end for a document given as text.
inline std::unique_ptr<AkXML_820::IAkScoreComputer> Computer(const std::string& document,
                                                            AkXML_820::AkSettings& settings) {
    AkScoring_820::AkScorerFactory factory;
    std::istringstream in(document);
    return std::unique_ptr<AkXML_820::IAkScoreComputer>(factory.CreateAkScoringObject(settings, in));
}

/// Relative closeness with a floor of 1 for numbers near 0.
inline bool Near(double a, double b, double tolerance) {
    const double scale = std::max(1.0, std::max(std::abs(a), std::abs(b)));
    return std::abs(a - b) <= tolerance * scale;
}

} // namespace e2e

#endif
