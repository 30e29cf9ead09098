#ifndef STATBASE_AKSCATTERPLOTDATA_H
#define STATBASE_AKSCATTERPLOTDATA_H

#include "statbase/pmml/AkVariateData.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// The points of a scatter plot for a Tabrix document: the raw points, or in grid mode the
// weighted means of X and Y and the weights per cell of an equal-width grid.
class AkScatterPlotData {
public:
    // A placeholder: one bin each way, widths 2, ranges -1 to 1, raw points, no chart lists;
    // it is not updated.
    AkScatterPlotData();
    // In grid mode an axis gets its bins when it has at least 2 and its maximum is above its
    // minimum, else one bin. The chart data receives one counts record (total frequency 0)
    // and three real lists, the third with the feature "frequency".
    AkScatterPlotData(int nBinsX, int nBinsY, double minX, double minY, double maxX, double maxY, bool binned);
    virtual ~AkScatterPlotData();

    // Raw points: adds the frequency weight to the counts record and appends x, y and the
    // frequency weight to the three lists. Grid mode: counts the record in its cell (values
    // outside the range land in the edge cells). A record with a missing or NaN coordinate
    // is not counted (false); otherwise true.
    bool UpdateData(double frequencyWeight, double regressionWeight, double x, double y);

    // Names the first two lists (on every call); in grid mode, while the counts record's
    // total is still 0, sets it to the total frequency weight and appends X mean, Y mean
    // and frequency of every cell with a frequency above 0 (X index outer, Y inner).
    const AkXML_820::AkVariateData& GetAkVariateData(const std::string& xField, const std::string& xFeature,
                                                     const std::string& xStatistic, const std::string& yField,
                                                     const std::string& yFeature, const std::string& yStatistic);

    // The total frequency weight of grid mode (0 in raw-point mode).
    double GetTotalWeight() const { return fTotalFreq; }
    int GetNBinsX() const { return fNBinsX; }
    int GetNBinsY() const { return fNBinsY; }
    const std::vector<std::vector<double>>& GetXMeans() const { return fvXMeans; }
    const std::vector<std::vector<double>>& GetYMeans() const { return fvYMeans; }
    const std::vector<std::vector<double>>& GetCellFrequencies() const { return fvCellFreq; }
    const std::vector<std::vector<double>>& GetCellWeights() const { return fvCellWeight; }

    void Display() const;

private:
    int fNBinsX;
    int fNBinsY;
    double fWidthX;
    double fWidthY;
    double fMinX;
    double fMaxX;
    double fMinY;
    double fMaxY;
    bool fBinned;
    std::vector<std::vector<double>> fvXMeans;
    std::vector<std::vector<double>> fvYMeans;
    std::vector<std::vector<double>> fvCellFreq;
    std::vector<std::vector<double>> fvCellWeight;
    double fTotalCombined = 0.0;
    double fTotalFreq = 0.0;
    double fRecordCount = 0.0;
    AkXML_820::AkVariateData fData;
};

} // namespace ReVero_820

#endif
