#ifndef KNNFIT_KNNVALIDATEINPUT_H
#define KNNFIT_KNNVALIDATEINPUT_H

#include "statbase/core/AkStatus.h"

namespace KNN_800 {

class KNNDataPreparation;
class KNNSettings;

/// The checks of the stored training cases, run once after reading. May lower the settings'
/// K values to the number of cases minus one.
class KNNValidateInput {
public:
    /// Over the data preparation and the settings it was made with (the K values may change).
    KNNValidateInput(const KNNDataPreparation& preparation, KNNSettings& settings);
    virtual ~KNNValidateInput() = default;

    /// Errors 200004 (no case), 200058 (one case), 200034 (an empty V-fold group, only with
    /// automatic K and no feature selection), 200035 (a constant feature); warnings 200069
    /// (largest K lowered) and 200070 (fixed K lowered), also added to the warning list.
    AkCommon_820::AkStatus ValidatePreparedData();
    virtual AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    virtual void Display() const {}

private:
    const KNNDataPreparation* fpPreparation;
    KNNSettings* fpSettings;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif
