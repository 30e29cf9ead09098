/*
 * Holds the parameters of a tree-growing run in a small class hierarchy. The base keeps what the
 * algorithms have in common and receives the algorithm type from the derived constructor; the
 * C&RT, CHAID and QUEST classes add their own values. Setters store what they are given without a
 * range check, and nested settings are changed in place through the references the getters return.
 * Code that knows only the base can copy a settings object with Clone and ask for its type and
 * surrogate limit.
 */
#ifndef TREESETTINGS_ALGSETTINGS_H
#define TREESETTINGS_ALGSETTINGS_H

#include "treesettings/CoreSettings.h"
#include "treesettings/PriorsImp.h"
#include "treesettings/Specs.h"
#include "treesettings/TreeTypes.h"

namespace tree_800 {

// The settings of one tree-growing run. The algorithm type is fixed by the class: C&RT
// regression 0 and classification 1, CHAID regression 2 and classification 3, QUEST 4.
class AlgSettings {
public:
    // Virtual, because a copy from Clone is held and deleted through a base pointer.
    virtual ~AlgSettings() = default;
    // A copy of the same class (caller owns).
    virtual AlgSettings* Clone() const = 0;

    // There is no setter: the type tells a reader which derived class it holds, for example 4 for
    // QuestSettingsImp.
    AlgorithmType GetAlgorithmType() const { return fType; }
    int GetMaxCompetitors() const { return fMaxCompetitors; }
    void SetMaxCompetitors(int n) { fMaxCompetitors = n; }
    int GetMaxCategories() const { return fMaxCategories; }
    void SetMaxCategories(int n) { fMaxCategories = n; }
    // The maximum number of surrogates; 0 for algorithms without surrogates.
    virtual int GetMaxSurrogates() const { return 0; }

    // Returns the member itself, so a change through the reference takes effect at once. The
    // reference is valid only as long as the settings object.
    CoreSettings& GetCoreSettings() { return fCore; }
    const CoreSettings& GetCoreSettings() const { return fCore; }
    // Replaces the core settings as a whole; references obtained earlier still point to the same
    // member and then see the new values.
    void SetCoreSettings(const CoreSettings& core) { fCore = core; }
    ValidationSpec& GetValidationSpec() { return fValidation; }
    const ValidationSpec& GetValidationSpec() const { return fValidation; }
    StopRule& GetStopRule() { return fStopRule; }
    const StopRule& GetStopRule() const { return fStopRule; }

protected:
    explicit AlgSettings(AlgorithmType type) : fType(type) {}
    // Copying is protected, so code that holds only an AlgSettings cannot copy or assign it and
    // lose the derived part. The public way to a full copy is Clone.
    AlgSettings(const AlgSettings&) = default;
    AlgSettings& operator=(const AlgSettings&) = default;

private:
    AlgorithmType fType;
    int fMaxCompetitors = 5;
    int fMaxCategories = 1000;
    CoreSettings fCore;
    ValidationSpec fValidation;
    StopRule fStopRule;
};

// C&RT: surrogates and pruning.
class CartSettings : public AlgSettings {
public:
    // Replaces the base answer of 0, so code that sees only an AlgSettings gets the C&RT limit, 5
    // by default.
    int GetMaxSurrogates() const override { return fMaxSurrogates; }
    void SetMaxSurrogates(int n) { fMaxSurrogates = n; }
    PruningSpec& GetPruningSpec() { return fPruning; }
    const PruningSpec& GetPruningSpec() const { return fPruning; }

protected:
    // Protected, so that objects are made only through a class that supplies a C&RT type.
    explicit CartSettings(AlgorithmType type) : AlgSettings(type) {}

private:
    int fMaxSurrogates = 5;
    PruningSpec fPruning;
};

// C&RT for a categorical target: split criterion, costs and priors.
class CCartSettings : public CartSettings {
public:
    CCartSettings() : CartSettings(kCartClassification) {}
    // The copy constructor takes the inherited settings along with the criterion, costs and
    // priors. A class derived from this one needs its own override, or its Clone would return a
    // plain CCartSettings.
    AlgSettings* Clone() const override { return new CCartSettings(*this); }

