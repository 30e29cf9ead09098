// AkEigenValues against R's eigen(symmetric = TRUE) (tests/data/eigen_golden.txt, made by
// tools/refgen/eigen_golden.R) and SciPy's eigh(H, E) (tests/data/eigen_generalized_golden.txt,
// made by tools/refgen/eigen_generalized_golden.py). Eigenvalues are compared to 1e-12 times
// the matrix norm; eigenvectors, determined up to sign, to 1e-10.

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkEigenValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ak_eigen_values_test {

using ReVero_820::AkEigenValues;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using matrixtest::Sym;

// The file is parsed on the first call and the table then lives until the program ends, so
// references that tests take from at() stay valid. A record name that the file lacks makes at()
// throw std::out_of_range.
const std::map<std::string, std::vector<double>>& Golden() {
    static const auto g = matrixgolden::Load("eigen_golden.txt");
    return g;
}

const std::map<std::string, std::vector<double>>& GeneralizedGolden() {
    static const auto g = matrixgolden::Load("eigen_generalized_golden.txt");
    return g;
}

// A symmetric matrix from a record of its full rows.
AkSymMatrix SymFrom(const std::vector<double>& full) {
    // The order comes from the record's length alone: 36 numbers give n = 6. Rounding matters
    // because a square root that landed just below a whole number would be truncated to an order
    // one too small.
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(full.size()))));
    AkSymMatrix m(n, true);
    // Only the lower triangle of the record is read. The matrix supplies the mirrored half itself,
    // so a record that is not symmetric would pass unnoticed.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, full[static_cast<std::size_t>(i * n + j)]);
    return m;
}

// Largest absolute row sum.
double Norm(const AkSymMatrix& m) {
    // For a symmetric matrix this bounds the magnitude of every eigenvalue, which makes it a fair
    // scale for their tolerances. [[2, 1], [1, 2]] gives 3, which is also its largest eigenvalue.
    double best = 0.0;
    for (int i = 0; i < m.GetNRows(); ++i) {
        double s = 0.0;
        for (int j = 0; j < m.GetNRows(); ++j)
            s += std::fabs(m.GetElem(i, j));
        best = std::max(best, s);
    }
    return best;
}

// Row i of vectors equals row i of the reference (by rows) up to its sign.
void ExpectRowsUpToSign(const AkRectMatrix& vectors, const std::vector<double>& want, int rows, double tol,
                        const std::string& what) {
    // The column count doubles as the stride through the reference, so both must hold vectors of
    // the same length.
    const int n = vectors.GetNCols();
    for (int i = 0; i < rows; ++i) {
        // For matching unit vectors the dot product is near 1 or -1, so its sign tells the
        // orientation reliably. A single element could be near zero and decide wrongly on rounding
        // noise.
        double dot = 0.0;
        for (int k = 0; k < n; ++k)
            dot += vectors.GetElem(i, k) * want[static_cast<std::size_t>(i * n + k)];
        // One sign serves the whole row, so a vector with only some elements flipped still fails.
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(vectors.GetElem(i, k), sign * want[static_cast<std::size_t>(i * n + k)], tol)
                << what << " vector " << i << " element " << k;
    }
}

// The parameter is a prefix of record names: "h6" selects h6_h, h6_values and h6_vectors.
class EigenAgainstR : public ::testing::TestWithParam<const char*> {};

TEST_P(EigenAgainstR, SortedValuesAndVectorsAgree) {
    const std::string name = GetParam();
    const AkSymMatrix h = SymFrom(Golden().at(name + "_h"));
    const std::vector<double>& want = Golden().at(name + "_values");
    const int n = h.GetNRows();
    const double tol = 1e-12 * Norm(h);

    // The trailing arguments are the tolerance and the iteration limit. Values that are not
    // positive stand for the defaults 1e-12 and 30, which SettingsAcceptOnlyPositiveValues checks
    // on the constructor without a matrix.
    AkEigenValues ev(h, 0, 0);
    std::vector<double> values;
    AkRectMatrix vectors;
    // The return value is the number of eigenvalues obtained. It is asserted because the loops
    // below index that many entries. The last argument asks for descending order, and row i of
    // vectors belongs to values[i].
    ASSERT_EQ(ev.GetSorted(values, vectors, true), n);
    ASSERT_EQ(values.size(), want.size());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], tol) << name << " " << i;
    ExpectRowsUpToSign(vectors, Golden().at(name + "_vectors"), n, 1e-10, name);

    // The values alone, ascending, from a fresh object.
    AkEigenValues ev2(h, 0, 0);
    std::vector<double> asc;
    // The reference is stored in descending order, so ascending entry i is compared with entry n -
    // 1 - i.
    ASSERT_EQ(ev2.GetSorted(asc, false), n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(asc[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(n - 1 - i)], tol);
}

