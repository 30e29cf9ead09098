// The enumeration's block sweep against the sweep operator of the matrix library
// (AkSymMatrix::SweepLeading), bit for bit: every order with a routine of its own and beyond,
// every pivot, in and out, with other rows swept, with a reference diagonal, refused pivots,
// and the target-only form that leaves the storage alone.

#include "../../src/estimation/ALMBlockSweep.h"

#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace AkALM_820 {
namespace alm_block_sweep_test {

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

constexpr int kOrder = blocksweep::kFixedOrder + 3; // routines of their own and the general form
constexpr double kTol = 1e-8;

// A positive definite matrix B'B + I of order kOrder from a fixed B, as a correlation matrix
// would be swept.
AkSymMatrix Positive() {
    AkSymMatrix m(kOrder, false);
    std::vector<double>& v = m.AsVector();
    for (int i = 0; i < kOrder; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = i == j ? 1.0 : 0.0;
            for (int t = 0; t < kOrder + 2; ++t)
                s += std::sin(1.0 + i + 0.7 * t * t) * std::sin(1.0 + j + 0.7 * t * t);
            v[AkSymMatrix::PackedIndex(i, j)] = s;
        }
    return m;
}

// Bits equal, NaN included.
void ExpectSameBits(const std::vector<double>& want, const std::vector<double>& got, const std::string& what) {
    ASSERT_EQ(want.size(), got.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::memcmp(&want[i], &got[i], sizeof(double)), 0)
            << what << ", element " << i << ": " << want[i] << " against " << got[i];
}

struct Flags {
    AkBitSet bits{kOrder};
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kOrder, 0);
};

// One sweep of pivot k over the leading block of order n by both, from the same matrix and
// flags; both must answer alike and leave the same bits everywhere.
void ExpectSameSweep(AkSymMatrix& want, std::vector<double>& got, Flags& flags, int n, int k, const double* ref,
                     bool test, const std::string& what) {
    std::vector<double> scratch(2 * kOrder), col(2 * kOrder);
    const bool wasSwept = flags.bits.IsIn(k);
    const bool accepted = want.SweepLeading(k, n, kTol, ref, flags.bits, test, scratch.data());
    const bool mine = blocksweep::Sweep(got.data(), n, k, kTol, ref, flags.bytes.data(), test && !wasSwept, nullptr,
                                        col.data());
    EXPECT_EQ(mine, accepted) << what;
    if (mine)
        flags.bytes[k] = wasSwept ? 0 : 1;
    ExpectSameBits(want.AsVectorConst(), got, what);
}

TEST(ALMBlockSweep, EveryOrderAndPivotInAndOutAsTheMatrixSweep) {
    for (int n = 1; n <= kOrder; ++n) {
        for (int k = 0; k < n; ++k) {
            const std::string what = "order " + std::to_string(n) + ", pivot " + std::to_string(k);
            AkSymMatrix want = Positive();
            std::vector<double> got = want.AsVectorConst();
            Flags flags;
            // Another row swept first, so that the collinearity test reads a swept row.
            const int other = k == 0 ? n - 1 : 0;
            if (other != k)
                ExpectSameSweep(want, got, flags, n, other, nullptr, true, what + ", other row in");
            ExpectSameSweep(want, got, flags, n, k, nullptr, true, what + ", in");
            ExpectSameSweep(want, got, flags, n, k, nullptr, true, what + ", out");
            // Judged against a reference diagonal, as the pivots of one effect are.
            std::vector<double> ref(kOrder);
            want.GetDiagonal(ref);
            ExpectSameSweep(want, got, flags, n, k, ref.data(), true, what + ", in against a reference");
        }
    }
}

TEST(ALMBlockSweep, TargetOnlyFormGivesTheUpdatesResidualAndLeavesTheStorage) {
    for (int n = 2; n <= kOrder; ++n) {
        for (int k = 1; k < n; ++k) {
            const std::string what = "order " + std::to_string(n) + ", pivot " + std::to_string(k);
            const AkSymMatrix start = Positive();
            std::vector<double> full = start.AsVectorConst();
            std::vector<double> kept = start.AsVectorConst();
            std::vector<unsigned char> flags(kOrder, 0);
            std::vector<double> col(2 * kOrder);
            double target = 0.0;
            ASSERT_TRUE(blocksweep::Sweep(kept.data(), n, k, kTol, nullptr, flags.data(), true, &target, col.data()))
                << what;
            ASSERT_TRUE(blocksweep::Sweep(full.data(), n, k, kTol, nullptr, flags.data(), true, nullptr, col.data()))
                << what;
            EXPECT_EQ(std::memcmp(&target, &full[0], sizeof(double)), 0) << what;
            EXPECT_LT(target, start.AsVectorConst()[0]) << what;
            ExpectSameBits(start.AsVectorConst(), kept, what + ", storage");
        }
    }
}

double& At(std::vector<double>& v, int i, int j) {
    return v[i >= j ? AkSymMatrix::PackedIndex(i, j) : AkSymMatrix::PackedIndex(j, i)];
}

TEST(ALMBlockSweep, RefusedAndDegeneratePivotsAsTheMatrixSweep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double diagonal; // the pivot's diagonal before the sweep (collinear: unused)
        bool collinear;  // the pivot row a copy of row 0, which is swept first
        bool test;
        bool accepted;
    };
    const Case cases[] = {
        {"below the tolerance of its reference", 1e-12, false, true, false},
        {"zero, tested", 0.0, false, true, false},
        {"NaN, tested", nan, false, true, false},
        {"collinear with a swept row", 0.0, true, true, false},
        {"negative, untested", -2.5, false, false, true},
        {"zero, untested", 0.0, false, false, true},
        {"NaN, untested", nan, false, false, true},
    };
    const int k = 2;
    for (int n : {4, kOrder}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + ", order " + std::to_string(n);
            AkSymMatrix want = Positive();
            // The reference: the diagonal before anything is changed or swept.
            std::vector<double> ref(kOrder);
            want.GetDiagonal(ref);
            std::vector<double>& v = want.AsVector();
            if (c.collinear) {
                for (int j = 0; j < kOrder; ++j)
                    if (j != k) At(v, k, j) = At(v, 0, j);
                At(v, k, k) = At(v, 0, 0);
            } else {
                At(v, k, k) = c.diagonal;
            }
            std::vector<double> got = want.AsVectorConst();
            Flags flags;
            if (c.collinear)
                ExpectSameSweep(want, got, flags, n, 0, ref.data(), true, what + ", row 0");
            const std::vector<double> before = got;
            std::vector<double> scratch(2 * kOrder), col(2 * kOrder);
            EXPECT_EQ(want.SweepLeading(k, n, kTol, ref.data(), flags.bits, c.test, scratch.data()), c.accepted)
                << what;
            EXPECT_EQ(blocksweep::Sweep(got.data(), n, k, kTol, ref.data(), flags.bytes.data(), c.test, nullptr,
                                        col.data()),
                      c.accepted)
                << what;
            ExpectSameBits(want.AsVectorConst(), got, what);
            if (!c.accepted)
                ExpectSameBits(before, got, what + ", unchanged");
        }
    }
}

}  // namespace alm_block_sweep_test
} // namespace AkALM_820
