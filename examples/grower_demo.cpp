// A tree-growing host: drives the growers' factories directly over in-memory records and prints
// each grown tree as a node table (id, parent, size, predicted class, split, improvement).
//
// Usage: grower_demo <kyphosis.csv>
//
// C&RT grows a Gini tree on kyphosis (Kyphosis coded 0 absent, 1 present; Age, Number and Start
// continuous) with the stop rules of rpart(cp = 0, minsplit = 2, minbucket = 1, maxdepth = 4)
// and prints its cost-complexity pruning sequence. Each grower has its own section below; the
// demos of the other growers go beside it, one function and one line of main each.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "treecache/Pruning.h"
#include "treecommon/EnvironmentSettings.h"
#include "treesettings/NodeImp.h"

namespace {

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<double>> rows;  // the target first, then the predictors
};

// A CSV of numbers with a header line; the target column moves to the front.
bool ReadNumbers(const char* path, const std::string& target, Table* t) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    char line[4096];
    std::vector<std::string> names;
    int targetAt = -1;
    bool first = true;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::vector<std::string> cells;
        std::string cell;
        for (const char* p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
            if (*p == ',') {
                cells.push_back(cell);
                cell.clear();
            } else if (*p != '"') {
                cell += *p;
            }
        }
        cells.push_back(cell);
        if (first) {
            names = cells;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == target) targetAt = static_cast<int>(i);
            }
            if (targetAt < 0) break;
            t->header.push_back(target);
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (static_cast<int>(i) != targetAt) t->header.push_back(names[i]);
            }
            first = false;
            continue;
        }
        if (cells.size() != names.size()) continue;
        std::vector<double> row{std::strtod(cells[static_cast<std::size_t>(targetAt)].c_str(), nullptr)};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (static_cast<int>(i) != targetAt) row.push_back(std::strtod(cells[i].c_str(), nullptr));
        }
        t->rows.push_back(row);
    }
    std::fclose(f);
    return targetAt >= 0 && !t->rows.empty();
}

void PrintNodes(const tree_800::Node* root, const std::vector<std::string>& predictors) {
    std::printf("  %4s %6s %6s %5s  %-22s %s\n", "node", "parent", "size", "class", "split", "improvement");
    tree_800::PrefixNodeIterator it(root);
    while (const tree_800::Node* n = it.Next()) {
        const tree_800::Node* parent = n->GetParent();
        std::string split = "-";
        std::string improvement = "-";
        if (n->GetNumChildren() > 0) {
            const tree_800::SplitRuleImp& r = *n->GetCompetitorImp(0);
            char buf[64];
            if (const auto* o = dynamic_cast<const tree_800::OSplitRule*>(&r)) {
                std::snprintf(buf, sizeof buf, "%s %.6g", predictors[static_cast<std::size_t>(r.GetPredictorIndex())].c_str(),
                              o->GetCutPoint());
            } else {
                std::snprintf(buf, sizeof buf, "%s (categories)",
                              predictors[static_cast<std::size_t>(r.GetPredictorIndex())].c_str());
            }
            split = buf;
            double g = 0;
            r.GetStatistic(tree_800::kImprovement, &g);
            std::snprintf(buf, sizeof buf, "%.6f", g);
            improvement = buf;
        }
        std::printf("| %4u %6s %6.0f %5d  %-22s %s\n", n->GetId(), parent ? std::to_string(parent->GetId()).c_str() : "-",
                    n->GetNodeSize(tree_800::kLearningSample), n->GetAssignment(), split.c_str(), improvement.c_str());
    }
}

// C&RT: a Gini tree with empirical priors and its pruning sequence.
int CartDemo(const char* path) {
    Table t;
    if (!ReadNumbers(path, "Kyphosis", &t)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    tree_800::CCartSettings settings;
    tree_800::CoreSettings& core = settings.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(2);
    core.GetTargetSettings()->SetMissingValueCode(-1);
    std::vector<std::string> predictors(t.header.begin() + 1, t.header.end());
    for (std::size_t i = 0; i < predictors.size(); ++i) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(global_800::kContinuous);
        v->SetMissingValueCode(-1);
    }
    settings.SetMaxSurrogates(static_cast<int>(predictors.size()));
    settings.SetMaxCompetitors(static_cast<int>(predictors.size()));
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(4);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    AkTree_800::EnvironmentSettings env;
    VectorTreeRecords records(t.rows);
    std::unique_ptr<cart_800::CartTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env));
    if (!tree) {
        std::fprintf(stderr, "C&RT: the tree could not be created\n");
        return 1;
    }
    const AkTree_800::AkStatus root = tree->CreateRoot();
    const AkTree_800::AkStatus grown = root.IsOK() ? tree->Grow(nullptr) : root;
    if (!grown.IsOK()) {
        std::fprintf(stderr, "C&RT: growth failed with %ld\n", grown.GetErrorCode());
        return 1;
    }
    std::printf("C&RT on %s: Gini, %zu records\n", path, t.rows.size());
    PrintNodes(tree->GetRoot(), predictors);
    // The weakest-link sequence in units of the root's risk per record.
    statcom_800::StatNodeImp* top = tree->GetRootImp();
    tree->PruneUselessBranches(top, false);
    statcom_800::PruningMap map;
    statcom_800::SetupPruningWork(top, map, tree_800::kLearningSample);
    std::vector<statcom_800::PruningWork> sequence;
    std::vector<const statcom_800::StatNodeImp*> cuts;
    statcom_800::BuildPruningSequence(top, map, &sequence, &cuts);
    // Each distinct weakest-link complexity, largest first, then 0 for the full tree.
    std::vector<double> alpha;
    for (std::size_t k = sequence.size(); k-- > 1;) {
        const double a = (sequence[k].fBranchRisk - sequence[k - 1].fBranchRisk) /
                         (sequence[k - 1].fLeaves - sequence[k].fLeaves);
        if (alpha.empty() || std::fabs(alpha.back() - a) > 1e-10 * std::fabs(a)) alpha.push_back(a);
    }
    alpha.push_back(0);
    std::printf("pruning sequence:");
    for (double a : alpha) std::printf(" %.6f", a);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: grower_demo <kyphosis.csv>\n");
        return 2;
    }
    return CartDemo(argv[1]);
}
