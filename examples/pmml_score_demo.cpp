// A scoring host: reads a PMML model document through the scoring core's model factory (which
// loads the model's plug-in from the folder of the suite's libraries), scores every record of a
// CSV file into one reused result and prints three records' outputs (a third of the file
// apart) and a table of the predictions against the file's last text column.
//
// Usage: pmml_score_demo [--all] <data.csv> <document.xml>
//        pmml_score_demo --basket <baskets.txt> <document.xml>
//        pmml_score_demo --lattice <queries.txt> <lattice.xml> [<codes.csv>]
//        pmml_score_demo --sequences <sequences.txt> <lattice.xml>
// The first line of the output names the program, the files and what the run shows.
// The CSV file's first line names the columns; a column whose every cell reads as a number is
// numeric, any other a text column (double quotes around a cell are dropped). Each column goes
// into the case record under its name, so the model finds its fields by name; columns the
// model does not use are ignored by it.
//
// What is printed depends on the kind of result the model gives (ResultPrinter below): the
// clustering models print the cluster and the distance to its centre (the map position for a
// Kohonen map); the classification models (trees, ensembles, regression models) the predicted
// category, the confidence and the probability of every category; the rule set models the
// predicted category, the confidence and the id of the first rule that fired; the time-series
// models (the order field of each record gives the forecast step) print the forecasts of the
// first twelve records (of every record with --all) with their lower and upper confidence
// limits, without the table. A result kind without a printer makes the program exit with 1.
//
// With --basket the document holds association rules (a PMML AssociationModel) and every
// line of the baskets file is one basket of item texts separated by blanks: the program prints
// the basket and its three best rules by confidence (rule id, consequent items, confidence),
// the options going into the case record by name as the association model reads them.
//
// With --lattice the document is an association lattice and every line of the queries file is
// one query, its options as name=value pairs joined by ";" ("-" for none): the program prints
// the query and the items or rules of the answer with their support, confidence and lift. With
// a codes file (a header line, then "code,item text" lines) the items are printed by their text,
// and the item codes of the query by their texts after the codes.
// With --sequences the document is a sequence lattice and every line of the file is a sequence
// text such as (1 2)(3): the program prints, on one line, its three best current and future items.
#include "assoceval/AssocRuleDescriptor.h"
#include "assoceval/AssociationLatticeModel.h"
#include "seqeval/SequentialAssocModel.h"
#include "clustereval/ClusteringResult.h"
#include "ruleeval/RuleSetResult.h"
#include "tseval/TimeSeriesModel.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"

#include "DemoSupport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace AkVelmoraScore_820;

namespace {

// The model elements the factory may serve, in the order it tries them.
const std::vector<std::string> kModelElements{"ClusteringModel", "TreeModel", "MiningModel", "RegressionModel",
                                              "TimeSeriesModel", "RuleSetModel"};
// How many records are printed one by one (a third of the file apart: one of each iris species);
// of a time series, how many forecasts (the first ones).
constexpr std::size_t kRecordsShown = 3;
constexpr std::size_t kForecastsShown = 12;
// How many rules are printed per basket.
constexpr int kRulesShown = 3;

// --- the data --------------------------------------------------------------------------------

struct Table {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> cells; // by row, then column
    std::vector<bool> numeric;                   // by column
};

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.push_back(std::move(field)), field.clear();
        else if (c != '\r') field += c;
    }
    fields.push_back(field);
    return fields;
}

bool IsNumber(const std::string& text) {
    double x = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ReadTable(const std::string& path, Table& table) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    if (!std::getline(in, line)) return false;
    table.names = SplitLine(line);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        std::vector<std::string> row = SplitLine(line);
        if (row.size() != table.names.size()) {
            std::fprintf(stderr, "%s: a line with %zu fields instead of %zu\n", path.c_str(), row.size(),
                         table.names.size());
            return false;
        }
        table.cells.push_back(std::move(row));
    }
    table.numeric.assign(table.names.size(), true);
    for (const auto& row : table.cells)
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!IsNumber(row[c])) table.numeric[c] = false;
    return true;
}

