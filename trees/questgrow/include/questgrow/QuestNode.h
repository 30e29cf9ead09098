#ifndef QUESTGROW_QUESTNODE_H
#define QUESTGROW_QUESTNODE_H

#include <cstdint>
#include <vector>

#include "questgrow/QuestNodeData.h"
#include "questgrow/QuestPredictor.h"
#include "treecache/StatNodeImp.h"

namespace quest_800 {

// The tree node of the QUEST grower: one QUEST predictor per predictor, the preparation of
// the three data passes, the competitor search with its growth states, the QUEST stop rule,
// the surrogate search and the missing-value rule of a split with the merge of the dummy child
// that collects the records the split cannot route.
class QuestNode : public statcom_800::StatNodeImp {
public:
    enum DataPassReason { kCompetitorPass = 0, kLevenePass = 1, kSurrogatePass = 2 };
    enum GrowthStates : unsigned {
        kNew = 0,
        kForced = 1,
        kLevenePending = 3,
        kCompetitorsFinal = 4,
        kSplit = 7,
        kTerminal = 8
    };
    // Terminal status bit: no significant split.
    static constexpr std::uint32_t kNotSignificant = 0x200;
    // Pass flags.
    static constexpr std::uint32_t kUpdateNodeTable = 0x8000;
    static constexpr std::uint32_t kCompetitorFlag = 0x20000;
    static constexpr std::uint32_t kSurrogateFlag = 0x40000;

    // A root: creates one predictor per predictor of the settings.
    QuestNode(statcom_800::CommonNodeData& data, QuestNodeData* questData);
    // A child: each predictor is the other's predictor's child clone.
    QuestNode(const QuestNode& other);
    ~QuestNode() override = default;

    statcom_800::StatNodeImp* ChildClone() const override { return new QuestNode(*this); }
    void Update(const skg_800::Observation& o);
    void UpdatePredictors(const skg_800::Observation& o);
    // Takes the node into a pass over the columns of records of view t as the given slot: the
    // predictors registered with t that do not defer to the columns are the ones its records
    // update.
    void BeginColumnPass(int slot, const skg_800::ViewTemplate& t);
    void EndColumnPass();
    // A record of a pass over the columns: the node table when it is counted, and Update of each
    // predictor that does not defer to the columns (the columns' sweeps mark the missing values
    // of the others). child gets the child the primary split sends the record to in a surrogate
    // pass (-1 for none).
    void UpdateColumnRecord(const skg_800::Observation& o, int* child);
    // The node's slot among the nodes of a pass over the columns; -1 outside one.
    int GetColumnSlot() const { return fColumnSlot; }
    // Whether the node's records count in the pass prepared (PreparePass) over records of view
    // t: it has pass flags or a predictor registered with t.
    bool TakesPart(const skg_800::ViewTemplate& t) const;
    // The number the tree algorithm gave the node (a new one when the node has moved among its
    // siblings), never given to another node of its tree; 0 for none yet (a copy takes none).
    std::uint32_t GetSerial() const { return fSerial; }
    void SetSerial(std::uint32_t serial) { fSerial = serial; }
    // Prepares the next data pass; true when some predictor takes part.
    bool PreparePass(const tree_800::SplitRuleImp* rule, DataPassReason reason);
    int GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                        statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) override;
    // The framework's stop rules and the QUEST rule; answers 0.
    int CheckStopRules() override;
    int GrowSurrogates(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                       statcom_800::TreeProgressReport& report);
    // The missing-value rule of the split from the children's shares, then the merge of the
    // dummy child into the child it names.
    void ComputeDumbRule();
    // Moves the growth state on after a competitor search; true when it is then 7 or 8.
    bool UpgradeState();

    bool GetPredictorRange(int i, double* low, double* high) const;
    bool GetNumPredictorValues(int i, int* n) const;
    bool GetPredictorValues(int i, double* values, int n) const;
    bool GetPredictorMissingValueFlag(int i, bool* flag) const;

    std::uint32_t GetPassFlags() const { return fPassFlags; }
    QuestPredictor* GetQuestPredictor(int i) const { return static_cast<QuestPredictor*>(GetPredictor(i)); }
    QuestNodeData* GetQuestData() const { return fpQuestData; }

private:
    const skg_800::ViewTemplate* FirstTemplate() const;
    // The child the primary split sends the record to in a surrogate pass; -1 for none.
    int PrimaryChild(const skg_800::Observation& o) const;
    void ComputeCommonNodeData();
    int FindCompetitorPos(int predictor) const;
    double GetAlpha() const;

    QuestNodeData* fpQuestData;
    std::uint32_t fPassFlags = 0;
    int fColumnSlot = -1;
    std::uint32_t fSerial = 0;
    std::vector<statcom_800::StatPredictor*> fvRecordPredictors;
};

} // namespace quest_800

#endif
