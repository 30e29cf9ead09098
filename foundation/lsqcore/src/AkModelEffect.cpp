#include "lsqcore/AkModelEffect.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace ReVero_820 {

using namespace AkDisplay_820;

AkModelEffect::AkModelEffect()
    : fNFactorSlots(0), fNCovariateSlots(0), fNFactors(0), fNCovariates(0), fNLevels(0), fbFactorsInParens(false) {}

AkModelEffect::AkModelEffect(int nFactorSlots, int nCovariateSlots, const std::vector<int>* variableIndices)
    : fNFactorSlots(std::max(nFactorSlots, 0)),
      fNCovariateSlots(std::max(nCovariateSlots, 0)),
      fNFactors(0),
      fNCovariates(0),
      fNLevels(0),
      fbFactorsInParens(false) {
    if (variableIndices != nullptr)
        fvVarIndices = *variableIndices;
    fvSlotValues.assign(NSlots(), 0);
    std::fill(fvSlotValues.begin(), fvSlotValues.begin() + fNFactorSlots, -1);
}

void AkModelEffect::Setup(int nFactorSlots, int nCovariateSlots, const std::vector<int>* variableIndices) {
    fNFactorSlots = std::max(nFactorSlots, 0);
    fNCovariateSlots = std::max(nCovariateSlots, 0);
    SetVarIndices(variableIndices);
    const int oldSize = static_cast<int>(fvSlotValues.size());
    fvSlotValues.resize(NSlots());
    for (int i = oldSize; i < NSlots(); ++i)
        fvSlotValues[i] = i < fNFactorSlots ? -1 : 0;
}

void AkModelEffect::Reset() {
    for (int i = 0; i < NSlots(); ++i)
        fvSlotValues[i] = i < fNFactorSlots ? -1 : 0;
    fNFactors = 0;
    fNCovariates = 0;
    fNLevels = 0;
    fbFactorsInParens = false;
}

void AkModelEffect::SetVarIndices(const std::vector<int>* variableIndices) {
    if (variableIndices == nullptr)
        fvVarIndices.clear();
    else if (variableIndices != &fvVarIndices)
        fvVarIndices = *variableIndices;
}

int AkModelEffect::SlotVariable(int i) const {
    return i >= 0 && i < static_cast<int>(fvVarIndices.size()) ? fvVarIndices[i] : -1;
}