// A matrix added here needs distinct eigenvalues, because its vectors are compared one by one. A
// repeated value leaves the basis of its eigenspace free and needs checks like those of the next
// test.
INSTANTIATE_TEST_SUITE_P(Golden, EigenAgainstR, ::testing::Values("h6", "h12", "hblk"));

TEST(AkEigenValues, RepeatedEigenvalueGivesAnOrthonormalEigenbasis) {
    const AkSymMatrix h = SymFrom(Golden().at("hrep_h"));
    const std::vector<double>& want = Golden().at("hrep_values");
    AkEigenValues ev(h, 0, 0);
    std::vector<double> values;
    AkRectMatrix v;
    ASSERT_EQ(ev.GetSorted(values, v, true), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-12 * 8);
        // H v = lambda v, and the rows are orthonormal (the vectors of the repeated value
        // are not unique, so they are not compared with R's).
        for (int r = 0; r < 4; ++r) {
            // Element r of H times eigenvector i. The vectors are rows, hence v.GetElem(i, k) and
            // not (k, i).
            double hv = 0.0;
            for (int k = 0; k < 4; ++k)
                hv += h.GetElem(r, k) * v.GetElem(i, k);
            EXPECT_NEAR(hv, values[static_cast<std::size_t>(i)] * v.GetElem(i, r), 1e-12);
        }
        // The case j == i checks unit length and the others orthogonality. Together they show that
        // a repeated eigenvalue did not yield the same vector twice.
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(v.DotProductRows(i, j), i == j ? 1.0 : 0.0, 1e-12);
    }
}

TEST(AkEigenValues, GeneralizedProblemAgreesWithScipy) {
    const AkSymMatrix h = SymFrom(GeneralizedGolden().at("gen_h"));
    const AkSymMatrix e = SymFrom(GeneralizedGolden().at("gen_e"));
    const std::vector<double>& want = GeneralizedGolden().at("gen_values");
    AkEigenValues ev(h, e, 0, 0);
    EXPECT_TRUE(ev.IsValidEMatrix());
    std::vector<double> values;
    AkRectMatrix y;
    ASSERT_EQ(ev.GetSorted(values, y, true), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-12 * Norm(h));
    // The vectors are those of the reduced matrix V H V' (V = inverse of E's lower Cholesky
    // factor L); x = V' y solves H x = lambda E x with x'Ex = 1, as SciPy normalizes.
    AkSymMatrix l = e;
    // The diagonal is copied out before the factorization, since l is worked on in place from here
    // on: first it holds E, then the factor L, then its inverse V.
    std::vector<double> diag;
    l.GetDiagonal(diag);
    ASSERT_EQ(l.LTChol(diag, 1e-12, false), 0);
    // The call is made for the inverse it leaves in l; the determinant is not read.
    double det[2];
    l.LTDetInverse(det, 10);
    AkRectMatrix x(6, 6, true);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            double s = 0.0;
            // V is lower triangular, so x_k = sum over j of V(j, k) y_j has no terms below j = k.
            // Starting at 0 would be wrong and not just slower: the symmetric storage returns the
            // mirrored element V(k, j) there, not zero.
            for (int j = k; j < 6; ++j)
                s += l.GetElem(j, k) * y.GetElem(i, j);
            x.SetElem(i, k, s);
        }
    ExpectRowsUpToSign(x, GeneralizedGolden().at("gen_vectors"), 6, 1e-10, "generalized");
}

TEST(AkEigenValues, IdentityMetricGivesTheResultsOfHAlone) {
    const AkSymMatrix h = SymFrom(Golden().at("h6_h"));
    AkSymMatrix id(6, true);
    // The matrix starts with all elements zero, so adding 1 to the diagonal makes it the identity.
    id.AddToDiagonal(1.0);
    AkEigenValues plain(h, 0, 0), withE(h, id, 0, 0);
    EXPECT_TRUE(withE.IsValidEMatrix());
    std::vector<double> a, b;
    ASSERT_EQ(plain.GetSorted(a, true), 6);
    ASSERT_EQ(withE.GetSorted(b, true), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)], 1e-13);
}

