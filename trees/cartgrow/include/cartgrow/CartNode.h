#ifndef CARTGROW_CARTNODE_H
#define CARTGROW_CARTNODE_H

#include <cstdint>
#include <vector>

#include "cartgrow/CartPredictor.h"
#include "cartgrow/ClsEngine.h"
#include "cartgrow/RootCounts.h"
#include "treecache/Canceler.h"
#include "treecache/MemoryView.h"
#include "treecache/StatNodeImp.h"
#include "treecache/TArray.h"
#include "treecache/TreeProgressReport.h"
#include "treecommon/Progress.h"

namespace cart_800 {

// What a pass does with one view: not read, read, or excluded (a child being filled skips a
// view its parent marked excluded).
enum ViewPassOption : char { kViewNotPassed = 0, kViewPassed = 1, kViewExcluded = 2 };

// The node of a C&RT tree. Its work is organised in passes over the node's cached views: one
// read of a view stores each record into the node's own views, counts it into the node table,
// classifies it to a child, hands it to the predictors and hands it on to its child, which does
// the same. One read of a parent's data thus fills the children's views and computes their
// first statistics. The growth state says which pass comes next:
//   0 new, 1 first pass unfinished, 2 ordered cut-point searches pending, 4 primary chosen,
//   5 records classified by the primary, 6 surrogates known, 7 split done, 8 terminal.
class CartNode : public statcom_800::StatNodeImp {
public:
    // Pass flags, kept in the status word above the ownership bits.
    static constexpr std::uint32_t kFillTable = 0x8000;
    static constexpr std::uint32_t kStoreRecords = 0x10000;
    static constexpr std::uint32_t kFeedCompetitors = 0x20000;
    static constexpr std::uint32_t kFeedSurrogates = 0x40000;
    static constexpr std::uint32_t kClassify = 0x80000;
    static constexpr std::uint32_t kFinalClassification = 0x100000;
    static constexpr std::uint32_t kClassifyByMap = 0x200000;
    static constexpr std::uint32_t kRecordInMap = 0x400000;
    static constexpr std::uint32_t kHandOn = 0x800000;
    static constexpr std::uint32_t kHistogram = 0x1000000;
    static constexpr std::uint32_t kPassFlagsMask = ~std::uint32_t{0x7fff};
    // Terminal status: no split, or the best split's improvement below the minimum.
    static constexpr std::uint32_t kNoUsefulSplit = 0x008;

    // Growth states.
    enum : unsigned {
        kNew = 0,
        kFirstPass = 1,
        kNominalDone = 2,
        kPrimaryChosen = 4,
        kPrimaryClassified = 5,
        kSurrogatesKnown = 6,
        kSplitDone = 7,
        kTerminal = 8
    };

    CartNode(statcom_800::CommonNodeData& data, const RootCounts* counts, const ClsEngine* engine, int nViews);
    explicit CartNode(const CartNode& parent);
    CartNode& operator=(const CartNode&) = delete;
    ~CartNode() override;

    statcom_800::StatNodeImp* ChildClone() const override { return new CartNode(*this); }
    statcom_800::StatPredictor* CreatePredictor(bool ordered, bool classification) const;

    void EnableAllPassViews(ViewPassOption option, int n);
    void EnablePassView(ViewPassOption option, int v) { fPassViews.SetAtGrow(v, static_cast<char>(option)); }
    const statcom_800::TArray<char>& GetPassViews() const { return fPassViews; }
    int GetFirstView() const { return fFirstView; }
    std::uint32_t GetPassFlags() const { return fFlags; }
    bool HasFlag(std::uint32_t bit) const { return (fFlags & bit) != 0; }

    // Routes one record of the pass (see the class comment).
    void Update(const skg_800::Observation& obs, int view, const int* splitIndices);
    // The root's pass over the next `count` rows of view `view` while its records load into
    // memory (from the view's read position, set by OpenRead before the first), in place of
    // the records handed to Update one at a time: the same rows in the same order (the
    // records'), a block of rows at a time while the records are still in the processor's
    // cache. False, nothing read, when the view is not in memory.
    bool PassLoadedRows(int view, std::size_t count);
    void UpdateView(const skg_800::Observation& obs, int view);
    // The node's own share of a record of the pass: its table, its classification (the
    // child, -1 when none) and its predictors; nothing stored, nothing handed on.
    int UpdateOwn(const skg_800::Observation& obs, int view, const int* splitIndices);
    // UpdateOwn without the predictors: the table (or the histogram) and the child.
    int UpdateTableAndClassify(const skg_800::Observation& obs, int view, const int* splitIndices);
    // The record's child, -1 when none.
    int UpdateClassification(const skg_800::Observation& obs, const int* splitIndices);
    int ClassifyBySplitRules(const skg_800::Observation& obs, const int* splitIndices, bool primaryOnly) const;
    void UpdatePredictors(const skg_800::Observation& obs, int child);
    // The columns of the primary (and, for a final classification, the surrogates) in the view;
    // false when one of the rules' predictors is not in it.
    bool PopulateSplitIndices(int view);
    static int PredictorIndexInView(const skg_800::ViewTemplate* t, int predictor);
    CartNode* GetCartChild(int i) const;
    // The child a record was classified to in this node's current split, -1 when none.
    int MappedChild(int id) const {
        if (id < 0) return -1;
        const std::size_t at = static_cast<std::size_t>(id);
        if (!fWideCaseToChild.empty()) return at < fWideCaseToChild.size() ? fWideCaseToChild[at] : -1;
        if ((at >> 2) >= fCaseToChild.size()) return -1;
        return ((fCaseToChild[at >> 2] >> ((at & 3) * 2)) & 3) - 1;
    }
    // Records the record's child (-1 forgets it); a negative id is ignored.
    void SetMapped(int id, int child);

