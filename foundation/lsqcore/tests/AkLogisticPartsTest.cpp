// Settings, accumulator, model and optimizer of the multinomial logistic component.
#include "lsqcore/AkAccumStatsLogistic.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLogModel.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkRegOptimizer.h"
#include "lsqcore/IAkDataHandler.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "RecordHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_logistic_parts_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using lsqtest::Rec;

// ---------------------------------------------------------------------------------------------
// Settings

TEST(AkLogRegSettingsTest, DefaultsAndModelType) {
    AkLogRegSettings s;
    EXPECT_EQ(s.GetModelType(), 1);
    EXPECT_EQ(s.GetDependentNCategs(), 2);
    EXPECT_EQ(s.GetDependentRefCateg(), -1);
    EXPECT_EQ(s.GetLLConCriterion(), 0.0);
    EXPECT_EQ(s.GetParamEstConCriterion(), 1e-6);
    EXPECT_EQ(s.GetMaxIterations(), 100);
    EXPECT_EQ(s.GetMaxStepHalvingValue(), 5);
    EXPECT_EQ(s.GetStartingIteration(), 20);
    EXPECT_FALSE(s.GetLLFuncChange());
    EXPECT_FALSE(s.GetParamEstChange());
    EXPECT_EQ(s.GetIterationFrequency(), 1);
    EXPECT_EQ(s.IsValidSettings(false).GetErrorCode(), 301);
    EXPECT_TRUE(s.IsValidSettings(false).IsError());
}

TEST(AkLogRegSettingsTest, ReferenceCategoryRules) {
    struct Case {
        int ref, n;
        bool ok;
    };
    const Case cases[] = {{-2, 2, true}, {1, 2, true}, {-3, 5, false}, {2, 2, false}, {0, 1, false}};
    for (const Case& c : cases) {
        AkLogRegSettings s;
        ASSERT_TRUE(s.SetDependentRefCat(0, 4));
        EXPECT_EQ(s.SetDependentRefCat(c.ref, c.n), c.ok) << c.ref << " " << c.n;
        EXPECT_EQ(s.GetDependentRefCateg(), c.ok ? c.ref : 0);
        EXPECT_EQ(s.GetDependentNCategs(), c.ok ? c.n : 4);
    }
}

