// The exported SQL run in SQLite over the records a tree was grown from: every node's select
// returns exactly the records the classifier puts there, and the leaves' updates leave every
// record with the node and the class the tree gives it. A C&RT tree on kyphosis (with
// surrogates) and a CHAID tree on generated data (a category O'Brien, a field Sepal.Length,
// NULL cells, binned numbers) are grown from host records through the tree input adapter.
#include "AdapterFixture.h"
#include "SplitMix64.h"
#include "TreeScratchDir.h"
#include "VariantRecordSource.h"

#include "treeinput/TreeInputAdapter.h"
#include "treemeta/MapEncoder.h"
#include "treerules/RecordClassifier.h"
#include "treerules/RulesOutputAdapter.h"
#include "treesettings/AlgSettings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sqlite_rules_test {

using mdt_800::Variant;
using Rows = std::vector<std::vector<Variant>>;

// An in-memory SQLite database.
class Database {
public:
    Database() { sqlite3_open(":memory:", &fpDb); }
    ~Database() { sqlite3_close(fpDb); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements; false with the message on failure.
    bool Run(const std::string& sql, std::string* error = nullptr) {
        char* message = nullptr;
        const int rc = sqlite3_exec(fpDb, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error != nullptr) *error = message != nullptr ? message : "?";
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // The first column of every row a query returns, as text (NULL as "NULL").
    std::vector<std::string> Column(const std::string& sql, std::string* error) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(fpDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            *error = sqlite3_errmsg(fpDb);
            return values;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }

    // Creates table t with an id, the model's columns and the update columns, and inserts the
    // records (NULL for missing cells).
    void Load(const mdt_800::ModelMetadata& meta, const Rows& rows) {
        std::vector<const mdt_800::Variable*> columns = {&meta.GetTarget()};
        for (const mdt_800::Variable& p : meta.GetPredictors()) columns.push_back(&p);
        std::string create = "CREATE TABLE t (id INTEGER PRIMARY KEY";
        for (const mdt_800::Variable* v : columns) {
            create += ", " + Quoted(v->GetName(), '"') +
                      (v->GetStorageType() == global_800::kStringStorage ? " TEXT" : " REAL");
        }
        create += ", nod_001 REAL, pre_001 TEXT, prb_001 REAL);";
        ASSERT_TRUE(Run(create));
        sqlite3_stmt* insert = nullptr;
        std::string sql = "INSERT INTO t VALUES (?";
        for (std::size_t i = 0; i < columns.size(); ++i) sql += ", ?";
        sql += ", NULL, NULL, NULL);";
        ASSERT_EQ(sqlite3_prepare_v2(fpDb, sql.c_str(), -1, &insert, nullptr), SQLITE_OK);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            sqlite3_reset(insert);
            sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(r));
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Variant& v = rows[r][c];
                const int at = static_cast<int>(c) + 2;
                if (v.GetType() == Variant::kNone) {
                    sqlite3_bind_null(insert, at);
                } else if (v.GetType() == Variant::kString) {
                    sqlite3_bind_text(insert, at, static_cast<const char*>(v), -1, SQLITE_TRANSIENT);
                } else {
                    sqlite3_bind_double(insert, at, static_cast<double>(v));
                }
            }
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        }
        sqlite3_finalize(insert);
    }

    static std::string Quoted(const std::string& name, char quote) {
        std::string out(1, quote);
        for (char c : name) {
            out += c;
            if (c == quote) out += c;
        }
        return out + quote;
    }

private:
    sqlite3* fpDb = nullptr;
};

std::string WithTable(std::string sql) {
    const std::string placeholder = "<TABLE>";
    const std::size_t at = sql.find(placeholder);
    if (at != std::string::npos) sql.replace(at, placeholder.size(), "t");
    return sql;
}

// A tree grown from host records through the tree input adapter.
struct GrownTree {
    std::unique_ptr<tia::TreeInputAdapter> adapter;
    std::unique_ptr<TreeScratchDir> dir;
    AkTree_800::EnvironmentSettings env;
};

void Grow(GrownTree& g, const mdt_800::ModelMetadata& meta, tree_800::AlgorithmType type, const Rows& rows,
          int minParent, int minChild) {
    g.dir = std::make_unique<TreeScratchDir>();
    g.env.SetCPTempDirectory(g.dir->Path().c_str());
    g.adapter.reset(tia::TreeInputAdapterFactory::CreateTreeInputAdapter(meta, type, &g.env));
    ASSERT_EQ(g.adapter->CreateAlgSettings(), AkTree_800::AkStatus());
    g.adapter->GetAlgSettings()->GetCoreSettings().GetTargetSettings()->SetNumValues(2);
    g.adapter->GetAlgSettings()->GetStopRule().SetMinParentSize(minParent);
    g.adapter->GetAlgSettings()->GetStopRule().SetMinChildSize(minChild);
    VariantRecordSource host(rows);
    ASSERT_EQ(g.adapter->CreateTreeAlgorithm(host, nullptr), AkTree_800::AkStatus());
    tree_800::TreeAlgorithm* tree = g.adapter->GetTreeAlgorithm();
    ASSERT_TRUE(tree->CreateRoot().IsOK());
    ASSERT_TRUE(tree->Grow(nullptr).IsOK());
    ASSERT_GT(tree->GetRoot()->GetNumChildren(), 0u);
}