    CartSplitCriteria GetSplitCriteria() const { return fCriteria; }
    void SetSplitCriteria(CartSplitCriteria c) { fCriteria = c; }
    CostImp& GetCost() { return fCost; }
    const CostImp& GetCost() const { return fCost; }
    PriorsImp& GetPriors() { return fPriors; }
    const PriorsImp& GetPriors() const { return fPriors; }

private:
    CartSplitCriteria fCriteria = kGini;
    CostImp fCost;
    PriorsImp fPriors;
};
using CCartSettingsImp = CCartSettings;

// C&RT for a scale target.
class RCartSettings : public CartSettings {
public:
    // Adds no fields of its own: costs, priors and the split criterion exist only in the
    // classification class.
    RCartSettings() : CartSettings(kCartRegression) {}
    AlgSettings* Clone() const override { return new RCartSettings(*this); }
};
using RCartSettingsImp = RCartSettings;

// CHAID and exhaustive CHAID: merging, splitting and the chi-square statistic.
class ChaidSettings : public AlgSettings {
public:
    double GetMergeLevel() const { return fMergeLevel; }
    void SetMergeLevel(double x) { fMergeLevel = x; }
    double GetSplitLevel() const { return fSplitLevel; }
    void SetSplitLevel(double x) { fSplitLevel = x; }
    // This level is independent of the split-merge flag: setting it does not turn the flag on, and
    // the flag starts as false.
    double GetSplitMergeLevel() const { return fSplitMergeLevel; }
    void SetSplitMergeLevel(double x) { fSplitMergeLevel = x; }
    // 0 CHAID, 1 exhaustive CHAID.
    int GetSplitMergeMethod() const { return fMethod; }
    // Kept as a plain int, so a value other than 0 and 1 is stored too.
    void SetSplitMergeMethod(int m) { fMethod = m; }
    bool GetSplitMergeFlag() const { return fSplitMerge; }
    void SetSplitMergeFlag(bool on) { fSplitMerge = on; }
    // On by default, unlike the split-merge flag.
    bool GetBonferroniFlag() const { return fBonferroni; }
    void SetBonferroniFlag(bool on) { fBonferroni = on; }
    // 0 Pearson, 1 likelihood ratio.
    int GetChiSquareKind() const { return fChiSquare; }
    void SetChiSquareKind(int k) { fChiSquare = k; }
    double GetTolerance() const { return fTolerance; }
    void SetTolerance(double x) { fTolerance = x; }
    int GetMaxIterations() const { return fMaxIterations; }
    void SetMaxIterations(int n) { fMaxIterations = n; }
    ScoresImp& GetScores() { return fScores; }
    const ScoresImp& GetScores() const { return fScores; }

protected:
    // Takes the type from the derived class: 3 for classification, 2 for regression.
    explicit ChaidSettings(AlgorithmType type) : AlgSettings(type) {}

private:
    double fMergeLevel = 0.05;
    double fSplitLevel = 0.05;
    double fSplitMergeLevel = 0.05;
    int fMethod = 0;
    bool fSplitMerge = false;
    bool fBonferroni = true;
    int fChiSquare = 0;
    double fTolerance = 0.001;
    int fMaxIterations = 100;
    ScoresImp fScores;
};

// CHAID for a categorical target: adds costs and priors to the common CHAID settings.
class CChaidSettingsImp : public ChaidSettings {
public:
    CChaidSettingsImp() : ChaidSettings(kChaidClassification) {}
    // Default CHAID settings over the given core settings.
    explicit CChaidSettingsImp(const CoreSettings& core) : ChaidSettings(kChaidClassification) {
        // The core settings are a private member of the base, so they cannot go in the initialiser
        // list and are set here. The other values keep their defaults, such as 0.05 for the merge
        // level.
        SetCoreSettings(core);
    }
    AlgSettings* Clone() const override { return new CChaidSettingsImp(*this); }

    CostImp& GetCost() { return fCost; }
    const CostImp& GetCost() const { return fCost; }
    // Returns a pointer, while the C&RT and QUEST classes return a reference. It is never null and
    // points into this object, so the caller must not delete it.
    PriorsImp* GetPriors() { return &fPriors; }
    const PriorsImp* GetPriors() const { return &fPriors; }

private:
    CostImp fCost;
    PriorsImp fPriors;
};

// CHAID for a scale target; it has neither costs nor priors, so code that needs them must check
// the type first.
class RChaidSettingsImp : public ChaidSettings {
public:
    RChaidSettingsImp() : ChaidSettings(kChaidRegression) {}
    // Explicit, so a CoreSettings is not silently turned into a full settings object when passed
    // as an argument.
    explicit RChaidSettingsImp(const CoreSettings& core) : ChaidSettings(kChaidRegression) { SetCoreSettings(core); }
    AlgSettings* Clone() const override { return new RChaidSettingsImp(*this); }
};

// QUEST: the significance level of predictor selection, surrogates, pruning, costs and priors.
class QuestSettingsImp : public AlgSettings {
public:
    QuestSettingsImp() : AlgSettings(kQuest) {}
    AlgSettings* Clone() const override { return new QuestSettingsImp(*this); }

    double GetAlpha() const { return fAlpha; }
    void SetAlpha(double x) { fAlpha = x; }
    // QUEST does not derive from CartSettings, so it has its own surrogate limit and pruning
    // settings; a cast to CartSettings to reach them would be wrong.
    int GetMaxSurrogates() const override { return fMaxSurrogates; }
    void SetMaxSurrogates(int n) { fMaxSurrogates = n; }
    // The largest number of categories of a nominal predictor whose surrogate split is searched.
    int GetNomSurrogateCategoryLimit() const { return fNomSurrogateCategoryLimit; }
    // Separate from GetMaxCategories in the base, whose default is 1000 against 15 here; changing
    // one leaves the other as it is.
    void SetNomSurrogateCategoryLimit(int n) { fNomSurrogateCategoryLimit = n; }
    PruningSpec& GetPruningSpec() { return fPruning; }
    const PruningSpec& GetPruningSpec() const { return fPruning; }
    CostImp& GetCost() { return fCost; }
    const CostImp& GetCost() const { return fCost; }
    PriorsImp& GetPriors() { return fPriors; }
    const PriorsImp& GetPriors() const { return fPriors; }

private:
    double fAlpha = 0.05;
    int fMaxSurrogates = 5;
    int fNomSurrogateCategoryLimit = 15;
    PruningSpec fPruning;
    CostImp fCost;
    PriorsImp fPriors;
};

} // namespace tree_800

#endif
