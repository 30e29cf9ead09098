// Properties every covariance builder must have, checked on random parameters for every
// structure the factory makes, block orders 1 to 5: derivatives against central differences of
// the block, the zero-second-derivative table against numerical second derivatives, segment
// membership against the derivative on every segment, the three R-inverse products against
// dense products, the positive-definiteness code against the smallest eigenvalue, and the
// bookkeeping that the covariance manager relies on (counts, descriptors, initial thetas,
// argument checks).

#include "glmmfit/design/GLMMCovBuilderFactory.h"

#include "CovarDense.h"
#include "statbase/matrix/AkEigenValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glmm_cov_build_property_test {

using GLMMConst_800::CovarType;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;

struct StructureCase {
    CovarType type;
    int band; // band width for the banded Toeplitz structure
    const char* name;
};

const StructureCase kStructures[] = {
    {GLMMConst_800::COVAR_AR1, 0, "AR1"},     {GLMMConst_800::COVAR_ARMA11, 0, "ARMA11"},
    {GLMMConst_800::COVAR_CS, 0, "CS"},       {GLMMConst_800::COVAR_DIAG, 0, "DIAG"},
    {GLMMConst_800::COVAR_ID, 0, "ID"},       {GLMMConst_800::COVAR_TP, 0, "TP"},
    {GLMMConst_800::COVAR_TPT, 1, "TPt1"},    {GLMMConst_800::COVAR_TPT, 2, "TPt2"},
    {GLMMConst_800::COVAR_TPT, 3, "TPt3"},    {GLMMConst_800::COVAR_UN, 0, "UN"},
    {GLMMConst_800::COVAR_VC, 0, "VC"},       {GLMMConst_800::COVAR_AD1, 0, "AD1"},
    {GLMMConst_800::COVAR_ARH1, 0, "ARH1"},   {GLMMConst_800::COVAR_CSH, 0, "CSH"},
    {GLMMConst_800::COVAR_CSR, 0, "CSR"},     {GLMMConst_800::COVAR_FA1, 0, "FA1"},
    {GLMMConst_800::COVAR_HF, 0, "HF"},       {GLMMConst_800::COVAR_TPH, 0, "TPH"},
    {GLMMConst_800::COVAR_UNR, 0, "UNR"},     {GLMMConst_800::COVAR_FAH1, 0, "FAH1"},
};

constexpr int kMaxDim = 5;
constexpr int kPad = 2; // thetas before the block's run, so offsets other than 0 are exercised

// A dense copy of the rows and columns of m that the segment selects.
Dense SubMatrix(const IAkSymMatrix& m, const std::vector<int>& segment) {
    const std::size_t n = segment.size();
    Dense d(n, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) d[i][j] = m.GetElem(segment[i], segment[j]);
    return d;
}

double MaxAbs(const Dense& d) {
    double m = 0.0;
    for (const auto& row : d)
        for (double v : row) m = std::max(m, std::fabs(v));
    return m;
}

Dense Scale(Dense d, double s) {
    for (auto& row : d)
        for (double& v : row) v *= s;
    return d;
}

// Every non-empty ascending subset of 0 .. dim - 1.
std::vector<std::vector<int>> AllSegments(int dim) {
    std::vector<std::vector<int>> segments;
    for (unsigned mask = 1; mask < (1u << dim); ++mask) {
        std::vector<int> s;
        for (int i = 0; i < dim; ++i)
            if ((mask & (1u << i)) != 0) s.push_back(i);
        segments.push_back(s);
    }
    return segments;
}

class CovBuildProperty : public ::testing::TestWithParam<StructureCase> {
protected:
    void SetUp() override {
        fBuilder.reset(GLMMCovar_800::NewCovarBuilder(GetParam().type, GetParam().band));
        ASSERT_NE(fBuilder, nullptr) << "no builder for " << GetParam().name;
    }

    int P(int dim) const { return fBuilder->GetNParams(dim); }

