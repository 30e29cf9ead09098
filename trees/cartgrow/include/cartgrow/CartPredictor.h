#ifndef CARTGROW_CARTPREDICTOR_H
#define CARTGROW_CARTPREDICTOR_H

#include <cstdint>
#include <vector>

#include "cartgrow/ClsEngine.h"
#include "cartgrow/RootCounts.h"
#include "treecache/RegTargetStats.h"
#include "treecache/StatPredictor.h"
#include "treecache/TArray.h"
#include "treesettings/SplitRuleImp.h"

namespace cart_800 {

// A predictor of a C&RT node: the framework's pass state plus the tree's root class counts.
// Pass bits: 1 first pass (range or categories), 2 competitor search, 4 surrogate search.
class CartPredictor : public statcom_800::StatPredictor {
public:
    CartPredictor() = default;
    ~CartPredictor() override = default;

    void Init(const statcom_800::StatPredictor* src) override;
    void SetRootCounts(const RootCounts* c) { fpRootCounts = c; }
    const RootCounts* GetRootCounts() const { return fpRootCounts; }
    // Regression predictors need no engine: false, nothing stored.
    virtual bool SetComputationEngine(const ClsEngine* engine);

protected:
    bool InFirstPass() const { return HasState(kUpdate1); }
    bool InCompetitorPass() const { return HasState(kUpdate2); }
    bool InSurrogatePass() const { return HasState(kUpdate4); }
    // The record's value of this predictor in the registered view.
    double ValueOf(const skg_800::Observation& o) const { return o.GetPredictorByIndex(GetViewPosition()); }
    // Case weight x frequency weight of a record.
    static double WeightOf(const skg_800::Observation& o) { return o.GetCaseWeight() * o.GetFreqWeight(); }
    // The same of a view's row, whose weight columns are at caseAt and freqAt (negative: the
    // view has none, the weight is 1).
    static double WeightOfRow(const double* row, int caseAt, int freqAt) {
        return (caseAt >= 0 ? row[caseAt] : 1.0) * (freqAt >= 0 ? row[freqAt] : 1.0);
    }

private:
    const RootCounts* fpRootCounts = nullptr;
};

// A nominal predictor: which category codes occur among the node's records.
class CatPredictor : public CartPredictor {
public:
    CatPredictor() = default;
    ~CatPredictor() override = default;

    // False before the first pass is done; lo, hi the lowest and highest category seen (-1
    // both when none is).
    bool GetValueRange(double* lo, double* hi) const override;
    bool GetNumValues(int* n) const override;
    // The category codes seen, ascending, at most max of them.
    bool GetValues(double* v, int max) const override;
    void Init(const statcom_800::StatPredictor* src) override;
    // n entries, all unseen (n > 0).
    void InitValuesPresent(int n);
    bool InitializeState(const skg_800::ViewTemplate* t, UpdateFlags mode, const tree_800::SplitRuleImp* rule,
                         bool primaryMissing) override;
    bool IsValueInRange(double x) const override;
    bool Update(const skg_800::Observation& o, int child) override;

    int GetNumCategoryEntries() const { return fSeen.GetCapacity(); }
    bool IsCategorySeen(int c) const { return fSeen.Get(c) != 0; }
    // On: the competitor and surrogate searches visit every partition of the categories also
    // where the ordered splits or the agreement added up by category find the same one (tests
    // compare the searches with it). A child clone keeps the parent's choice.
    void SetExhaustiveSearch(bool on) { fExhaustive = on; }
    bool UsesExhaustiveSearch() const { return fExhaustive; }
    // The work of the last surrogate search: one step per partition measured when it visits
    // every one, one per category visited when it adds the agreement up by category (tests
    // count it).
    std::uint64_t GetSurrogateSearchSteps() const { return fSurrogateSteps; }

protected:
    // The category a record counts under: its value, or in a competitor pass for a user-given
    // rule with children, the rule's child for that value (the search then works on the
    // rule's groups).
    double CategoryOf(const skg_800::Observation& o) const;
    void MarkSeen(int c) { fSeen.SetAtGrow(c, 1); }
    statcom_800::TArray<char>& Seen() { return fSeen; }
    void ResetSurrogateSteps() { fSurrogateSteps = 0; }
    void CountSurrogateSteps(std::uint64_t n) { fSurrogateSteps += n; }

private:
    statcom_800::TArray<char> fSeen;
    std::uint64_t fSurrogateSteps = 0;
    bool fExhaustive = false;
};

// An ordinal or continuous predictor: its value range in the node and the candidate rules of
// the cut-point search. A continuous predictor cuts midway between neighbouring values, an
// ordinal one at the lower value.
class OrdPredictor : public CartPredictor {
public:
    OrdPredictor() = default;
    OrdPredictor(const OrdPredictor&) = delete;
    OrdPredictor& operator=(const OrdPredictor&) = delete;
    ~OrdPredictor() override;

    bool GetValueRange(double* lo, double* hi) const override;
    void Init(const statcom_800::StatPredictor* src) override;
    void SetGlobData(int index, const tree_800::AlgSettings* settings) override;
    // minimum - TOLERANCE < x < maximum - TOLERANCE: a cut at x leaves records on both sides.
    bool IsValueInRange(double x) const override;
    bool Update(const skg_800::Observation& o, int child) override;
    void Compact(const skg_800::ViewTemplate* t) override;
    // The best rule, handed to the caller; a competitor rule with a negative improvement is
    // deleted; null outside the competitor and surrogate passes.
    tree_800::SplitRuleImp* GetBestSplit() override;

    double GetMinimum() const { return fMin; }
    double GetMaximum() const { return fMax; }
    bool IsContinuous() const { return (fFlags & kContinuousBit) != 0; }
    void SetContinuous(bool on) { fFlags = on ? (fFlags | kContinuousBit) : (fFlags & ~kContinuousBit); }

protected:
    static constexpr std::uint8_t kSeenBit = 1;
    static constexpr std::uint8_t kValidBit = 2;
    static constexpr std::uint8_t kContinuousBit = 4;

    void DeleteRules();
    // A first-pass value: the range of the node's values widens to take it.
    void NoteValue(double v) {
        if ((fFlags & kSeenBit) == 0) {
            fMin = fMax = v;
            fFlags |= kSeenBit | kValidBit;
        } else if (v < fMin) {
            fMin = v;
        } else if (v > fMax) {
            fMax = v;
        }
    }
    // Ends a surrogate search: the best rule is kept or deleted, the second rule deleted.
    void EndSurrogateSearch(bool keepBest);

    double fMin = 0;
    double fMax = 0;
    std::uint8_t fFlags = 0;
    tree_800::OSplitRule* fpBest = nullptr;
    tree_800::OSplitRule* fpSecond = nullptr;
};

// Target statistics that keep the weighted count and the weighted mean.
void InitRegTargetStats(statcom_800::RegTargetStats& s);
void InitRegTargetStats(std::vector<statcom_800::RegTargetStats>& s, int from, int to);
void InitRegTargetStats(statcom_800::RegTargetStats* s, int from, int to);

} // namespace cart_800

#endif
