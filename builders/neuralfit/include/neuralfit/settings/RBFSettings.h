#ifndef NEURALFIT_RBFSETTINGS_H
#define NEURALFIT_RBFSETTINGS_H

#include "neuralfit/settings/NeuralSettings.h"

namespace AkXML_820 {
class AkVarList;
}

namespace AkNeural_820 {

class NNVarList;

/// The radial basis function network's settings: the overlap factor and the hidden-unit
/// range of its size search.
class RBFSettings : public NeuralSettings {
public:
    /// Bytes of the network's own part of its record.
    static constexpr int kOwnRecordBytes = 30;

    /// The values a reader fills: type 2, hidden activation 5, output activation 3, one data
    /// pass in expert selection.
    RBFSettings();
    RBFSettings(int inputs, const std::vector<int>& categories, int trainRecords);
    RBFSettings(const NNVarList& list, int trainRecords);
    RBFSettings(const AkXML_820::AkVarList& dictionary, int trainRecords);
    ~RBFSettings() override;

    /// Always stores into the one hidden layer, whatever the layer argument, and recomputes
    /// the weight count; -1 (nothing changed) when there is no hidden layer.
    int SetNumHiddenUnits(int units, int layer) override;
    /// The output layer is always Identity: every value is ignored.
    void SetActivFnOutputLayer(AkNNCommon_820::ActivationFunction /*f*/) override {}
    /// "RBFSet", its fields, the "NS" record; the weight count is read back as saved.
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out) const override;
    int ReadObjectXML(std::ifstream& in) override;
    void Display(std::ostream& out) const override;

    /// Overlap factor 1 + 0.1 x inputs, the weight count, the range 1 to -1, one data pass.
    void SetAll();
    /// Output units x hidden units, plus the biases unless the hidden activation is the
    /// normalized radial basis.
    void ComputeNWeights();

    double GetOverlapFactor() const { return fOverlapFactor; }
    void SetOverlapFactor(double v) { fOverlapFactor = v; }
    bool GetExpertOneDataPass() const { return fExpertOneDataPass; }
    void SetExpertOneDataPass(bool v) { fExpertOneDataPass = v; }
    int GetNWeights() const { return fNWeights; }
    int GetMinNHiddenUnits() const { return fMinNHiddenUnits; }
    int GetMaxNHiddenUnits() const { return fMaxNHiddenUnits; }
    void SetNHiddenUnitsRange(int min, int max) {
        fMinNHiddenUnits = min;
        fMaxNHiddenUnits = max;
    }

private:
    double fOverlapFactor;
    int fNWeights;
    int fMinNHiddenUnits;
    int fMaxNHiddenUnits;
    bool fExpertOneDataPass;
};

} // namespace AkNeural_820

#endif
