// The whole road of a classification tree as a host walks it: a CSV file read into host records,
// a C&RT tree grown through the tree input adapter, printed node by node, written as a PMML
// TreeModel document, a statistical-output document, a tree XML document and the SQL update
// statements of its terminal nodes, and the PMML document scored back through the scoring core's
// model factory.
//
// Usage: tree_demo <data.csv> <target> [output-directory]
//
// Columns whose every cell is a number (or empty, or NA) are continuous predictors, any other
// column a nominal one; the target is nominal whatever its cells hold. The tree is grown with
// the stop rules of rpart.control(minsplit = 20, minbucket = 1, maxdepth = 3, cp = 0,
// xval = 0): a node of fewer than 20 records is not split, a child may hold one record, the
// depth is at most 3, and the splits that do not lower the training risk are pruned away
// afterwards. Each node prints as its depth, the condition of its incoming edge (generic IF/THEN
// text of the primary split), its size, its predicted class and its class probabilities.
// The documents go to the output directory (the current one by default).

#include "DemoSupport.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/ModelFactory.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreModel.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/SystemMissing.h"
#include "treeinput/TreeInputAdapter.h"
#include "treemeta/Encoder.h"
#include "treemeta/ModelMetadata.h"
#include "treerules/RulesNodeSelection.h"
#include "treerules/RulesOutputAdapter.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treexml/PMMLOutputAdapter.h"
#include "treexml/XMLOutputAdapter.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace Score = AkVelmoraScore_820;

// The stop rules of rpart.control(minsplit = 20, minbucket = 1, maxdepth = 3, cp = 0).
constexpr int kMinParentSize = 20;
constexpr int kMinChildSize = 1;
constexpr int kMaxDepth = 3;

// --- the host's data ---------------------------------------------------------------------------

// One cell of the file: its text and whether it was written in double quotes.
struct Cell {
    std::string text;
    bool quoted = false;
};

// The cells of one line; a quoted cell may hold commas and doubled quotes.
std::vector<Cell> SplitLine(const std::string& line) {
    std::vector<Cell> cells(1);
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back().text += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                cells.back().text += c;
            }
        } else if (c == '"') {
            inQuotes = true;
            cells.back().quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (c != '\r') {
            cells.back().text += c;
        }
    }
    return cells;
}

// The number a cell holds, read in the classic form whatever the locale; false when the whole
// text is not one number.
bool ReadNumber(const std::string& text, double* value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && at == end;
}

bool IsBlank(const Cell& cell) { return !cell.quoted && (cell.text.empty() || cell.text == "NA"); }

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<Cell>> rows;
    std::vector<bool> numeric;  // per column: every cell that is not blank is a number
};

bool ReadTable(const std::string& path, Table* table) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line)) return false;
    for (const Cell& c : SplitLine(line)) table->header.push_back(c.text);
    table->numeric.assign(table->header.size(), true);
    while (std::getline(in, line)) {
        if (line.empty() || line == "\r") continue;
        std::vector<Cell> cells = SplitLine(line);
        if (cells.size() != table->header.size()) {
            std::fprintf(stderr, "%s: line %zu has %zu cells, the header %zu\n", path.c_str(), table->rows.size() + 2,
                         cells.size(), table->header.size());
            return false;
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            double number = 0;
            if (!IsBlank(cells[c]) && (cells[c].quoted || !ReadNumber(cells[c].text, &number))) table->numeric[c] = false;
        }
        table->rows.push_back(std::move(cells));
    }
    return !table->rows.empty();
}

// The host's view of the file: the metadata (target first, then the other columns in file
// order) and one record per row in the same column order.
struct HostData {
    std::unique_ptr<mdt_800::ModelMetadata> metadata;
    std::vector<std::vector<mdt_800::Variant>> records;
    std::vector<std::size_t> columns;  // file column of the target, then of each predictor
    int classes = 0;
};