TEST(AkEigenValues, SingularMetricReducesTheProblem) {
    // E = diag(1, 4, 0): the third direction is dropped; V H V' = diag(2, 3/4, 0) for
    // H = diag(2, 3, 5).
    AkEigenValues ev(Sym({{2, 0, 0}, {0, 3, 0}, {0, 0, 5}}), Sym({{1, 0, 0}, {0, 4, 0}, {0, 0, 0}}), 0, 0);
    EXPECT_TRUE(ev.IsValidEMatrix());
    std::vector<double> v;
    // The count is still 3: the dropped direction is reported as a zero eigenvalue and not as a
    // missing one. The Cholesky factor diag(1, 2, 0) has the generalized inverse V = diag(1, 1/2,
    // 0), so the second value is 3 * 1/2 * 1/2 = 0.75, and H's 5 is multiplied by zero.
    ASSERT_EQ(ev.GetSorted(v, true), 3);
    EXPECT_NEAR(v[0], 2.0, 1e-15);
    EXPECT_NEAR(v[1], 0.75, 1e-15);
    EXPECT_NEAR(v[2], 0.0, 1e-15);
}

TEST(AkEigenValues, MetricOfAnotherOrderOrZeroRankIsRefused) {
    AkEigenValues ev(Sym({{2, 1}, {1, 2}}), 0, 0);
    // A metric must have the order of H; this one is 3 x 3 against 2 x 2.
    EXPECT_FALSE(ev.SetEMatrix(Sym({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})));
    EXPECT_FALSE(ev.IsValidEMatrix());
    EXPECT_FALSE(ev.SetEMatrix(Sym({{0, 0}, {0, 0}})));
    EXPECT_FALSE(ev.IsValidEMatrix());
    // Still H alone.
    std::vector<double> v;
    // A refused metric must leave the object usable. The values 2 + 1 and 2 - 1 are those of H
    // without any metric.
    ASSERT_EQ(ev.GetSorted(v, true), 2);
    EXPECT_NEAR(v[0], 3.0, 1e-15);
    EXPECT_NEAR(v[1], 1.0, 1e-15);
    const std::string text = matrixtest::Capture(&AkEigenValues::Display, ev);
    EXPECT_NE(text.find("Matrix E is identity"), std::string::npos);
}

TEST(AkEigenValues, TwoByTwoWithVectors) {
    AkEigenValues ev(Sym({{2, 1}, {1, 2}}), 0, 0);
    std::vector<double> values;
    AkRectMatrix v;
    ASSERT_EQ(ev.GetSorted(values, v, true), 2);
    EXPECT_NEAR(values[0], 3.0, 1e-15);
    EXPECT_NEAR(values[1], 1.0, 1e-15);
    // The vectors are (1, 1) and (1, -1), each divided by sqrt 2. Their overall sign is free, so
    // the size is checked through fabs and the relative sign by comparing the two elements of a
    // row with each other.
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(std::fabs(v.GetElem(0, 0)), r, 1e-15);
    EXPECT_NEAR(v.GetElem(0, 0), v.GetElem(0, 1), 1e-15);
    EXPECT_NEAR(std::fabs(v.GetElem(1, 0)), r, 1e-15);
    EXPECT_NEAR(v.GetElem(1, 0), -v.GetElem(1, 1), 1e-15);
}

TEST(AkEigenValues, DiagonalMatrixNeedsNoStep) {
    AkEigenValues ev(Sym({{3, 0, 0}, {0, -1, 0}, {0, 0, 7}}), 0, 1);
    std::vector<double> values;
    AkRectMatrix v;
    // Compute, unlike GetSorted, keeps the order in which the values arise: 3, -1, 7 and not 7, 3,
    // -1. The limit of one iteration is enough because there is nothing off the diagonal to
    // remove, and the results can be compared exactly.
    ASSERT_EQ(ev.Compute(values, v), 3);
    EXPECT_EQ(values, (std::vector<double>{3, -1, 7}));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(v.GetElem(i, j), i == j ? 1.0 : 0.0);

    AkEigenValues one(Sym({{5}}), 0, 0);
    // The outputs still hold the 3 x 3 results. Comparing the whole vector with {5} shows that it
    // is cut to the new order.
    ASSERT_EQ(one.Compute(values, v), 1);
    EXPECT_EQ(values, std::vector<double>{5});
    EXPECT_EQ(v.GetElem(0, 0), 1.0);
}