double Number(const std::string& text) {
    double x = 0;
    std::from_chars(text.data(), text.data() + text.size(), x);
    return x;
}

// One record holding every column under its name; its values are replaced row by row.
CaseRecord MakeRecord(const Table& table) {
    CaseRecord record(static_cast<int>(table.names.size()));
    for (std::size_t c = 0; c < table.names.size(); ++c) {
        if (table.numeric[c]) record.Add(table.names[c], new NumericValue(NumericValue::GetSysmisValue()));
        else record.Add(table.names[c], new StringValue(std::string()));
    }
    return record;
}

bool FillRecord(const Table& table, std::size_t row, CaseRecord& record) {
    for (std::size_t c = 0; c < table.names.size(); ++c) {
        const std::string& cell = table.cells[row][c];
        const bool set = table.numeric[c] ? record.SetValue(static_cast<int>(c), Number(cell))
                                          : record.SetValue(static_cast<int>(c), cell);
        if (!set) return false;
    }
    return true;
}

// The last text column: the grouping the predictions are tabled against; -1 without one.
int GroupColumn(const Table& table) {
    for (std::size_t c = table.names.size(); c-- > 0;)
        if (!table.numeric[c]) return static_cast<int>(c);
    return -1;
}

// --- the printers of the result kinds ----------------------------------------------------------

// Prints the outputs of one kind of result: a header, one line per record shown, and the text
// under which a record is counted in the table against the grouping column.
class ResultPrinter {
public:
    virtual ~ResultPrinter() = default;
    virtual void Header() const = 0;
    virtual void Line(std::size_t record, const ScoreResult& result) const = 0;
    virtual std::string Key(const ScoreResult& result) const { return result.GetPrediction()->GetString(); }
    // How many records get their line, whether they are spread over the file (else the first
    // ones), and whether the table against the grouping follows.
    virtual std::size_t Shown() const { return kRecordsShown; }
    virtual bool Spread() const { return true; }
    virtual bool Tabled() const { return true; }
};

// Clustering results: the cluster's label, the distance to its centre, the map position of a
// Kohonen unit.
class ClusterPrinter : public ResultPrinter {
public:
    void Header() const override { std::printf("%-8s %-14s %20s\n", "Record", "Cluster", "Distance"); }
    void Line(std::size_t record, const ScoreResult& result) const override {
        const auto& clustering = static_cast<const ClusteringResult&>(result);
        const std::pair<int, int>& position = clustering.GetPosition();
        std::printf("%-8zu %-14s %20.12f", record, Key(result).c_str(), clustering.GetDistance());
        if (position.first >= 0 && position.second >= 0) std::printf("  map unit %d,%d", position.first, position.second);
        std::printf("\n");
    }
};

// Classification results: the predicted category, the confidence and each category's
// probability, in the order the result lists them.
class ClassPrinter : public ResultPrinter {
public:
    void Header() const override { std::printf("%-8s %-14s %12s %s\n", "Record", "Predicted", "Confidence", "Probabilities"); }
    void Line(std::size_t record, const ScoreResult& result) const override {
        std::printf("%-8zu %-14s %12.6f", record, Key(result).c_str(), result.GetConfidence());
        for (const auto& [category, probability] : static_cast<const ScoreClsResult&>(result).GetAllValuePercent()) {
            const std::string name = category != nullptr ? category->GetString() : "?";
            // "." for a probability the model does not give (a node without a score distribution).
            if (NumericValue::IsSystemMissingValue(probability)) {
                std::printf("  %s .", name.c_str());
            } else {
                std::printf("  %s %.6f", name.c_str(), probability);
            }
        }
        std::printf("\n");
    }
};

