// A tree-growing host: drives the growers' factories directly over in-memory records and prints
// each grown tree as a node table (id, parent, size, predicted class, split, and the split's
// improvement or its p-value).
//
// Usage: grower_demo <data.csv>...
//
// What is grown depends on a file's columns:
// - kyphosis (Kyphosis, Age, Number, Start): C&RT grows a Gini tree (Kyphosis coded 0 absent,
//   1 present; the others continuous) with the stop rules of rpart(cp = 0, minsplit = 2,
//   minbucket = 1, maxdepth = 4) and prints its cost-complexity pruning sequence;
// - iris (Species and the four measurements): QUEST grows a tree of depth 3 (species coded
//   setosa 0, versicolor 1, virginica 2; measurements continuous; empirical priors; split level
//   0.05) and prints each split's Bonferroni-adjusted p-value;
// - Titanic's cells (Class, Sex, Age, Survived, Freq): CHAID grows a tree of depth 3 by Kass's
//   merging and Pearson's chi-square (Freq the frequency weight; merge and split levels 0.05)
//   and prints each split's chi-square, degrees of freedom and adjusted p-value.
// Each grower has its own section below, one function and one entry of kDemos each.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DemoSupport.h"
#include "VectorTreeRecords.h"
#include "cartgrow/CartTreeAlgorithm.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "questgrow/QuestTreeAlgorithm.h"
#include "treecache/Pruning.h"
#include "treecommon/EnvironmentSettings.h"
#include "treesettings/NodeImp.h"

namespace {

// Names and values share one column order: header[k] names the number at position k of each row,
// so header[0] is the target and header[1] onwards are the predictors.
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
    // A line is taken to fit the buffer, that is, at most 4095 characters with its line ending.
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::vector<std::string> cells;
        std::string cell;
        // The scan stops at either line-ending character, so files with LF and with CR LF endings
        // give the same cells. Quotes are dropped wherever they stand, and a comma separates cells
        // even between quotes.
        for (const char* p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
            if (*p == ',') {
                cells.push_back(cell);
                cell.clear();
            } else if (*p != '"') {
                cell += *p;
            }
        }
        // No comma follows the last cell, so it is added after the scan. An empty line therefore
        // yields one empty cell, not none.
        cells.push_back(cell);
        if (first) {
            names = cells;
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (names[i] == target) targetAt = static_cast<int>(i);
            }
            // Without the target column no row can be laid out. Leaving the loop here still closes
            // the file, and targetAt stays -1, which makes the result false.
            if (targetAt < 0) break;
            t->header.push_back(target);
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (static_cast<int>(i) != targetAt) t->header.push_back(names[i]);
            }
            first = false;
            continue;
        }
        // A row with more or fewer cells than the header is skipped without an error; this also
        // drops blank lines in a file of several columns.
        if (cells.size() != names.size()) continue;
        // The target goes first and the other columns keep the file's order, as in the header.
        // Cells must already be numeric: strtod gives 0 for text it cannot convert.
        std::vector<double> row{std::strtod(cells[static_cast<std::size_t>(targetAt)].c_str(), nullptr)};
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (static_cast<int>(i) != targetAt) row.push_back(std::strtod(cells[i].c_str(), nullptr));
        }
        t->rows.push_back(row);
    }
    std::fclose(f);
    return targetAt >= 0 && !t->rows.empty();
}

// The text of a split rule and of its statistics.
using Describe = std::function<void(const tree_800::SplitRuleImp&, std::string* split, std::string* statistic)>;

// Visits each node before its children, so a parent's line precedes those of its children. Only
// nodes with children are passed to describe, which fills both texts from competitor 0; a leaf
// keeps "-" in both columns.
void PrintNodes(const tree_800::Node* root, const char* statisticTitle, const Describe& describe) {
    std::printf("  %4s %6s %6s %5s  %-22s %s\n", "node", "parent", "size", "class", "split", statisticTitle);
    tree_800::PrefixNodeIterator it(root);
    while (const tree_800::Node* n = it.Next()) {
        const tree_800::Node* parent = n->GetParent();
        std::string split = "-";
        std::string improvement = "-";
        if (n->GetNumChildren() > 0) {
            describe(*n->GetCompetitorImp(0), &split, &improvement);
        }
        // The root has no parent and prints "-". The temporary string behind c_str() lives until
        // the end of the whole printf statement, so its pointer is still valid while the line is
        // formatted. The class is the target's numeric code.
        std::printf("| %4u %6s %6.0f %5d  %-22s %s\n", n->GetId(), parent ? std::to_string(parent->GetId()).c_str() : "-",
                    n->GetNodeSize(tree_800::kLearningSample), n->GetAssignment(), split.c_str(), improvement.c_str());
    }
}

