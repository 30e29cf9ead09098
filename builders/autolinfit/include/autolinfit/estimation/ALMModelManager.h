#ifndef AUTOLINFIT_ALMMODELMANAGER_H
#define AUTOLINFIT_ALMMODELMANAGER_H

#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/settings/ALMConst.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/stats/AkTopNKeeper.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace AkALM_820 {

/// The models visited by the effect selection. In list mode (forward stepwise, method none)
/// every visited model is kept in the order recorded, without two of equal effect sets; in
/// top-N mode (best subsets) a keeper holds the N best by the criterion value, ranked among
/// equal values by the records' own order.
class ALMModelManager {
public:
    /// Models kept in top-N mode unless set otherwise.
    static constexpr int kDefaultModelsKept = 20;
    /// The range of models kept in top-N mode; a number outside it keeps kFallbackModelsKept.
    static constexpr int kMinModelsKept = 1;
    static constexpr int kMaxModelsKept = 100;
    static constexpr int kFallbackModelsKept = 10;

    using Keeper = ReVero_820::AkTopNKeeper<ALMModelInfo>;

    /// List mode, N = 20, ascending, no keeper.
    ALMModelManager();
    /// Top-N mode when topN: N = n (10 when n is outside 1 .. 100), descending under kARS (a
    /// larger adjusted R-square is better), and a keeper of N. Otherwise as the default.
    ALMModelManager(const ALMConst_820::SelectCriterion& c, bool topN, int n);
    /// Copies the list, the mode, N, the direction and a deep copy of the keeper.
    ALMModelManager(const ALMModelManager& other);
    ALMModelManager& operator=(const ALMModelManager& other);
    ~ALMModelManager();

    /// Records a model made from the arguments (ascending as this manager, scan start 0).
    /// List mode: -1 and nothing added when the list holds a model of equal effect set, else
    /// the list's size after appending. Top-N mode: offered to the keeper with its criterion
    /// value; the keeper's count, or -1 without a keeper.
    int AddModel(const ReVero_820::AkBitSet& effects, const std::vector<double>& coefficients,
                 double value, double r2, const ALMANOVA& anova,
                 const ReVero_820::AkBitSet& exclusion, double second);
    /// Gives the record this manager's direction, then records it as the const form does.
    int AddModel(ALMModelInfo& record);
    /// Gives the record this manager's direction and answers whether AddModel would keep it
    /// now (list mode: no equal effect set listed; top-N mode: the keeper would keep it and
    /// holds no equal effect set). Lets a search skip work for a record that would be dropped.
    bool WouldAdd(ALMModelInfo& record) const;
    /// Whether a model with this criterion value could be kept now, before its record is
    /// built: list mode always; top-N mode false when there is no keeper or the full keeper's
    /// last-ranked value is better beyond the tie tolerance (WouldAdd is then false for every
    /// record of this value).
    bool CanKeepValue(double value) const { return !fbTopN || (fpKeeper && fpKeeper->CanKeepValue(value)); }
    /// The full keeper's last-ranked value while CanKeepValue can refuse (top-N mode only);
    /// false while every value can be kept.
    bool GetLastRankedValue(double& value) const {
        return fbTopN && fpKeeper && fpKeeper->GetLastRankedValue(value);
    }
    /// A caller's slot for a bound derived from the last-ranked value, one per count (at least
    /// 0): every slot reads kBoundUnset again once the value differs from the one the slots were
    /// filled for. A search keeps there what it derives once per value rather than per model.
    double& BoundSlot(int count, double lastRanked) {
        const std::size_t slot = static_cast<std::size_t>(count < 0 ? 0 : count);
        return slot < fvBounds.size() && fBoundsFor == lastRanked ? fvBounds[slot] : ResetBoundSlot(count, lastRanked);
    }
    static constexpr double kBoundUnset = -1.0;
    /// Records a copy of the record as it is. List mode: 0 and nothing added when the list
    /// holds a model of equal effect set, else the list's size after appending. Top-N mode: -1
    /// without a keeper; nothing added when a kept model has an equal effect set, else offered
    /// to the keeper with its criterion value; the keeper's count.
    int AddModel(const ALMModelInfo& record);

    /// Whether the list holds a model of equal effect set. The keeper is not searched.
    bool HasModel(const ReVero_820::AkBitSet& effects) const;

    /// The last model: of the keeper's storage in top-N mode, of the list otherwise; null when
    /// there is none.
    ALMModelInfo* GetLastModel();
    const ALMModelInfo* GetLastModel() const;
    /// The index of the selected model: top-N mode 0 (the best after Sort), list mode the last
    /// model's; -1 when there is no model.
    int SelectBestModel() const;
    /// The record at index i: the list's, or in top-N mode the keeper's in storage order (the
    /// rank after Sort); null when i is outside 0 .. GetNModels() - 1.
    ALMModelInfo* GetModelInfo(int i);
    const ALMModelInfo* GetModelInfo(int i) const;
    /// The keeper's count in top-N mode, else the list's size.
    int GetNModels() const;

    /// Switches to top-N mode with N = n (10 when n is outside 1 .. 100), descending under kARS
    /// (else the direction stays). A new keeper takes, best first, the old keeper's models and
    /// then the list's models (the list stays as it is); each takes this manager's direction,
    /// and a model whose effect set is already kept is not offered again.
    void SetForTopNModels(const ALMConst_820::SelectCriterion& c, int n);

    /// Records each of other's models, index 0 upwards, through AddModel(const ALMModelInfo&);
    /// answers other's number of models.
    int Merge(const ALMModelManager& other);

    /// Sorts the keeper best first, so that indices are ranks. Top-N mode only.
    void Sort();

    bool IsTopN() const { return fbTopN; }
    int GetN() const { return fN; }
    bool IsAscending() const { return fbAscending; }

    /// Each record's display (top-N mode: after sorting the keeper), between "Start display of
    /// ALMModelManager." and "End display of ALMModelManager".
    void Display() const;

private:
    // Index of the list's model of equal effect set, -1 when there is none.
    int FindInList(const ReVero_820::AkBitSet& effects) const;
    bool KeeperHolds(const ReVero_820::AkBitSet& effects) const;
    // Offers a copy of a model to the new keeper of SetForTopNModels, in this manager's
    // direction, unless a kept model has an equal effect set.
    void Reoffer(double value, const ALMModelInfo& model);
    // BoundSlot when the slots were filled for another value or the count has none yet.
    double& ResetBoundSlot(int count, double lastRanked);

    std::vector<ALMModelInfo> fvModels;
    std::unique_ptr<Keeper> fpKeeper;
    bool fbTopN = false;
    int fN = kDefaultModelsKept;
    bool fbAscending = true;
    std::vector<double> fvBounds;
    double fBoundsFor = 0.0;
};

} // namespace AkALM_820

#endif
