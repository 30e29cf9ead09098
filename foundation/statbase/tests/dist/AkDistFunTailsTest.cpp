// AkDistFun in the far tails against R. The reference file is written by
// tools/refgen/statbase_tails.R: upper tails of pnorm, pt, pchisq, pf and pbinom
// (lower.tail = FALSE), and qnorm, qt, qchisq, qgamma, qbeta and qf on both tails, for
// probabilities from 1e-300 to 1 - 1e-15 and degrees of freedom from 0.1 to 1e6.
//
// Tolerances:
//   upper tails: 1e-12 relative plus what the rounding of the argument allows (cond * 4.4e-16,
//   cond = |x f(x) / T(x)| written by the script, f the density: R and the system each form the
//   incomplete beta's argument from x with a rounding of their own); an R value that
//   underflowed to 0 asks for a value below 1e-300;
//   quantiles where R's quantile survives its own round trip (roundtrip = 0): 1e-12 relative;
//   quantiles where R's is the inaccurate one (roundtrip = 1): the system's quantile fed back
//   through the system's distribution function on the same tail gives the tail probability
//   with a relative error r such that r / cond, the quantile's own relative error (cond the
//   condition of the tail probability written by the script), is at most 1e-12; where cond is
//   below 1, r itself is at most 1e-12.

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"

#include "RefCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ak_dist_fun_tails_test {

using namespace ReVero_820;
using AkCommon_820::AkMV;

// Columns after the function name: arg1, arg2, arg3, cond, roundtrip.
enum Column { kArg1 = 0, kArg2 = 1, kArg3 = 2, kCond = 3, kRoundTrip = 4 };

const std::vector<refcsv::Row>& Reference() {
    static const std::vector<refcsv::Row> rows = refcsv::Read("tails_reference.csv");
    return rows;
}

using Fn = std::function<double(const refcsv::Row&)>;

double Binomial(bool upper, const refcsv::Row& r) {
    int64_t status = -1;
    const double v = upper ? AkDistFun::SigBin(r.args[kArg1], r.args[kArg2], r.args[kArg3], status)
                           : AkDistFun::CdfBin(r.args[kArg1], r.args[kArg2], r.args[kArg3], status);
    EXPECT_EQ(status, 0) << "line " << r.line;
    return v;
}

const std::map<std::string, Fn>& UpperTails() {
    static const std::map<std::string, Fn> fns = {
        {"pnorm_upper", [](const refcsv::Row& r) { return AkDistFun::SigStdNorm(r.args[kArg1]); }},
        {"pt_upper", [](const refcsv::Row& r) { return AkDistFun::SigT(r.args[kArg1], r.args[kArg2]); }},
        {"pchisq_upper", [](const refcsv::Row& r) { return AkDistFun::SigChi(r.args[kArg1], r.args[kArg2]); }},
        {"pf_upper",
         [](const refcsv::Row& r) { return AkDistFun::SigF(r.args[kArg1], r.args[kArg2], r.args[kArg3]); }},
        {"pbinom_upper", [](const refcsv::Row& r) { return Binomial(true, r); }},
        {"pbinom", [](const refcsv::Row& r) { return Binomial(false, r); }},
    };
    return fns;
}

struct Quantile {
    Fn idf;
    // The distribution function at x on the lower (true) or upper tail.
    std::function<double(const refcsv::Row&, double x, bool lower)> cdf;
};

