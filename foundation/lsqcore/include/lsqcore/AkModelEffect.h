#ifndef LSQCORE_AKMODELEFFECT_H
#define LSQCORE_AKMODELEFFECT_H

#include <vector>

namespace ReVero_820 {

// One term of a model (intercept, main effect, interaction, nested term, covariate power,
// factor-by-covariate term) stated over a fixed variable list: a number of factor slots followed
// by a number of covariate slots. Every effect of one model has the same variable list.
//
// A factor slot holds -1 when the factor is absent from the effect, else its nesting level
// (0 or more; the factor added last sits at level 0). A covariate slot holds 0 when the covariate
// is absent, else its power. An effect with no factor and no covariate is the intercept.
class AkModelEffect {
public:
    AkModelEffect();
    // Copies the variable list (null: an empty one); every factor slot -1, every covariate slot
    // 0, all counts 0. Negative slot counts count as 0.
    AkModelEffect(int nFactorSlots, int nCovariateSlots, const std::vector<int>* variableIndices);

    // New slot counts and variable list; the slot values are resized to the new slot count, new
    // factor slots -1 and new covariate slots 0, existing ones kept. The counts stay.
    void Setup(int nFactorSlots, int nCovariateSlots, const std::vector<int>* variableIndices);
    // Every factor slot -1, every covariate slot 0; counts, nesting depth and the parentheses
    // flag cleared. The variable lists stay.
    void Reset();

    // Puts the factor into the effect at level 0. With `deeper`, every factor already present
    // moves one level out first and the nesting depth grows. False, changing nothing, when the
    // variable is no factor slot or is already present.
    bool AddNewFactor(int variable, bool deeper);
    // Raises the covariate's power by one and answers the new power; -1, changing nothing,
    // when the variable is no covariate slot.
    int AddCovariate(int variable);

    int GetNFactors() const { return fNFactors; }
    int GetNCovariates() const { return fNCovariates; }
    int GetNModelFactors() const { return fNFactorSlots; }
    int GetNModelCovariates() const { return fNCovariateSlots; }
    int GetNLevels() const { return fNLevels; }
    // Variable indices of the factors in use, in slot order, and their nesting levels.
    std::vector<int> GetFactors() const;
    std::vector<int> GetFactorLevels() const;
    // Variable indices of the covariates in use (power > 0), in slot order, and their powers.
    std::vector<int> GetCovariates() const;
    std::vector<int> GetCovMultiplicities() const;
    // Sum of all covariate powers.
    int GetNCovariateMult() const;
    // The power of that covariate slot (0 when absent); -1 when the variable is no covariate slot.
    int GetCovariateMult(int variable) const;
    // The nesting level of that factor slot; -1 when absent or when the variable is no factor slot.
    int ContainsFactor(int variable) const;
    bool IsIntercept() const { return fNFactors == 0 && fNCovariates == 0; }
    // The slot values.
    const std::vector<int>& GetModelEffect() const { return fvSlotValues; }
    // The variable list (never null).
    const std::vector<int>* GetVarIndices() const { return &fvVarIndices; }
    // Replaces the variable list (null: an empty one).
    void SetVarIndices(const std::vector<int>* variableIndices);
    std::vector<int> GetVarsIndicesForTheEffectInSetting() const { return fvSettingVarIndices; }
    void SetVarsIndicesForTheEffectInSetting(const std::vector<int>& indices) { fvSettingVarIndices = indices; }
    bool GetFactorsInParens() const { return fbFactorsInParens; }
    void SetFactorsInParens(bool inParens) { fbFactorsInParens = inParens; }

    // False, with an emptied list, when the effect has a factor or no covariate; otherwise true
    // and the list holds every covariate in use repeated by its power, in slot order.
    bool IsCovariateEffect(std::vector<int>& covariates) const;

    // The position of value among list[first] .. list[first + count - 1], never reading beyond
    // the end of the list; -1 when absent.
    static int FindInVector(const std::vector<int>& list, int first, int count, int value);

    // Removes, from the last slot to the first, every slot whose bit is false and lowers the
    // matching slot count. The variable list and the counts are left for the caller. True when
    // every removed slot was unused. A mask shorter than the slot list keeps the slots it does
    // not cover.
    bool ApplyMask(const std::vector<bool>& keep);

    bool operator==(const AkModelEffect& other) const;
    bool operator!=(const AkModelEffect& other) const { return !(*this == other); }
    // Fewer factors than `other`, the same covariates with the same powers, the same slots and
    // variable list, and every factor of this effect in use in `other`.
    bool IsContainedIn(const AkModelEffect& other) const;

    // One bit per slot of the first effect: set when some effect uses that slot. Empty for an
    // empty list.
    static std::vector<bool> CheckVariableUse(const std::vector<AkModelEffect>& effects);
    // The distinct factor and covariate variables used by the effects, in order of first use,
    // read over the first effect's variable list. An empty list leaves both outputs alone.
    static void GetUsedVariables(const std::vector<AkModelEffect>& effects, std::vector<int>& factors,
                                 std::vector<int>& covariates);

    void Display() const;

private:
    // The variable of slot i, -1 when the variable list is too short.
    int SlotVariable(int i) const;
    int NSlots() const { return fNFactorSlots + fNCovariateSlots; }

    std::vector<int> fvVarIndices;
    std::vector<int> fvSlotValues;
    int fNFactorSlots;
    int fNCovariateSlots;
    int fNFactors;
    int fNCovariates;
    int fNLevels;
    bool fbFactorsInParens;
    std::vector<int> fvSettingVarIndices;
};

} // namespace ReVero_820

#endif
