#ifndef QUESTGROW_TESTS_QUESTFIXTURE_H
#define QUESTGROW_TESTS_QUESTFIXTURE_H

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TreeScratchDir.h"
#include "VectorTreeRecords.h"
#include "questgrow/QuestTreeAlgorithm.h"
#include "treecommon/EnvironmentSettings.h"
#include "treecommon/SystemMissing.h"

namespace questtest {

// Settings of a QUEST tree over predictors of the given levels (0 nominal, 1 ordinal, 2
// continuous), a nominal target of k classes, stop rules that let every node split down to
// the depth.
inline tree_800::QuestSettingsImp Settings(const std::vector<int>& levels, int k, int depth = 3, bool freq = false) {
    tree_800::QuestSettingsImp s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(k);
    for (int level : levels) core.AddPredictorSettings()->SetMeasureLevel(static_cast<global_800::MeasurementLevel>(level));
    core.SetFreqWeightFlag(freq);
    tree_800::StopRule& stop = s.GetStopRule();
    stop.SetMinParentSize(1);
    stop.SetMinChildSize(1);
    stop.SetMinParentPercent(0);
    stop.SetMinChildPercent(0);
    stop.SetMaxDepth(depth);
    s.GetPriors().SetPriorType(tree_800::kPriorsEmpirical);
    s.SetMaxCompetitors(10);
    return s;
}

// A QUEST tree over in-memory records in a private scratch folder.
struct QuestGrower {
    TreeScratchDir fDir;
    AkTree_800::EnvironmentSettings fEnv;
    VectorTreeRecords fRecords;
    std::unique_ptr<quest_800::QuestTreeAlgorithm> fAlg = std::make_unique<quest_800::QuestTreeAlgorithm>();
    AkTree_800::AkStatus fStatus;

    QuestGrower(const tree_800::AlgSettings& settings, std::vector<std::vector<double>> rows)
        : fRecords(std::move(rows)) {
        fEnv.SetCPTempDirectory(fDir.Path().c_str());
        fStatus = fAlg->Init(settings, fRecords, nullptr, &fEnv);
    }
    quest_800::QuestNode* Node(const std::string& path) const {
        auto* node = static_cast<quest_800::QuestNode*>(fAlg->GetRootImp());
        for (char c : path) {
            if (node == nullptr) break;
            if (c == '.') continue;
            node = static_cast<quest_800::QuestNode*>(node->GetStatChild(c - '0'));
        }
        return node;
    }
};

// Reads a CSV file of the shared test data: a header, then rows; each column through its map
// of texts to codes when one is given ("NA" and empty are system-missing).
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) {
            if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

inline double Number(const std::string& cell) {
    if (cell.empty() || cell == "NA") return systemMissingValue();
    return std::stod(cell);
}

// Iris: species code (setosa 0, versicolor 1, virginica 2), then the four measurements.
inline std::vector<std::vector<double>> IrisRows() {
    const std::map<std::string, double> species{{"setosa", 0}, {"versicolor", 1}, {"virginica", 2}};
    std::vector<std::vector<double>> rows;
    for (const auto& r : ReadCsv(std::string(AK_TESTDATA_DIR) + "/iris.csv"))
        rows.push_back({species.at(r[4]), Number(r[0]), Number(r[1]), Number(r[2]), Number(r[3])});
    return rows;
}

} // namespace questtest

#endif