// The class text of a node's prediction.
std::string PredictedClass(const mdt_800::ModelMetadata& meta, const tree_800::Node& node) {
    const int code = node.GetClsInfo(tree_800::kLearningSample)->GetPrediction();
    const std::vector<Variant> values = meta.GetTarget().GetEncoding()->Decode(code).GetAllValues();
    return values.size() == 1 ? static_cast<const std::string&>(values.front()) : std::string();
}

// Checks every node's select (at each detail level given) against the classifier, then runs
// every leaf's update and checks each record's node and class against Score.
void CheckSqlAgainstClassifier(const tree_800::TreeAlgorithmBase& tree, const mdt_800::ModelMetadata& meta,
                               const Rows& rows, const std::vector<int>& detailLevels) {
    Database db;
    db.Load(meta, rows);
    if (testing::Test::HasFatalFailure()) return;
    TreeOut_800::RulesOutputAdapter rules(&tree, &meta);
    std::vector<TreeOut_800::VariantRecord> records(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        records[r].Borrow(const_cast<Variant*>(rows[r].data()), rows[r].size());

    std::vector<const tree_800::Node*> leaves;
    int nodes = 0;
    tree_800::PrefixNodeIterator it(tree.GetRoot());
    while (it.HasMore() == 0) {
        const tree_800::Node* node = it.Next();
        if (node == nullptr) continue;
        ++nodes;
        if (node->GetNumChildren() == 0) leaves.push_back(node);
        TreeOut_800::RulesNodeSelection selection;
        selection.AddNode(node, TreeOut_800::RulesNodeSelection::kOwnId);
        std::unique_ptr<TreeOut_800::RecordClassifier> classifier(
            TreeOut_800::RuleFactory::CreateRecordClassifier(&tree, &meta, selection));
        std::set<std::string> expected;
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (classifier->Classify(records[r]) == 0) expected.insert(std::to_string(r));
        for (int detail : detailLevels) {
            TreeOut_800::RuleExportOptions o;
            o.detailLevel = detail;
            const std::string sql = WithTable(rules.ExportRules(o, selection).Str());
            std::string error;
            const std::vector<std::string> ids = db.Column(sql, &error);
            ASSERT_TRUE(error.empty()) << error << "\n" << sql;
            EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), expected)
                << "node " << node->GetId() << " detail " << detail << "\n"
                << sql;
        }
    }
    EXPECT_GT(leaves.size(), 2u);

    for (const tree_800::Node* leaf : leaves) {
        TreeOut_800::RulesNodeSelection selection;
        selection.AddNode(leaf, TreeOut_800::RulesNodeSelection::kOwnId);
        TreeOut_800::RuleExportOptions o;
        o.updateStatements = 1;
        const std::string sql = WithTable(rules.ExportRules(o, selection).Str());
        std::string error;
        ASSERT_TRUE(db.Run(sql, &error)) << error << "\n" << sql;
    }
    std::string error;
    const std::vector<std::string> node = db.Column("SELECT nod_001 FROM t ORDER BY id;", &error);
    const std::vector<std::string> predicted = db.Column("SELECT pre_001 FROM t ORDER BY id;", &error);
    const std::vector<std::string> confidence = db.Column("SELECT prb_001 FROM t ORDER BY id;", &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(node.size(), rows.size());
    std::unique_ptr<TreeOut_800::RecordClassifier> scorer(TreeOut_800::RuleFactory::CreateRecordClassifier(&tree, &meta));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const tree_800::NodeImp* scored = scorer->Score(records[r]);
        ASSERT_NE(scored, nullptr);
        const tree_800::ClsInfo* info = scored->GetClsInfo(tree_800::kLearningSample);
        EXPECT_EQ(std::stod(node[r]), scored->GetId()) << "record " << r;
        EXPECT_EQ(predicted[r], PredictedClass(meta, *scored)) << "record " << r;
        EXPECT_NEAR(std::stod(confidence[r]), 100 * info->GetClassPercent(info->GetPrediction()), 1e-6);
    }
    testing::Test::RecordProperty("nodes", nodes);
}