TEST(AkLogRegSettingsTest, LimitSetters) {
    AkLogRegSettings s;
    EXPECT_TRUE(s.SetMaxIterations(0));
    EXPECT_EQ(s.GetMaxIterations(), 0);
    EXPECT_FALSE(s.SetMaxIterations(-1));
    EXPECT_FALSE(s.SetMaxStepHalvingValue(0));
    EXPECT_EQ(s.GetMaxStepHalvingValue(), 5);
    EXPECT_FALSE(s.SetIterationFrequency(0));
    EXPECT_TRUE(s.SetStartingIteration(0));
    EXPECT_TRUE(s.SetLLConCriterion(0.0));
    EXPECT_FALSE(s.SetLLConCriterion(-1e-9));
    EXPECT_FALSE(s.SetParamEstConCriterion(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(s.GetParamEstConCriterion(), 1e-6);
    s.SetUsePatternTabulator(false);
    const AkLogRegSettings copy(s);
    EXPECT_FALSE(copy.GetUsePatternTabulator());
    EXPECT_EQ(copy.GetMaxIterations(), 0);
}

// ---------------------------------------------------------------------------------------------
// Accumulator

TEST(AkAccumStatsLogisticTest, NoPredictorsAddsLogHalf) {
    AkRegSettings s;
    std::vector<double> b;
    AkAccumStatsLogistic a(s, 0, 2, b);
    ASSERT_TRUE(a.IsValid());
    a.Reset(AkConst::HESSIAN_FISHER_SCORING, false);
    EXPECT_EQ(a.UpdateForRow({}, {}, 1, 3.0, false), 0);
    EXPECT_EQ(a.UpdateForRow({}, {}, 0, 1.0, false), 0);
    EXPECT_DOUBLE_EQ(a.GetLL(), 4.0 * std::log(0.5));
    EXPECT_TRUE(a.GetScores().empty());
}

TEST(AkAccumStatsLogisticTest, InvalidConstruction) {
    AkRegSettings s;
    std::vector<double> b(3, 0.0);
    EXPECT_FALSE(AkAccumStatsLogistic(s, 2, 3, b).IsValid()); // needs 4 estimates
    EXPECT_FALSE(AkAccumStatsLogistic(s, 1, 1, b).IsValid());
    EXPECT_FALSE(AkAccumStatsLogistic(s, -1, 2, b).IsValid());
}

TEST(AkAccumStatsLogisticTest, RefusedRowsChangeNothing) {
    AkRegSettings s;
    std::vector<double> b(2, 0.1);
    AkAccumStatsLogistic a(s, 1, 3, b);
    a.Reset(AkConst::HESSIAN_FISHER_SCORING, true);
    EXPECT_EQ(a.UpdateForRow({0}, {1.0}, 0, 0.0, false), -1);
    EXPECT_EQ(a.UpdateForRow({0}, {1.0}, 0, -2.0, false), -1);
    EXPECT_EQ(a.UpdateForRow({0}, {1.0}, 3, 1.0, false), -1);
    EXPECT_EQ(a.UpdateForRow({}, {}, 0, 1.0, false), -1);
    EXPECT_EQ(a.UpdateForRow({0}, {1.0}, -1, 1.0, false), -1);
    int valid = -1, failed = -1;
    double w = -1;
    a.GetCounts(valid, failed, w);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(a.GetLL(), 0.0);
}

// One row of three categories by hand: eta_k = x . beta_k, p_k = exp(eta_k) / (1 + sum exp).
TEST(AkAccumStatsLogisticTest, ScoresAndInformationByHand) {
    AkRegSettings s;
    std::vector<double> b = {0.5, -0.2, 0.1, 0.3};
    AkAccumStatsLogistic a(s, 2, 3, b);
    a.Reset(AkConst::HESSIAN_NEWTON_RAPHSON, true);
    const double x[2] = {1.0, 2.0};
    const double w = 2.0;
    ASSERT_EQ(a.UpdateForRow({0, 1}, {1.0, 2.0}, 0, w, false), 0);
    const double e0 = std::exp(0.5 - 0.4), e1 = std::exp(0.1 + 0.6);
    const double den = 1.0 + e0 + e1;
    const double p0 = e0 / den, p1 = e1 / den, pr = 1.0 / den;
    EXPECT_NEAR(a.GetLL(), w * std::log(p0), 1e-14);
    const std::vector<double>& sc = a.GetScores();
    ASSERT_EQ(sc.size(), 4u);
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(sc[j], w * (1.0 - p0) * x[j], 1e-14);
        EXPECT_NEAR(sc[2 + j], -w * p1 * x[j], 1e-14);
    }
    AkSymMatrix h;
    ASSERT_EQ(a.GetHessian(h), 4);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_NEAR(h.GetElem(r, c), w * p0 * (1 - p0) * x[r] * x[c], 1e-14);
            EXPECT_NEAR(h.GetElem(2 + r, 2 + c), w * p1 * (1 - p1) * x[r] * x[c], 1e-14);
            EXPECT_NEAR(h.GetElem(2 + r, c), -w * p0 * p1 * x[r] * x[c], 1e-14);
        }
    }
    double qmin, qmax, qany;
    a.GetMinMaxProbabilities(qmin, qmax, qany);
    EXPECT_NEAR(qmin, p0, 1e-15);
    EXPECT_NEAR(qmax, p0, 1e-15);
    EXPECT_NEAR(qany, std::min({p0, p1, pr}), 1e-15);

    // A reference row: log p(reference) only, scores -(w p_i) x for the others.
    a.Reset(AkConst::HESSIAN_NEWTON_RAPHSON, false);
    ASSERT_EQ(a.UpdateForRow({0, 1}, {1.0, 2.0}, 2, 1.0, false), 0);
    EXPECT_NEAR(a.GetLL(), std::log(pr), 1e-14);
    EXPECT_NEAR(a.GetScores()[1], -p0 * 2.0, 1e-14);
    EXPECT_NEAR(a.GetScores()[3], -p1 * 2.0, 1e-14);
    // Without the separation check the extremes stay at their initial values.
    a.GetMinMaxProbabilities(qmin, qmax, qany);
    EXPECT_EQ(qmin, std::numeric_limits<double>::max());
    EXPECT_EQ(qmax, -std::numeric_limits<double>::max());
}

TEST(AkAccumStatsLogisticTest, LogLikelihoodOnlyLeavesScores) {
    AkRegSettings s;
    std::vector<double> b = {0.3};
    AkAccumStatsLogistic a(s, 1, 2, b);
    a.Reset(AkConst::HESSIAN_FISHER_SCORING, false);
    ASSERT_EQ(a.UpdateForRow({0}, {2.0}, 0, 1.5, true), 0);
    EXPECT_EQ(a.GetScores()[0], 0.0);
    AkSymMatrix h;
    a.GetHessian(h);
    EXPECT_EQ(h.GetElem(0, 0), 0.0);
    const double p = std::exp(0.6) / (1 + std::exp(0.6));
    EXPECT_NEAR(a.GetLL(), 1.5 * std::log(p), 1e-14);
    int valid, failed;
    double w;
    a.GetCounts(valid, failed, w);
    EXPECT_EQ(valid, 1);
    EXPECT_EQ(w, 1.5);
}

// A predictor that is NaN cannot give probabilities: counted as failed.
TEST(AkAccumStatsLogisticTest, FailedProbabilitiesAreCounted) {
    AkRegSettings s;
    std::vector<double> b = {0.3};
    AkAccumStatsLogistic a(s, 1, 2, b);
    a.Reset(AkConst::HESSIAN_FISHER_SCORING, false);
    EXPECT_EQ(a.UpdateForRow({0}, {std::numeric_limits<double>::quiet_NaN()}, 0, 1.0, false), -1);
    int valid, failed;
    double w;
    a.GetCounts(valid, failed, w);
    EXPECT_EQ(valid, 0);
    EXPECT_EQ(failed, 1);
}