// Time-series forecasts: the record's number, the forecast and its limits, for the first
// twelve records (a year of monthly forecasts) or for every record.
class ForecastPrinter : public ResultPrinter {
public:
    explicit ForecastPrinter(bool all) : fAll(all) {}
    void Header() const override { std::printf("%-8s %20s %20s %20s\n", "Record", "Forecast", "Lower", "Upper"); }
    void Line(std::size_t record, const ScoreResult& result) const override {
        const auto& forecast = static_cast<const TimeSeriesRegResult&>(result);
        std::printf("%-8zu %20.10f %20.10f %20.10f\n", record, forecast.GetPrediction()->GetDouble(),
                    forecast.GetLowerConfLimit(), forecast.GetUpperConfLimit());
    }
    std::size_t Shown() const override { return fAll ? static_cast<std::size_t>(-1) : kForecastsShown; }
    bool Spread() const override { return false; }
    bool Tabled() const override { return false; }

private:
    bool fAll;
};

// Rule set results: the predicted category, the confidence and the id of the first rule that
// fired ("." when none fired and the default score was given).
class RulePrinter : public ResultPrinter {
public:
    void Header() const override { std::printf("%-8s %-14s %12s %s\n", "Record", "Predicted", "Confidence", "First rule"); }
    void Line(std::size_t record, const ScoreResult& result) const override {
        const std::string first = static_cast<const RuleSetResult&>(result).GetFirstRuleID();
        std::printf("%-8zu %-14s %12.6f %s\n", record, Key(result).c_str(), result.GetConfidence(),
                    first.empty() ? "." : first.c_str());
    }
};

// The printer of a result kind; null for a kind this program cannot print.
std::unique_ptr<ResultPrinter> PrinterFor(int resultType, bool all) {
    switch (resultType) {
    case ScoreResult::RT_CLUSTERING:
        return std::make_unique<ClusterPrinter>();
    case ScoreResult::RT_RULE_SET:
        return std::make_unique<RulePrinter>();
    case ScoreResult::RT_TREE_CLS:
    case ScoreResult::RT_MINING_CLS:
    case ScoreResult::RT_REG_MODEL_CLS:
        return std::make_unique<ClassPrinter>();
    case ScoreResult::RT_TIME_SERIES_REG:
        return std::make_unique<ForecastPrinter>(all);
    default:
        return nullptr;
    }
}

// --- scoring ---------------------------------------------------------------------------------

std::unique_ptr<ScoreModel> ReadModel(const std::string& path,
                                      const std::vector<std::string>& elements = kModelElements) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return nullptr;
    }
    try {
        std::unique_ptr<ScoreModel> model(ModelFactory::MakeModelFromXML(in, elements, "UTF-8"));
        if (!model) std::fprintf(stderr, "%s: no model\n", path.c_str());
        return model;
    } catch (const VlmException& e) {
        std::fprintf(stderr, "%s: message %d: %s\n", path.c_str(), e.GetErrorCode(), e.GetErrorMessage().c_str());
        return nullptr;
    }
}

