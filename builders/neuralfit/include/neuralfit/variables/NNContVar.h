#ifndef NEURALFIT_NNCONTVAR_H
#define NEURALFIT_NNCONTVAR_H

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/variables/INNVariable.h"
#include "neuralfit/variables/NNLinearEncoder.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <string>

namespace AkNeural_820 {

/// A continuous field: one unit, its statistics (mean, variance, range), the correction that
/// widens an output's encoded range, and a linear encoder.
class NNContVar : public INNVariable {
public:
    /// Stores the values and gives the field the identity encoder over min to max.
    NNContVar(const std::string& name, const std::string& label, double min, double max, double mean,
              double variance, VariableRole role, VariableStorage storage, double correction);
    NNContVar(const NNContVar& other);
    NNContVar& operator=(const NNContVar& other) = delete;
    ~NNContVar() override;

    MeasureLevel GetMeasureLevel() const override { return ContinuousLevel; }
    std::string GetVariableName() const override { return fName; }
    std::string GetVariableLabel() const override { return fLabel; }
    void SetVariableLabel(const std::string& label) override { fLabel = label; }
    int GetNumberOfCategories() const override { return 1; }
    VariableRole GetVariableRole() const override { return fRole; }
    void SetVariableRole(VariableRole role) override { fRole = role; }
    VariableStorage GetVariableStorage() const override { return fStorage; }
    void SetVariableStorage(VariableStorage storage) override { fStorage = storage; }
    int UpdateNumberOfCategories() override { return 1; }
    bool SetUserMissingInfo(INNUserMissing* definition) override;
    const INNUserMissing* GetUserMissingInfo() const override;
    INNUserMissing* GetUserMissingInfo() override;
    void SetMissingValueReplacement(const std::string& text) override;
    const std::string* GetMissingValueReplacement() const override;
    INNVariable* Clone() const override;
    const INNEncoder* GetEncoder() const override { return fpEncoder.get(); }
    INNEncoder* GetEncoder() override { return fpEncoder.get(); }
    /// 2 for a negative variance or min > max; 1 for variance 0 or min = max; else 0.
    int GetVarStatus() override;
    /// "COVR": name, label, role, storage, mean, variance, min, max, correction, encoder type
    /// (0 or 1) and the encoder's record; 64 bytes plus the texts and the encoder.
    int WriteObject(std::fstream& out) const override;
    /// An encoder type other than 0 or 1 writes "Wrong encoder type in NNContVar!" to the
    /// standard output stream, leaves the field without encoder and throws IOException.
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;
    void SetFieldFormatElement(AkXML_820::XMLElement* element) override { fpFieldFormat.reset(element); }
    const AkXML_820::XMLElement* GetFieldFormatElement() const override { return fpFieldFormat.get(); }
    AkXML_820::XMLElement* GetFieldFormatElement() override { return fpFieldFormat.get(); }

    double GetMean() const { return fMean; }
    void SetMean(double mean) { fMean = mean; }
    double GetVariance() const { return fVariance; }
    void SetVariance(double variance) { fVariance = variance; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    void SetMinMax(double min, double max) {
        fMin = min;
        fMax = max;
    }
    double GetCorrection() const { return fCorrection; }
    void SetCorrection(double correction) { fCorrection = correction; }
    /// Rebuilds the encoder for the standardization, keeping its user-missing definition;
    /// false (encoder kept) for a z-score without positive variance or a range form without
    /// min < max.
    bool SetupEncoder(AkNNCommon_820::Standardization standardization);

private:

    std::string fName;
    std::string fLabel;
    VariableRole fRole;
    VariableStorage fStorage;
    double fMean;
    double fVariance;
    double fMin;
    double fMax;
    double fCorrection;
    std::unique_ptr<NNLinearEncoder> fpEncoder;
    std::string fReplacement;
    bool fHasReplacement;
    std::unique_ptr<AkXML_820::XMLElement> fpFieldFormat;
};

} // namespace AkNeural_820

#endif
