#ifndef STATBASE_AKCONTVAR_H
#define STATBASE_AKCONTVAR_H

#include "statbase/variables/AkContEncoder.h"
#include "statbase/variables/IAkVariable.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <string>
#include <vector>

namespace AkXML_820 {

// A continuous field: its range, optional binning into equal-width or given bins, summary
// statistics, weight sums and outlier handling, with an AkContEncoder that holds its
// user-missing definition.
class AkContVar : public IAkVariable {
public:
    enum OutlierHandleMethod : int {
        OutliersAsIs = 0,             // values are used as they are
        OutliersAsMissingValues = 1,  // outliers are treated as missing values
        OutliersAsExtremeValues = 2,  // outliers are treated as extreme values
    };

    // Role 4, storage 2, range -DBL_MAX to +DBL_MAX, -1 bins, no encoder, empty name.
    AkContVar();
    // Storage 2, unknown range, -1 bins, a plain AkContEncoder.
    AkContVar(const std::string& name, const std::string& label, VariableRole role);
    // Storage 0, the range, nBins bins; equal-width binning when min < max, binning is set
    // and nBins > 1, else a plain encoder.
    AkContVar(const std::string& name, const std::string& label, double min, double max,
              VariableRole role, bool binning, int nBins);
    // Storage 0, unknown range, cut-point count + 1 bins; binning on the cut points when
    // there is at least one and binning is set, else a plain encoder.
    AkContVar(const std::string& name, const std::string& label,
              const std::vector<double>& cutpoints, bool binning, VariableRole role);
    // Storage 0, the range, cut-point count + 1 bins; binning on the cut points when
    // min < max, binning is set and there is at least one cut point, else a plain encoder.
    AkContVar(const std::string& name, const std::string& label, double min, double max,
              const std::vector<double>& cutpoints, bool binning, VariableRole role);
    AkContVar(const AkContVar& other);
    AkContVar& operator=(const AkContVar& other);
    ~AkContVar() override;

    MeasureLevel GetMeasureLevel() const override { return ContinuousLevel; }
    std::string GetVariableName() const override { return fName; }
    std::string GetVariableLabel() const override { return fLabel; }
    void SetVariableLabel(const std::string& label) override { fLabel = label; }
    // The encoder's count when there is an encoder, else the number of bins.
    int GetNumberOfCategories() const override;
    VariableRole GetVariableRole() const override { return fRole; }
    void SetVariableRole(VariableRole role) override { fRole = role; }
    VariableStorage GetVariableStorage() const override { return fStorage; }
    void SetVariableStorage(VariableStorage storage) override { fStorage = storage; }
    void SetFieldFormatElement(XMLElement* element) override;
    XMLElement* GetFieldFormatElement() const override { return fpFieldFormat.get(); }
    XMLElement* GetFieldFormatElement() override { return fpFieldFormat.get(); }
    // Number of bins := the encoder's count; without an encoder the number of bins stays.
    int UpdateNumberOfCategories() override;
    void SetMissingValueReplacement(const std::string& text) override;
    const std::string* GetMissingValueReplacement() const override;
    IAkVariable* Clone() const override;
    const IAkEncoder* GetEncoder() const override { return fpEncoder.get(); }
    IAkEncoder* GetEncoder() override { return fpEncoder.get(); }
    // minimum > maximum: 2; minimum = maximum: 1; otherwise 0.
    VarStatus GetVarStatus() override;
    // Object "AkContVar": name, label, role, bins, range, mean, standard deviation, storage,
    // replacement, weight sums, encoder type and the encoder. The cut points, the outlier
    // handling and the field-format element are not written.
    int WriteObjectXML(std::ostream& out, int depth) const override;
    int ReadObjectXML(std::ifstream& in) override;
    bool SetFlagVariable(bool /*flag*/) override { return false; }
    bool IsFlagVariable() const override { return false; }
    void Display() const override;

    void SetNBins(int n) { fNBins = n; }
    int GetNBins() const { return fNBins; }
    void SetMinMax(double min, double max) {
        fMin = min;
        fMax = max;
    }
    double GetMin() const { return fMin; }
    double GetMax() const { return fMax; }
    double GetMean() const { return fMean; }
    void SetMean(double mean) { fMean = mean; }
    double GetStdDev() const { return fStdDev; }
    void SetStdDev(double stdDev) { fStdDev = stdDev; }
    // The cut points given at construction.
    const std::vector<double>& GetCutpoints() const { return fvCutpoints; }
    void SetOutlierHandleMethod(OutlierHandleMethod method) { fOutliers = method; }
    OutlierHandleMethod GetOutlierHandleMethod() const { return fOutliers; }
    void SetSumFreqWts(double sum) { fSumFreqWts = sum; }
    double GetSumFreqWts() const { return fSumFreqWts; }
    void SetSumCompWts(double sum) { fSumCompWts = sum; }
    double GetSumCompWts() const { return fSumCompWts; }

private:
    std::string fName;
    std::string fLabel;
    VariableRole fRole;
    VariableStorage fStorage;
    double fMin;
    double fMax;
    int fNBins;
    double fMean;
    double fStdDev;
    std::vector<double> fvCutpoints;
    std::string fReplacement;
    bool fReplacementSet = false;
    std::unique_ptr<AkContEncoder> fpEncoder;
    double fSumFreqWts = 0.0;
    double fSumCompWts = 0.0;
    OutlierHandleMethod fOutliers = OutliersAsIs;
    std::unique_ptr<XMLElement> fpFieldFormat;
};

} // namespace AkXML_820

#endif