// The information summed row by row from its definition: block (i, j), j <= i, element (r, s),
// r >= s, takes c x_r x_s with c = w p_i (1 - p_i) on the diagonal and -w p_i p_j off it, the
// product formed as (c x_r) x_s, in row order; the probabilities as a softmax relative to the
// largest predictor. The accumulator promises exactly these operations in this order however it
// groups its work, so the sums must agree bit for bit.
struct RowByRowInformation {
    RowByRowInformation(int nPar, int nCat)
        : fNPar(nPar), fQ(nCat - 1), fBlocks(static_cast<std::size_t>(fQ * (fQ + 1) / 2),
                                              std::vector<double>(static_cast<std::size_t>(nPar * nPar), 0.0)) {}
    void Add(const std::vector<int>& idx, const std::vector<double>& val, double w, const std::vector<double>& b) {
        std::vector<double> eta(static_cast<std::size_t>(fQ), 0.0), p(static_cast<std::size_t>(fQ));
        double top = 0.0;
        for (int c = 0; c < fQ; ++c) {
            for (std::size_t k = 0; k < idx.size(); ++k)
                eta[c] += val[k] * b[static_cast<std::size_t>(c * fNPar + idx[k])];
            if (eta[c] > top)
                top = eta[c];
        }
        double sum = std::exp(-top);
        for (int c = 0; c < fQ; ++c) {
            p[c] = std::exp(eta[c] - top);
            sum += p[c];
        }
        for (int c = 0; c < fQ; ++c)
            p[c] /= sum;
        for (int i = 0, blk = 0; i < fQ; ++i) {
            for (int j = 0; j <= i; ++j, ++blk) {
                const double c = i == j ? w * p[i] * (1.0 - p[i]) : -w * p[i] * p[j];
                for (std::size_t r = 0; r < idx.size(); ++r) {
                    for (std::size_t s = 0; s <= r; ++s)
                        At(blk, idx[r], idx[s]) += c * val[r] * val[s];
                }
            }
        }
    }
    double& At(int blk, int r, int s) { return fBlocks[static_cast<std::size_t>(blk)][static_cast<std::size_t>(r * fNPar + s)]; }
    // Every element of the accumulator's whole matrix against the sums (both places of an
    // element of an off-diagonal block).
    void Expect(const AkSymMatrix& h, const char* when) {
        ASSERT_EQ(h.GetNRows(), fQ * fNPar) << when;
        int mismatches = 0;
        for (int i = 0, blk = 0; i < fQ; ++i) {
            for (int j = 0; j <= i; ++j, ++blk) {
                for (int r = 0; r < fNPar; ++r) {
                    for (int s = 0; s <= r; ++s) {
                        const double want = At(blk, r, s);
                        const double got1 = h.GetElem(i * fNPar + r, j * fNPar + s);
                        const double got2 = h.GetElem(i * fNPar + s, j * fNPar + r);
                        if (!(got1 == want || (std::isnan(got1) && std::isnan(want))) ||
                            !(got2 == want || (std::isnan(got2) && std::isnan(want)))) {
                            if (++mismatches <= 5)
                                ADD_FAILURE() << when << ": block (" << i << ", " << j << ") element (" << r << ", "
                                              << s << "): " << got1 << " / " << got2 << ", expected " << want;
                        }
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << when;
    }
    int fNPar;
    int fQ;
    std::vector<std::vector<double>> fBlocks;
};

struct InformationCase {
    const char* name;
    int nCat;
    int nPar;
    // 0: intercept, one of three factor levels (or the last, absent), six covariates and one
    // present in half the rows; 1: three predictors out of nPar; 2: every predictor.
    int shape;
    // A row whose terms overflow (weight 1e10, value 1e300 at a predictor with coefficient 0).
    bool overflowRow;
};

class AkAccumStatsInformation : public ::testing::TestWithParam<InformationCase> {};

// Rows, passes and reading mid-pass: well over the rows counted before the first choice of the
// predictors kept compact, a row count that leaves rows buffered, a log-likelihood-only pass in
// between (counted, nothing summed) and new estimates.
TEST_P(AkAccumStatsInformation, MatchesRowByRowSums) {
    const InformationCase& tc = GetParam();
    const int q = tc.nCat - 1;
    std::mt19937_64 gen(17);
    auto unit = [&gen]() { return static_cast<double>(gen() % 2001) / 1000.0 - 1.0; };
    const int nRows = 701;
    std::vector<std::vector<int>> idx(nRows);
    std::vector<std::vector<double>> val(nRows);
    std::vector<int> cat(nRows);
    std::vector<double> w(nRows);
    for (int r = 0; r < nRows; ++r) {
        if (tc.shape == 0) {
            idx[r].push_back(0);
            const int level = static_cast<int>(gen() % 4);
            if (level < 3)
                idx[r].push_back(1 + level);
            for (int j = 4; j < 10; ++j)
                idx[r].push_back(j);
            if (gen() % 2 == 0)
                idx[r].push_back(10);
        } else if (tc.shape == 1) {
            std::vector<int> pick;
            while (pick.size() < 3) {
                const int j = static_cast<int>(gen() % static_cast<unsigned>(tc.nPar));
                if (std::find(pick.begin(), pick.end(), j) == pick.end())
                    pick.push_back(j);
            }
            std::sort(pick.begin(), pick.end());
            idx[r] = pick;
        } else {
            for (int j = 0; j < tc.nPar; ++j)
                idx[r].push_back(j);
        }
        for (int j : idx[r])
            val[r].push_back(j == 0 && tc.shape == 0 ? 1.0 : unit() * 2.0);
        cat[r] = static_cast<int>(gen() % static_cast<unsigned>(tc.nCat));
        w[r] = 0.5 + static_cast<double>(gen() % 4);
    }
    std::vector<double> b(static_cast<std::size_t>(q * tc.nPar));
    for (double& x : b)
        x = 0.3 * unit();
    if (tc.overflowRow) {
        // Predictor 5 has coefficient 0, so the row's probabilities stay ordinary.
        for (int c = 0; c < q; ++c)
            b[static_cast<std::size_t>(c * tc.nPar + 5)] = 0.0;
        const int r = 300;
        for (std::size_t k = 0; k < idx[r].size(); ++k) {
            if (idx[r][k] == 5)
                val[r][k] = 1e300;
        }
        w[r] = 1e10;
    }

    AkRegSettings s;
    AkAccumStatsLogistic a(s, tc.nPar, tc.nCat, b);
    AkSymMatrix h;
    for (int pass = 0; pass < 3; ++pass) {
        const bool llOnly = pass == 1;
        if (pass == 2) {
            for (double& x : b)
                x *= -0.5;
        }
        RowByRowInformation ref(tc.nPar, tc.nCat);
        a.Reset(AkConst::HESSIAN_FISHER_SCORING, false);
        for (int r = 0; r < nRows; ++r) {
            ASSERT_EQ(a.UpdateForRow(idx[r], val[r], cat[r], w[r], llOnly), 0) << r;
            if (!llOnly)
                ref.Add(idx[r], val[r], w[r], b);
            if (pass == 2 && r == 99) {
                ASSERT_EQ(a.GetHessian(h), q * tc.nPar);
                ref.Expect(h, "after 100 rows");
            }
        }
        ASSERT_EQ(a.GetHessian(h), q * tc.nPar);
        ref.Expect(h, pass == 0 ? "first pass" : pass == 1 ? "log-likelihood pass" : "third pass");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AkAccumStatsInformation,
    ::testing::Values(InformationCase{"FactorAndCovariatesThreeCategories", 3, 11, 0, false},
                      InformationCase{"FactorAndCovariatesTwoCategories", 2, 11, 0, false},
                      InformationCase{"FactorAndCovariatesFourCategories", 4, 11, 0, false},
                      InformationCase{"OverflowingRow", 3, 11, 0, true},
                      InformationCase{"SparseRows", 3, 40, 1, false},
                      InformationCase{"DenseRows", 3, 9, 2, false}),
    [](const ::testing::TestParamInfo<InformationCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Model. Record layout: 0 Y (dependent), 1 A (factor), 2 X (covariate), 3 F (frequency weight).

const std::vector<int> kSlots = {1, 2};

AkModelEffect FactorA() {
    AkModelEffect e(1, 1, &kSlots);
    e.AddNewFactor(1, false);
    return e;
}

AkModelEffect CovX() {
    AkModelEffect e(1, 1, &kSlots);
    e.AddCovariate(2);
    return e;
}

AkLogRegSettings MakeSettings(int nCat, int ref, bool factor, bool covariate) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.AddFactor(1, 3);
    s.AddCovariate(2);
    s.SetFrequencyWeightVar(3);
    s.SetDependentRefCat(ref, nCat);
    if (factor)
        s.AddModelEffect(FactorA());
    if (covariate)
        s.AddModelEffect(CovX());
    return s;
}

// The factor tables and the model as the algorithm sets them up on the record road.
struct ModelFixture {
    ModelFixture(const AkLogRegSettings& s, std::initializer_list<AkCommon_820::Record> records)
        : settings(s),
          tables(s.GetFactors(), s.GetFactorSizes(), 3, 0, s.GetDependentNCategs(), 0, -1, 0.0,
                 AkConst::OFFSET_NONE),
          model(settings, cancel) {
        std::vector<std::vector<int>> lists;
        if (s.GetInterceptUse())
            lists.emplace_back();
        for (const AkModelEffect& e : s.GetModelEffects()) {
            AkRegrParameter p;
            p.SetupFromEffect(e, 0, 0);
            lists.push_back(p.GetFactors());
        }
        tables.SetModelEffectFactors(lists);
        tables.SetCovariates(s.GetCovariates());
        for (const auto& r : records) {
            tables.UpdateAll(r);
            rows.push_back(r);
        }
        model.SetOffsets({1}, {2}, 3, -1, 0);
        model.SetPatternOffsets({2}, 3, -1, 0);
    }
    AkLogRegSettings settings;
    AkCancelInfo cancel;
    AkFactorTables tables;
    AkLogModel model;
    std::vector<AkCommon_820::Record> rows;
};

TEST(AkLogModelTest, ReferenceSettingReordersCategories) {
    ModelFixture f(MakeSettings(3, 1, false, false),
                   {Rec({0, 0, 1, 1}), Rec({1, 1, 2, 1}), Rec({2, 2, 3, 2})});
    ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
    EXPECT_EQ(f.model.GetDependCategories(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(f.model.GetDepCatLocalInds(), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(f.model.GetDependCatCounts(), (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(f.model.GetDependentRefCateg(), 1);
}

TEST(AkLogModelTest, AbsentCategoriesAndWarning319) {
    {
        ModelFixture f(MakeSettings(3, -1, false, false), {Rec({0, 0, 1, 1}), Rec({1, 1, 2, 1})});
        ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
        EXPECT_EQ(f.model.GetDependCategories(), (std::vector<int>{0, 1}));
        EXPECT_EQ(f.model.GetDepCatLocalInds(), (std::vector<int>{0, 1, -1}));
    }
    {
        ModelFixture f(MakeSettings(3, 2, false, false), {Rec({0, 0, 1, 1}), Rec({1, 1, 2, 1})});
        const AkStatus st = f.model.SetDepCatInfo(&f.tables);
        EXPECT_TRUE(st.IsWarning());
        EXPECT_EQ(st.GetErrorCode(), 319);
        EXPECT_EQ(f.model.GetDependCategories(), (std::vector<int>{0, 1}));
    }
    {
        ModelFixture f(MakeSettings(3, -2, false, false), {Rec({0, 0, 1, 1}), Rec({2, 1, 2, 1})});
        ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
        EXPECT_EQ(f.model.GetDependCategories(), (std::vector<int>{2, 0}));
    }
    {
        ModelFixture f(MakeSettings(3, -1, false, false), {Rec({1, 0, 1, 1}), Rec({1, 1, 2, 1})});
        const AkStatus st = f.model.SetDepCatInfo(&f.tables);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), 318);
    }
}

// Intercept plus a three-level factor: four basic parameters, the last level aliased, six
// non-redundant parameters over two non-reference categories; the starting values are the
// intercept-only estimates log(n_k / n_ref).
TEST(AkLogModelTest, RedundancyAndInitialEstimates) {
    ModelFixture f(MakeSettings(3, -1, true, false),
                   {Rec({0, 0, 1, 2}), Rec({1, 1, 2, 1}), Rec({2, 2, 3, 1}), Rec({2, 0, 3, 4}), Rec({0, 2, 1, 1})});
    ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
    ASSERT_TRUE(f.model.CreateParameters().IsOK());
    EXPECT_EQ(f.model.GetNBasicParameters(), 4);
    EXPECT_EQ(f.model.GetNParameters(), 8);
    EXPECT_EQ(f.model.GetParameters()[5].GetTargetCategory(), 1);
    EXPECT_EQ(f.model.GetParameters()[5].GetCategories(), (std::vector<int>{0}));
    for (const auto& r : f.rows)
        ASSERT_TRUE(f.model.UpdateXPrimeX(r.GetAll()));
    ASSERT_TRUE(f.model.IdentifyRedundancy().IsOK());
    EXPECT_EQ(f.model.GetNBasicNonRed(), 3);
    EXPECT_EQ(f.model.GetNNonRedParams(), 6);
    EXPECT_TRUE(f.model.GetRedundancyInfo().IsIn(2));
    EXPECT_FALSE(f.model.GetRedundancyInfo().IsIn(3));
    EXPECT_FALSE(f.model.GetRedundancyInfo().IsIn(7));
    std::vector<double> b;
    ASSERT_TRUE(f.model.SetInitialEstimates(b).IsOK());
    // Weighted counts: category 0: 2 + 1 = 3, category 1: 1, reference 2: 1 + 4 = 5.
    const std::vector<double> expected = {std::log(3.0 / 5.0), 0, 0, std::log(1.0 / 5.0), 0, 0};
    ASSERT_EQ(b.size(), expected.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_DOUBLE_EQ(b[i], expected[i]) << i;

    // A compressed row of level 2 (aliased) with the covariate keeps only the intercept.
    int n = -1;
    std::vector<int> idx;
    std::vector<double> val;
    ASSERT_TRUE(f.model.ExpandAndCompressRow(Rec({0, 2, 5, 1}).GetAll(), n, idx, val));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(idx, (std::vector<int>{0}));
}

// 1 + 15446 basic parameters times 3 non-reference categories is 46341, one above the limit.
TEST(AkLogModelTest, ParameterLimit) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.AddFactor(1, 15446);
    s.AddCovariate(2);
    s.SetFrequencyWeightVar(3);
    s.SetDependentRefCat(-1, 4);
    s.AddModelEffect(FactorA());
    ModelFixture f(s, {});
    for (int i = 0; i < 15446; ++i)
        f.tables.UpdateAll(Rec({static_cast<double>(i % 4), static_cast<double>(i), 0, 1}));
    ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
    const AkStatus st = f.model.CreateParameters();
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), 305);
    EXPECT_EQ(st.GetDiscreteDatum(0), 46341);
    EXPECT_EQ(st.GetDiscreteDatum(1), 46340);
    EXPECT_EQ(f.model.GetStatus(), st);
}

TEST(AkLogModelTest, ScoreTiesAndUnknownCombination) {
    ModelFixture f(MakeSettings(3, -1, true, false),
                   {Rec({0, 0, 1, 1}), Rec({0, 1, 1, 1}), Rec({1, 0, 2, 1}), Rec({1, 1, 2, 1}), Rec({1, 1, 2, 1}),
                    Rec({2, 0, 3, 1})});
    ASSERT_TRUE(f.model.SetDepCatInfo(&f.tables).IsOK());
    ASSERT_TRUE(f.model.CreateParameters().IsOK());
    for (const auto& r : f.rows)
        ASSERT_TRUE(f.model.UpdateXPrimeX(r.GetAll()));
    ASSERT_TRUE(f.model.IdentifyRedundancy().IsOK());
    // Categories 0 and 1 both 1 above the reference, equal within machine epsilon. Weighted
    // counts 2 and 3: category 1 wins.
    AkSymMatrix inv(6, true);
    ASSERT_TRUE(f.model.UncompressEstimates({1.0, 0, 1.0 + 1e-17, 0}, inv).IsOK());
    std::vector<double> p(3);
    int predicted = -5;
    ASSERT_TRUE(f.model.Score(Rec({0, 0, 0, 1}).GetAll(), p, predicted).IsOK());
    EXPECT_EQ(predicted, 1);
    EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-15);
    EXPECT_NEAR(p[2], 1.0 / (1.0 + 2.0 * std::exp(1.0)), 1e-15);
    // Level 2 was never observed: no prediction, missing probabilities.
    ASSERT_TRUE(f.model.Score(Rec({0, 2, 0, 1}).GetAll(), p, predicted).IsOK());
    EXPECT_EQ(predicted, -1);
    EXPECT_TRUE(AkMV::IsMissing(p[0]));
    EXPECT_TRUE(AkMV::IsMissing(p[2]));
}

// ---------------------------------------------------------------------------------------------
// Optimizer over an in-memory handler: rows of (design indices, values, local category, weight).

struct MemRow {
    std::vector<int> idx;
    std::vector<double> val;
    int cat;
    double w;
};

class MemHandler : public IAkDataHandler {
public:
    explicit MemHandler(std::vector<MemRow> rows) : fRows(std::move(rows)) {}
    void SetStatsModel(IAkAccumStats* a, const IAkRegModel*) override { fpAccum = a; }
    void ResetAccumStats(AkConst::AkHessianCompMethod m, bool sep) override {
        methods.push_back(m);
        if (fpAccum)
            fpAccum->Reset(m, sep);
    }
    void CleanStatsModel() override { fpAccum = nullptr; }
    AkStatus ComputeStatsForOptimizer(bool llOnly) override {
        ++passes;
        for (const MemRow& r : fRows) {
            if (fpAccum->UpdateForRow(r.idx, r.val, r.cat, r.w, llOnly) < 0)
                return AkLsqStatus::Error(AkLsqStatus::kBadRequest);
        }
        return AkStatus();
    }
    std::vector<AkStatus> GetWarnings() const override { return {}; }
    void Display() const override {}
    int passes = 0;
    std::vector<AkConst::AkHessianCompMethod> methods;

private:
    std::vector<MemRow> fRows;
    IAkAccumStats* fpAccum = nullptr;
};

// The optimizer reads only the two counts of the model.
class CountModel : public AkLogModel {
public:
    CountModel(const AkLogRegSettings& s, AkCancelInfo& c, int p, int k) : AkLogModel(s, c), fP(p), fK(k) {}
    int GetNNonRedParams() const override { return fP; }
    int GetDependentNCategs() const override { return fK; }

private:
    int fP, fK;
};

// Intercept only, two categories with weights 3 and 1: no iteration (code 9), the inverse
// information at log(3) is 1 / (W p (1 - p)) = 1 / (4 * 3/16).
TEST(AkRegOptimizerTest, InterceptOnlyMakesNoIteration) {
    AkLogRegSettings s;
    s.SetDependent(0);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    MemHandler h({{{0}, {1.0}, 0, 3.0}, {{0}, {1.0}, 1, 1.0}});
    std::vector<double> b = {std::log(3.0)};
    AkAccumStatsLogistic acc(s, 1, 2, b);
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_FISHER_SCORING, 0);
    EXPECT_EQ(opt.GetConverCrit(), 9);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_EQ(opt.GetConverCrit(), 9);
    EXPECT_EQ(h.passes, 1);
    ASSERT_NE(opt.GetHessianGI(), nullptr);
    EXPECT_NEAR(opt.GetHessianGI()->GetElem(0, 0), 1.0 / 0.75, 1e-12);
    double cs, nk, mf;
    EXPECT_TRUE(opt.ComputeRSquares(cs, nk, mf));
    EXPECT_EQ(cs, 0.0);
    EXPECT_EQ(nk, 0.0);
    EXPECT_EQ(mf, 0.0);
}

// Binary logit without intercept on one predictor: the score equation sum x (y - p) = 0 has the
// closed form for x in {1, -1}: b = 0.5 * log(a d / (b c)) with the cell weights below.
TEST(AkRegOptimizerTest, NewtonReachesClosedFormAndRSquares) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(false);
    s.SetParamEstConCriterion(1e-10);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    // x = 1: 6 of category 0, 2 of reference; x = -1: 1 of category 0, 3 of reference.
    MemHandler h({{{0}, {1.0}, 0, 6.0}, {{0}, {1.0}, 1, 2.0}, {{0}, {-1.0}, 0, 1.0}, {{0}, {-1.0}, 1, 3.0}});
    std::vector<double> b = {0.0};
    AkAccumStatsLogistic acc(s, 1, 2, b);
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_FISHER_SCORING, 0);
    ASSERT_TRUE(opt.Estimate().IsOK());
    EXPECT_EQ(opt.GetConverCrit(), 2);
    // With x = +-1 and no intercept, p(x=1) = e^b/(1+e^b); score: 6 - 8p1 - (1 - 4p2) = 0 where
    // p2 = 1/(1+e^b): solved numerically here by bisection, independent of the optimizer.
    auto score = [](double t) {
        const double p1 = std::exp(t) / (1 + std::exp(t)), p2 = std::exp(-t) / (1 + std::exp(-t));
        return (6 - 8 * p1) - (1 - 4 * p2);
    };
    double lo = -5, hi = 5;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (score(mid) > 0 ? lo : hi) = mid;
    }
    EXPECT_NEAR(b[0], lo, 1e-9);
    int it;
    double L0, L, dl, dp;
    opt.GetEstStats(it, L0, L, dl, dp);
    EXPECT_GT(it, 1);
    EXPECT_NEAR(L0, 12.0 * std::log(0.5), 1e-12);
    const double p1 = std::exp(lo) / (1 + std::exp(lo)), p2 = std::exp(-lo) / (1 + std::exp(-lo));
    const double LL = 6 * std::log(p1) + 2 * std::log(1 - p1) + 1 * std::log(p2) + 3 * std::log(1 - p2);
    EXPECT_NEAR(L, LL, 1e-12);
    double cs, nk, mf;
    ASSERT_TRUE(opt.ComputeRSquares(cs, nk, mf));
    EXPECT_NEAR(cs, 1 - std::exp(2 * (L0 - LL) / 12.0), 1e-12);
    EXPECT_NEAR(nk, cs / (1 - std::exp(2 * L0 / 12.0)), 1e-12);
    EXPECT_NEAR(mf, 1 - LL / L0, 1e-12);
    // The inverse information at the estimate: 1 / sum w x^2 p (1 - p).
    const double info = 8 * p1 * (1 - p1) + 4 * p2 * (1 - p2);
    EXPECT_NEAR(opt.GetHessianGI()->GetElem(0, 0), 1.0 / info, 1e-9);
}

// Complete separation: category 0 exactly where x > 0. The separation check (from iteration 2)
// ends the fit with code 7.
TEST(AkRegOptimizerTest, SeparationCode) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(false);
    s.SetStartingIteration(2);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    MemHandler h({{{0}, {1.0}, 0, 5.0}, {{0}, {-1.0}, 1, 5.0}, {{0}, {2.0}, 0, 1.0}, {{0}, {-2.0}, 1, 1.0}});
    std::vector<double> b = {0.0};
    AkAccumStatsLogistic acc(s, 1, 2, b);
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_FISHER_SCORING, 0);
    ASSERT_TRUE(opt.Estimate().IsOK());
    const int code = opt.GetConverCrit();
    EXPECT_TRUE(code == 7 || code == 8) << code;
}

