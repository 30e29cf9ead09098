#ifndef STATBASE_AKUSERMISSING_H
#define STATBASE_AKUSERMISSING_H

#include "statbase/core/AkMV.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace AkXML_820 {

class XMLObj;

// The user-missing definition of the numeric encoders (AkContEncoder, AkRoundEncoder,
// AkCatNumEncoder): discrete missing values with one label each, and at most one missing
// interval whose limits both count as missing.
class AkUserMissing {
public:
    // The value lies in the interval or equals one of the discrete values (exact comparison,
    // in order). The system-missing test is the encoder's. Allocates nothing.
    bool IsUserMissing(double x) const {
        if (fHasInterval && fLow <= x && x <= fHigh) return true;
        for (double v : fvValues) {
            if (v == x) return true;
        }
        return false;
    }

    // Appends the value and its label (duplicates allowed); true.
    bool AddDiscrete(double value, const std::string& label);
    // Stored only when low < high (so not for a NaN limit) and no interval is set yet.
    bool SetInterval(double low, double high);
    // False, outputs untouched, while no interval is set.
    bool GetInterval(double& low, double& high) const;
    bool HasInterval() const { return fHasInterval; }

    const std::vector<double>& Values() const { return fvValues; }
    const std::vector<std::string>& Labels() const { return fvLabels; }

    // No values, no labels, no interval.
    void Clear();

    // The savexml sub-elements: Int interval flag, Double low and Double high when the flag
    // is set, Int m, m Double values, m String labels. The number of lines written.
    int Write(std::ostream& out, const XMLObj& obj) const;
    // Reads what Write wrote and replaces the whole content with it; lines is increased by
    // the number of lines read. False at the first line that does not read, with this and
    // lines unchanged.
    bool Read(std::istream& in, int& lines);

    // The display items: "Discrete user missing values" (ten per line), the labels under
    // "\t\tMissing Value Labels:" when there are any, and the interval block when one is set.
    void Display() const;

private:
    std::vector<double> fvValues;
    std::vector<std::string> fvLabels;
    bool fHasInterval = false;
    double fLow = AkCommon_820::AkMV::kMissing;
    double fHigh = AkCommon_820::AkMV::kMissing;
};

} // namespace AkXML_820

#endif
