#ifndef STATBASE_TESTS_LINPACKTESTSUPPORT_H
#define STATBASE_TESTS_LINPACKTESTSUPPORT_H

// Access to the LINPACK reference records of tools/refgen/linpack_golden.sh and helpers to
// compare arrays against them.

#include "MatrixGolden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace linpacktest {

inline const std::map<std::string, std::vector<double>>& Golden() {
    static const std::map<std::string, std::vector<double>> g = matrixgolden::Load("linpack_golden.txt");
    return g;
}

// The named record; empty (and a failure) when the file lacks it.
inline std::vector<double> G(const std::string& name) {
    auto it = Golden().find(name);
    EXPECT_TRUE(it != Golden().end()) << "missing golden record " << name;
    return it == Golden().end() ? std::vector<double>() : it->second;
}

inline std::vector<int> GInt(const std::string& name) {
    std::vector<int> out;
    for (double d : G(name))
        out.push_back(static_cast<int>(d));
    return out;
}

// The first n entries of the right-hand side the reference solves use.
inline std::vector<double> Rhs(int n) {
    std::vector<double> b = G("b6");
    b.resize(static_cast<std::size_t>(n));
    return b;
}

// Every element within tol times the largest magnitude of the reference (at least 1).
inline void ExpectClose(const double* got, const std::vector<double>& want, double tol, const std::string& what) {
    double scale = 1.0;
    for (double w : want)
        scale = std::max(scale, std::fabs(w));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * scale) << what << " element " << i;
}

inline void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double tol,
                        const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    ExpectClose(got.data(), want, tol, what);
}

// Bit for bit: the routine runs the reference's loops over the same kernels.
inline void ExpectSame(const double* got, const std::vector<double>& want, const std::string& what) {
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << what << " element " << i;
}

inline void ExpectSame(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    ExpectSame(got.data(), want, what);
}

// The upper triangle (column-major, order n) of got and want agree.
inline void ExpectUpperClose(const double* got, const std::vector<double>& want, int n, double tol,
                             const std::string& what) {
    double scale = 1.0;
    for (double w : want)
        scale = std::max(scale, std::fabs(w));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            EXPECT_NEAR(got[i + n * j], want[static_cast<std::size_t>(i + n * j)], tol * scale)
                << what << " (" << i + 1 << ", " << j + 1 << ")";
}

// The upper triangle of a column-major order-n array packed by columns.
inline std::vector<double> PackUpper(const std::vector<double>& full, int n) {
    std::vector<double> ap;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            ap.push_back(full[static_cast<std::size_t>(i + n * j)]);
    return ap;
}

// det[0] * 10^det[1].
inline double DetValue(const double* det) {
    return det[0] * std::pow(10.0, det[1]);
}

// The mantissa is normalized: 1 <= |det[0]| < 10 (or 0).
inline void ExpectNormalized(const double* det) {
    if (det[0] != 0.0) {
        EXPECT_GE(std::fabs(det[0]), 1.0);
        EXPECT_LT(std::fabs(det[0]), 10.0);
    }
}

} // namespace linpacktest

#endif