// The hybrid method starts with Fisher scoring and passes Newton-Raphson after the switch; with
// zero Fisher iterations the value 3 itself reaches the accumulator.
TEST(AkRegOptimizerTest, HybridMethodValues) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(false);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    const std::vector<MemRow> rows = {{{0}, {1.0}, 0, 6.0}, {{0}, {1.0}, 1, 2.0}, {{0}, {-1.0}, 0, 1.0},
                                      {{0}, {-1.0}, 1, 3.0}};
    {
        MemHandler h(rows);
        std::vector<double> b = {0.0};
        AkAccumStatsLogistic acc(s, 1, 2, b);
        AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_HYBRID, 0);
        ASSERT_TRUE(opt.Estimate().IsOK());
        EXPECT_EQ(h.methods.front(), AkConst::HESSIAN_HYBRID);
        EXPECT_EQ(opt.GetFisherIterInHybrid(), 0);
    }
    {
        MemHandler h(rows);
        std::vector<double> b = {0.0};
        AkAccumStatsLogistic acc(s, 1, 2, b);
        AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_HYBRID, 1);
        ASSERT_TRUE(opt.Estimate().IsOK());
        EXPECT_EQ(h.methods.front(), AkConst::HESSIAN_FISHER_SCORING);
        EXPECT_EQ(h.methods.back(), AkConst::HESSIAN_NEWTON_RAPHSON);
        EXPECT_EQ(opt.GetFisherIterInHybrid(), 1);
    }
}