TEST(AkEigenValues, EmptyMatrixIsRefusedEverywhere) {
    AkEigenValues ev(AkSymMatrix(), 0, 0);
    // The 9 marks the output: after four refused calls it must still be there, so -2 means that
    // nothing was written to values.
    std::vector<double> values = {9};
    AkRectMatrix v;
    EXPECT_EQ(ev.Compute(values), -2);
    EXPECT_EQ(ev.Compute(values, v), -2);
    EXPECT_EQ(ev.GetSorted(values, true), -2);
    EXPECT_EQ(ev.GetSorted(values, v, true), -2);
    EXPECT_EQ(values, std::vector<double>{9});
    bool flag = true;
    EXPECT_FALSE(ev.IsPDHMatrix(0, flag));
    AkSymMatrix out;
    EXPECT_FALSE(ev.GetPDHMatrix(0, out));
    // An object that was never given a matrix answers like one given an empty matrix.
    AkEigenValues none;
    EXPECT_EQ(none.Compute(values), -2);
}

TEST(AkEigenValues, IterationLimitStopsWithTheValuesObtained) {
    // diag(-5) beside [[-2, 1], [1, -3]]: the isolated -5 comes out of the reduction as a
    // converged value; the 2 x 2 block needs a QL step, which one iteration does not
    // complete. Sorting in descending order must keep the padding zeros after -5.
    const AkSymMatrix h = Sym({{-5, 0, 0}, {0, -2, 1}, {0, 1, -3}});
    AkEigenValues ev(h, 0, 1);
    std::vector<double> values;
    // The count is 1, yet the vector has full length with zeros as padding. A caller must read
    // only as many entries as the count says, since a padding zero looks like a real eigenvalue.
    ASSERT_EQ(ev.Compute(values), 1);
    EXPECT_EQ(values, (std::vector<double>{-5, 0, 0}));
    std::vector<double> sorted;
    // This call sorts after an earlier Compute on the same object; the fresh object below computes
    // and sorts in one call. Both routes must give the same answer.
    EXPECT_EQ(ev.GetSorted(sorted, true), 1);
    EXPECT_EQ(sorted, (std::vector<double>{-5, 0, 0}));

    AkEigenValues fresh(h, 0, 1);
    std::vector<double> sorted2;
    EXPECT_EQ(fresh.GetSorted(sorted2, true), 1);
    EXPECT_EQ(sorted2, (std::vector<double>{-5, 0, 0}));
    bool flag = true;
    EXPECT_FALSE(fresh.IsPDHMatrix(0, flag));
    EXPECT_TRUE(flag) << "not written when values are missing";

    // With vectors: the entries from the count on are left as they are.
    AkEigenValues withVectors(h, 0, 1);
    std::vector<double> vals = {7, 7, 7};
    AkRectMatrix vecs(3, 3, true);
    vecs.SetElem(2, 2, 9);
    EXPECT_EQ(withVectors.GetSorted(vals, vecs, true), 1);
    EXPECT_EQ(vals[0], -5.0);
    EXPECT_EQ(vals[1], 0.0) << "Compute fills the padding";
    EXPECT_NEAR(std::fabs(vecs.GetElem(0, 0)), 1.0, 1e-15);

    // Enough iterations: all three.
    AkEigenValues full(h, 0, 30);
    std::vector<double> all;
    ASSERT_EQ(full.GetSorted(all, true), 3);
    // The block has trace -5 and determinant 6 - 1 = 5, so its eigenvalues are -2.5 +/- sqrt(6.25
    // - 5), about -1.382 and -3.618. Both exceed -5, which therefore moves from first to last
    // place.
    const double root = std::sqrt(1.25);
    EXPECT_NEAR(all[0], -2.5 + root, 1e-14);
    EXPECT_NEAR(all[1], -2.5 - root, 1e-14);
    EXPECT_NEAR(all[2], -5.0, 1e-14);
}

