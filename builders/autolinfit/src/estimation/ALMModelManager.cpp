/*
 * Stores fitted models in one of two modes: a list in the order of adding, without repeated effect
 * sets, or a keeper of the N best by criterion value. SetForTopNModels switches to the keeper and
 * offers it the models held so far. Ties in value are decided by the records' own comparison,
 * which depends on a direction flag, so records are stamped with the manager's direction before
 * they are ranked. The lookup methods hide the mode from callers, and Merge brings in the models
 * of another manager.
 */
#include "autolinfit/estimation/ALMModelManager.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <utility>

namespace AkALM_820 {

namespace {

// A count out of range is replaced by the fallback, not clamped to the nearer limit.
int ModelsKept(int n) {
    return n >= ALMModelManager::kMinModelsKept && n <= ALMModelManager::kMaxModelsKept
               ? n
               : ALMModelManager::kFallbackModelsKept;
}

} // namespace

ALMModelManager::ALMModelManager() = default;

// Under kARS larger values rank first. Without topN no keeper is made and n is stored unchecked.
ALMModelManager::ALMModelManager(const ALMConst_820::SelectCriterion& c, bool topN, int n)
    : fbTopN(topN), fN(n) {
    if (topN) {
        if (c == ALMConst_820::kARS)
            fbAscending = false;
        fN = ModelsKept(n);
        fpKeeper = std::make_unique<Keeper>(fN, fbAscending);
    }
}

// The keeper is copied deeply, so the two managers do not share models. The bounds are not copied;
// the copy starts with none.
ALMModelManager::ALMModelManager(const ALMModelManager& other)
    : fvModels(other.fvModels),
      fpKeeper(other.fpKeeper ? std::make_unique<Keeper>(*other.fpKeeper) : nullptr),
      fbTopN(other.fbTopN),
      fN(other.fN),
      fbAscending(other.fbAscending) {}

ALMModelManager& ALMModelManager::operator=(const ALMModelManager& other) {
    if (this != &other) {
        // Copying first and swapping afterwards leaves this manager unchanged if the copy throws.
        ALMModelManager copy(other);
        std::swap(fvModels, copy.fvModels);
        std::swap(fpKeeper, copy.fpKeeper);
        fbTopN = copy.fbTopN;
        fN = copy.fN;
        fbAscending = copy.fbAscending;
        // The bounds belonged to the models held before the assignment.
        fvBounds.clear();
    }
    return *this;
}

ALMModelManager::~ALMModelManager() = default;

// Gives the cached bound for a count, valid for one value of lastRanked. With 3 slots, count 4 and
// the same lastRanked, the cache grows to 5 slots and keeps the first 3; with another lastRanked
// all 5 are unset. A negative count uses slot 0. The reference holds only until the slots are next
// changed, as growth can move them.
double& ALMModelManager::ResetBoundSlot(int count, double lastRanked) {
    const std::size_t slot = static_cast<std::size_t>(count < 0 ? 0 : count);
    // The empty test matters after a clear, when fBoundsFor still has its earlier value and could
    // equal lastRanked.
    if (fvBounds.empty() || fBoundsFor != lastRanked) {
        fvBounds.assign(std::max(fvBounds.size(), slot + 1), kBoundUnset);
        fBoundsFor = lastRanked;
    } else if (slot >= fvBounds.size()) {
        fvBounds.resize(slot + 1, kBoundUnset);
    }
    return fvBounds[slot];
}

int ALMModelManager::AddModel(const ReVero_820::AkBitSet& effects,
                              const std::vector<double>& coefficients, double value, double r2,
                              const ALMANOVA& anova, const ReVero_820::AkBitSet& exclusion,
                              double second) {
    // A list refuses an effect set it already holds with -1, where the overload for a finished
    // record returns 0.
    if (fbTopN ? !fpKeeper : FindInList(effects) >= 0)
        return -1;
    ALMModelInfo record;
    record.SetEffects(effects);
    record.SetCoefficients(coefficients);
    record.SetCriterionValue(value);
    record.SetSecondValue(second);
    record.SetRSquare(r2);
    record.SetANOVA(anova);
    record.SetExclusionFlags(exclusion);
    // The flag must be set before the record reaches the keeper, where it decides how ties are
    // ordered.
    record.SetAscending(fbAscending);
    if (fbTopN) {
        fpKeeper->UpdateOneValue(value, std::move(record));
        return fpKeeper->GetCount();
    }
    fvModels.push_back(std::move(record));
    return static_cast<int>(fvModels.size());
}

// Stamps the caller's record with this manager's direction. The cast picks the const overload;
// without it the method would call itself.
int ALMModelManager::AddModel(ALMModelInfo& record) {
    record.SetAscending(fbAscending);
    return AddModel(static_cast<const ALMModelInfo&>(record));
}

// Applies the same tests as adding the record would, without adding it. The record is changed all
// the same: its direction is set.
bool ALMModelManager::WouldAdd(ALMModelInfo& record) const {
    record.SetAscending(fbAscending);
    if (!fbTopN)
        return FindInList(record.GetEffects()) < 0;
    return fpKeeper && fpKeeper->WouldKeep(record.GetCriterionValue(), record) && !KeeperHolds(record.GetEffects());
}

// Leaves the record's direction as the caller set it. In top-N mode the result is the number of
// models kept, whether or not this one was taken, so it does not tell if the record was added.
int ALMModelManager::AddModel(const ALMModelInfo& record) {
    if (fbTopN) {
        if (!fpKeeper)
            return -1;
        // The scan for an equal effect set only matters for a record the keeper would keep.
        if (fpKeeper->WouldKeep(record.GetCriterionValue(), record) && !KeeperHolds(record.GetEffects()))
            fpKeeper->UpdateOneValue(record.GetCriterionValue(), record);
        return fpKeeper->GetCount();
    }
    if (FindInList(record.GetEffects()) >= 0)
        return 0;
    fvModels.push_back(record);
    return static_cast<int>(fvModels.size());
}

// Searches the list alone, not the keeper.
bool ALMModelManager::HasModel(const ReVero_820::AkBitSet& effects) const {
    return FindInList(effects) >= 0;
}

ALMModelInfo* ALMModelManager::GetLastModel() {
    return const_cast<ALMModelInfo*>(static_cast<const ALMModelManager*>(this)->GetLastModel());
}

// For an empty list the index is -1, which gives a null pointer.
const ALMModelInfo* ALMModelManager::GetLastModel() const {
    return GetModelInfo(GetNModels() - 1);
}

// The keeper's best model is at index 0. A list takes its last model as the best, and an empty one
// gives -1.
int ALMModelManager::SelectBestModel() const {
    if (fbTopN)
        return GetNModels() > 0 ? 0 : -1;
    return static_cast<int>(fvModels.size()) - 1;
}

ALMModelInfo* ALMModelManager::GetModelInfo(int i) {
    return const_cast<ALMModelInfo*>(static_cast<const ALMModelManager*>(this)->GetModelInfo(i));
}

// The pointer leads into the manager's own storage, so adding a model to the list can make it
// dangle.
const ALMModelInfo* ALMModelManager::GetModelInfo(int i) const {
    if (fbTopN) {
        const Keeper::Pair* pair = fpKeeper ? fpKeeper->GetPair(i) : nullptr;
        return pair ? &pair->second : nullptr;
    }
    if (i < 0 || i >= static_cast<int>(fvModels.size()))
        return nullptr;
    return &fvModels[static_cast<std::size_t>(i)];
}

int ALMModelManager::GetNModels() const {
    if (fbTopN)
        return fpKeeper ? fpKeeper->GetCount() : 0;
    return static_cast<int>(fvModels.size());
}

// Can be called again on a manager already in top-N mode: the kept models are then ranked anew
// under the new size. The list itself is not emptied.
void ALMModelManager::SetForTopNModels(const ALMConst_820::SelectCriterion& c, int n) {
    fbTopN = true;
    fN = ModelsKept(n);
    if (c == ALMConst_820::kARS)
        fbAscending = false;
    // The bounds were found against the keeper that is being replaced.
    fvBounds.clear();

    // The old keeper is set aside first, because Reoffer checks and fills fpKeeper, which must
    // already be the new one.
    std::unique_ptr<Keeper> old = std::move(fpKeeper);
    fpKeeper = std::make_unique<Keeper>(fN, fbAscending);
    if (old) {
        for (const Keeper::Pair& pair : old->GetTopNValues())
            Reoffer(pair.first, pair.second);
    }
    for (const ALMModelInfo& model : fvModels)
        Reoffer(model.GetCriterionValue(), model);
}

void ALMModelManager::Reoffer(double value, const ALMModelInfo& model) {
    // The old keeper's models came from the list when the manager switched before: a model
    // already kept is not kept twice.
    if (KeeperHolds(model.GetEffects()))
        return;
    // The copy ranks by this manager's direction: a record that kept the old direction would
    // order ties against the keeper's own ranking.
    ALMModelInfo record(model);
    record.SetAscending(fbAscending);
    fpKeeper->UpdateOneValue(value, std::move(record));
}

// Returns the number of models offered, not the number added; an effect set already held is
// skipped by AddModel.
int ALMModelManager::Merge(const ALMModelManager& other) {
    const int count = other.GetNModels();
    for (int i = 0; i < count; ++i)
        AddModel(*other.GetModelInfo(i));
    return count;
}

void ALMModelManager::Sort() {
    // Called for its ordering, not its result. A list stays in the order of adding.
    if (fbTopN && fpKeeper)
        fpKeeper->GetTopNValues();
}

void ALMModelManager::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "Start display of ALMModelManager.");
    if (fbTopN) {
        if (fpKeeper) {
            for (const Keeper::Pair& pair : fpKeeper->GetTopNValues())
                pair.second.Display();
        }
    } else {
        for (const ALMModelInfo& model : fvModels)
            model.Display();
    }
    DisplayText(1L, "End display of ALMModelManager");
}

// Compares effect sets only, so models with equal effects but different values count as the same.
int ALMModelManager::FindInList(const ReVero_820::AkBitSet& effects) const {
    for (std::size_t i = 0; i < fvModels.size(); ++i) {
        if (fvModels[i].GetEffects() == effects)
            return static_cast<int>(i);
    }
    return -1;
}

// Needs an existing keeper; the callers make sure of it.
bool ALMModelManager::KeeperHolds(const ReVero_820::AkBitSet& effects) const {
    for (const Keeper::Pair& pair : fpKeeper->GetValues()) {
        if (pair.second.GetEffects() == effects)
            return true;
    }
    return false;
}

} // namespace AkALM_820
