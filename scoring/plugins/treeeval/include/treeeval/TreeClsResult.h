#ifndef TREEEVAL_TREECLSRESULT_H
#define TREEEVAL_TREECLSRESULT_H

#include "treeeval/ScoreNodeStats.h"

#include "pmmlcore/MadeOnFirstUse.h"
#include "pmmlcore/ResultField.h"
#include "pmmlcore/ScoreResult.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The classification result of the tree model and, through TreeClsNodeStats, the statistics of
/// a classification node: the predicted category, its confidence, (category, proportion) and
/// (category, record count) pairs, the node's training record count, identifiers and Output
/// field values (the scoring core's ResultField rules). A result owns none of its prediction
/// and pair values: the model hands it pointers into node statistics or into its target's
/// categories, so a result must not outlive the model that filled it. Node statistics own them
/// or are lent them by the model that holds the tree.
class TreeClsResult : public ScoreClsResult, public ScoreNodeStats, public ResultField {
public:
    /// No prediction or pairs, node and default child "-1", biggest child -1, total record and
    /// confidence -1.0; target is lent (may be null).
    explicit TreeClsResult(const ScoreDictVar* target);
    TreeClsResult(const TreeClsResult&) = delete;
    TreeClsResult& operator=(const TreeClsResult&) = delete;
    /// Deletes the prediction and the pair values when they are owned (node statistics).
    ~TreeClsResult() override;

    /// Stores the prediction; node statistics take ownership and delete a previous one.
    void SetPrediction(ScoreValue* value) override;
    ScoreValue* GetPrediction() const override { return fPrediction; }
    const ScoreDictVar* GetTarget() const override { return fTarget; }
    void SetConfidence(double confidence) override { fConfidence = confidence; }
    double GetConfidence() const override { return fConfidence; }
    int GetScoreResultType() const override { return RT_TREE_CLS; }
    /// Appends (value, percent); true.
    bool AddValuePercent(ScoreValue* value, double percent) override;
    /// The percent of the first pair whose value equals value (the value's operator==); -1.0
    /// when there is none or value is null.
    double GetPercent(const ScoreValue* value) const override;
    /// As GetPercent, the pair at hint tried first (FindPercentPair): the pairs of a node most
    /// often list the target's categories in its order, so that reading every category's costs
    /// no search.
    double GetPercent(const ScoreValue* value, size_t hint) const;
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fLists.Get().percents; }

    bool operator==(const ScoreNodeStats& other) const override;
    void SetBiggestChild(int child) override { fBiggestChild = child; }
    int GetBiggestChild() const override { return fBiggestChild; }
    void SetNodeID(const std::string& id) override { fNodeID = id; }
    const std::string& GetNodeID() const override { return fNodeID; }
    void SetChildIndexOnMaxConfidence(int child) override { fChildIndexOnMaxConfidence = child; }
    int GetChildIndexOnMaxConfidence() const override { return fChildIndexOnMaxConfidence; }
    void SetRuleSet(bool on) override { fRuleSet = on; }
    void SetDefaultChild(const std::string& id) override;
    const std::string& GetDefaultChild() const override;

    /// Appends (value, count) to the record counts; true.
    virtual bool AddRecordCount(ScoreValue* value, double count);
    /// The count of the first record-count pair whose value equals value; -1.0 when none.
    virtual double GetRecordCount(const ScoreValue* value) const;

    void SetTotalRecord(double total) { fTotalRecord = total; }
    double GetTotalRecord() const { return fTotalRecord; }
    /// Laplace confidence of the prediction: c = percent of the prediction × total record;
    /// (c + 1) / (total + 2) for a rule, else (c + 1) / (total + K) with K the number of
    /// percent pairs; 0 when c is not above 0 (also when the prediction has no pair).
    void ComputeConfidence();
    /// The same confidence for every category of the target's value labels, in label order,
    /// with K the number of categories; nothing without a target or value labels.
    void ComputeAllConfidences();
    /// A copy of the per-category confidences.
    std::vector<double> GetAllConfidence() const { return fLists.Get().allConfidences; }
    /// The per-category confidences themselves, for scoring without a copy.
    const std::vector<double>& AllConfidences() const { return fLists.Get().allConfidences; }
    /// Empties the percent pairs (keeping their room, so a reused result allocates nothing).
    void RemoveValuePercent();
    /// Makes room for that many percent pairs.
    void ReserveValuePercents(size_t count) { fLists.Own().percents.reserve(count); }

protected:
    /// Node statistics own their prediction and pair values.
    void OwnValues() { fOwnsValues = true; }
    void SetTarget(const ScoreDictVar* target) { fTarget = target; }

private:
    static double Laplace(double count, double total, double classes);

    // The pair lists and per-category confidences, made when the first of them is filled: a
    // node without a score distribution holds none, and a result reused from record to record
    // keeps them with their room.
    struct Lists {
        std::vector<ValuePercent> percents;
        std::vector<ValuePercent> recordCounts;
        std::vector<double> allConfidences;
    };

    // The small members sit together: a tree holds one of these per node.
    const ScoreDictVar* fTarget = nullptr;
    ScoreValue* fPrediction = nullptr;
    MadeOnFirstUse<Lists> fLists;
    std::string fNodeID;
    // Held only once a default child other than "-1" is given: most nodes name none.
    std::unique_ptr<std::string> fpDefaultChild;
    double fTotalRecord = -1.0;
    double fConfidence = -1.0;
    int fBiggestChild = -1;
    int fChildIndexOnMaxConfidence = -1;
    bool fRuleSet = false;
    bool fOwnsValues = false;
};

} // namespace AkVelmoraScore_820

#endif