// An accumulator that answers a scripted log-likelihood per pass (the next one at every Reset),
// score 1 and information 1, and a handler that records what every pass was asked for.
class ScriptedAccum : public IAkAccumStats {
public:
    explicit ScriptedAccum(std::vector<double> lls) : fLLs(std::move(lls)) {}
    void Reset(AkConst::AkHessianCompMethod, bool) override { ++fPass; }
    bool CheckConstraints() override { return true; }
    int UpdateForRow(const std::vector<int>&, const std::vector<double>&, int, double, bool) override { return 0; }
    double GetLL() const override { return fLLs.at(static_cast<std::size_t>(fPass)); }
    const std::vector<double>& GetScores() const override { return fScores; }
    int GetHessian(AkSymMatrix& out) const override {
        out.SetNRows(1, true);
        out.SetElem(0, 0, 1.0);
        return 1;
    }
    void GetCounts(int& valid, int& failed, double& weight) const override {
        valid = 1;
        failed = 0;
        weight = 1.0;
    }
    void GetMinMaxProbabilities(double& a, double& b, double& c) const override { a = b = c = 0.5; }
    double GetStepAdjustmentFactor() const override { return 1.0; }
    void Display(bool) const override {}

private:
    std::vector<double> fLLs;
    std::vector<double> fScores = {1.0};
    int fPass = -1;
};