    Dense Block(int dim, const std::vector<double>& thetas) const {
        AkSymMatrix m;
        EXPECT_TRUE(fBuilder->GetMatrix(dim, thetas, kPad, m));
        return ToDense(m);
    }

    Dense FirstDeriv(int dim, const std::vector<double>& thetas, int k) const {
        AkSymMatrix m;
        EXPECT_TRUE(fBuilder->GetFirstDeriv(dim, thetas, kPad, k, m)) << "k " << k;
        return ToDense(m);
    }

    Dense SecondDeriv(int dim, const std::vector<double>& thetas, int k, int l) const {
        AkSymMatrix m;
        EXPECT_TRUE(fBuilder->GetSecondDeriv(dim, thetas, kPad, k, l, m)) << "k " << k << " l " << l;
        return ToDense(m);
    }

    // A theta vector (kPad leading thetas, then the run) drawn by the descriptors' kinds and
    // accepted when valid and clearly positive definite; later attempts shrink the
    // correlations and general parameters toward 0.
    std::vector<double> DrawPositiveDefinite(int dim, uint64_t& state) const {
        std::vector<GLMMThetaDescriptor> descriptors;
        const int p = fBuilder->GetParamDescriptors(dim, descriptors);
        EXPECT_EQ(P(dim), p);
        for (int attempt = 0; attempt < 400; ++attempt) {
            const double shrink = std::pow(0.8, attempt / 20);
            std::vector<double> thetas(kPad, 7.0);
            for (const GLMMThetaDescriptor& d : descriptors) {
                double v = 0.0;
                switch (d.paramType) {
                case GLMMConst_800::PARAM_VARIANCE: v = Uniform(state, 0.6, 2.0); break;
                case GLMMConst_800::PARAM_CORRELATION: v = shrink * Uniform(state, -0.6, 0.8); break;
                default: v = shrink * Uniform(state, -0.9, 0.9); break;
                }
                // A general parameter bounded below by 0 stays inside its bound.
                if (d.paramType != GLMMConst_800::PARAM_CORRELATION && d.minValue == 0.0) v = std::fabs(v) + 0.1;
                thetas.push_back(v);
            }
            thetas.push_back(5.0); // a theta after the run
            if (!fBuilder->IsValidMatrix(dim, thetas, kPad)) continue;
            const Dense block = Block(dim, thetas);
            AkSymMatrix sym = ToSym(block);
            std::vector<double> eigen;
            ReVero_820::AkEigenValues solver(sym, 1e-14, 100);
            if (solver.GetSorted(eigen, false) != dim) continue;
            if (eigen.front() > 0.05 * eigen.back()) return thetas;
        }
        ADD_FAILURE() << "no positive definite block of order " << dim;
        return {};
    }

    // The heterogeneous Toeplitz table calls the pair (σ_g, ρ_L) nonzero for every g and L,
    // also where no row of the block lies L rows from g and the derivative vanishes; the extra
    // terms it makes the accumulator compute are zero.
    bool ReportsAVanishingPairAsNonzero(int dim, int k, int l) const {
        if (GetParam().type != GLMMConst_800::COVAR_TPH || k % 2 == l % 2) return false;
        const int g = (k % 2 == 0 ? k : l) / 2;
        const int lag = ((k % 2 == 1 ? k : l) + 1) / 2;
        return g + lag >= dim && g - lag < 0;
    }

    std::unique_ptr<IGLMMCovarBuilder> fBuilder;
};