mdt_800::Variant ValueOf(const Cell& cell, bool numeric) {
    if (IsBlank(cell)) return mdt_800::Variant();
    if (!numeric) return mdt_800::Variant(cell.text);
    double number = 0;
    ReadNumber(cell.text, &number);
    return mdt_800::Variant(number);
}

bool MakeHostData(const Table& table, const std::string& target, HostData* data) {
    std::size_t targetAt = table.header.size();
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        if (table.header[c] == target) targetAt = c;
    }
    if (targetAt == table.header.size()) {
        std::fprintf(stderr, "no column %s\n", target.c_str());
        return false;
    }
    data->columns.push_back(targetAt);
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        if (c != targetAt) data->columns.push_back(c);
    }
    mdt_800::Variable y(target);
    y.SetMeasurementLevel(global_800::kNominal);
    y.SetStorageType(table.numeric[targetAt] ? global_800::kNumericStorage : global_800::kStringStorage);
    data->metadata = std::make_unique<mdt_800::ModelMetadata>(y);
    for (std::size_t k = 1; k < data->columns.size(); ++k) {
        const std::size_t c = data->columns[k];
        mdt_800::Variable x(table.header[c]);
        x.SetMeasurementLevel(table.numeric[c] ? global_800::kContinuous : global_800::kNominal);
        x.SetStorageType(table.numeric[c] ? global_800::kNumericStorage : global_800::kStringStorage);
        data->metadata->AddPredictor(x);
    }
    std::set<mdt_800::Variant> classes;
    for (const std::vector<Cell>& row : table.rows) {
        std::vector<mdt_800::Variant> record;
        for (const std::size_t c : data->columns) record.push_back(ValueOf(row[c], table.numeric[c]));
        if (record[0].GetType() != 3) classes.insert(record[0]);
        data->records.push_back(std::move(record));
    }
    data->classes = static_cast<int>(classes.size());
    return data->classes > 1;
}

// --- printing ------------------------------------------------------------------------------------

// The shortest text that reads back as the same double.
std::string Shortest(double v) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

// A category as text: a string as written, a number by its shortest text.
std::string CategoryText(const mdt_800::Variable& target, int code) {
    const mdt_800::Encoder* encoder = target.GetEncoding();
    if (encoder == nullptr) return Shortest(code);
    const std::vector<mdt_800::Variant> values = encoder->Decode(code).GetAllValues();
    if (values.empty()) return std::string();
    const mdt_800::Variant& v = values.front();
    return v.GetType() == 0 ? static_cast<const std::string&>(v) : Shortest(static_cast<double>(v));
}

int Depth(const tree_800::Node* node) {
    int depth = 0;
    for (const tree_800::Node* p = node->GetParent(); p != nullptr; p = p->GetParent()) ++depth;
    return depth;
}

// The child position of a node under its parent.
unsigned Position(const tree_800::Node* node) {
    const tree_800::Node* parent = node->GetParent();
    for (unsigned i = 0; i < parent->GetNumChildren(); ++i) {
        if (parent->GetChild(i) == node) return i;
    }
    return 0;
}

// Each node in prefix order; the incoming edge is the generic IF/THEN text of the parent's
// primary split at the compact detail level.
void PrintNodes(const tree_800::Node* root, const mdt_800::ModelMetadata& meta, const TreeOut_800::RulesOutputAdapter& rules) {
    TreeOut_800::RuleExportOptions generic;
    generic.dialect = 2;
    generic.detailLevel = 2;
    std::printf("%5s  %-28s %5s  %-10s  %s\n", "depth", "edge", "n", "class", "probabilities");
    tree_800::PrefixNodeIterator it(root);
    while (const tree_800::Node* node = it.Next()) {
        const std::string edge = node->GetParent() == nullptr
                                     ? "root"
                                     : rules.ExportEdge(generic, *node->GetParent(), static_cast<int>(Position(node)));
        const tree_800::ClsInfoImp* info = node->GetClsInfo(tree_800::kLearningSample);
        std::string shares;
        for (int k = 0; k < info->GetNumClasses(); ++k) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s%.4f", k > 0 ? " " : "", info->GetClassProbability(k));
            shares += buf;
        }
        std::printf("%5d  %-28s %5.0f  %-10s  %s\n", Depth(node), edge.c_str(),
                    node->GetNodeSize(tree_800::kLearningSample), CategoryText(meta.GetTarget(), info->GetPrediction()).c_str(),
                    shares.c_str());
    }
}