int AkModelEffect::FindInVector(const std::vector<int>& list, int first, int count, int value) {
    if (first < 0 || count <= 0)
        return -1;
    const long long end = std::min<long long>(static_cast<long long>(first) + count, list.size());
    for (long long i = first; i < end; ++i) {
        if (list[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

bool AkModelEffect::AddNewFactor(int variable, bool deeper) {
    const int slot = FindInVector(fvVarIndices, 0, fNFactorSlots, variable);
    if (slot < 0 || fvSlotValues[slot] != -1)
        return false;
    if (deeper) {
        for (int i = 0; i < fNFactorSlots; ++i) {
            if (fvSlotValues[i] >= 0)
                ++fvSlotValues[i];
        }
        ++fNLevels;
    }
    fvSlotValues[slot] = 0;
    if (fNFactors == 0)
        fNLevels = 1;
    ++fNFactors;
    return true;
}

int AkModelEffect::AddCovariate(int variable) {
    const int slot = FindInVector(fvVarIndices, fNFactorSlots, fNCovariateSlots, variable);
    if (slot < 0)
        return -1;
    if (fvSlotValues[slot] == 0)
        ++fNCovariates;
    return ++fvSlotValues[slot];
}

std::vector<int> AkModelEffect::GetFactors() const {
    std::vector<int> out;
    out.reserve(fNFactors);
    for (int i = 0; i < fNFactorSlots; ++i) {
        if (fvSlotValues[i] >= 0)
            out.push_back(SlotVariable(i));
    }
    return out;
}

std::vector<int> AkModelEffect::GetFactorLevels() const {
    std::vector<int> out;
    out.reserve(fNFactors);
    for (int i = 0; i < fNFactorSlots; ++i) {
        if (fvSlotValues[i] >= 0)
            out.push_back(fvSlotValues[i]);
    }
    return out;
}

std::vector<int> AkModelEffect::GetCovariates() const {
    std::vector<int> out;
    out.reserve(fNCovariates);
    for (int i = fNFactorSlots; i < NSlots(); ++i) {
        if (fvSlotValues[i] > 0)
            out.push_back(SlotVariable(i));
    }
    return out;
}

std::vector<int> AkModelEffect::GetCovMultiplicities() const {
    std::vector<int> out;
    out.reserve(fNCovariates);
    for (int i = fNFactorSlots; i < NSlots(); ++i) {
        if (fvSlotValues[i] > 0)
            out.push_back(fvSlotValues[i]);
    }
    return out;
}

int AkModelEffect::GetNCovariateMult() const {
    int sum = 0;
    for (int i = fNFactorSlots; i < NSlots(); ++i)
        sum += fvSlotValues[i];
    return sum;
}

int AkModelEffect::GetCovariateMult(int variable) const {
    const int slot = FindInVector(fvVarIndices, fNFactorSlots, fNCovariateSlots, variable);
    return slot < 0 ? -1 : fvSlotValues[slot];
}

int AkModelEffect::ContainsFactor(int variable) const {
    const int slot = FindInVector(fvVarIndices, 0, fNFactorSlots, variable);
    return slot < 0 ? -1 : fvSlotValues[slot];
}

bool AkModelEffect::IsCovariateEffect(std::vector<int>& covariates) const {
    covariates.clear();
    if (fNFactors > 0 || fNCovariates == 0)
        return false;
    for (int i = fNFactorSlots; i < NSlots(); ++i) {
        for (int k = 0; k < fvSlotValues[i]; ++k)
            covariates.push_back(SlotVariable(i));
    }
    return true;
}

bool AkModelEffect::ApplyMask(const std::vector<bool>& keep) {
    bool allUnused = true;
    for (int i = NSlots() - 1; i >= 0; --i) {
        if (i >= static_cast<int>(keep.size()) || keep[i])
            continue;
        const bool isFactorSlot = i < fNFactorSlots;
        if (isFactorSlot ? fvSlotValues[i] != -1 : fvSlotValues[i] != 0)
            allUnused = false;
        fvSlotValues.erase(fvSlotValues.begin() + i);
        if (isFactorSlot)
            --fNFactorSlots;
        else
            --fNCovariateSlots;
    }
    return allUnused;
}

bool AkModelEffect::operator==(const AkModelEffect& other) const {
    if (fNFactors != other.fNFactors || fNCovariates != other.fNCovariates || fNFactorSlots != other.fNFactorSlots ||
        fNCovariateSlots != other.fNCovariateSlots || fNLevels != other.fNLevels)
        return false;
    if (fvVarIndices != other.fvVarIndices)
        return false;
    if (fvSlotValues.size() != other.fvSlotValues.size())
        return false;
    if (fbFactorsInParens != other.fbFactorsInParens)
        return false;
    return fvSlotValues == other.fvSlotValues;
}

bool AkModelEffect::IsContainedIn(const AkModelEffect& other) const {
    if (fNFactors >= other.fNFactors || fNCovariates != other.fNCovariates || fNFactorSlots != other.fNFactorSlots ||
        fNCovariateSlots != other.fNCovariateSlots || fvVarIndices != other.fvVarIndices ||
        fvSlotValues.size() != other.fvSlotValues.size())
        return false;
    for (int i = 0; i < fNFactorSlots; ++i) {
        if (fvSlotValues[i] >= 0 && other.fvSlotValues[i] < 0)
            return false;
    }
    for (int i = fNFactorSlots; i < NSlots(); ++i) {
        if (fvSlotValues[i] != other.fvSlotValues[i])
            return false;
    }
    return true;
}

std::vector<bool> AkModelEffect::CheckVariableUse(const std::vector<AkModelEffect>& effects) {
    if (effects.empty())
        return {};
    const int nFactorSlots = effects.front().fNFactorSlots;
    const int nSlots = effects.front().NSlots();
    std::vector<bool> used(nSlots, false);
    for (const AkModelEffect& e : effects) {
        const int n = std::min(nSlots, static_cast<int>(e.fvSlotValues.size()));
        for (int i = 0; i < n; ++i) {
            if (i < nFactorSlots ? e.fvSlotValues[i] >= 0 : e.fvSlotValues[i] > 0)
                used[i] = true;
        }
    }
    return used;
}

void AkModelEffect::GetUsedVariables(const std::vector<AkModelEffect>& effects, std::vector<int>& factors,
                                     std::vector<int>& covariates) {
    if (effects.empty())
        return;
    factors.clear();
    covariates.clear();
    const AkModelEffect& first = effects.front();
    const int nFactorSlots = first.fNFactorSlots;
    const int nSlots = first.NSlots();
    for (const AkModelEffect& e : effects) {
        const int n = std::min(nSlots, static_cast<int>(e.fvSlotValues.size()));
        for (int i = 0; i < n; ++i) {
            const bool isFactor = i < nFactorSlots;
            if (isFactor ? e.fvSlotValues[i] < 0 : e.fvSlotValues[i] <= 0)
                continue;
            const int variable = first.SlotVariable(i);
            std::vector<int>& out = isFactor ? factors : covariates;
            if (std::find(out.begin(), out.end(), variable) == out.end())
                out.push_back(variable);
        }
    }
}

void AkModelEffect::Display() const {
    DisplayText(1L, "Begin AkModelEffect object display.");
    DisplayI("Factors in model", fNFactorSlots);
    DisplayI("Factors in effect", fNFactors);
    DisplayI("Nesting levels", fNLevels);
    DisplayI("Covariates in model", fNCovariateSlots);
    DisplayB("Factor after Covariates in ()?", fbFactorsInParens);
    DisplayI("Covariates in effect", fNCovariates);
    DisplayIV("The main vector", fvSlotValues);
    DisplayText(1L, "End AkModelEffect object display.");
}

} // namespace ReVero_820