// Counts, descriptors and initial thetas agree with each other for every order, and the
// argument checks refuse what lies outside the run.
TEST_P(CovBuildProperty, BookkeepingAgrees) {
    EXPECT_EQ(GetParam().type, fBuilder->GetCovType());
    EXPECT_EQ(-1, P(0));
    EXPECT_EQ(-1, P(-2));
    std::vector<GLMMThetaDescriptor> none;
    EXPECT_EQ(-1, fBuilder->GetParamDescriptors(0, none));
    EXPECT_TRUE(none.empty());
    for (int dim = 1; dim <= kMaxDim; ++dim) {
        SCOPED_TRACE("dim " + std::to_string(dim));
        const int p = P(dim);
        ASSERT_GE(p, 1);
        std::vector<GLMMThetaDescriptor> list(3);
        ASSERT_EQ(p, fBuilder->GetParamDescriptors(dim, list));
        ASSERT_EQ(static_cast<std::size_t>(3 + p), list.size());
        std::vector<int> outputs;
        for (int k = 0; k < p; ++k) {
            const GLMMThetaDescriptor& d = list[static_cast<std::size_t>(3 + k)];
            EXPECT_EQ(GetParam().type, d.covType);
            EXPECT_EQ(3 + k, d.thetaIndex);
            EXPECT_EQ(3, d.blockStartIndex);
            EXPECT_EQ(p, d.nParamsInBlock);
            EXPECT_EQ(dim, d.blockSize);
            EXPECT_LE(d.minValue, d.maxValue);
            EXPECT_FALSE(d.pattern.empty());
            outputs.push_back(d.outputIndex);
        }
        // Output numbers are 0 .. p - 1, each once, so a block's labels fill its slots.
        std::sort(outputs.begin(), outputs.end());
        for (int k = 0; k < p; ++k) EXPECT_EQ(k, outputs[static_cast<std::size_t>(k)]);

        std::vector<double> init = {1.0};
        ASSERT_EQ(p, fBuilder->GetInitThetas(dim, 2.5, init));
        ASSERT_EQ(static_cast<std::size_t>(1 + p), init.size());
        EXPECT_EQ(-1, fBuilder->GetInitThetas(dim, -1.0, init));
        EXPECT_EQ(static_cast<std::size_t>(1 + p), init.size());
        // The initial thetas make a valid block (positive semi-definite at the least).
        EXPECT_TRUE(fBuilder->IsValidMatrix(dim, init, 1));
        EXPECT_NE(2, fBuilder->CheckMatrixPdType(dim, init, 1));

        // Runs that do not fit, parameters outside the block.
        AkSymMatrix out;
        std::vector<double> shortRun(static_cast<std::size_t>(p - 1 + kPad), 0.5);
        EXPECT_FALSE(fBuilder->GetMatrix(dim, shortRun, kPad, out));
        EXPECT_FALSE(fBuilder->IsValidMatrix(dim, shortRun, kPad));
        EXPECT_FALSE(fBuilder->GetMatrix(dim, init, -1, out));
        EXPECT_FALSE(fBuilder->GetFirstDeriv(dim, init, 1, p, out));
        EXPECT_FALSE(fBuilder->GetFirstDeriv(dim, init, 1, -1, out));
        EXPECT_FALSE(fBuilder->GetSecondDeriv(dim, init, 1, 0, p, out));
    }
}

// The vector forms repeat the matrix form's diagonal wherever they serve: for every order of a
// diagonal structure and for order 1 of the others.
TEST_P(CovBuildProperty, VectorFormsMatchTheMatrixForm) {
    uint64_t state = 4242;
    for (int dim = 1; dim <= kMaxDim; ++dim) {
        SCOPED_TRACE("dim " + std::to_string(dim));
        const std::vector<double> thetas = DrawPositiveDefinite(dim, state);
        ASSERT_FALSE(thetas.empty());
        const Dense block = Block(dim, thetas);
        bool diagonalBlock = true;
        for (int i = 0; i < dim; ++i)
            for (int j = 0; j < dim; ++j)
                if (i != j && block[i][j] != 0.0) diagonalBlock = false;
        if (fBuilder->IsDiagonal()) {
            EXPECT_TRUE(diagonalBlock);
        }
        const bool served = fBuilder->IsDiagonal() || dim == 1;
        std::vector<double> diag(static_cast<std::size_t>(dim + 3), -9.0);
        ASSERT_EQ(served, fBuilder->GetMatrix(dim, thetas, kPad, diag, 2));
        if (!served) continue;
        for (int i = 0; i < dim; ++i) EXPECT_EQ(block[i][i], diag[static_cast<std::size_t>(2 + i)]) << "row " << i;
        EXPECT_EQ(-9.0, diag[1]);
        std::vector<double> tooShort(static_cast<std::size_t>(dim + 1), 0.0);
        EXPECT_FALSE(fBuilder->GetMatrix(dim, thetas, kPad, tooShort, 2));
        for (int k = 0; k < P(dim); ++k) {
            if (!fBuilder->IsFirstDerivDiagonal(k) && dim > 1) continue;
            const Dense deriv = FirstDeriv(dim, thetas, k);
            std::fill(diag.begin(), diag.end(), -9.0);
            ASSERT_TRUE(fBuilder->GetFirstDeriv(dim, thetas, kPad, k, diag, 1)) << "k " << k;
            for (int i = 0; i < dim; ++i) EXPECT_EQ(deriv[i][i], diag[static_cast<std::size_t>(1 + i)]);
        }
    }
}

