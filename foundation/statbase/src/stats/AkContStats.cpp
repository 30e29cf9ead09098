#include "statbase/stats/AkContStats.h"

#include "statbase/core/AkDisplay.h"

#include <vector>

namespace ReVero_820 {

using AkCommon_820::AkMV;

bool AkContStats::Update(double value, double frequencyWeight, double regressionWeight) {
    if (AkMV::IsMissing(value) || AkMV::IsMissing(frequencyWeight) || AkMV::IsMissing(regressionWeight))
        return false;
    if (AkMV::IsMissing(fMin) || fMin > value)
        fMin = value;
    if (AkMV::IsMissing(fMax) || fMax < value)
        fMax = value;
    const double f = frequencyWeight > 0.0 ? frequencyWeight : 1.0;
    fSumFreq += f;
    const double w = f * (regressionWeight > 0.0 ? regressionWeight : 1.0);
    const double wNew = fSumComposite + w;
    const double d = value - fMean;
    fSsq += d * d * fSumComposite * w / wNew;
    fMean += w * d / wNew;
    fSumComposite = wNew;
    return true;
}

bool AkContStats::Update(double value) {
    return Update(value, 1.0, 1.0);
}

void AkContStats::Pool(const AkContStats& other) {
    if (fSumFreq == 0.0) {
        if (other.fSumFreq != 0.0)
            *this = other;
        return;
    }
    if (other.fSumFreq == 0.0)
        return;
    if (other.fMin < fMin)
        fMin = other.fMin;
    if (other.fMax > fMax)
        fMax = other.fMax;
    const double w1 = fSumComposite;
    const double w2 = other.fSumComposite;
    const double w = w1 + w2;
    const double d = other.fMean - fMean;
    fSsq += other.fSsq + w1 * w2 * d * d / w;
    fMean += d * w2 / w;
    fSumFreq += other.fSumFreq;
    fSumComposite = w;
}

double AkContStats::GetMean() const {
    return fSumFreq != 0.0 ? fMean : AkMV::Missing();
}

double AkContStats::GetVariance() const {
    return fSumFreq > 1.0 ? fSsq / (fSumFreq - 1.0) : AkMV::Missing();
}

void AkContStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkContStats");
    DisplayDV("Min & max", std::vector<double>{fMin, fMax}, false);
    DisplayDV("Sum of freq. wgts, composite wgts", std::vector<double>{fSumFreq, fSumComposite}, false);
    DisplayD("Mean", fMean);
    DisplayD("SSQ", fSsq);
}

} // namespace ReVero_820