struct PassRequest {
    AkConst::AkHessianCompMethod method;
    bool separation;
    bool llOnly;
    bool operator==(const PassRequest& o) const {
        return method == o.method && separation == o.separation && llOnly == o.llOnly;
    }
};

class RecordingHandler : public IAkDataHandler {
public:
    void SetStatsModel(IAkAccumStats* a, const IAkRegModel*) override { fpAccum = a; }
    void ResetAccumStats(AkConst::AkHessianCompMethod m, bool sep) override {
        fMethod = m;
        fSeparation = sep;
        fpAccum->Reset(m, sep);
    }
    void CleanStatsModel() override {}
    AkStatus ComputeStatsForOptimizer(bool llOnly) override {
        passes.push_back({fMethod, fSeparation, llOnly});
        return AkStatus();
    }
    std::vector<AkStatus> GetWarnings() const override { return {}; }
    void Display() const override {}
    std::vector<PassRequest> passes;

private:
    IAkAccumStats* fpAccum = nullptr;
    AkConst::AkHessianCompMethod fMethod = AkConst::HESSIAN_FISHER_SCORING;
    bool fSeparation = false;
};

// The first try of an iteration is a full pass with the iteration's method and separation
// check; accepted, it is the iteration's only pass. After a rejected try the remaining tries
// read the log-likelihood only, and the accepted one is followed by a full pass at the same
// estimates. Step 1 per iteration (score 1, information 1): -12 at b = 1 is rejected, -9 at
// b = 0.5 accepted; then b = 1.5 (-8) and b = 2.5 (-7.5); three iterations end with code 6.
TEST(AkRegOptimizerTest, OnePassPerAcceptedStep) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(false);
    s.SetLLConCriterion(0.0);
    s.SetParamEstConCriterion(0.0);
    s.SetMaxIterations(3);
    s.SetStartingIteration(2);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    ScriptedAccum acc({-10.0, -12.0, -9.0, -9.0, -8.0, -7.5});
    RecordingHandler h;
    std::vector<double> b = {0.0};
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_NEWTON_RAPHSON, 0);
    ASSERT_TRUE(opt.Estimate().IsOK());
    const AkConst::AkHessianCompMethod nr = AkConst::HESSIAN_NEWTON_RAPHSON, fs = AkConst::HESSIAN_FISHER_SCORING;
    const std::vector<PassRequest> expected = {{nr, false, false}, {nr, false, false}, {fs, false, true},
                                               {nr, false, false}, {nr, true, false},  {nr, true, false}};
    EXPECT_TRUE(h.passes == expected) << h.passes.size() << " passes";
    EXPECT_EQ(opt.GetConverCrit(), CONV_MAX_ITERATIONS);
    int it;
    double L0, L, dl, dp;
    opt.GetEstStats(it, L0, L, dl, dp);
    EXPECT_EQ(it, 3);
    EXPECT_EQ(L0, -10.0);
    EXPECT_EQ(L, -7.5);
    EXPECT_DOUBLE_EQ(dp, 1.0 / (1.5 + 1e-6)); // relative change of the last step, from 1.5
    EXPECT_EQ(b[0], 2.5);
}

