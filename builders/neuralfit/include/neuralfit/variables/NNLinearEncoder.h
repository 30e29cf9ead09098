#ifndef NEURALFIT_NNLINEARENCODER_H
#define NEURALFIT_NNLINEARENCODER_H

#include "neuralfit/common/NNCommon.h"
#include "neuralfit/variables/INNEncoder.h"
#include "neuralfit/variables/NNNumericUserMissing.h"

#include <memory>
#include <vector>

namespace AkNeural_820 {

class NNContVar;

/// The encoder of a continuous field: a unit value is value x slope + intercept, over the
/// encoded range min to max. System-missing and user-missing values encode to missing.
class NNLinearEncoder : public INNEncoder {
public:
    /// Range -100 to 100, identity; the empty object a reader fills.
    NNLinearEncoder();
    /// Range min to max, identity: every continuous field starts with it.
    NNLinearEncoder(double min, double max);
    /// Range x1 to x2, the line through (x1, y1) and (x2, y2).
    NNLinearEncoder(double x1, double y1, double x2, double y2);
    /// The field's rescaling: an output field's range widened by its correction at both ends;
    /// z-score from the unwidened mean and variance, the range forms from the widened range.
    /// A standardization outside 0 to 3 gives the widened range with the identity.
    NNLinearEncoder(AkNNCommon_820::Standardization standardization, const NNContVar& field);
    NNLinearEncoder(const NNLinearEncoder& other);
    NNLinearEncoder& operator=(const NNLinearEncoder& other);
    ~NNLinearEncoder() override;

    EncoderType GetEncoderType() const override { return LinearEncoderType; }
    int GetNumberOfCategories() const override { return 1; }
    void SetValueLabels(const std::vector<std::string>& /*labels*/) override {}
    void SetValueLabel(int /*code*/, const std::string& /*label*/) override {}
    const std::vector<std::string>* GetValueLabels() const override { return nullptr; }
    bool SetUserMissingInfo(INNUserMissing* definition) override;
    const INNUserMissing* GetUserMissingInfo() const override { return fpUserMissing.get(); }
    INNUserMissing* GetUserMissingInfo() override { return fpUserMissing.get(); }
    INNEncoder* Clone() const override;
    /// "LIEN", min, max, slope, intercept, has definition, the definition's record.
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;

    /// The unit value, or the missing value for a system- or user-missing value.
    double Normalize(double value) const;
    /// (y - intercept) / slope for any y; missing is not tested.
    double Unnormalize(double y) const { return (y - fIntercept) / fSlope; }
    double GetSlope() const { return fSlope; }
    double GetIntercept() const { return fIntercept; }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    /// min, Normalize(min), max, Normalize(max).
    std::vector<double> GetLinearNormData() const;

private:
    double fMin;
    double fMax;
    double fSlope;
    double fIntercept;
    std::unique_ptr<NNNumericUserMissing> fpUserMissing;
};

} // namespace AkNeural_820

#endif
