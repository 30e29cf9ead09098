#ifndef QUESTGROW_QUESTPREDICTOR_H
#define QUESTGROW_QUESTPREDICTOR_H

#include <memory>
#include <vector>

#include "questgrow/QuestNodeData.h"
#include "questgrow/QuestPredStats.h"
#include "treecache/StatPredictor.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeInfo.h"

namespace quest_800 {

// The per-node state of one predictor in the QUEST grower: the statistics of its test during a
// competitor pass, its candidate split with the Bonferroni-adjusted p-value, and its record of
// the primary split's children during a surrogate pass.
class QuestPredictor : public statcom_800::StatPredictor {
public:
    QuestPredictor() = default;
    QuestPredictor(const QuestPredictor&) = delete;
    QuestPredictor& operator=(const QuestPredictor&) = delete;
    ~QuestPredictor() override = default;

    // The framework's Init from the parent; takes the parent's node class information, QUEST
    // node data and root class information.
    void Init(const statcom_800::StatPredictor* parent) override;
    // Sets the node class information, and the node data and root information when given.
    void InitQuestData(const tree_800::ClsInfoImp* node, const QuestNodeData* data, const tree_800::ClsInfoImp* root);
    void SetNodeClsInfo(const tree_800::ClsInfoImp* node) { fpNodeCls = node; }
    bool InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind, const tree_800::SplitRuleImp* rule,
                         bool missing) override;
    // The framework's Update; in a surrogate pass with a child, records the observation.
    bool Update(const skg_800::Observation& o, int child) override;
    void Compact(const skg_800::ViewTemplate* view) override;
    bool GetValueRange(double* low, double* high) const override;
    // min - TOLERANCE < x < max - TOLERANCE.
    bool IsValueInRange(double x) const override;
    // Takes over the other's missing-value state and merges its statistics.
    virtual void Merge(const QuestPredictor& other);
    // The candidate split while a competitor pass is pending, the surrogate split while a
    // surrogate pass is; null otherwise (caller owns).
    tree_800::SplitRuleImp* GetBestSplit() override;
    virtual double GetMinValue() const = 0;
    virtual double GetMaxValue() const = 0;

    global_800::MeasurementLevel GetMeasurementLevel() const;
    // Per class code: the class prior (vector 2), times the node's share of the root's count
    // of the class when the root has any. Not normalised.
    std::vector<double> GetProbabilities() const;
    // The missing-value rule of the primary split, from this (the primary) predictor's
    // surrogate record: the child with the larger prior-weighted share (ties to child 1).
    void ComputeDumbRule(tree_800::SplitRuleImp& primary) const;

    const SurrDataStore* GetSurrogateStore() const { return fpStore.get(); }
    // The store whose cells a pass over the columns counts from the sorted column of the root,
    // after the records were seen: set in a surrogate pass of this predictor alone (no
    // competitor pass, not the primary predictor) that skips missing values; null otherwise.
    SurrDataStore* GetDeferredStore() {
        return HasState(kUpdate4) && !HasState(kUpdate2 | kUpdate8) && !ProcessesMissingValues() ? fpStore.get()
                                                                                                : nullptr;
    }
    // Whether a pass over the columns counts this predictor's records after they were seen
    // (its missing values marked by the sweep of its column, not by Update).
    virtual bool DefersToColumns() { return GetDeferredStore() != nullptr; }
    const QuestNodeData* GetQuestData() const { return fpQuestData; }

protected:
    virtual tree_800::SplitRuleImp* ComputeBestCompetitor() = 0;
    virtual tree_800::SplitRuleImp* ComputeBestSurrogate() const = 0;
    // The prior vector 2 and the number of classes it covers; null without priors.
    const double* GetPriorValues(int* n) const;
    // The common scratch of both surrogate searches; null when there is nothing to search.
    std::unique_ptr<SurrWork> StartSurrogateSearch(std::vector<double>& priors) const;
    // The p-value adjusted by the multiplier, kept at most 1.
    static double Adjust(double p, double multiplier);

    std::unique_ptr<SurrDataStore> fpStore;
    const QuestNodeData* fpQuestData = nullptr;
    const tree_800::ClsInfoImp* fpRootCls = nullptr;
    const tree_800::ClsInfoImp* fpNodeCls = nullptr;
};