// True unless the status is an error, which is said on standard error with the step's name.
bool Said(const AkTree_800::AkStatus& status, const char* step) {
    if (!status.IsError()) return true;
    std::fprintf(stderr, "%s failed with status %ld\n", step, status.GetErrorCode());
    return false;
}

// Grows and prunes the tree through the adapter; false (said on standard error) on a failure.
bool Grown(tia::TreeInputAdapter& adapter, const HostData& data) {
    if (!Said(adapter.CreateAlgSettings(), "settings")) return false;
    tree_800::AlgSettings& settings = *adapter.GetAlgSettings();
    // Without nominal predictors C&RT needs no encoding pass: the target's categories are then
    // learnt while the grower reads the records, so the host says how many there are.
    settings.GetCoreSettings().GetTargetSettings()->SetNumValues(data.classes);
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(kMaxDepth);
    stop.SetMinParentSize(kMinParentSize);
    stop.SetMinChildSize(kMinChildSize);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    // Pruning keeps the subtree of least training risk: only the splits that do not lower the
    // risk go, as rpart's cp = 0 snips them.
    if (auto* cart = dynamic_cast<tree_800::CCartSettings*>(&settings)) {
        cart->GetPruningSpec().SetMinRiskFlag(true);
        cart->GetPruningSpec().SetSEFactor(0);
    }
    VariantRecordSource host(data.records);
    if (!Said(adapter.CreateTreeAlgorithm(host, nullptr), "encoding")) return false;
    tree_800::TreeAlgorithm* tree = adapter.GetTreeAlgorithm();
    return Said(tree->CreateRoot(), "root") && Said(tree->Grow(nullptr), "growing") && Said(tree->Prune(), "pruning");
}

// --- the documents -------------------------------------------------------------------------------

// Writes a document made by write (a callable taking the output stream) into folder/name and
// says so; false (said on standard error) when the file cannot be written.
template <typename Write>
bool WriteDocument(const std::string& folder, const char* name, const char* what, Write&& write) {
    std::ostringstream text;
    write(text);
    if (!demosupport::WriteFile(folder + "/" + name, text.str())) return false;
    std::printf("%s written: %s\n", what, name);
    return true;
}

// The update statement of every terminal node, in prefix order: the records the node's path
// (primary splits, surrogates and missing-value tests) leads to get the node's number, predicted
// class and confidence. False (said on standard error) when the export answers an error text in
// place of a statement.
bool LeafUpdates(const tree_800::TreeAlgorithm& tree, const TreeOut_800::RulesOutputAdapter& rules, std::string* text,
                 int* leaves) {
    TreeOut_800::RuleExportOptions sql;
    sql.dialect = 0;
    sql.updateStatements = 1;
    tree_800::PrefixNodeIterator it(tree.GetRoot());
    while (const tree_800::Node* node = it.Next()) {
        if (node->GetNumChildren() > 0) continue;
        TreeOut_800::RulesNodeSelection leaf;
        leaf.AddNode(node, TreeOut_800::RulesNodeSelection::kOwnId);
        const std::string statement = rules.ExportRules(sql, leaf).Str();
        if (statement.compare(0, 7, "UPDATE ") != 0) {
            std::fprintf(stderr, "no update statement for node %u:%s", node->GetId(), statement.c_str());
            return false;
        }
        *text += statement + "\n\n";
        ++*leaves;
    }
    return true;
}

