// AkDistFun against R's distribution functions over grids that reach into both tails. The
// reference file is written by tools/refgen/statbase_distributions.R (R's pnorm, pt, pchisq,
// pf, pbeta, pgamma, lgamma, qnorm, qt, qchisq, qf, qbeta, qgamma).
//
// Tolerances, chosen from the algorithms:
//   distribution functions and lgamma: max(1e-12 relative, 1e-15 absolute)
//   qnorm (AS 241, about 1e-16 relative): 1e-14 relative
//   qt, qf, qbeta (Newton-Raphson on the beta scale, refined on the log scale): 1e-8 relative,
//   including quantiles far below 1e-8, next to 1 and next to the t median; the quantiles are
//   good to about 1e-14, but R's qt is off by up to 1e-9 next to the median and in the far
//   tail (checked through R's pt), so the full-precision check is the far-tail test's round trip
//   qchisq, qgamma (AS 91 refined on the smaller tail): 1e-12 relative

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ak_dist_fun_reference_test {

using namespace ReVero_820;

struct RefRow {
    std::string function;
    double arg[3];
    double value;
    int line;
};

bool ParseDouble(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto r = std::from_chars(begin, end, out);
    return r.ec == std::errc() && r.ptr == end;
}

std::vector<RefRow> ReadReference() {
    std::vector<RefRow> rows;
    std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/dist_reference.csv");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (lineNo == 1)
            continue;  // header
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        RefRow row{};
        row.line = lineNo;
        bool ok = fields.size() == 5;
        if (ok) {
            row.function = fields[0];
            for (int i = 0; i < 3 && ok; ++i)
                ok = ParseDouble(fields[1 + i], row.arg[i]);
            ok = ok && ParseDouble(fields[4], row.value);
        }
        EXPECT_TRUE(ok) << "malformed reference line " << lineNo << ": " << line;
        if (ok)
            rows.push_back(row);
    }
    return rows;
}

const std::vector<RefRow>& Reference() {
    static const std::vector<RefRow> rows = ReadReference();
    return rows;
}

struct Check {
    double relTol;
    double absTol;
};

// Compares every row of the given R functions; returns how many were compared.
int CompareFamily(const std::map<std::string, double (*)(const RefRow&)>& functions, Check tol) {
    int compared = 0;
    for (const RefRow& row : Reference()) {
        auto it = functions.find(row.function);
        if (it == functions.end())
            continue;
        ++compared;
        const double got = it->second(row);
        const double allowed = std::fmax(tol.relTol * std::fabs(row.value), tol.absTol);
        EXPECT_LE(std::fabs(got - row.value), allowed)
            << row.function << "(" << row.arg[0] << ", " << row.arg[1] << ", " << row.arg[2] << ") line " << row.line
            << ": R " << row.value << " got " << got;
    }
    return compared;
}

const Check kCdfTol{1e-12, 1e-15};

TEST(AkDistFunReference, FileIsComplete) {
    std::map<std::string, int> counts;
    for (const RefRow& row : Reference())
        ++counts[row.function];
    for (const char* f : {"pnorm", "lgamma", "pt", "pt_upper", "pchisq", "pchisq_upper", "pf", "pf_upper", "pbeta",
                          "pgamma", "qnorm", "qt", "qchisq", "qf", "qbeta", "qgamma"})
        EXPECT_GE(counts[f], 10) << f;
}

TEST(AkDistFunReference, NormalDistribution) {
    const int n = CompareFamily({{"pnorm", [](const RefRow& r) {
                                      // pnorm(x) is written with mean 0 and sd 0 in the file.
                                      return r.arg[2] == 0.0 ? AkDistFun::CdfStdNorm(r.arg[0])
                                                             : AkDistFun::CdfNorm(r.arg[0], r.arg[1], r.arg[2]);
                                  }}},
                                kCdfTol);
    EXPECT_GT(n, 0);
}

TEST(AkDistFunReference, LogGamma) {
    EXPECT_GT(CompareFamily({{"lgamma", [](const RefRow& r) { return AkDistFun::vorndnlgam(r.arg[0]); }}}, kCdfTol),
              0);
}

TEST(AkDistFunReference, StudentT) {
    EXPECT_GT(CompareFamily({{"pt", [](const RefRow& r) { return AkDistFun::CdfT(r.arg[0], r.arg[1]); }},
                             {"pt_upper", [](const RefRow& r) { return AkDistFun::SigT(r.arg[0], r.arg[1]); }}},
                            kCdfTol),
              0);
}

TEST(AkDistFunReference, ChiSquare) {
    EXPECT_GT(CompareFamily({{"pchisq", [](const RefRow& r) { return AkDistFun::CdfChi(r.arg[0], r.arg[1]); }},
                             {"pchisq_upper", [](const RefRow& r) { return AkDistFun::SigChi(r.arg[0], r.arg[1]); }}},
                            kCdfTol),
              0);
}

TEST(AkDistFunReference, F) {
    EXPECT_GT(
        CompareFamily({{"pf", [](const RefRow& r) { return AkDistFun::CdfF(r.arg[0], r.arg[1], r.arg[2]); }},
                       {"pf_upper", [](const RefRow& r) { return AkDistFun::SigF(r.arg[0], r.arg[1], r.arg[2]); }}},
                      kCdfTol),
        0);
}

TEST(AkDistFunReference, Beta) {
    EXPECT_GT(
        CompareFamily({{"pbeta", [](const RefRow& r) { return AkDistFun::CdfBeta(r.arg[0], r.arg[1], r.arg[2]); }}},
                      kCdfTol),
        0);
}

TEST(AkDistFunReference, Gamma) {
    EXPECT_GT(
        CompareFamily({{"pgamma", [](const RefRow& r) { return AkDistFun::CdfGam(r.arg[0], r.arg[1], r.arg[2]); }}},
                      kCdfTol),
        0);
}

TEST(AkDistFunReference, NormalQuantile) {
    EXPECT_GT(CompareFamily({{"qnorm",
                              [](const RefRow& r) {
                                  return r.arg[2] == 0.0 ? AkDistFun::IdfStdNorm(r.arg[0])
                                                         : AkDistFun::IdfNorm(r.arg[0], r.arg[1], r.arg[2]);
                              }}},
                            Check{1e-14, 0.0}),
              0);
}

TEST(AkDistFunReference, BetaFamilyQuantiles) {
    EXPECT_GT(
        CompareFamily({{"qt", [](const RefRow& r) { return AkDistFun::IdfT(r.arg[0], r.arg[1]); }},
                       {"qf", [](const RefRow& r) { return AkDistFun::IdfF(r.arg[0], r.arg[1], r.arg[2]); }},
                       {"qbeta", [](const RefRow& r) { return AkDistFun::IdfBeta(r.arg[0], r.arg[1], r.arg[2]); }}},
                      Check{1e-8, 0.0}),
        0);
}

TEST(AkDistFunReference, GammaFamilyQuantiles) {
    EXPECT_GT(
        CompareFamily({{"qchisq", [](const RefRow& r) { return AkDistFun::IdfChi(r.arg[0], r.arg[1]); }},
                       {"qgamma", [](const RefRow& r) { return AkDistFun::IdfGam(r.arg[0], r.arg[1], r.arg[2]); }}},
                      Check{1e-12, 0.0}),
        0);
}

}  // namespace ak_dist_fun_reference_test