// Scores every basket of the file with the association rules of the document.
int ScoreBaskets(const std::string& basketsPath, const std::string& documentPath) {
    std::ifstream in(basketsPath);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", basketsPath.c_str());
        return 1;
    }
    std::unique_ptr<ScoreModel> model = ReadModel(documentPath, {"AssociationModel"});
    if (!model) return 1;
    std::printf("Association rules read through the model factory: %s (model type %d)\n",
                std::filesystem::path(documentPath).filename().c_str(), model->GetModelType());
    CaseRecord record;
    record.Add("Basket", new StringValue(std::string()));
    record.Add("maxNumResult", new NumericValue(kRulesShown));
    ScoreResult* result = nullptr; // one result, refilled for every basket
    std::string basket;
    int status = 0;
    while (std::getline(in, basket)) {
        if (!basket.empty() && basket.back() == '\r') basket.pop_back();
        record.SetValue("Basket", basket);
        const AkScore::AkStatus scored = model->GetScore(&record, result, false);
        const auto* rules = dynamic_cast<const AssociationRuleResult*>(result);
        if (!scored.IsOK() || rules == nullptr || rules->GetRules() == nullptr) {
            std::fprintf(stderr, "basket \"%s\" scored with status %ld\n", basket.c_str(),
                         static_cast<long>(scored.GetErrorCode()));
            status = 1;
            break;
        }
        std::printf("basket: %s\n", basket.c_str());
        for (const AssocRuleDescriptor& rule : *rules->GetRules()) {
            std::string consequent;
            for (int i = 0; i < rule.GetConsLength(); ++i) consequent += (i > 0 ? " " : "") + rule.GetItemAt(i);
            std::printf("  rule %d -> %s confidence %.6f\n", rule.GetRuleId(), consequent.c_str(),
                        rule.GetCriterionValue());
        }
    }
    delete result;
    return status;
}

// The item texts of a codes file (a header line, then "code,text" lines), by code.
using ItemNames = std::map<int, std::string>;

bool ReadItemNames(const std::string& path, ItemNames& names) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::size_t comma = line.find(',');
        int code = 0;
        const char* end = line.data() + (comma == std::string::npos ? line.size() : comma);
        const auto [at, ec] = std::from_chars(line.data(), end, code);
        if (comma == std::string::npos || ec != std::errc() || at != end) {
            std::fprintf(stderr, "%s: not a \"code,item\" line: %s\n", path.c_str(), line.c_str());
            return false;
        }
        names[code] = line.substr(comma + 1);
    }
    return true;
}

// An item by its text when the codes file names it, else by its code.
std::string ItemText(int item, const ItemNames& names) {
    const auto it = names.find(item);
    return it != names.end() ? it->second : std::to_string(item);
}

std::string CodesText(const ASSOC_NAMESPACE_800::ItemSet& s, const ItemNames& names) {
    std::string text;
    for (int i = 0; i < s.getSize(); ++i) text += (i > 0 ? "," : "") + ItemText(s.getItemAt(i), names);
    return text.empty() ? "-" : text;
}

// The query as written, each item list of an item-set option (antIn, antHas, conIn, conHas)
// followed by its items' texts when the codes file names them: "antIn=1,6 (Class=1st,Sex=Female)".
std::string QueryText(const std::string& line, const ItemNames& names) {
    if (names.empty() || line == "-") return line;
    std::string text;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(';', start);
        if (end == std::string::npos) end = line.size();
        const std::string part = line.substr(start, end - start);
        text += (start > 0 ? ";" : "") + part;
        const std::size_t eq = part.find('=');
        const std::string option = part.substr(0, eq);
        if (eq != std::string::npos &&
            (option == "antIn" || option == "antHas" || option == "conIn" || option == "conHas")) {
            std::string items;
            std::stringstream codes(part.substr(eq + 1));
            bool named = true;
            for (std::string code; std::getline(codes, code, ',');) {
                int item = 0;
                const auto [at, ec] = std::from_chars(code.data(), code.data() + code.size(), item);
                named = named && ec == std::errc() && at == code.data() + code.size() && names.count(item) != 0;
                if (named) items += (items.empty() ? "" : ",") + names.at(item);
            }
            if (named && !items.empty()) text += " (" + items + ")";
        }
        start = end + 1;
    }
    return text;
}

// Opens a line file; prints the failure.
bool OpenLines(std::ifstream& in, const std::string& path) {
    in.open(path);
    if (!in) std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return static_cast<bool>(in);
}