TEST(AkEigenValues, ManyEqualValuesSort) {
    AkSymMatrix id(20, true);
    id.AddToDiagonal(1.0);
    AkEigenValues ev(id, 0, 0);
    std::vector<double> values;
    AkRectMatrix v;
    // With all values tied, the sort has no order to restore but must still neither lose nor
    // duplicate a row of vectors. The unit norms and zero dot products below would expose either.
    ASSERT_EQ(ev.GetSorted(values, v, true), 20);
    for (double x : values)
        EXPECT_EQ(x, 1.0);
    // The rows are a permutation of the identity.
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(v.RowNorm(i), 1.0, 1e-15);
        for (int j = i + 1; j < 20; ++j)
            EXPECT_EQ(v.DotProductRows(i, j), 0.0);
    }
}

TEST(AkEigenValues, PositiveDefinitenessTest) {
    bool flag = true;
    AkEigenValues small(Sym({{1, 0}, {0, 1e-7}}), 0, 0);
    // The return value says whether the test could be made; the answer itself is in flag. A limit
    // of 0 or below selects the default. The expected flags alternate from the initial true, so
    // each check needs a fresh write.
    EXPECT_TRUE(small.IsPDHMatrix(0, flag));
    EXPECT_FALSE(flag) << "1e-7 is below the default 1e-6";
    AkEigenValues enough(Sym({{1, 0}, {0, 2e-6}}), 0, 0);
    EXPECT_TRUE(enough.IsPDHMatrix(-1, flag));
    EXPECT_TRUE(flag);
    AkEigenValues strict(Sym({{1, 0}, {0, 2e-6}}), 0, 0);
    EXPECT_TRUE(strict.IsPDHMatrix(1e-5, flag));
    EXPECT_FALSE(flag);
}

TEST(AkEigenValues, PositiveDefiniteRepair) {
    AkSymMatrix out;
    bool changed = false;
    AkEigenValues diagNeg(Sym({{4, 0}, {0, -1}}), 0, 0);
    // Eigenvalues below the limit are replaced by it and the matrix is rebuilt from them: -1
    // becomes 0.5 while 4 stays.
    ASSERT_TRUE(diagNeg.GetPDHMatrix(0.5, out, changed));
    EXPECT_TRUE(changed);
    EXPECT_NEAR(out.GetElem(0, 0), 4.0, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 1), 0.5, 1e-15);
    EXPECT_NEAR(out.GetElem(1, 0), 0.0, 1e-15);

    AkEigenValues fine(Sym({{4, 0}, {0, 1}}), 0, 0);
    // Both outputs still hold the previous result, so they must be overwritten even when nothing
    // needs repair. The exact comparison leaves no room for rounding in the returned matrix.
    ASSERT_TRUE(fine.GetPDHMatrix(0.5, out, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(matrixtest::Full(out), (matrixtest::Rows{{4, 0}, {0, 1}}));

    // [[1, 2], [2, 1]] = 3 v v' - w w', v = (1, 1)/sqrt 2, w = (1, -1)/sqrt 2; with 0.5 for
    // -1: 1.5 (1, 1; 1, 1) + 0.25 (1, -1; -1, 1).
    AkEigenValues off(Sym({{1, 2}, {2, 1}}), 0, 0);
    ASSERT_TRUE(off.GetPDHMatrix(0.5, out, changed));
    EXPECT_TRUE(changed);
    // The diagonal is 1.5 + 0.25 and the off-diagonal element 1.5 - 0.25.
    EXPECT_NEAR(out.GetElem(0, 0), 1.75, 1e-14);
    EXPECT_NEAR(out.GetElem(1, 0), 1.25, 1e-14);
    EXPECT_NEAR(out.GetElem(1, 1), 1.75, 1e-14);
}

TEST(AkEigenValues, RepairRaisesExactlyTheSmallEigenvalues) {
    const AkSymMatrix h = SymFrom(Golden().at("h6_h"));
    const std::vector<double>& want = Golden().at("h6_values");
    AkEigenValues ev(h, 0, 0);
    AkSymMatrix out;
    ASSERT_TRUE(ev.GetPDHMatrix(0.25, out));
    AkEigenValues check(out, 0, 0);
    std::vector<double> values;
    ASSERT_EQ(check.GetSorted(values, true), 6);
    // Raising values to a common floor keeps a descending list descending, so each repaired value
    // can still be matched to its reference by index.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], std::max(want[static_cast<std::size_t>(i)], 0.25),
                    1e-12 * Norm(h));
}