// First derivatives equal central differences of the block, second derivatives central
// differences of the first, and the zero-second-derivative table holds exactly where the
// numerical second derivative of the block vanishes.
TEST_P(CovBuildProperty, DerivativesEqualCentralDifferences) {
    uint64_t state = 1009;
    for (int dim = 1; dim <= kMaxDim; ++dim) {
        for (int draw = 0; draw < 2; ++draw) {
            SCOPED_TRACE("dim " + std::to_string(dim) + " draw " + std::to_string(draw));
            const std::vector<double> thetas = DrawPositiveDefinite(dim, state);
            ASSERT_FALSE(thetas.empty());
            const int p = P(dim);
            auto shifted = [&](int k, double dk, int l, double dl) {
                std::vector<double> t = thetas;
                t[static_cast<std::size_t>(kPad + k)] += dk;
                t[static_cast<std::size_t>(kPad + l)] += dl;
                return Block(dim, t);
            };
            for (int k = 0; k < p; ++k) {
                const double h = 1e-6;
                const Dense numeric = Scale(Add(shifted(k, h, k, 0.0), Scale(shifted(k, -h, k, 0.0), -1.0)), 0.5 / h);
                const AkSymMatrix analytic = ToSym(FirstDeriv(dim, thetas, k));
                SCOPED_TRACE("first derivative k " + std::to_string(k));
                ExpectNear(numeric, analytic, 1e-7);
            }
            for (int k = 0; k < p; ++k) {
                for (int l = 0; l < p; ++l) {
                    SCOPED_TRACE("second derivative k " + std::to_string(k) + " l " + std::to_string(l));
                    // From the first derivatives (accurate) ...
                    const double h = 1e-6;
                    std::vector<double> up = thetas, down = thetas;
                    up[static_cast<std::size_t>(kPad + l)] += h;
                    down[static_cast<std::size_t>(kPad + l)] -= h;
                    const Dense numeric =
                        Scale(Add(FirstDeriv(dim, up, k), Scale(FirstDeriv(dim, down, k), -1.0)), 0.5 / h);
                    ExpectNear(numeric, ToSym(SecondDeriv(dim, thetas, k, l)), 1e-7);
                    // ... and from the block alone, which decides whether it vanishes.
                    const double g = 1e-3;
                    const Dense fromBlock =
                        Scale(Add(Add(shifted(k, g, l, g), Scale(shifted(k, g, l, -g), -1.0)),
                                  Add(Scale(shifted(k, -g, l, g), -1.0), shifted(k, -g, l, -g))),
                              0.25 / (g * g));
                    const bool vanishes = MaxAbs(fromBlock) < 1e-6;
                    if (vanishes && ReportsAVanishingPairAsNonzero(dim, k, l)) {
                        EXPECT_FALSE(fBuilder->IsSecondDerivZero(dim, k, l));
                    } else {
                        EXPECT_EQ(vanishes, fBuilder->IsSecondDerivZero(dim, k, l))
                            << "largest numerical second derivative " << MaxAbs(fromBlock);
                    }
                    if (fBuilder->IsSecondDerivZero(dim, k, l)) {
                        EXPECT_EQ(0.0, MaxAbs(SecondDeriv(dim, thetas, k, l)));
                    }
                }
            }
        }
    }
}