mdt_800::ModelMetadata KyphosisMetadata() {
    mdt_800::ModelMetadata m(tiatest::Field("Kyphosis", global_800::kNominal, true));
    for (const char* name : {"Age", "Number", "Start"}) m.AddPredictor(tiatest::Field(name, global_800::kContinuous));
    return m;
}

TEST(SqliteRules, KyphosisCartTree) {
    const Rows rows = tiatest::ReadRecords(std::string(AK_TESTDATA_DIR) + "/kyphosis.csv", {true, false, false, false},
                                           {0, 1, 2, 3});
    GrownTree g;
    Grow(g, KyphosisMetadata(), tree_800::kCartClassification, rows, 20, 7);
    if (HasFatalFailure()) return;
    const tree_800::TreeAlgorithm& tree = *g.adapter->GetTreeAlgorithm();
    EXPECT_GT(tree.GetRoot()->GetNumSurrogates(), 0u);
    // No cell is missing: the primary splits decide every record at both detail levels.
    CheckSqlAgainstClassifier(tree, g.adapter->GetMetadata(), rows, {0, 1});
}

// Generated records: outcome (yes/no), customer (O'Brien, the rarest, Smith, Jones, Lee or NULL),
// Sepal.Length (4.0 to 8.0 by tenths, or NULL), grade (ordinal A, B, C).
Rows GeneratedRows() {
    uint64_t state = 20261218;
    const auto uniform = [&]() { return static_cast<double>(testsupport::SplitMix64(state) >> 11) / 9007199254740992.0; };
    const char* const customers[] = {"O'Brien", "Smith", "Jones", "Lee"};
    const double customerShare[] = {0.95, 0.3, 0.55, 0.15};
    const char* const grades[] = {"A", "B", "C"};
    Rows rows;
    for (int r = 0; r < 600; ++r) {
        const double u = uniform();
        const int c = u < 0.15 ? 0 : 1 + static_cast<int>((u - 0.15) / 0.85 * 3);
        const bool noCustomer = uniform() < 0.08;
        const double length = std::round(40 + uniform() * 40) / 10;
        const bool noLength = uniform() < 0.08;
        const int grade = static_cast<int>(uniform() * 3);
        double p = noCustomer ? 0.3 : customerShare[c];
        if (!noLength && length > 6.0) p = std::min(1.0, p + 0.3);
        // Missing lengths behave like long ones, so that the missing values join the upper
        // group of a split and not the default one.
        if (noLength) p = std::min(1.0, p + 0.3);
        if (grade == 2) p = std::max(0.0, p - 0.2);
        rows.push_back({Variant(uniform() < p ? "yes" : "no"), noCustomer ? Variant() : Variant(customers[c]),
                        noLength ? Variant() : Variant(length), Variant(grades[grade])});
    }
    return rows;
}

TEST(SqliteRules, ChaidTreeWithQuotesDottedNamesAndNulls) {
    mdt_800::ModelMetadata meta(tiatest::Field("outcome", global_800::kNominal, true));
    meta.AddPredictor(tiatest::Field("customer", global_800::kNominal, true));
    meta.AddPredictor(tiatest::Field("Sepal.Length", global_800::kContinuous));
    // A text ordinal comes with its categories in order.
    mdt_800::Variable grade = tiatest::Field("grade", global_800::kOrdinal, true);
    mdt_800::MapEncoder order;
    for (const char* g : {"A", "B", "C"}) order.AddMapping(Variant(g));
    grade.SetEncoding(&order);
    meta.AddPredictor(grade);
    const Rows rows = GeneratedRows();
    GrownTree g;
    Grow(g, meta, tree_800::kChaidClassification, rows, 40, 15);
    if (HasFatalFailure()) return;
    const tree_800::TreeAlgorithm& tree = *g.adapter->GetTreeAlgorithm();
    const mdt_800::ModelMetadata& grown = g.adapter->GetMetadata();
    // The selects must meet the quoted category, the dotted name and the NULL cells.
    TreeOut_800::RulesOutputAdapter rules(&tree, &grown);
    std::string all;
    tree_800::PrefixNodeIterator it(tree.GetRoot());
    while (it.HasMore() == 0) {
        const tree_800::Node* node = it.Next();
        TreeOut_800::RulesNodeSelection s;
        s.AddNode(node, 0);
        all += rules.ExportRules(TreeOut_800::RuleExportOptions(), s).Str();
    }
    EXPECT_NE(all.find("'O''Brien'"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Sepal.Length\" IS NULL"), std::string::npos) << all;
    CheckSqlAgainstClassifier(tree, grown, rows, {0, 1});
}

}  // namespace sqlite_rules_test
