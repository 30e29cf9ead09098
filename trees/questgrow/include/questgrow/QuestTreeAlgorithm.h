#ifndef QUESTGROW_QUESTTREEALGORITHM_H
#define QUESTGROW_QUESTTREEALGORITHM_H

#include <cstdint>
#include <vector>

#include "questgrow/QuestNode.h"
#include "questgrow/QuestNodeData.h"
#include "questgrow/QuestSortedColumns.h"
#include "treecache/CommonTreeAlgorithm.h"
#include "treecommon/AkVersionImp.h"
#include "treesettings/AlgSettings.h"

namespace quest_800 {

// The largest target class code a QUEST tree accepts; a larger one ends the load with 10007.
constexpr double kMaxQuestClassCode = 999.0;

// The QUEST grower on the common growing framework: binary splits of a nominal target, each
// node grown in up to three passes over the root's cached records (competitors, Levene's test
// for ordered predictors, surrogates).
class QuestTreeAlgorithm : public statcom_800::CommonTreeAlgorithm {
public:
    QuestTreeAlgorithm() = default;
    ~QuestTreeAlgorithm() override;

    const AkTree_800::AkVersionImp* GetVersion() const override;
    AkTree_800::AkStatus Init(const tree_800::AlgSettings& settings, RecordSource& learning, RecordSource* test,
                              const AkTree_800::EnvironmentSettings* env) override;
    const QuestNodeData& GetQuestData() const { return fQuestData; }

protected:
    int CreateRootImp() override;
    int GrowImp(statcom_800::StatNodeImp* node, bool all) override;
    int GrowImp(const tree_800::SplitRuleImp& rule, statcom_800::StatNodeImp* node) override;
    statcom_800::CacheData* CreateCacheData() const override { return new statcom_800::CacheData(); }
    statcom_800::CommonTreeAlgorithm* EmptyClone() const override { return new QuestTreeAlgorithm(); }

private:
    int FirstDataPass(QuestNode* root);
    int CheckRoot(QuestNode* root);
    // Every cached record goes to the node it reaches (the dummy child of a node whose split
    // cannot route it); with a stop node only records reaching it count.
    void RootDataPass(const statcom_800::StatNodeImp* stop);
    // RootDataPass without a stop node, over the columns: the drop of every record (from the
    // node its last drop stopped at while that node is in the tree), each record of a node that
    // takes part in the pass kept as the slot of the node it reaches (with its target, weight,
    // and in a surrogate pass its class and child); then, predictor by predictor, the deferred
    // surrogate cells counted in one sweep of the sorted column and the deferred ordered
    // statistics in one sweep of the column. Falls back to RootDataPass when the columns cannot
    // be made.
    void ColumnDataPass();
    // The source of each column of a row of view t, by record, from the columns and the records'
    // kept fields (none for the id, which no pass reads); false when another column has none
    // (or two), or a predictor's column is not the one its column of the root's values was read
    // from.
    bool RowSources(const skg_800::ViewTemplate& t, std::vector<const double*>& sources) const;
    // The node the drop of record i from node from stops at (as the tree's drop), its values of
    // predictor p read from values[p] by record; null when a rule's predictor has no values.
    static const tree_800::NodeImp* DropRecord(const tree_800::NodeImp& from, const std::vector<const double*>& values,
                                               std::size_t i);
    // Gives every node of the tree without one, or moved since it took its own, the next serial
    // number, and notes by serial the nodes in the tree and whether each takes part in a pass
    // over records of view t.
    void MarkNodes(const skg_800::ViewTemplate& t);
    // The sweeps of a pass over the columns, predictor by predictor, for the nodes in their slots
    // (the records' rows, targets, classes and weights are the members'): each deferred store's
    // surrogate cells from the sorted column, the deferred ordered and nominal statistics from
    // the column in the records' order.
    void SweepColumns(QuestSortedColumns& columns, const std::vector<QuestNode*>& slotted,
                      const skg_800::ViewTemplate& t, std::size_t numClasses, bool weighted);
    // The ordered statistics of one predictor in each slot (null: none) and how they count.
    struct OrdSweep {
        VolatileOrdStats* stats = nullptr;
        double missing = 0.0;
        bool levene = false;
        bool ordinal = false;
    };
    // The nominal predictor of one predictor in each slot (null: none) and its missing value.
    struct NomSweep {
        QuestNomPredictor* predictor = nullptr;
        double missing = 0.0;
    };
    // slotOf: each record's slot.
    void SweepNominal(const double* x, const double* weights, const std::vector<std::uint32_t>& slotOf,
                      const std::vector<NomSweep>& sweeps) const;
    // An ordered predictor of a sweep: its column and its statistics in each slot.
    struct OrdColumn {
        int predictor = -1;
        const double* x = nullptr;
        std::vector<OrdSweep> sweeps;
    };
    // The most ordered predictors one sweep updates together: their running means, each a chain
    // of divisions per node and class, then advance side by side instead of one after another.
    static constexpr std::size_t kOrdGroup = 4;
    // missingSeen[g][s] becomes 1 when a record of slot s has predictor g's missing value.
    void SweepOrdered(const std::vector<OrdColumn>& group, const double* weights,
                      std::vector<std::vector<char>>& missingSeen);
    // The most slots x classes x predictors whose ANOVA sums one sweep counts in its flat table
    // (24 MB).
    static constexpr std::size_t kMaxFlatSums = std::size_t{1} << 20;
    int GrowSurrogates(const std::vector<statcom_800::StatNodeImp*>& leaves);
    int GrowChildrenCompetitors(const std::vector<statcom_800::StatNodeImp*>& leaves, bool all);
    // False when the record must not reach the tree; code gets 10007 for a class code above
    // the limit.
    bool AcceptRecord(const AkTree_800::TRecord<double>& record, int* code) const;

