/*
 * Readies a design matrix row before it is filled: the effect values are sized to the requested
 * length and the scalars return to their defaults, missing for the response fields and neutral for
 * the weights and the offset.
 */
#include "genlinfit/GZLDesignMatrixRow.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;

void GZLDesignMatrixRow::Initialize(int n) {
    if (n > 0)
        effectValues.assign(static_cast<std::size_t>(n), 0.0);
    else
        effectValues.clear();
    InitializeScalars();
}

// resize leaves values already in the vector as they are and zeroes only elements it adds, so the
// caller must write each effect value before reading the row.
void GZLDesignMatrixRow::InitializeForOverwrite(int n) {
    effectValues.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    InitializeScalars();
}

void GZLDesignMatrixRow::InitializeScalars() {
    dependent = AkMV::Missing();
    events = AkMV::Missing();
    trials = AkMV::Missing();
    frequencyWeight = 1.0;
    omegaWeight = 1.0;
    offset = 0.0;
    invalid = false;
}

void GZLDesignMatrixRow::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLDesignMatrixRow display start");
    DisplayDV("Effect values", effectValues, false);
    DisplayD("Dependent", dependent);
    DisplayD("Events", events);
    DisplayD("Trials", trials);
    DisplayD("Frequency weight", frequencyWeight);
    DisplayD("Omega weight", omegaWeight);
    DisplayD("Offset", offset);
    DisplayText(1L, "GZLDesignMatrixRow display end");
}

} // namespace GZLM_NAMESPACE_800