const std::map<std::string, Quantile>& Quantiles() {
    static const std::map<std::string, Quantile> fns = {
        {"qnorm",
         {[](const refcsv::Row& r) { return AkDistFun::IdfStdNorm(r.args[kArg1]); },
          [](const refcsv::Row&, double x, bool lower) {
              return lower ? AkDistFun::CdfStdNorm(x) : AkDistFun::SigStdNorm(x);
          }}},
        {"qchisq",
         {[](const refcsv::Row& r) { return AkDistFun::IdfChi(r.args[kArg1], r.args[kArg2]); },
          [](const refcsv::Row& r, double x, bool lower) {
              return lower ? AkDistFun::CdfChi(x, r.args[kArg2]) : AkDistFun::SigChi(x, r.args[kArg2]);
          }}},
        {"qgamma",
         {[](const refcsv::Row& r) { return AkDistFun::IdfGam(r.args[kArg1], r.args[kArg2], r.args[kArg3]); },
          [](const refcsv::Row& r, double x, bool lower) {
              // Gamma(shape, rate) at x is chi-square with 2 shape degrees of freedom at 2 rate x.
              const double v = 2.0 * r.args[kArg3] * x;
              return lower ? AkDistFun::CdfChi(v, 2.0 * r.args[kArg2]) : AkDistFun::SigChi(v, 2.0 * r.args[kArg2]);
          }}},
        {"qt",
         {[](const refcsv::Row& r) { return AkDistFun::IdfT(r.args[kArg1], r.args[kArg2]); },
          [](const refcsv::Row& r, double x, bool lower) {
              return lower ? AkDistFun::CdfT(x, r.args[kArg2]) : AkDistFun::SigT(x, r.args[kArg2]);
          }}},
        {"qf",
         {[](const refcsv::Row& r) { return AkDistFun::IdfF(r.args[kArg1], r.args[kArg2], r.args[kArg3]); },
          [](const refcsv::Row& r, double x, bool lower) {
              return lower ? AkDistFun::CdfF(x, r.args[kArg2], r.args[kArg3])
                           : AkDistFun::SigF(x, r.args[kArg2], r.args[kArg3]);
          }}},
        {"qbeta",
         {[](const refcsv::Row& r) { return AkDistFun::IdfBeta(r.args[kArg1], r.args[kArg2], r.args[kArg3]); },
          [](const refcsv::Row& r, double x, bool lower) {
              // The upper beta tail is the lower tail of the mirrored beta at 1 - x.
              return lower ? AkDistFun::CdfBeta(x, r.args[kArg2], r.args[kArg3])
                           : AkDistFun::CdfBeta(1.0 - x, r.args[kArg3], r.args[kArg2]);
          }}},
    };
    return fns;
}

constexpr double kRelTol = 1e-12;

TEST(AkDistFunTails, FileCoversEveryFunction) {
    std::map<std::string, int> counts;
    for (const refcsv::Row& row : Reference()) {
        ASSERT_EQ(row.args.size(), 5u) << "line " << row.line;
        ++counts[row.function];
    }
    for (const auto& f : UpperTails())
        EXPECT_GE(counts[f.first], 5) << f.first;
    for (const auto& f : Quantiles())
        EXPECT_GE(counts[f.first], 10) << f.first;
}

TEST(AkDistFunTails, UpperTailsEqualR) {
    for (const refcsv::Row& row : Reference()) {
        auto it = UpperTails().find(row.function);
        if (it == UpperTails().end())
            continue;
        const double got = it->second(row);
        const double allowed = std::fmax((kRelTol + row.args[kCond] * 4.4e-16) * row.value, 1e-300);
        EXPECT_LE(std::fabs(got - row.value), allowed)
            << row.function << "(" << row.args[kArg1] << ", " << row.args[kArg2] << ", " << row.args[kArg3]
            << ") line " << row.line << ": R " << row.value << " got " << got;
    }
}

TEST(AkDistFunTails, QuantilesOnBothTailsEqualR) {
    for (const refcsv::Row& row : Reference()) {
        auto it = Quantiles().find(row.function);
        if (it == Quantiles().end())
            continue;
        const double p = row.args[kArg1];
        const double got = it->second.idf(row);
        ASSERT_FALSE(AkMV::IsMissing(got)) << row.function << " line " << row.line;
        if (row.args[kRoundTrip] == 0.0) {
            EXPECT_LE(std::fabs(got - row.value), kRelTol * std::fabs(row.value))
                << row.function << "(" << p << ", " << row.args[kArg2] << ", " << row.args[kArg3] << ") line "
                << row.line << ": R " << row.value << " got " << got;
        } else {
            // R's quantile is off here: the tail probability at the system's quantile must
            // give back the tail probability asked for.
            const bool lower = p <= 0.5;
            const double back = it->second.cdf(row, got, lower);
            const double allowed = kRelTol * std::fmax(row.args[kCond], 1.0) * row.value;
            EXPECT_LE(std::fabs(back - row.value), allowed)
                << row.function << "(" << p << ", " << row.args[kArg2] << ", " << row.args[kArg3]
                << ") round trip, line " << row.line << ": asked " << row.value << " got back " << back
                << " at " << got;
        }
    }
}

}  // namespace ak_dist_fun_tails_test
