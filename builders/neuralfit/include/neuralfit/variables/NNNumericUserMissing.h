#ifndef NEURALFIT_NNNUMERICUSERMISSING_H
#define NEURALFIT_NNNUMERICUSERMISSING_H

#include "neuralfit/variables/INNUserMissing.h"
#include "neuralfit/variables/NNNumericInterval.h"

#include <string>
#include <vector>

namespace AkNeural_820 {

/// User-missing numbers of a continuous or numeric categorical field: discrete values with
/// their labels and at most one interval.
class NNNumericUserMissing : public INNUserMissing {
public:
    NNNumericUserMissing();

    DataType GetDataType() const override { return NumericData; }
    int GetNDiscreteValues() const override { return static_cast<int>(fvValues.size()); }
    bool HasInterval() const override { return fHasInterval; }
    INNUserMissing* Clone() const override;
    bool IsEqualTo(const INNUserMissing* other) const override;
    std::vector<AkXML_820::XMLElement*> ExportXML() const override;
    int WriteObject(std::fstream& out) const override;
    int ReadObject(std::fstream& in) override;
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    std::ostream& Display(std::ostream& out) const override;

    void AddValue(double value, const std::string& label);
    /// Stores the interval and marks it set.
    void SetInterval(const NNNumericInterval& interval);
    /// One of the discrete values (exact equality), else inside the interval when there is one.
    bool Contains(double value) const;
    const std::vector<double>& GetDiscreteValues() const { return fvValues; }
    const std::vector<std::string>& GetValueLabels() const { return fvLabels; }
    /// The interval, or null when none is set.
    const NNNumericInterval* GetInterval() const { return fHasInterval ? &fInterval : nullptr; }

private:
    std::vector<double> fvValues;
    std::vector<std::string> fvLabels;
    NNNumericInterval fInterval;
    bool fHasInterval;
};

} // namespace AkNeural_820

#endif