// Step halvings exhausted: the estimates return to b0 and the statistics there come from a full
// pass after the log-likelihood-only tries.
TEST(AkRegOptimizerTest, ExhaustedHalvingsEndWithAFullPassAtTheOldEstimates) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetInterceptUse(false);
    s.SetMaxStepHalvingValue(1);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    ScriptedAccum acc({-10.0, -11.0, -10.5, -10.0});
    RecordingHandler h;
    std::vector<double> b = {0.0};
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_FISHER_SCORING, 0);
    ASSERT_TRUE(opt.Estimate().IsOK());
    const AkConst::AkHessianCompMethod fs = AkConst::HESSIAN_FISHER_SCORING;
    const std::vector<PassRequest> expected = {
        {fs, false, false}, {fs, false, false}, {fs, false, true}, {fs, false, false}};
    EXPECT_TRUE(h.passes == expected) << h.passes.size() << " passes";
    EXPECT_EQ(opt.GetConverCrit(), CONV_STEP_HALVING_EXHAUSTED);
    EXPECT_EQ(b[0], 0.0);
}

// With a previous log-likelihood of 0 the relative change is not a number: the criterion is not
// met (and 0 is also what a positive log-likelihood is clamped to).
TEST(AkRegOptimizerTest, RelativeChangeFromZero) {
    AkLogRegSettings s;
    s.SetDependent(0);
    s.SetLLConCriterion(1.0);
    s.SetParamEstConCriterion(0.0);
    AkCancelInfo c;
    CountModel m(s, c, 1, 2);
    MemHandler h({{{0}, {1.0}, 0, 1.0}});
    std::vector<double> b = {0.0};
    AkAccumStatsLogistic acc(s, 1, 2, b);
    AkRegOptimizer opt(s, m, &h, &acc, b, nullptr, 1, AkConst::HESSIAN_FISHER_SCORING, 0);
    acc.Reset(AkConst::HESSIAN_FISHER_SCORING, false);
    EXPECT_EQ(opt.CheckForConvergence({0.0}, 0.0, 0, 1.0, false), 0);
    EXPECT_EQ(opt.CheckForConvergence({0.0}, -10.0, 0, 1.0, false), 0); // change 1 is not below 1
    s.SetLLConCriterion(2.0);
}

}  // namespace ak_logistic_parts_test
} // namespace ReVero_820
