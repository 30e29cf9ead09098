#ifndef STATBASE_AKUNISTATS_H
#define STATBASE_AKUNISTATS_H

#include "statbase/core/AkMV.h"

#include <string>
#include <vector>

namespace AkXML_820 {

// The univariate statistics of one field, as PMML's UnivariateStats carries them: the number
// of cases and either the frequencies of the categories (a categorical field) or summary
// statistics and a histogram (a continuous field). The histogram is given by ascending cut
// points with one frequency per bin between neighbouring cut points; the first or the last cut
// point may be the system-missing value for an unbounded end. Bins are open on the left and
// closed on the right unless SetIntervalsOpenLeft(false) says otherwise.
class AkUniStats {
public:
    // Minimum, maximum, mean and standard deviation; the system-missing value when unknown.
    struct SummStats {
        SummStats() = default;
        SummStats(double min, double max, double mean, double stdDev)
            : fMin(min), fMax(max), fMean(mean), fStdDev(stdDev) {}

        double fMin = AkCommon_820::AkMV::kMissing;
        double fMax = AkCommon_820::AkMV::kMissing;
        double fMean = AkCommon_820::AkMV::kMissing;
        double fStdDev = AkCommon_820::AkMV::kMissing;
    };

    // Name "x", categorical, 0 cases, no frequencies and no cut points.
    AkUniStats();
    // A categorical field.
    AkUniStats(const std::string& name, double cases, const std::vector<double>& frequencies);
    // A continuous field.
    AkUniStats(const std::string& name, double cases, const SummStats& summary,
               const std::vector<double>& cutPoints, const std::vector<double>& frequencies);

    void SetIntervalsOpenLeft(bool openLeft) { fOpenLeft = openLeft; }
    bool AreIntervalsOpenLeft() const { return fOpenLeft; }
    bool IsCategorical() const { return fCategorical; }

    std::string GetVarName() const { return fName; }
    double GetNumberOfCases() const { return fCases; }
    const std::vector<double>& GetFrequencies() const { return fvFrequencies; }
    const std::vector<double>& GetCutPoints() const { return fvCutPoints; }
    const SummStats& GetSummStats() const { return fSummary; }

    // The statistics make sense:
    // - a name, a number of cases of 0 or more and frequencies of 0 or more (NaN is neither);
    // - nothing more for a categorical field;
    // - a continuous field has no cut points without frequencies, and one cut point more than
    //   frequencies with them; a cut point is a number (not NaN), at least one is not missing,
    //   only the first and the last may be missing, and the present ones strictly increase;
    // - with fewer than 2 cases the standard deviation is missing, with no case the minimum,
    //   maximum and mean are missing too; a present standard deviation is 0 or more and a
    //   present minimum does not exceed a present maximum.
    bool IsValid() const;

private:
    std::string fName;
    bool fCategorical;
    double fCases;
    std::vector<double> fvFrequencies;
    bool fOpenLeft = true;
    std::vector<double> fvCutPoints;
    SummStats fSummary;
};

} // namespace AkXML_820

#endif