// A continuous split as "name cut".
std::string OrderedSplit(const tree_800::SplitRuleImp& r, const std::vector<std::string>& predictors) {
    char buf[64];
    // Only an OSplitRule carries a cut point, so the rule's actual type decides the text. The
    // predictor index does not count the target, so it indexes the names directly, and snprintf
    // shortens a name too long for the buffer.
    if (const auto* o = dynamic_cast<const tree_800::OSplitRule*>(&r)) {
        std::snprintf(buf, sizeof buf, "%s %.6g", predictors[static_cast<std::size_t>(r.GetPredictorIndex())].c_str(),
                      o->GetCutPoint());
    } else {
        std::snprintf(buf, sizeof buf, "%s (categories)", predictors[static_cast<std::size_t>(r.GetPredictorIndex())].c_str());
    }
    return buf;
}

double Statistic(const tree_800::SplitRuleImp& r, tree_800::StatisticFlag flag) {
    // Starting from 0 keeps the result defined even if the rule leaves the value unwritten.
    double v = 0;
    r.GetStatistic(flag, &v);
    return v;
}

// C&RT: a Gini tree with empirical priors and its pruning sequence.
int CartDemo(const char* path) {
    // The file is read a second time here, because main holds its cells as texts and this grower
    // needs numbers.
    Table t;
    if (!ReadNumbers(path, "Kyphosis", &t)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    tree_800::CCartSettings settings;
    tree_800::CoreSettings& core = settings.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    // The two values are the codes 0 and 1, so the missing code -1 set next cannot coincide with a
    // real class.
    core.GetTargetSettings()->SetNumValues(2);
    core.GetTargetSettings()->SetMissingValueCode(-1);
    // Leaving out the target's name makes predictors[i] the name of predictor i. The settings
    // below are added in the same order, and OrderedSplit depends on that match.
    std::vector<std::string> predictors(t.header.begin() + 1, t.header.end());
    for (std::size_t i = 0; i < predictors.size(); ++i) {
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(global_800::kContinuous);
        v->SetMissingValueCode(-1);
    }
    // Both limits follow the number of predictors; with Age, Number and Start each is 3.
    settings.SetMaxSurrogates(static_cast<int>(predictors.size()));
    settings.SetMaxCompetitors(static_cast<int>(predictors.size()));
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(4);
    stop.SetMinParentSize(2);
    stop.SetMinChildSize(1);
    // With the percentages and the impurity threshold at zero, the depth and the two absolute
    // sizes above are what limit growth.
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMinImpurityChange(0);
    AkTree_800::EnvironmentSettings env;
    // The records and the environment are declared before the tree that is given them, so they are
    // destroyed after it. Keep this order when moving these lines.
    VectorTreeRecords records(t.rows);
    std::unique_ptr<cart_800::CartTreeAlgorithm> tree(cart_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env));
    if (!tree) {
        std::fprintf(stderr, "C&RT: the tree could not be created\n");
        return 1;
    }
    // The root has to exist before growth. If creating it fails, its status is carried into grown,
    // so the one check below covers both steps.
    const AkTree_800::AkStatus root = tree->CreateRoot();
    const AkTree_800::AkStatus grown = root.IsOK() ? tree->Grow(nullptr) : root;
    if (!grown.IsOK()) {
        std::fprintf(stderr, "C&RT: growth failed with %ld\n", grown.GetErrorCode());
        return 1;
    }
    std::printf("C&RT on %s: Gini, %zu records\n", path, t.rows.size());
    // The table is printed before the pruning calls further down, so it shows the tree as it was
    // grown.
    PrintNodes(tree->GetRoot(), "improvement", [&](const tree_800::SplitRuleImp& r, std::string* split, std::string* stat) {
        *split = OrderedSplit(r, predictors);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.6f", Statistic(r, tree_800::kImprovement));
        *stat = buf;
    });
    // The weakest-link sequence in units of the root's risk per record.
    statcom_800::StatNodeImp* top = tree->GetRootImp();
    // Useless branches are removed first, so the sequence is built from what remains of the tree.
    tree->PruneUselessBranches(top, false);
    statcom_800::PruningMap map;
    // This fills the map that BuildPruningSequence reads, so it must run first and on the same top
    // node.
    statcom_800::SetupPruningWork(top, map, tree_800::kLearningSample);
    std::vector<statcom_800::PruningWork> sequence;
    std::vector<const statcom_800::StatNodeImp*> cuts;
    statcom_800::BuildPruningSequence(top, map, &sequence, &cuts);
    // Each distinct weakest-link complexity, largest first, then 0 for the full tree.
    std::vector<double> alpha;
    // The index is tested before it is decremented, so the body sees size - 1 down to 1, and
    // sequence[k - 1] always exists. With fewer than two entries the body never runs and only the
    // closing 0 is printed.
    for (std::size_t k = sequence.size(); k-- > 1;) {
        // The complexity is the rise in risk per leaf given up between neighbouring trees. For
        // example, a risk going from 0.10 to 0.16 while the leaves go from 5 to 3 gives 0.06 / 2 =
        // 0.03.
        const double a = (sequence[k].fBranchRisk - sequence[k - 1].fBranchRisk) /
                         (sequence[k - 1].fLeaves - sequence[k].fLeaves);
        // Neighbouring steps may have the same complexity apart from rounding, so a value is kept
        // only when it differs from the last one by more than a relative 1e-10. For a = 0.03 that
        // is a difference above 3e-12.
        if (alpha.empty() || std::fabs(alpha.back() - a) > 1e-10 * std::fabs(a)) alpha.push_back(a);
    }
    alpha.push_back(0);
    std::printf("pruning sequence:");
    for (double a : alpha) std::printf(" %.6f", a);
    std::printf("\n");
    return 0;
}