// A theta counts on a segment exactly when its derivative is not zero there. The
// ante-dependence correlations may also count where their derivative is zero (all the
// segment's rows beyond the correlation's row); the products computed then are zero.
TEST_P(CovBuildProperty, SegmentMembershipFollowsTheDerivative) {
    uint64_t state = 31337;
    const bool mayOvercount = GetParam().type == GLMMConst_800::COVAR_AD1;
    for (int dim = 1; dim <= kMaxDim; ++dim) {
        SCOPED_TRACE("dim " + std::to_string(dim));
        const std::vector<double> thetas = DrawPositiveDefinite(dim, state);
        ASSERT_FALSE(thetas.empty());
        for (int k = 0; k < P(dim); ++k) {
            const AkSymMatrix deriv = ToSym(FirstDeriv(dim, thetas, k));
            for (const std::vector<int>& segment : AllSegments(dim)) {
                const bool nonzero = MaxAbs(SubMatrix(deriv, segment)) > 1e-12;
                const bool member = fBuilder->IsThetaInSegmentMat(segment, k);
                if (nonzero || !mayOvercount) {
                    EXPECT_EQ(nonzero, member) << "k " << k << " segment of " << segment.size() << " rows from "
                                               << segment.front() << " to " << segment.back();
                } else if (member) {
                    // An overcounted theta's correlation index lies below every row.
                    EXPECT_EQ(1, k % 2);
                }
            }
            EXPECT_FALSE(fBuilder->IsThetaInSegmentMat({}, k));
        }
        EXPECT_FALSE(fBuilder->IsThetaInSegmentMat({0}, -1));
    }
}

// The three R-inverse products equal the dense products on every segment of a residual block.
TEST_P(CovBuildProperty, RInverseProductsEqualDenseProducts) {
    uint64_t state = 8675309;
    for (int dim = 1; dim <= kMaxDim; ++dim) {
        SCOPED_TRACE("dim " + std::to_string(dim));
        const std::vector<double> thetas = DrawPositiveDefinite(dim, state);
        ASSERT_FALSE(thetas.empty());
        const int p = P(dim);
        const AkSymMatrix block = ToSym(Block(dim, thetas));
        std::vector<AkSymMatrix> firsts;
        for (int k = 0; k < p; ++k) firsts.push_back(ToSym(FirstDeriv(dim, thetas, k)));
        for (const std::vector<int>& segment : AllSegments(dim)) {
            SCOPED_TRACE("segment of " + std::to_string(segment.size()) + " rows from " +
                         std::to_string(segment.front()));
            const Dense rInvDense = Inverse(SubMatrix(block, segment));
            const AkSymMatrix rInv = ToSym(rInvDense);
            std::vector<AkSymMatrix> rDots, products;
            for (int k = 0; k < p; ++k) {
                const Dense rDot = SubMatrix(firsts[static_cast<std::size_t>(k)], segment);
                rDots.push_back(ToSym(rDot));
                AkSymMatrix out;
                ASSERT_TRUE(fBuilder->ComputeRinvRdotRinv(segment, thetas, kPad, k, rInv, rDots.back(), out))
                    << "k " << k;
                const Dense expected = Mul(Mul(rInvDense, rDot), rInvDense);
                ExpectNear(expected, out, 1e-10 * std::max(1.0, MaxAbs(expected)));
                products.push_back(out);
            }
            std::vector<IAkSymMatrix*> rDotPtrs, productPtrs;
            for (int k = 0; k < p; ++k) {
                rDotPtrs.push_back(&rDots[static_cast<std::size_t>(k)]);
                productPtrs.push_back(&products[static_cast<std::size_t>(k)]);
            }
            for (int k = 0; k < p; ++k) {
                for (int l = 0; l < p; ++l) {
                    const Dense rk = ToDense(rDots[static_cast<std::size_t>(k)]);
                    const Dense rl = ToDense(rDots[static_cast<std::size_t>(l)]);
                    const Dense expected = Add(Mul(Mul(Mul(Mul(rInvDense, rk), rInvDense), rl), rInvDense),
                                               Mul(Mul(Mul(Mul(rInvDense, rl), rInvDense), rk), rInvDense));
                    AkSymMatrix out;
                    ASSERT_TRUE(fBuilder->ComputeRinvRdot1RinvRdot2Rinv(segment, thetas, kPad, k, l, rInv, rDotPtrs,
                                                                        productPtrs, out))
                        << "k " << k << " l " << l;
                    ExpectNear(expected, out, 1e-10 * std::max(1.0, MaxAbs(expected)));

                    const Dense rDDot = SubMatrix(ToSym(SecondDeriv(dim, thetas, k, l)), segment);
                    const Dense expected2 = Mul(Mul(rInvDense, rDDot), rInvDense);
                    AkSymMatrix out2;
                    ASSERT_TRUE(fBuilder->ComputeRinvR2ndDerivRinv(segment, thetas, kPad, k, l, rInv, ToSym(rDDot),
                                                                   productPtrs, out2))
                        << "k " << k << " l " << l;
                    ExpectNear(expected2, out2, 1e-10 * std::max(1.0, MaxAbs(expected2)));
                }
            }
        }
    }
}

