#ifndef TREECACHE_STATPREDICTOR_H
#define TREECACHE_STATPREDICTOR_H

#include <cstddef>
#include <cstdint>

#include "treecache/PackedRow.h"
#include "treecache/ViewTemplate.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeInfo.h"
#include "treesettings/SplitRuleImp.h"

namespace statcom_800 {

// The state of one predictor in one node: the view its next update pass reads, the kinds of
// pass still pending or performed, and what the passes learned (missing values, a constant
// predictor or target, too many categories). Growers derive their predictors from it.
class StatPredictor : public tree_800::PredictorImp {
public:
    // Kinds of update pass; what each means belongs to the growers.
    enum UpdateFlags : unsigned { kUpdate1 = 1, kUpdate2 = 2, kUpdate4 = 4, kUpdate8 = 8 };

    static constexpr std::uint32_t kPendingMask = 0x00F;
    static constexpr std::uint32_t kPerformed1 = 0x010;
    static constexpr std::uint32_t kPerformed2 = 0x020;
    static constexpr std::uint32_t kPerformed4 = 0x040;
    static constexpr std::uint32_t kHasMissing = 0x080;
    static constexpr std::uint32_t kConstant = 0x100;
    static constexpr std::uint32_t kConstantTarget = 0x200;
    static constexpr std::uint32_t kFresh = 0x400;
    static constexpr std::uint32_t kTooManyCategories = 0x800;
    static constexpr std::uint32_t kProcessesMissing = 0x1000;

    StatPredictor() = default;
    StatPredictor(const StatPredictor&) = default;
    StatPredictor& operator=(const StatPredictor&) = default;
    ~StatPredictor() override = default;

    // The value range; false when none was set.
    virtual bool GetValueRange(double* low, double* high) const;
    // False: the predictor lists no values. Growers with value lists override both.
    virtual bool GetNumValues(int* n) const;
    virtual bool GetValues(double* values, int n) const;
    virtual bool HasMissingValues() const { return HasState(kHasMissing); }
    void SetValueRange(double low, double high);

    // Takes the parent's missing value, index, settings and its constant flags; no longer fresh.
    virtual void Init(const StatPredictor* parent);
    virtual void SetGlobData(int index, const tree_800::AlgSettings* settings);
    // Registers a pass of the given kind over the view; false when the pass has nothing to
    // learn or a view is already registered.
    virtual bool InitializeState(const skg_800::ViewTemplate* view, UpdateFlags kind,
                                 const tree_800::SplitRuleImp* rule, bool flag);
    virtual bool IsValueInRange(double value) const = 0;
    // False for an observation of another view; for a missing value whether missing values are
    // processed; else true. Growers count the value only on true.
    virtual bool Update(const skg_800::Observation& o, int arg);
    // A pass's rows at once: n rows of the view's columns one after another (a view held in
    // memory), args[r] the arg of row r (-1 for every row when null). The same as Update on
    // each row in turn, which this default does; growers override it with loops that spare
    // the calls per row.
    virtual void UpdateRows(const skg_800::ViewTemplate& view, const double* rows, std::size_t n,
                            const signed char* args);
    // The same for the packed rows of a view in memory (the id, a class code and the sort
    // value: MemoryView::GetPackedRows); this default widens each row to the view's columns
    // and hands it to Update.
    virtual void UpdatePackedRows(const skg_800::ViewTemplate& view, const skg_800::PackedRow* rows, std::size_t n,
                                  const signed char* args);
    // Ends the pass: pending kinds 1, 2 and 4 become performed; the view is unregistered.
    virtual void Compact(const skg_800::ViewTemplate* view);
    virtual StatPredictor* ChildClone() const = 0;
    virtual tree_800::SplitRuleImp* GetBestSplit() = 0;

    bool HasState(std::uint32_t bits) const { return (fState & bits) != 0; }
    void AddState(std::uint32_t bits) { fState |= bits; }
    void RemoveState(std::uint32_t bits) { fState &= ~bits; }
    std::uint32_t OrState(std::uint32_t bits) const { return fState | bits; }
    std::uint32_t GetState() const { return fState; }
    void SetMissingValue(double v) { fMissingValue = v; }
    double GetMissingValue() const { return fMissingValue; }
    bool ProcessesMissingValues() const { return HasState(kProcessesMissing); }
    bool IsConstant() const { return HasState(kConstant); }
    bool SeesTargetConstant() const { return HasState(kConstantTarget); }
    bool HasTooManyCategories() const { return HasState(kTooManyCategories); }
    bool IsRegisteredWithTemplate(const skg_800::ViewTemplate* view) const {
        return fpView != nullptr && fpView == view;
    }
    // Whether a pass of that kind has nothing more to do.
    bool Performed(unsigned kind) const;
    // Lets a pass of kind 2 or 4 run again.
    void AllowUpdate(unsigned kind);

    int GetIndex() const { return fIndex; }
    int GetViewPosition() const { return fViewPosition; }
    const skg_800::ViewTemplate* GetRegisteredView() const { return fpView; }
    const tree_800::SplitRuleImp* GetUpdateRule() const { return fpRule; }
    const tree_800::AlgSettings* GetSettings() const { return fpSettings; }

private:
    int fIndex = -1;
    int fViewPosition = -1;
    double fMissingValue = -1.0;
    const skg_800::ViewTemplate* fpView = nullptr;
    const tree_800::SplitRuleImp* fpRule = nullptr;
    const tree_800::AlgSettings* fpSettings = nullptr;
    std::uint32_t fState = kFresh;
    bool fHasRange = false;
};

} // namespace statcom_800

#endif