// A nominal predictor: Pearson's chi-square of its class-by-category table.
class QuestNomPredictor : public QuestPredictor {
public:
    bool InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind, const tree_800::SplitRuleImp* rule,
                         bool missing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    void Merge(const QuestPredictor& other) override;
    void Compact(const skg_800::ViewTemplate* view) override;
    statcom_800::StatPredictor* ChildClone() const override;
    bool GetNumValues(int* n) const override;
    bool GetValues(double* values, int n) const override;
    double GetMinValue() const override;
    double GetMaxValue() const override;

    // Keeps the distinct values of the statistics.
    void SaveStatistics();
    // Maps the categories to the children by their coordinates and sets the missing-value
    // rule: 0, or 1 when one side gets no weight.
    int ComputeCutOffPoint(tree_800::SplitRuleImp* rule) const;
    const QuestNominalPredStats* GetStatistics() const { return fpStats.get(); }
    QuestNominalPredStats* GetStatistics() { return fpStats.get(); }
    bool GetUpdateResult() const { return fUpdateResult; }
    // Whether a pass over the columns updates the table from the column, for this predictor: in
    // a competitor pass of this predictor (no surrogate pass) that skips missing values.
    bool DefersStats() const {
        return HasState(kUpdate2) && !HasState(kUpdate4 | kUpdate8) && fpView != nullptr && !ProcessesMissingValues();
    }
    bool DefersToColumns() override { return QuestPredictor::DefersToColumns() || DefersStats(); }
    // One record of the predictor's column in a pass that defers to the columns, in the records'
    // order: what Update does with it once the view is known to be the one registered.
    void UpdateFromColumn(double target, double x, double w, bool missing);
    // What UpdateFromColumn leaves, record by record from empty statistics, from the pass's
    // records counted elsewhere (CountNominalColumn).
    void SetFromColumnCounts(const NominalCounts& counts);
    // Whether the statistics have seen no record yet (so that SetFromColumnCounts may set them).
    bool IsEmpty() const {
        return fpStats != nullptr && fpStats->fTargetValues.empty() && fpStats->fPredictorValues.empty() &&
               fpStats->fTable.GetPredictorValues().empty();
    }

protected:
    tree_800::SplitRuleImp* ComputeBestCompetitor() override;
    tree_800::SplitRuleImp* ComputeBestSurrogate() const override;

private:

    std::unique_ptr<QuestNominalPredStats> fpStats;
    std::unique_ptr<VolatileNomStats> fpView;
    std::vector<double> fSaved;
    bool fUpdateResult = true;
};

// An ordinal or continuous predictor: the one-way ANOVA F, or Levene's F in a second pass.
class QuestOrdPredictor : public QuestPredictor {
public:
    enum LeveneMode { kAnova = 0, kLeveneRequested = 1, kLeveneRunning = 2 };

    // Asks for a Levene pass while a competitor pass is pending.
    void AllowLevenesDataPass();
    int GetLeveneMode() const { return fLeveneMode; }
    bool InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind, const tree_800::SplitRuleImp* rule,
                         bool missing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    void Merge(const QuestPredictor& other) override;
    void Compact(const skg_800::ViewTemplate* view) override;
    statcom_800::StatPredictor* ChildClone() const override;
    bool GetNumValues(int* n) const override;
    bool GetValues(double* values, int n) const override;
    double GetMinValue() const override;
    double GetMaxValue() const override;

    // The statistics a pass over the columns updates, from the column, for this predictor: in a
    // competitor pass of this predictor (no surrogate pass) that skips missing values; null
    // otherwise. levene tells which F the pass counts, ordinal whether the values are kept.
    VolatileOrdStats* GetDeferredStats(bool* levene, bool* ordinal) const;
    bool DefersToColumns() override { return QuestPredictor::DefersToColumns() || DefersStats(); }
    // Sets the cut point from the discriminant analysis of the two superclasses; 0.
    int ComputeCutOffPoint(tree_800::SplitRuleImp* rule) const;
    const QuestOrdinalPredStats* GetStatistics() const { return fpStats.get(); }
    QuestOrdinalPredStats* GetStatistics() { return fpStats.get(); }

protected:
    tree_800::SplitRuleImp* ComputeBestCompetitor() override;
    tree_800::SplitRuleImp* ComputeBestSurrogate() const override;

private:
    bool DefersStats() const {
        return HasState(kUpdate2) && !HasState(kUpdate4 | kUpdate8) && fpView != nullptr && !ProcessesMissingValues();
    }

    int fLeveneMode = kAnova;
    std::unique_ptr<QuestOrdinalPredStats> fpStats;
    std::unique_ptr<VolatileOrdStats> fpView;
};

} // namespace quest_800

#endif