// Answers every query of the file over the association lattice of the document, naming the
// items by the codes file's texts when one is given (codesPath not empty).
int ScoreLatticeQueries(const std::string& queriesPath, const std::string& documentPath, const std::string& codesPath) {
    ItemNames names;
    if (!codesPath.empty() && !ReadItemNames(codesPath, names)) return 1;
    std::ifstream in;
    if (!OpenLines(in, queriesPath)) return 1;
    std::unique_ptr<ScoreModel> model = ReadModel(documentPath, {"AssociationModelLattice"});
    if (!model) return 1;
    ScoreResult* result = nullptr; // one result, refilled for every query
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CaseRecord record;
        std::size_t start = 0;
        while (line != "-" && start < line.size()) {
            std::size_t end = line.find(';', start);
            if (end == std::string::npos) end = line.size();
            const std::string part = line.substr(start, end - start);
            const std::size_t eq = part.find('=');
            if (eq != std::string::npos) record.Add(part.substr(0, eq), new StringValue(part.substr(eq + 1)));
            start = end + 1;
        }
        model->GetScore(&record, result, false);
        std::printf("query: %s\n", QueryText(line, names).c_str());
        if (const auto* items = dynamic_cast<const AssociationModel::ItemVector*>(result->GetPrediction())) {
            for (const ASSOC_NAMESPACE_800::ConsequentDescriptor& c : items->GetElements())
                std::printf("  item %s support %.6f confidence %.6f lift %.6f\n", ItemText(c.getItem(), names).c_str(),
                            c.getSupport(), c.getConfidence(), c.getLift());
        } else if (const auto* rules = dynamic_cast<const AssociationModel::RuleVector*>(result->GetPrediction())) {
            for (const ASSOC_NAMESPACE_800::AssociationRule& r : rules->GetElements())
                std::printf("  rule %s -> %s support %.6f confidence %.6f lift %.6f\n",
                            CodesText(r.getAntecedent(), names).c_str(), CodesText(r.getConsequent(), names).c_str(),
                            r.getSupport(),
                            r.getConfidence(), r.getLift());
        }
    }
    delete result;
    return 0;
}