TEST(AkEigenValues, RepairIsRefusedWithAMetric) {
    AkSymMatrix id(2, true);
    id.AddToDiagonal(1.0);
    AkEigenValues ev(Sym({{4, 0}, {0, -1}}), id, 0, 0);
    AkSymMatrix out = Sym({{9, 9}, {9, 9}});
    bool changed = true;
    // Even an identity metric blocks the repair. The matrix output stays as it was, but changed is
    // reset to false.
    EXPECT_FALSE(ev.GetPDHMatrix(0.5, out, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(out.GetElem(0, 0), 9.0) << "nothing written";
}

TEST(AkEigenValues, VectorsHeldAfterAnUnchangedRepairAreThoseOfH) {
    // GetPDHMatrix computes with vectors; a later sorted call with vectors uses what is held.
    const AkSymMatrix h = SymFrom(Golden().at("hblk_h"));
    AkEigenValues ev(h, 0, 0);
    AkSymMatrix out;
    bool changed = true;
    ASSERT_TRUE(ev.GetPDHMatrix(1e-6, out, changed));
    // This guards the premise of the test: every eigenvalue already lies above 1e-6, so the
    // vectors held belong to H itself.
    ASSERT_FALSE(changed);
    std::vector<double> values;
    AkRectMatrix v;
    ASSERT_EQ(ev.GetSorted(values, v, true), 4);
    ExpectRowsUpToSign(v, Golden().at("hblk_vectors"), 4, 1e-10, "held");
}

TEST(AkEigenValues, SettingsAcceptOnlyPositiveValues) {
    AkEigenValues ev;
    EXPECT_EQ(ev.GetTolerance(), 1e-12);
    EXPECT_EQ(ev.GetMaxIter(), 30);
    // A refused setting returns false and keeps the value in force.
    EXPECT_FALSE(ev.SetTolerance(0));
    EXPECT_FALSE(ev.SetMaxIter(-3));
    EXPECT_EQ(ev.GetTolerance(), 1e-12);
    EXPECT_EQ(ev.GetMaxIter(), 30);
    EXPECT_TRUE(ev.SetTolerance(1e-9));
    EXPECT_TRUE(ev.SetMaxIter(5));
    EXPECT_EQ(ev.GetTolerance(), 1e-9);
    EXPECT_EQ(ev.GetMaxIter(), 5);
    AkEigenValues defaults(-1.0, 0);
    EXPECT_EQ(defaults.GetTolerance(), 1e-12);
    EXPECT_EQ(defaults.GetMaxIter(), 30);
}

TEST(AkEigenValues, DisplayListsTheStateInOrder) {
    AkSymMatrix id(2, true);
    id.AddToDiagonal(1.0);
    AkEigenValues ev(Sym({{2, 1}, {1, 2}}), id, 0, 0);
    std::vector<double> values;
    AkRectMatrix v;
    // The results must exist before the display, since the list below includes the eigenvalues and
    // vectors.
    ev.GetSorted(values, v, true);
    const std::string text = matrixtest::Capture(&AkEigenValues::Display, ev);
    const std::vector<std::string> order = {"AkEigenValues display start",
                                            "Number of rows",
                                            "Tolerance",
                                            "Maximum number of iterations",
                                            "Compute eigenvectors indicator",
                                            "Matrix H:",
                                            "Matrix E:",
                                            "fvEDiag",
                                            "Chol(E):",
                                            "Gen.Inverse of Chol(E):",
                                            "fmVHV:",
                                            "Rank of the E matrix",
                                            "fmOrthInfo:",
                                            "fvDiag3",
                                            "fvSubdiag3",
                                            "Number of computed eigenvalues",
                                            "fvEigenVal",
                                            "fmEigenVectors:",
                                            "fvEigPairs",
                                            "AkEigenValues display end"};
    // Each search starts where the previous label ended, which enforces the order. It matters for
    // "Chol(E):", which is also the tail of "Gen.Inverse of Chol(E):": were those two sections
    // swapped, the second search would find nothing.
    std::size_t pos = 0;
    for (const std::string& s : order) {
        const std::size_t at = text.find(s, pos);
        // Stopping here is needed, because adding a length to npos would wrap around to a small
        // position and make later searches meaningless.
        ASSERT_NE(at, std::string::npos) << s;
        pos = at + s.size();
    }
    EXPECT_EQ(text.find("Matrix E is identity"), std::string::npos);
}

}  // namespace ak_eigen_values_test