// A CSV file of texts: its header and rows (double quotes dropped).
struct TextTable {
    // ReadTexts keeps only rows as long as this header, so an index found by Column is valid in
    // each row.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

// Cuts at each comma, so a line with n commas gives n + 1 cells, empty ones included; an empty
// line gives a single empty cell.
std::vector<std::string> SplitLine(const char* line) {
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
    return cells;
}

// The first line becomes the header, and later lines with a different number of cells are dropped.
// The result is false for a file that cannot be opened and also for one that has a header but no
// usable row.
bool ReadTexts(const char* path, TextTable* t) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return false;
    char line[4096];
    bool first = true;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::vector<std::string> cells = SplitLine(line);
        if (first) {
            t->header = cells;
            first = false;
        } else if (cells.size() == t->header.size()) {
            t->rows.push_back(cells);
        }
    }
    std::fclose(f);
    return !t->rows.empty();
}

// Compares names exactly, case included, and returns the first match when a name is repeated. The
// answer -1 means the column is absent, so test it before using the result as an index.
int Column(const TextTable& t, const char* name) {
    for (std::size_t i = 0; i < t.header.size(); ++i) {
        if (t.header[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// The code of a category: its position in the list of the variable's categories.
bool Code(const std::vector<std::string>& categories, const std::string& value, double* code) {
    // The match is exact. With the species list, "versicolor" gives 1; a value not in the list
    // returns false and leaves *code as it was.
    for (std::size_t i = 0; i < categories.size(); ++i) {
        if (categories[i] == value) {
            *code = static_cast<double>(i);
            return true;
        }
    }
    return false;
}

// Grows a tree already created by a factory and prints its node table; 1 when growth fails.
int GrowAndPrint(statcom_800::CommonTreeAlgorithm* tree, const char* name, const char* statisticTitle,
                 const Describe& describe) {
    // The null test is made here so that the demos can hand over the factory's result unchecked.
    // The tree is only borrowed; the caller's unique_ptr keeps owning it.
    if (tree == nullptr) {
        std::fprintf(stderr, "%s: the tree could not be created\n", name);
        return 1;
    }
    // As in CartDemo, a failed root skips growth and its own status is the one reported.
    const AkTree_800::AkStatus root = tree->CreateRoot();
    const AkTree_800::AkStatus grown = root.IsOK() ? tree->Grow(nullptr) : root;
    if (!grown.IsOK()) {
        std::fprintf(stderr, "%s: growth failed with %ld\n", name, grown.GetErrorCode());
        return 1;
    }
    PrintNodes(tree->GetRoot(), statisticTitle, describe);
    return 0;
}

// QUEST: species by the four measurements, empirical priors, depth 3.
int QuestDemo(const char* path, const TextTable& t) {
    // This order fixes the predictor numbering: measure k is predictors[k], its file column is
    // at[k], and its value lands in row[k + 1].
    const char* const measures[] = {"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width"};
    const std::vector<std::string> species{"setosa", "versicolor", "virginica"};
    const int target = Column(t, "Species");
    std::vector<std::string> predictors;
    std::vector<int> at;
    for (const char* m : measures) {
        predictors.push_back(m);
        at.push_back(Column(t, m));
    }
    std::vector<std::vector<double>> rows;
    for (const auto& cells : t.rows) {
        // The single initial element is the target's place; Code writes the species code into it
        // before the measurements are appended.
        std::vector<double> row(1);
        // A species outside the list has no code, so the whole file is given up instead of the row
        // being skipped.
        if (!Code(species, cells[static_cast<std::size_t>(target)], &row[0])) {
            std::fprintf(stderr, "QUEST: unknown species %s\n", cells[static_cast<std::size_t>(target)].c_str());
            return 1;
        }
        for (int c : at) row.push_back(std::strtod(cells[static_cast<std::size_t>(c)].c_str(), nullptr));
        rows.push_back(row);
    }
    tree_800::QuestSettingsImp settings;
    tree_800::CoreSettings& core = settings.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    // Three species match the codes 0 to 2 that the rows carry. A species added to the list
    // changes both together.
    core.GetTargetSettings()->SetNumValues(static_cast<int>(species.size()));
    // One continuous predictor is declared for each value after the target, in the order the rows
    // hold them.
    for (std::size_t i = 0; i < predictors.size(); ++i) core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    // Only the stop rules and the priors are set here; the split level is left at the settings'
    // default.
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(3);
    stop.SetMinParentSize(1);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    settings.GetPriors().SetPriorType(tree_800::kPriorsEmpirical);
    AkTree_800::EnvironmentSettings env;
    VectorTreeRecords records(rows);
    // The tree is declared last, so it is destroyed before the settings, environment and records
    // it was created with.
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(quest_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env));
    std::printf("QUEST on %s: Species, %zu records\n", path, rows.size());
    return GrowAndPrint(tree.get(), "QUEST", "adjusted p",
                        [&](const tree_800::SplitRuleImp& r, std::string* split, std::string* stat) {
                            *split = OrderedSplit(r, predictors);
                            char buf[32];
                            std::snprintf(buf, sizeof buf, "%.6g", Statistic(r, tree_800::kAdjustedPValue));
                            *stat = buf;
                        });
}

// CHAID: survival by class, sex and age over Titanic's cells, Freq the frequency weight.
int ChaidDemo(const char* path, const TextTable& t) {
    const std::vector<std::string> predictors{"Class", "Sex", "Age"};
    // Entry j lists the categories of predictors[j], and a category's position is its code. The
    // same lists encode the rows and turn the codes back into names when splits are printed, so
    // both uses follow any change of order.
    const std::vector<std::vector<std::string>> categories{{"1st", "2nd", "3rd", "Crew"}, {"Male", "Female"}, {"Child", "Adult"}};
    const std::vector<std::string> survived{"No", "Yes"};
    // main calls this function only after finding all five columns, so neither these indexes nor
    // the lookups in the loop can be -1.
    const int target = Column(t, "Survived");
    const int freq = Column(t, "Freq");
    std::vector<std::vector<double>> rows;
    double total = 0;
    for (const auto& cells : t.rows) {
        // Target, predictors, then the frequency weight.
        std::vector<double> row(1 + predictors.size() + 1);
        // A row has five places: the survival code, three predictor codes and the weight. For
        // instance, a cell of class 3rd, Male, Child, No with Freq 35 becomes 0, 2, 0, 0, 35.
        bool known = Code(survived, cells[static_cast<std::size_t>(target)], &row[0]);
        for (std::size_t j = 0; j < predictors.size(); ++j) {
            const std::string& cell = cells[static_cast<std::size_t>(Column(t, predictors[j].c_str()))];
            // After the first unknown category the remaining lookups are skipped; the half-filled
            // row is never used, because the function returns below.
            known = known && Code(categories[j], cell, &row[1 + j]);
        }
        if (!known) {
            std::fprintf(stderr, "CHAID: a cell of %s has an unknown category\n", path);
            return 1;
        }
        row.back() = std::strtod(cells[static_cast<std::size_t>(freq)].c_str(), nullptr);
        // Each row stands for a group of passengers, so the sum of the weights gives the passenger
        // count, while the number of rows gives the count of cells.
        total += row.back();
        rows.push_back(row);
    }
    tree_800::CChaidSettingsImp settings;
    tree_800::CoreSettings& core = settings.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(static_cast<int>(survived.size()));
    for (std::size_t j = 0; j < predictors.size(); ++j) {
        // Predictors are nominal, unlike in the other two demos, so CHAID can merge categories in
        // any combination. The missing code -1 lies outside the codes, which start at 0.
        tree_800::VariableSettings* v = core.AddPredictorSettings();
        v->SetMeasureLevel(global_800::kNominal);
        v->SetMissingValueCode(-1);
    }
    // This declares the weight that was put last in each row. The flag and the extra place belong
    // together; change one only with the other.
    core.SetFreqWeightFlag(true);
    // The scores are sized to the two survival classes before the defaults are set.
    settings.GetScores().Resize(static_cast<int>(survived.size()));
    settings.GetScores().SetDefault();
    tree_800::StopRule& stop = settings.GetStopRule();
    stop.SetMaxDepth(3);
    stop.SetMinParentSize(1);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    settings.SetSplitMergeMethod(0);  // Kass's merging
    settings.SetChiSquareKind(0);     // Pearson's chi-square
    settings.SetMergeLevel(0.05);
    settings.SetSplitLevel(0.05);
    // The adjustment allows for the many ways in which a predictor's categories could have been
    // merged; the last number printed for a split is the p-value after it.
    settings.SetBonferroniFlag(true);
    settings.SetTolerance(1e-13);
    settings.SetMaxIterations(500);
    AkTree_800::EnvironmentSettings env;
    VectorTreeRecords records(rows);
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(chaid_800::AlgorithmFactory::CreateTree(settings, records, nullptr, &env));
    std::printf("CHAID on %s: Survived, %zu cells, %.0f passengers\n", path, rows.size(), total);
    return GrowAndPrint(tree.get(), "CHAID", "chi-square, df, adjusted p",
                        [&](const tree_800::SplitRuleImp& r, std::string* split, std::string* stat) {
                            // The categories of each child, children separated by " | ".
                            const auto j = static_cast<std::size_t>(r.GetPredictorIndex());
                            std::string text = predictors[j];
                            // Builds, for example, "Class 1st | 2nd | 3rd,Crew" for a split on
                            // Class whose children hold the codes 0, 1 and 2,3.
                            for (int child = 0; child < r.GetNumChildren(); ++child) {
                                // The value set is handed over to the caller, and the unique_ptr
                                // frees it at the end of each pass, after its codes have been
                                // written out.
                                std::unique_ptr<tree_800::ValueSet> side(r.GetMappedValues(child));
                                text += child == 0 ? " " : " | ";
                                // The cast is not checked at run time. It relies on every
                                // predictor being declared nominal above; a predictor with another
                                // measure level would need its own branch here.
                                const auto& codes = static_cast<const tree_800::NValueSet&>(*side).GetCodes();
                                for (std::size_t k = 0; k < codes.size(); ++k) {
                                    if (k > 0) text += ",";
                                    text += categories[j][static_cast<std::size_t>(codes[k])];
                                }
                            }
                            *split = text;
                            char buf[96];
                            // The statistics come back as doubles, so the degrees of freedom are
                            // printed without decimals to read as a whole number.
                            std::snprintf(buf, sizeof buf, "%.6g %.0f %.6g", Statistic(r, tree_800::kChiSquare),
                                          Statistic(r, tree_800::kDF1), Statistic(r, tree_800::kAdjustedPValue));
                            *stat = buf;
                        });
}

} // namespace

// Chooses a demo for each file by its column names, not by its file name, and handles the files in
// the order given. Exit status 2 means no file was named, 1 that a file failed, and 0 that all
// were grown.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: grower_demo <data.csv>...\n");
        return 2;
    }
    demosupport::PrintTitle("grower_demo", std::vector<std::string>(argv + 1, argv + argc),
                            "C&RT, QUEST and CHAID trees grown by the growers, their nodes");
    for (int i = 1; i < argc; ++i) {
        TextTable t;
        // The file is read as text first, since the header decides the grower and two of the three
        // demos need category names.
        if (!ReadTexts(argv[i], &t)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        int rc = 0;
        // The tests run in this order and the first match wins, so a file with a Kyphosis column
        // goes to C&RT whatever other columns it has.
        if (Column(t, "Kyphosis") >= 0) {
            rc = CartDemo(argv[i]);
        } else if (Column(t, "Species") >= 0 && Column(t, "Petal.Width") >= 0) {
            rc = QuestDemo(argv[i], t);
        } else if (Column(t, "Survived") >= 0 && Column(t, "Freq") >= 0 && Column(t, "Class") >= 0 &&
                   Column(t, "Sex") >= 0 && Column(t, "Age") >= 0) {
            rc = ChaidDemo(argv[i], t);
        } else {
            std::fprintf(stderr, "%s: no tree is grown on these columns\n", argv[i]);
            rc = 1;
        }
        // The first failure ends the run, so files after it are not read; trees already printed
        // stay in the output.
        if (rc != 0) return rc;
        // The blank line separates the output of two files and is left out after the last one.
        if (i + 1 < argc) std::printf("\n");
    }
    return 0;
}