// Prints the three best current and future items of every sequence of the file.
int ScoreSequences(const std::string& sequencesPath, const std::string& documentPath) {
    std::ifstream in;
    if (!OpenLines(in, sequencesPath)) return 1;
    std::unique_ptr<ScoreModel> model = ReadModel(documentPath, {"SeqAssociationLattice"});
    if (!model) return 1;
    CaseRecord record;
    record.Add("sequence", new StringValue(std::string()));
    record.Add("returnType", new StringValue(std::string()));
    record.Add("maxReturn", new StringValue("3"));
    ScoreResult* result = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::printf("sequence: %-20s", line.c_str());
        record.SetValue("sequence", line);
        for (const char* kind : {"currentItems", "futureItems"}) {
            record.SetValue("returnType", std::string(kind));
            model->GetScore(&record, result, false);
            std::printf("  %s:", kind);
            if (const auto* items = dynamic_cast<const SequentialAssocModel::ItemVector*>(result->GetPrediction()))
                for (const SEQUENCE_NAMESPACE_800::SeqConsequentDescriptor& d : items->GetElements())
                    std::printf(" %d (%.6f)", d.GetItem(), d.GetConfidence());
        }
        std::printf("\n");
    }
    delete result;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using demosupport::PrintTitle;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "--basket") {
        PrintTitle("pmml_score_demo", {argv[2], argv[3]}, "the three best association rules of each basket");
        return ScoreBaskets(argv[2], argv[3]);
    }
    if ((argc == 4 || argc == 5) && mode == "--lattice") {
        PrintTitle("pmml_score_demo", {argv[2], argv[3]}, "queries answered over an association lattice");
        return ScoreLatticeQueries(argv[2], argv[3], argc == 5 ? argv[4] : "");
    }
    if (argc == 4 && mode == "--sequences") {
        PrintTitle("pmml_score_demo", {argv[2], argv[3]},
                   "the likeliest items with and after each sequence, from a sequence lattice");
        return ScoreSequences(argv[2], argv[3]);
    }
    const bool all = mode == "--all";
    if (argc != 3 + (all ? 1 : 0)) {
        std::fprintf(stderr,
                     "usage: %s [--all] <data.csv> <document.xml>\n       %s --basket <baskets.txt> <document.xml>\n"
                     "       %s --lattice <queries.txt> <lattice.xml> [<codes.csv>]\n"
                     "       %s --sequences <sequences.txt> <lattice.xml>\n",
                     argv[0], argv[0], argv[0], argv[0]);
        return 2;
    }
    const char* const dataPath = argv[all ? 2 : 1];
    const char* const documentPath = argv[all ? 3 : 2];
    PrintTitle("pmml_score_demo", {dataPath, documentPath},
               "the file's records scored by the document's model, read through the model factory");
    Table table;
    if (!ReadTable(dataPath, table)) return 1;
    std::unique_ptr<ScoreModel> model = ReadModel(documentPath);
    if (!model) return 1;
    std::printf("Model read through the model factory: %s (model type %d), %zu records of %s\n",
                std::filesystem::path(documentPath).filename().c_str(), model->GetModelType(), table.cells.size(),
                std::filesystem::path(dataPath).filename().c_str());

    const int group = GroupColumn(table);
    CaseRecord record = MakeRecord(table);
    ScoreResult* result = nullptr; // one result, reused by every record
    std::unique_ptr<ResultPrinter> printer;
    std::vector<std::string> keys, groups;               // in order of first appearance
    std::map<std::pair<std::string, std::string>, int> counts;
    int status = 0;
    std::size_t shown = 0;
    for (std::size_t r = 0; r < table.cells.size(); ++r) {
        if (!FillRecord(table, r, record)) {
            std::fprintf(stderr, "record %zu: a value cannot be set\n", r + 1);
            status = 1;
            break;
        }
        const AkScore::AkStatus scored = model->GetScore(&record, result, false);
        if (!scored.IsOK() || result == nullptr || result->GetPrediction() == nullptr) {
            std::fprintf(stderr, "record %zu scored with status %ld\n", r + 1, static_cast<long>(scored.GetErrorCode()));
            status = 1;
            break;
        }
        if (!printer) {
            printer = PrinterFor(result->GetScoreResultType(), all);
            if (!printer) {
                std::fprintf(stderr, "no printer for results of kind %d\n", result->GetScoreResultType());
                status = 1;
                break;
            }
            printer->Header();
        }
        const std::size_t step = printer->Spread() ? std::max<std::size_t>(1, table.cells.size() / printer->Shown()) : 1;
        if (shown < printer->Shown() && r % step == 0) {
            printer->Line(r + 1, *result);
            ++shown;
        }
        const std::string key = printer->Key(*result);
        const std::string g = group >= 0 ? table.cells[r][static_cast<std::size_t>(group)] : std::string();
        if (counts.emplace(std::make_pair(key, g), 0).second) {
            bool seen = false;
            for (const auto& k : keys) seen = seen || k == key;
            if (!seen) keys.push_back(key);
            seen = false;
            for (const auto& x : groups) seen = seen || x == g;
            if (!seen) groups.push_back(g);
        }
        ++counts[{key, g}];
    }
    delete result;
    if (status != 0) return status;
    if (shown < table.cells.size()) std::printf("(%zu of %zu records shown)\n", shown, table.cells.size());
    if (printer && !printer->Tabled()) return 0;

    std::printf("\nPredictions against %s\n%-14s", group >= 0 ? table.names[static_cast<std::size_t>(group)].c_str() : "(all)", "");
    for (const auto& g : groups) std::printf(" %12s", g.c_str());
    std::printf("\n");
    for (const auto& k : keys) {
        std::printf("%-14s", k.c_str());
        for (const auto& g : groups) {
            auto it = counts.find({k, g});
            std::printf(" %12d", it != counts.end() ? it->second : 0);
        }
        std::printf("\n");
    }
    return 0;
}
