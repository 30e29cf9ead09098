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
    std::string GetVariableName() const override { return m_name; }
    std::string GetVariableLabel() const override { return m_label; }
    void SetVariableLabel(const std::string& label) override { m_label = label; }
    // The encoder's count when there is an encoder, else the number of bins.
    int GetNumberOfCategories() const override;
    VariableRole GetVariableRole() const override { return m_role; }
    void SetVariableRole(VariableRole role) override { m_role = role; }
    VariableStorage GetVariableStorage() const override { return m_storage; }
    void SetVariableStorage(VariableStorage storage) override { m_storage = storage; }
    void SetFieldFormatElement(XMLElement* element) override;
    XMLElement* GetFieldFormatElement() const override { return m_fieldFormat.get(); }
    XMLElement* GetFieldFormatElement() override { return m_fieldFormat.get(); }
    // Number of bins := the encoder's count; without an encoder the number of bins stays.
    int UpdateNumberOfCategories() override;
    void SetMissingValueReplacement(const std::string& text) override;
    const std::string* GetMissingValueReplacement() const override;
    IAkVariable* Clone() const override;
    const IAkEncoder* GetEncoder() const override { return m_encoder.get(); }
    IAkEncoder* GetEncoder() override { return m_encoder.get(); }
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

    void SetNBins(int n) { m_nBins = n; }
    int GetNBins() const { return m_nBins; }
    void SetMinMax(double min, double max) {
        m_min = min;
        m_max = max;
    }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    double GetMean() const { return m_mean; }
    void SetMean(double mean) { m_mean = mean; }
    double GetStdDev() const { return m_stdDev; }
    void SetStdDev(double stdDev) { m_stdDev = stdDev; }
    // The cut points given at construction.
    const std::vector<double>& GetCutpoints() const { return m_cutpoints; }
    void SetOutlierHandleMethod(OutlierHandleMethod method) { m_outliers = method; }
    OutlierHandleMethod GetOutlierHandleMethod() const { return m_outliers; }
    void SetSumFreqWts(double sum) { m_sumFreqWts = sum; }
    double GetSumFreqWts() const { return m_sumFreqWts; }
    void SetSumCompWts(double sum) { m_sumCompWts = sum; }
    double GetSumCompWts() const { return m_sumCompWts; }

private:
    std::string m_name;
    std::string m_label;
    VariableRole m_role;
    VariableStorage m_storage;
    double m_min;
    double m_max;
    int m_nBins;
    double m_mean;
    double m_stdDev;
    std::vector<double> m_cutpoints;
    std::string m_replacement;
    bool m_replacementSet = false;
    std::unique_ptr<AkContEncoder> m_encoder;
    double m_sumFreqWts = 0.0;
    double m_sumCompWts = 0.0;
    OutlierHandleMethod m_outliers = OutliersAsIs;
    std::unique_ptr<XMLElement> m_fieldFormat;
};

} // namespace AkXML_820

#endif
