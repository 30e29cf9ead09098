// The per-subject working covariance of the ordinal GEE passes: a subject's copy of the working
// correlation is made positive definite by the ridge repair, and only a subject whose blocks the
// repair cannot mend has its between-record blocks scaled. Checked on one subject of two
// records (three categories, one slope) through M = D V^-1, against V written out by hand from
// the records' category probabilities.

#include "../src/GEESubjectWork.h"

#include "genlinfit/GZLSettings.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gee_subject_work_test {

using namespace GZLM_NAMESPACE_800;
using ReVero_820::AkSymMatrix;

constexpr int kK1 = 2;
constexpr int kParams = 3;
constexpr int kRecords = 2;
constexpr int kOrder = kK1 * kRecords;
const std::vector<double> kBeta = {-0.4, 0.9, 0.7};
const double kSlopeValues[kRecords] = {0.5, -1.0};
const double kResponses[kRecords] = {0.0, 2.0};

double Logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// The category probabilities of categories 0 and 1 of record c under kBeta.
std::vector<double> Probabilities(int c) {
    const double eta = kBeta[2] * kSlopeValues[c];
    const double g0 = Logistic(kBeta[0] - eta);
    const double g1 = Logistic(kBeta[1] - eta);
    return {g0, g1 - g0};
}

// The working correlation with the exact within-record blocks of the two records and the given
// between-record block (rows of record 1, columns of record 0).
AkSymMatrix WithBlocks(const double between[kK1][kK1]) {
    AkSymMatrix r(kOrder, true);
    for (int c = 0; c < kRecords; ++c) {
        const std::vector<double> p = Probabilities(c);
        r.SetElem(kK1 * c, kK1 * c, 1.0);
        r.SetElem(kK1 * c + 1, kK1 * c + 1, 1.0);
        r.SetElem(kK1 * c + 1, kK1 * c, -std::sqrt(p[0] * p[1] / ((1.0 - p[0]) * (1.0 - p[1]))));
    }
    for (int j = 0; j < kK1; ++j)
        for (int k = 0; k < kK1; ++k)
            r.SetElem(kK1 + j, k, between[j][k]);
    return r;
}

// The inverse of a small symmetric matrix by Gauss-Jordan elimination with partial pivoting.
std::vector<std::vector<double>> Inverse(const AkSymMatrix& s) {
    const int n = s.GetNRows();
    std::vector<std::vector<double>> a(n, std::vector<double>(2 * n, 0.0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            a[i][j] = s.GetElem(i, j);
        a[i][n + i] = 1.0;
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int i = col + 1; i < n; ++i)
            if (std::fabs(a[i][col]) > std::fabs(a[pivot][col]))
                pivot = i;
        std::swap(a[col], a[pivot]);
        const double d = a[col][col];
        for (double& v : a[col])
            v /= d;
        for (int i = 0; i < n; ++i) {
            if (i == col)
                continue;
            const double f = a[i][col];
            for (int j = 0; j < 2 * n; ++j)
                a[i][j] -= f * a[col][j];
        }
    }
    std::vector<std::vector<double>> inv(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            inv[i][j] = a[i][n + j];
    return inv;
}

struct Case {
    std::string name;
    double between[kK1][kK1];
    // What the subject's V must be built from: the ridge-repaired copy, the copy as it is, or
    // the within-record blocks alone (between-record blocks scaled to 0).
    enum { kRidged, kAsIs, kWithinOnly } expected;
    bool changed;
};

// Three subjects: between-record blocks small enough to keep the matrix positive definite (used
// as they are); blocks that make it indefinite, which the ridge repair mends (no scaling, although
// the blocks do not keep half of the records' own variance); and a NaN among them, which the
// repair refuses, so the blocks are scaled, here to 0, and V is the within-record blocks alone.
TEST(GEESubjectWork, OrdinalSubjectRepairedByTheRidgeAndScaledOnlyWhenThatFails) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"positive definite", {{0.10, 0.05}, {0.05, 0.10}}, Case::kAsIs, false},
        {"indefinite", {{0.95, -0.90}, {-0.90, 0.95}}, Case::kRidged, true},
        {"not finite", {{0.30, nan}, {0.05, 0.30}}, Case::kWithinOnly, true},
    };
    GZLSettings settings;
    settings.SetDistType(AkConst::DIST_ORDINAL_MULTINOMIAL);
    settings.SetDependentSize(3);
    settings.SetLinkType(AkConst::LINK_CUM_LOGIT);
    const std::unique_ptr<ReVero_820::IAkLinkFunc> link(ReVero_820::CreateLinkFunction(AkConst::LINK_CUM_LOGIT, 0.0));
    ASSERT_NE(link, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AkSymMatrix given(kOrder, true);
        for (int i = 0; i < kOrder; ++i)
            given.SetElem(i, i, 1.0);
        for (int j = 0; j < kK1; ++j)
            for (int k = 0; k < kK1; ++k)
                given.SetElem(kK1 + j, k, c.between[j][k]);

        GEESubjectWork work(settings, kParams, link.get(), nullptr, kK1);
        GEEDesignMatrixRowGroup group;
        AkSymMatrix rStar(given);
        work.StartOrdinalSubject(kRecords);
        for (int r = 0; r < kRecords; ++r) {
            GZLDesignMatrixRow row;
            row.Initialize(1);
            row.effectValues[0] = kSlopeValues[r];
            row.dependent = kResponses[r];
            work.EvaluateOrdinalRecord(row, kBeta, r, rStar, r);
            group.rows.emplace_back(r, row);
        }
        work.LoadPositions(group);
        EXPECT_EQ(work.RepairOrdinalSubject(rStar), c.changed);
        ASSERT_TRUE(work.ComputeARMultinomial(rStar, 1.0));
        ASSERT_TRUE(work.ComputeDerivativeV(1.0));

        // The expected correlation: the exact blocks, then as the case says.
        AkSymMatrix r = WithBlocks(c.between);
        if (c.expected == Case::kRidged) {
            bool changed = false;
            double ridge = 0.0;
            ASSERT_GT(r.TransformToPositiveDefinite(1e-12, changed, ridge), 1);
            ASSERT_TRUE(changed);
        } else if (c.expected == Case::kWithinOnly) {
            for (int j = 0; j < kK1; ++j)
                for (int k = 0; k < kK1; ++k)
                    r.SetElem(kK1 + j, k, 0.0);
        }
        std::vector<double> a;
        for (int rec = 0; rec < kRecords; ++rec)
            for (double p : Probabilities(rec))
                a.push_back(std::sqrt(p * (1.0 - p)));
        AkSymMatrix v(kOrder, true);
        for (int i = 0; i < kOrder; ++i)
            for (int j = 0; j <= i; ++j)
                v.SetElem(i, j, r.GetElem(i, j) * a[i] * a[j]);
        const std::vector<std::vector<double>> vi = Inverse(v);
        const auto& d = work.GetD();
        const auto& m = work.GetM();
        ASSERT_EQ(m.GetNRows(), kParams);
        ASSERT_EQ(m.GetNCols(), kOrder);
        for (int i = 0; i < kParams; ++i)
            for (int j = 0; j < kOrder; ++j) {
                double want = 0.0;
                for (int k = 0; k < kOrder; ++k)
                    want += d.GetElem(i, k) * vi[k][j];
                // A factorization of order 4: rounding far below 1e-10 of the largest element.
                EXPECT_NEAR(m.GetElem(i, j), want, 1e-10 * std::max(1.0, std::fabs(want))) << i << " " << j;
            }
    }
}

} // namespace gee_subject_work_test
