#ifndef CARTGROW_ORDSEARCH_H
#define CARTGROW_ORDSEARCH_H

#include <memory>

#include "cartgrow/CartPredictor.h"
#include "treecache/StatNodeInfo.h"

namespace cart_800 {

// The best cut point of an ordered predictor for a classification target, and its best
// surrogate cut for a given primary split. The node's records arrive ascending by value in
// the competitor and surrogate passes; a cut is evaluated each time the value rises, records
// at or below it going left. Ties keep the lower cut.
class ClsOrdPredictor : public OrdPredictor {
public:
    ClsOrdPredictor() = default;
    ~ClsOrdPredictor() override;

    void Init(const statcom_800::StatPredictor* src) override;
    bool SetComputationEngine(const ClsEngine* engine) override;
    bool InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode, const tree_800::SplitRuleImp* rule,
                         bool primaryMissing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    // The rows of a view in memory in one loop for each kind of pass, the same sums in the
    // same order as Update row by row.
    void UpdateRows(const skg_800::ViewTemplate& view, const double* rows, std::size_t n,
                    const signed char* children) override;
    void UpdatePackedRows(const skg_800::ViewTemplate& view, const skg_800::PackedRow* rows, std::size_t n,
                          const signed char* children) override;
    void Compact(const skg_800::ViewTemplate* t) override;
    statcom_800::StatPredictor* ChildClone() const override;
    tree_800::SplitRuleImp* GetBestSplit() override;

    const statcom_800::TArray<double>& GetClassTotals() const { return fClassTotals; }

private:
    int NumClasses() const { return fpEngine != nullptr ? fpEngine->GetNumClasses() : 0; }
    // One record of a pass: its class (target), value v and weight w; user: the user's rule
    // of the pass when it has a cut point to honour, else null.
    void UpdateCompetitors(double target, double v, double w, const tree_800::OSplitRule* user);
    // sysmis: the system-missing value (the mark of a search that has seen no value yet).
    void UpdateSurrogates(double target, double v, double w, int child, double sysmis);
    // The first pass over packed rows (sorted by value, every weight 1): class counts in
    // integers, the value range from the block's ends.
    void FirstPassPacked(const skg_800::PackedRow* rows, std::size_t n);
    // The competitor pass over packed rows of a two-class tree measured by Gini with unit
    // costs and no user's cut: the same steps as UpdateCompetitors with the work's sums held in
    // locals and the impurities worked out inline, a block of rows at a time (the sums first,
    // then the cuts of the block's new values). False, nothing done, for any other tree.
    bool CompetitorsPackedTwoClassGini(const skg_800::PackedRow* rows, std::size_t n);
    // The surrogate pass over packed rows (every weight 1): the same steps as UpdateSurrogates
    // with the work's sums, whole numbers, counted in integer locals and the child chosen
    // without a branch. False, nothing done, for more classes than it keeps or sums that are
    // not whole numbers.
    bool SurrogatesPacked(const skg_800::PackedRow* rows, std::size_t n, const signed char* children);
    const tree_800::OSplitRule* UserCut() const;
    // Whether the pass over view t's rows can run as one loop (else it goes row by row), and
    // the loop itself over n rows, read(r, &v, &w, &target) reading row r's value, weight and
    // class.
    bool LoopsOverRows(const skg_800::ViewTemplate& t) const;
    template <typename Read>
    void LoopOverRows(const Read& read, std::size_t n, const signed char* children);
    void ComputeBestSurrogate();
    void FreeWork();

    statcom_800::TArray<double> fClassTotals;
    // The improvement of fpBest in a competitor pass, kept beside the rule's statistics (a
    // lookup there at every new value would cost more than the rest of the step).
    double fBestImprovement = -1;
    ClsWork* fpWork = nullptr;
    SurrWork* fpSurr = nullptr;
    const ClsEngine* fpEngine = nullptr;
};

// The best cut point of an ordered predictor for a scale target by the fall in squared error,
// and its best surrogate cut for a given primary split (the agreement weighted by frequency x
// case weight).
class RegOrdPredictor : public OrdPredictor {
public:
    // root: the root's learning-sample information; its weighted count normalises improvements.
    explicit RegOrdPredictor(const statcom_800::StatRegInfoImp* root);
    ~RegOrdPredictor() override = default;

    void Init(const statcom_800::StatPredictor* src) override;
    bool InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode, const tree_800::SplitRuleImp* rule,
                         bool primaryMissing) override;
    bool Update(const skg_800::Observation& o, int child) override;
    void Compact(const skg_800::ViewTemplate* t) override;
    statcom_800::StatPredictor* ChildClone() const override;
    tree_800::SplitRuleImp* GetBestSplit() override;

    const statcom_800::RegTargetStats& GetNodeStats() const { return fNode; }

private:
    double RootCount() const { return fpRoot != nullptr ? fpRoot->GetTWeightedCount() : 0.0; }
    void UpdateCompetitors(double target, const skg_800::Observation& o);
    void UpdateSurrogates(double target, const skg_800::Observation& o, int child);
    void ComputeBestSurrogate();
    void ResetSearch();

    statcom_800::RegTargetStats fNode;
    double fLastValue = 0;
    double fD = 0;
    double fHighestD = 0;
    double fLowestD = 0;
    double fR = 0;
    double fL = 0;
    std::vector<statcom_800::RegTargetStats> fStats;
    const statcom_800::StatRegInfoImp* fpRoot;
};

} // namespace cart_800

#endif
