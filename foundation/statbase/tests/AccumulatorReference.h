#ifndef STATBASE_TESTS_ACCUMULATORREFERENCE_H
#define STATBASE_TESTS_ACCUMULATORREFERENCE_H

// The reference values of tools/refgen/statbase_accumulators.R (R's weighted.mean, cov.wt,
// cov and cor with pairwise deletion, hist), looked up by record name and integer arguments,
// and the rebuilt 10,000-row weighted data of the means and cross-products tests.

#include "RefCsv.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace accref {

class Reference {
public:
    Reference() {
        for (const refcsv::Row& r : refcsv::Read("accumulators_reference.csv")) {
            std::vector<int> key;
            for (double a : r.args)
                key.push_back(static_cast<int>(a));
            fValues[{r.function, key}] = r.value;
        }
    }
    bool Has(const std::string& name, const std::vector<int>& args) const {
        return fValues.count({name, args}) != 0;
    }
    // The value; fails the calling test (and answers NaN) when the record is absent.
    double Get(const std::string& name, const std::vector<int>& args) const {
        auto it = fValues.find({name, args});
        EXPECT_TRUE(it != fValues.end()) << "no reference record " << name;
        return it == fValues.end() ? std::nan("") : it->second;
    }

private:
    std::map<std::pair<std::string, std::vector<int>>, double> fValues;
};

// Row t of the weighted data: three variables, frequency weight, regression weight. The
// values are exact binary fractions, built by the same formulas as in the R script.
inline void WeightedRow(long long t, double out[5]) {
    const double x1 = static_cast<double>((t * 37 + 11) % 1009) / 64.0 - 5.0;
    out[0] = x1;
    out[1] = 0.5 * x1 + static_cast<double>((t * 53 + 7) % 499) / 128.0;
    out[2] = static_cast<double>((t * t) % 997) / 32.0 + 1000.0;
    out[3] = static_cast<double>(1 + t % 4);
    out[4] = static_cast<double>(t % 5 + 1) / 4.0;
}

constexpr int kWeightedRows = 10000;

} // namespace accref

#endif