bool WriteDocuments(const tree_800::TreeAlgorithm& tree, const mdt_800::ModelMetadata& meta,
                    const TreeOut_800::RulesOutputAdapter& rules, const std::string& folder) {
    TreeOut_800::PMMLOutputAdapter pmml;
    pmml.SetAlgorithmName("C&RT");
    pmml.SetApplicationName("tree_demo");
    pmml.SetApplicationVersion("1.0");
    bool ok = WriteDocument(folder, "tree.pmml", "PMML TreeModel", [&](std::ostream& out) {
        pmml.GeneratePMML(out, tree, &meta, tree_800::kLearningSample);
    });
    const std::map<std::string, std::string> settings = {{"maxDepth", std::to_string(kMaxDepth)},
                                                         {"minParentSize", std::to_string(kMinParentSize)},
                                                         {"minChildSize", std::to_string(kMinChildSize)},
                                                         {"method", "gini"}};
    ok = WriteDocument(folder, "tree_tabrix.xml", "statistical output", [&](std::ostream& out) {
             pmml.GenerateTabrix(out, tree, &meta, settings);
         }) && ok;
    TreeOut_800::XMLOutputAdapter xml;
    ok = WriteDocument(folder, "tree.xml", "tree XML", [&](std::ostream& out) { xml.GenerateXML(out, tree, &meta); }) && ok;
    std::string updates;
    int leaves = 0;
    if (LeafUpdates(tree, rules, &updates, &leaves)) {
        const std::string what = "SQL updates of " + std::to_string(leaves) + " terminal nodes";
        ok = WriteDocument(folder, "rules.sql", what.c_str(), [&](std::ostream& out) { out << updates; }) && ok;
    } else {
        ok = false;
    }
    return ok;
}

// --- scoring back --------------------------------------------------------------------------------

// The codes of a record's predictors as the grower reads them, through the adapter's encoders.
std::vector<double> PredictorCodes(const mdt_800::ModelMetadata& meta, const std::vector<mdt_800::Variant>& record) {
    std::vector<double> codes;
    const std::vector<mdt_800::Variable>& predictors = meta.GetPredictors();
    for (std::size_t p = 0; p < predictors.size(); ++p) {
        const mdt_800::Variant& v = record[p + 1];
        const mdt_800::Encoder* encoder = predictors[p].GetEncoding();
        if (v.GetType() == 3) {
            codes.push_back(systemMissingValue());
        } else {
            codes.push_back(encoder != nullptr ? encoder->Encode(v) : static_cast<double>(v));
        }
    }
    return codes;
}