// Over valid parameters drawn wide enough to give singular and indefinite blocks as well, the
// code is 0 exactly when the smallest eigenvalue is clearly positive. Blocks within 1e-8 of
// singular, relative to the largest eigenvalue, are in the tolerance band and not judged.
TEST_P(CovBuildProperty, PdCodeAgreesWithTheSmallestEigenvalue) {
    uint64_t state = 5151;
    int positive = 0, notPositive = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int dim = 1 + trial % kMaxDim;
        std::vector<GLMMThetaDescriptor> descriptors;
        fBuilder->GetParamDescriptors(dim, descriptors);
        std::vector<double> thetas(kPad, 3.0);
        for (const GLMMThetaDescriptor& d : descriptors) {
            double v = 0.0;
            switch (d.paramType) {
            case GLMMConst_800::PARAM_VARIANCE: v = Uniform(state, 0.0, 2.0); break;
            case GLMMConst_800::PARAM_CORRELATION: v = Uniform(state, -1.0, 1.0); break;
            default: v = Uniform(state, -2.0, 2.0); break;
            }
            // Now and then a parameter at a boundary of its range.
            const uint64_t pick = testsupport::SplitMix64(state) % 10;
            if (pick == 0) v = 0.0;
            if (pick == 1 && d.paramType == GLMMConst_800::PARAM_CORRELATION) v = 1.0;
            thetas.push_back(v);
        }
        if (!fBuilder->IsValidMatrix(dim, thetas, kPad)) {
            EXPECT_EQ(2, fBuilder->CheckMatrixPdType(dim, thetas, kPad)) << "trial " << trial;
            continue;
        }
        AkSymMatrix sym = ToSym(Block(dim, thetas));
        std::vector<double> eigen;
        ReVero_820::AkEigenValues solver(sym, 1e-14, 100);
        ASSERT_EQ(dim, solver.GetSorted(eigen, false));
        const double scale = std::max(1e-300, std::max(std::fabs(eigen.front()), std::fabs(eigen.back())));
        const int code = fBuilder->CheckMatrixPdType(dim, thetas, kPad);
        if (eigen.front() > 1e-8 * scale) {
            EXPECT_EQ(0, code) << "trial " << trial << " dim " << dim << " smallest eigenvalue " << eigen.front();
            ++positive;
        } else if (eigen.front() < -1e-8 * scale || eigen.back() <= 0.0) {
            EXPECT_NE(0, code) << "trial " << trial << " dim " << dim << " smallest eigenvalue " << eigen.front();
            ++notPositive;
        }
    }
    EXPECT_GT(positive, 50);
}

void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.name; }

std::string CaseName(const ::testing::TestParamInfo<StructureCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryStructure, CovBuildProperty, ::testing::ValuesIn(kStructures), CaseName);

}  // namespace glmm_cov_build_property_test