    // Predictor i's value range, its category list (nominal predictors only) and whether it
    // has missing values in the node; false for an index out of range.
    bool GetPredictorRange(int i, double* lo, double* hi) const;
    bool GetNumPredictorValues(int i, int* n) const;
    bool GetPredictorValues(int i, double* values, int max) const;
    bool GetPredictorMissingValueFlag(int i, bool* missing) const;

    // Growth.
    void PreparePass(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews, int firstView);
    // The root before the load: registers every predictor with the view it is read from.
    void PreparePass(const std::vector<const skg_800::ViewTemplate*>& templates);
    int AttemptStateUpgrade(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                            statcom_800::TreeProgressReport& report, bool forced, const tree_800::SplitRuleImp* rule);
    bool ContinueAfterFirstViewPass(bool forced);
    int Evaluate(int view, const tree_800::SplitRuleImp* rule);
    void Compact(int view);
    bool UpgradeState();
    int CheckStopRules() override;
    int GrowCompetitors(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
                        statcom_800::TreeProgressReport& report, const tree_800::SplitRuleImp* rule) override;
    int Split(skg_800::Canceler* canceler, AkTree_800::ProgressListener* listener,
              statcom_800::TreeProgressReport& report, bool forced);

private:
    void PrepareNoCompetitors(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews,
                              int firstView);
    void PrepareNominalDone(const tree_800::SplitRuleImp* rule, statcom_800::TArray<char>* parentViews,
                            int firstView);
    void PreparePrimaryChosen();
    void PreparePrimaryClassified();
    void PrepareSurrogatesKnown();
    void ChoosePrimary();
    void ReadView(int view, skg_800::Canceler* canceler);
    // The pass over a view held in memory: the node's own share of every row, then, when the
    // pass hands on, a partition of the rows among the children and each child's share of its
    // rows. False, nothing read, when the view (or a child's) is not in memory.
    bool ReadMemoryView(int view, const int* splitIndices);
    // The node's own share of every row of a view in memory (open for reading); childOf, when
    // given, receives each row's child (-1 when none).
    // A view of record ids (not sorted yet) is read from its read position, at most count rows.
    void PassMemoryRows(int view, skg_800::MemoryView& rows, const int* splitIndices, signed char* childOf,
                        std::size_t count = static_cast<std::size_t>(-1));
    // The classification by the split rules of a pass that fills no table (rows of doubles or
    // packed), each rule reading its column of the row in place rather than from a copy of the
    // row; feed(begin, end) after each block of rows. False, nothing done, when a rule's column
    // is not in the rows.
    template <typename Feed>
    bool ClassifyRowsInPlace(const skg_800::ViewTemplate& t, const double* rows, const skg_800::PackedRow* packed,
                             std::size_t n, const int* splitIndices, signed char* children, std::size_t block,
                             const Feed& feed);
    // The root of a cross-validated tree keeps its records after its split.
    bool KeepsDataWhenSplit() const;
    void SetState(unsigned state);
    int NumViews() const;
    const skg_800::ViewTemplate* TemplateOf(int view) const;
    const tree_800::AlgSettings* Settings() const { return GetAlgSettings(); }
    int MaxSurrogates() const;
    bool HasFullView() const;
    // A classification tree without weights: its first passes total whole counts of records,
    // the same sums in any order of the rows, so an ordered predictor may take them from its
    // sorted view rather than in record order.
    bool CountsTotalsInAnyOrder() const;
    bool PrimaryHasMissing() const;
    bool IsOrderedPredictor(int i) const;
    void ClearMap() {
        std::vector<std::uint8_t>().swap(fCaseToChild);
        std::vector<signed char>().swap(fWideCaseToChild);
    }

    int fFirstView = 0;
    statcom_800::TArray<char> fPassViews;
    const RootCounts* fpRootCounts;
    const ClsEngine* fpEngine;
    // The child of each record of the current split by record id (ids 0 .. N - 1), packed as
    // child + 1 in two bits (0 absent), four records a byte: a quarter of the memory of a byte
    // per record keeps the map of a million records in the processor's cache while the sorted
    // views look it up in random order. A child above 2 moves the map to a byte per record.
    std::vector<std::uint8_t> fCaseToChild;
    std::vector<signed char> fWideCaseToChild;
    std::vector<int> fSplitIndices;
    // The pass flags (kept apart from the framework's status word, whose upper bits it owns).
    std::uint32_t fFlags = 0;
};

} // namespace cart_800

#endif