// Reads the PMML document back through the model factory (the TreeModel plug-in), scores every
// record, and prints how many predictions agree with the grower's and the predictions against the
// observed classes.
bool ScoreBack(const std::string& path, const tree_800::TreeAlgorithm& tree, const mdt_800::ModelMetadata& meta,
               const HostData& data) {
    std::ifstream in(path, std::ios::binary);
    std::unique_ptr<Score::ScoreModel> model;
    try {
        model.reset(Score::ModelFactory::MakeModelFromXML(in, {"TreeModel"}, "UTF-8"));
    } catch (const Score::VlmException& e) {
        std::fprintf(stderr, "%s: refused with message %d: %s\n", path.c_str(), e.GetErrorCode(), e.GetErrorMessage().c_str());
        return false;
    }
    if (!model) {
        std::fprintf(stderr, "%s: no model\n", path.c_str());
        return false;
    }
    const mdt_800::Variable& target = meta.GetTarget();
    const std::vector<mdt_800::Variable>& predictors = meta.GetPredictors();
    Score::CaseRecord record;
    for (const mdt_800::Variable& x : predictors) {
        if (x.GetStorageType() == global_800::kStringStorage) {
            record.Add(x.GetName(), new Score::StringValue(std::string()));
        } else {
            record.Add(x.GetName(), new Score::NumericValue(0.0));
        }
    }
    std::vector<std::string> classes;
    for (int k = 0; k < data.classes; ++k) classes.push_back(CategoryText(target, k));
    std::map<std::pair<std::string, std::string>, int> table;  // (observed, predicted) -> records
    int agree = 0;
    Score::ScoreResult* result = nullptr;
    const auto* root = static_cast<const tree_800::NodeImp*>(tree.GetRoot());
    for (const std::vector<mdt_800::Variant>& row : data.records) {
        for (std::size_t p = 0; p < predictors.size(); ++p) {
            const mdt_800::Variant& v = row[p + 1];
            if (v.GetType() == 3) {
                record.SetMissingValue(predictors[p].GetName());
            } else if (v.GetType() == 0) {
                record.SetValue(predictors[p].GetName(), static_cast<const std::string&>(v));
            } else {
                record.SetValue(predictors[p].GetName(), static_cast<double>(v));
            }
        }
        std::string predicted = "?";
        if (model->GetScore(&record, result, false).IsOK() && result != nullptr && result->GetPrediction() != nullptr) {
            const Score::ScoreValue* value = result->GetPrediction();
            predicted = target.GetStorageType() == global_800::kStringStorage ? value->GetString() : Shortest(value->GetDouble());
        }
        const std::vector<double> codes = PredictorCodes(meta, row);
        const tree_800::NodeImp* leaf = root->DropObservationThroughTree(codes.data());
        if (leaf != nullptr && predicted == CategoryText(target, leaf->GetClsInfo(tree_800::kLearningSample)->GetPrediction())) {
            ++agree;
        }
        const std::string observed = row[0].GetType() == 0 ? static_cast<const std::string&>(row[0])
                                                           : Shortest(static_cast<double>(row[0]));
        ++table[{observed, predicted}];
    }
    delete result;
    std::printf("read back through the TreeModel plug-in: its prediction is the grower's for %d of %zu records\n", agree,
                data.records.size());
    std::printf("observed (rows) against predicted (columns):\n%-12s", "");
    for (const std::string& c : classes) std::printf(" %10s", c.c_str());
    std::printf("\n");
    for (const std::string& observed : classes) {
        std::printf("%-12s", observed.c_str());
        for (const std::string& predicted : classes) std::printf(" %10d", table[{observed, predicted}]);
        std::printf("\n");
    }
    return agree == static_cast<int>(data.records.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <data.csv> <target> [output-directory]\n", argv[0]);
        return 2;
    }
    demosupport::PrintTitle("tree_demo", {argv[1]},
                            std::string("a C&RT tree of ") + argv[2] +
                                " grown through the tree input adapter, written as PMML, Tabrix, tree XML and SQL, "
                                "and scored back");
    Table table;
    HostData data;
    if (!ReadTable(argv[1], &table)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (!MakeHostData(table, argv[2], &data)) return 1;
    const std::string folder = argc > 3 ? argv[3] : ".";
    const std::string file = argv[1];
    std::printf("C&RT on %s: target %s, %zu records, %zu predictors\n", file.substr(file.find_last_of('/') + 1).c_str(),
                argv[2], data.records.size(), data.columns.size() - 1);

    // The adapter works in a private temporary folder, removed when the program ends.
    TreeScratchDir scratch;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(scratch.Path().c_str());
    std::unique_ptr<tia::TreeInputAdapter> adapter(
        tia::TreeInputAdapterFactory::CreateTreeInputAdapter(*data.metadata, tree_800::kCartClassification, &env));
    if (!Grown(*adapter, data)) return 1;
    const tree_800::TreeAlgorithm& tree = *adapter->GetTreeAlgorithm();
    // The writers decode every code through the adapter's metadata, never the one passed in.
    const mdt_800::ModelMetadata& meta = adapter->GetMetadata();
    const TreeOut_800::RulesOutputAdapter rules(&tree, &meta);
    PrintNodes(tree.GetRoot(), meta, rules);

    bool ok = WriteDocuments(tree, meta, rules, folder);
    ok = ok && ScoreBack(folder + "/tree.pmml", tree, meta, data);
    return ok ? 0 : 1;
}
