/*
 * Collects warning statuses in two lists without duplicates and keeps a list of parameter values
 * for each error code. fParamIndex maps a code to a position in fvParams, and both grow together
 * in ParameterList and in the merge. Parameters are tied to the code alone, so they can be added
 * before the warning itself or without it.
 */
#include "statbase/core/AkWarnings.h"

#include <algorithm>
#include <utility>

namespace AkCommon_820 {

AkWarnings::~AkWarnings() = default;

void AkWarnings::AddUnique(std::vector<AkStatus>& list, const AkStatus& status) {
    if (std::find(list.begin(), list.end(), status) == list.end())
        list.push_back(status);
}

// Statuses that are not warnings are dropped silently; a destination other than the two named ones
// goes to both lists.
void AkWarnings::AddWarning(const AkStatus& status, Destination destination) {
    if (!status.IsWarning())
        return;
    switch (static_cast<int>(destination)) {
    case FIRST_LIST:
        AddUnique(fvFirst, status);
        break;
    case SECOND_LIST:
        AddUnique(fvSecond, status);
        break;
    default:
        AddUnique(fvFirst, status);
        AddUnique(fvSecond, status);
        break;
    }
}

void AkWarnings::AddWarnings(const std::vector<AkStatus>& statuses) {
    for (const AkStatus& s : statuses)
        AddWarning(s, FIRST_LIST);
}

// Takes a copy, so the parameter lists can be moved out of it without touching the caller's
// object.
void AkWarnings::AddWarnings(AkWarnings other) {
    for (const AkStatus& s : other.fvFirst)
        AddUnique(fvFirst, s);
    for (const AkStatus& s : other.fvSecond)
        AddUnique(fvSecond, s);
    // A code that already has parameters here keeps them; the other's are dropped.
    for (const auto& entry : other.fParamIndex) {
        if (fParamIndex.count(entry.first) != 0)
            continue;
        fvParams.push_back(std::move(other.fvParams[static_cast<size_t>(entry.second)]));
        fParamIndex[entry.first] = static_cast<int>(fvParams.size() - 1);
    }
}

// The returned reference lasts only until another code is added, because growing fvParams can move
// its elements; the stored indices stay valid.
std::vector<AkWarnings::AkParameterValue>& AkWarnings::ParameterList(long code) {
    auto it = fParamIndex.find(code);
    if (it != fParamIndex.end())
        return fvParams[static_cast<size_t>(it->second)];
    fvParams.emplace_back();
    fParamIndex[code] = static_cast<int>(fvParams.size() - 1);
    return fvParams.back();
}

bool AkWarnings::AddParameter(const AkStatus& status, int v) {
    AkParameterValue p;
    p.SetValue(v);
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::AddParameter(const AkStatus& status, double v) {
    AkParameterValue p;
    p.SetValue(v);
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::AddParameter(const AkStatus& status, std::string v) {
    AkParameterValue p;
    p.SetValue(std::move(v));
    ParameterList(status.GetErrorCode()).push_back(std::move(p));
    return true;
}

bool AkWarnings::HasParameter(const AkStatus& status) const {
    auto it = fParamIndex.find(status.GetErrorCode());
    return it != fParamIndex.end() && !fvParams[static_cast<size_t>(it->second)].empty();
}

// The result is a shared buffer that the next call overwrites, so copy it to keep it.
const std::vector<AkWarnings::AkParameterValue>& AkWarnings::GetParameters(const AkStatus& status) {
    auto it = fParamIndex.find(status.GetErrorCode());
    if (it == fParamIndex.end())
        fvResult.clear();
    else
        fvResult = fvParams[static_cast<size_t>(it->second)];
    return fvResult;
}

} // namespace AkCommon_820
