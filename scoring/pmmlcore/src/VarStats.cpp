#include "pmmlcore/VarStats.h"

namespace AkVelmoraScore_820 {

VarStats::VarStats(const VarStats& other)
    : ScoreVarStats(other), fMin(other.fMin), fMax(other.fMax), fMean(other.fMean),
      fStddev(other.fStddev),
      fpReplacement(other.fpReplacement != nullptr ? other.fpReplacement->Clone() : nullptr) {}

VarStats& VarStats::operator=(const VarStats& other) {
    if (this != &other) {
        fMin = other.fMin;
        fMax = other.fMax;
        fMean = other.fMean;
        fStddev = other.fStddev;
        SetMissingReplacement(other.fpReplacement);
    }
    return *this;
}

VarStats::~VarStats() { delete fpReplacement; }

ScoreVarStats* VarStats::Clone() const { return new VarStats(*this); }

void VarStats::SetMissingReplacement(const ScoreValue* value) {
    // Clone before deleting: value may be the replacement held now.
    ScoreValue* copy = value != nullptr ? value->Clone() : nullptr;
    delete fpReplacement;
    fpReplacement = copy;
}

} // namespace AkVelmoraScore_820
