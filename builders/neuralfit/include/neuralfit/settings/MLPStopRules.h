#ifndef NEURALFIT_MLPSTOPRULES_H
#define NEURALFIT_MLPSTOPRULES_H

#include "neuralfit/settings/INNStopRules.h"

namespace AkNeural_820 {

/// The stopping thresholds of a multilayer perceptron's training: elapsed time, data passes,
/// relative change of the error, error ratio, gradient norm, accuracy, and the time budget of
/// architecture selection. Embedded by value in MLPSettings. No setter checks its value.
class MLPStopRules : public INNStopRules {
public:
    static constexpr double kDefaultMinRelativeChangeError = 1e-4;
    static constexpr double kDefaultMinErrorRatio = 0.001;
    static constexpr double kDefaultGradientNormLimit = 1e-6;
    static constexpr double kDefaultAccuracy = 100.0;  // percent
    static constexpr int kDefaultMaxNDataPasses = 100;
    static constexpr int kDefaultMaxNStepsTrackError = 5;
    static constexpr double kDefaultMaxTime = 600.0;  // seconds
    static constexpr double kDefaultTimeForExpertArch = 600.0;  // seconds
    /// Bytes of the binary record.
    static constexpr int kRecordBytes = 70;
    /// Indentation depth of the savexml object, nested in "MLPSettings".
    static constexpr int kXMLDepth = 2;

    /// The defaults.
    MLPStopRules();

    /// Restores the defaults, the user flag of the maximum data passes included.
    void SetDefaults();

    double GetMinRelativeChangeError() const { return fMinRelativeChangeError; }
    void SetMinRelativeChangeError(double v) { fMinRelativeChangeError = v; }
    double GetMinErrorRatio() const { return fMinErrorRatio; }
    void SetMinErrorRatio(double v) { fMinErrorRatio = v; }
    double GetGradientNormLimit() const { return fGradientNormLimit; }
    void SetGradientNormLimit(double v) { fGradientNormLimit = v; }
    double GetAccuracy() const { return fAccuracy; }
    void SetAccuracy(double v) { fAccuracy = v; }
    int GetMaxNDataPasses() const { return fMaxNDataPasses; }
    /// Also marks the maximum as set by the user.
    void SetMaxNDataPasses(int v) {
        fMaxNDataPasses = v;
        fUserSetMaxNDataPasses = true;
    }
    int GetMaxNStepsTrackError() const { return fMaxNStepsTrackError; }
    void SetMaxNStepsTrackError(int v) { fMaxNStepsTrackError = v; }
    double GetMaxTime() const { return fMaxTime; }
    void SetMaxTime(double v) { fMaxTime = v; }
    bool GetCheckTrainErrVerifyingCycle() const { return fCheckTrainErrVerifyingCycle; }
    void SetCheckTrainErrVerifyingCycle(bool v) { fCheckTrainErrVerifyingCycle = v; }
    double GetTimeForExpertArch() const { return fTimeForExpertArch; }
    void SetTimeForExpertArch(double v) { fTimeForExpertArch = v; }

    /// All ten fields equal (doubles compared exactly), the user flag included.
    bool operator==(const MLPStopRules& other) const;

    /// "MLPStR" and the fields; 70.
    int WriteObject(std::fstream& out) const override;
    /// 70; a wrong tag throws before a field is read.
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display(std::ostream& out) const override;

private:
    // The perceptron settings keep the default maximum of data passes in step with the weight
    // count while the user has not set it, without marking it as the user's.
    friend class MLPSettings;
    // The nine values other than the user flag, from the other rules.
    void CopyValues(const MLPStopRules& other);

    double fMinRelativeChangeError;
    double fMinErrorRatio;
    double fGradientNormLimit;
    double fAccuracy;
    int fMaxNDataPasses;
    int fMaxNStepsTrackError;
    bool fUserSetMaxNDataPasses;
    double fMaxTime;
    bool fCheckTrainErrVerifyingCycle;
    double fTimeForExpertArch;
};

} // namespace AkNeural_820

#endif
