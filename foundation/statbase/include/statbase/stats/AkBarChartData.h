#ifndef STATBASE_AKBARCHARTDATA_H
#define STATBASE_AKBARCHARTDATA_H

#include "statbase/pmml/AkVariateData.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// Weight per category of a bar chart, turned into the chart's data for a Tabrix document.
class AkBarChartData {
public:
    // A negative number of categories gives none.
    AkBarChartData(int nCategories, bool normalise);
    virtual ~AkBarChartData();

    // Adds the weight to the bar of the category truncated to an integer, and to the total,
    // when 0 <= category < the number of categories; otherwise false and nothing changes.
    bool UpdateData(double weight, double category);

    // Fills the chart data once (a later call returns it unchanged): with normalise set the
    // bars become proportions of the total weight; one counts record with the total weight;
    // a text list (feature "observed", field = name, both empty with an empty name) of the
    // labels and a real list (feature "frequency") of the weights of the categories whose
    // weight is above 0. A category without a label gets an empty one.
    const AkXML_820::AkVariateData& GenerateAkVariateData(const std::string& name,
                                                          const std::vector<std::string>& labels);
    double GetTotalWeight() const { return fTotalWeight; }
    const std::vector<double>& GetWeights() const { return fWeights; }

    void Display() const;

private:
    int fNCategories;
    std::vector<double> fWeights;
    bool fNormalise;
    double fTotalWeight = 0.0;
    AkXML_820::AkVariateData fData;
};

} // namespace ReVero_820

#endif