    QuestNodeData fQuestData;
    QuestSortedColumns fSortedColumns;
    const skg_800::NodeDataSource* fpColumnsSource = nullptr;
    std::vector<SurrRow> fvSurrRows;
    std::vector<double> fvSurrWeights;
    std::vector<double> fvTargets;
    std::vector<double> fvCaseWeights;  // by record: its case weight, when the view has the column
    // Whether the records' targets, classes and weights were kept by a pass that read every
    // record of the view the columns were read from.
    bool fRecordFieldsKept = false;
    // By record: the serial of the node its last drop over the columns stopped at (0: none).
    std::vector<std::uint32_t> fvStopSerials;
    std::uint32_t fNextSerial = 1;
    // Where the node of a serial sat when it took the serial: its parent's serial (0 for the
    // root) and its place among the parent's children.
    struct NodePlace {
        std::uint32_t parent = 0;
        unsigned child = 0;
    };
    std::vector<NodePlace> fvPlaces = std::vector<NodePlace>(1);  // by serial
    std::vector<QuestNode*> fvBySerial;  // by serial: the node while it is in the tree, else null
    std::vector<char> fvTakesPart;       // by serial: whether the node takes part in the pass
    // By serial: the columns of a record's row the node's counting reads in the pass.
    std::vector<std::vector<int>> fvRowColumns;
    std::vector<std::int32_t> fvClassOf;  // by record: its class, -1 for none
    std::size_t fNumClassesSeen = 0;
    std::vector<AnovaSums> fvSums;
    std::vector<char> fvSumsSeen;
    std::vector<double> fvRanges;
};

// Creates the settings of a QUEST tree and the tree; the caller owns every returned object.
class AlgorithmFactory {
public:
    static tree_800::CoreSettings* CreateCoreSettings();
    // Null with a case weight, without predictors, or for a target that is not nominal.
    static tree_800::AlgSettings* CreateAlgSettings(const tree_800::CoreSettings& core);
    // Null when Init fails.
    static statcom_800::CommonTreeAlgorithm* CreateTree(const tree_800::AlgSettings& settings,
                                                        AkTree_800::AIterator<AkTree_800::TRecord<double>>& records,
                                                        AkTree_800::AIterator<AkTree_800::TRecord<double>>* testRecords,
                                                        const AkTree_800::EnvironmentSettings* env);
};

} // namespace quest_800

#endif
