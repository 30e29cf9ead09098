#include "lsqcore/AkModelEffectTest.h"

#include "DisplayCapture.h"
#include "NoRandomPart.h"
#include "TestData.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ReVero_820 {
namespace ak_model_effect_test_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using lsqtest::ReadLabelled;

struct Case {
    int a, b;
    double x, y;
};

std::vector<Case> ReadData() {
    std::vector<Case> out;
    lsqtest::ForEachCsvLine("effect_tests_data.csv", [&out](std::istringstream& s) {
        Case c{};
        s >> c.a >> c.b >> c.x >> c.y;
        if (s) out.push_back(c);
    });
    return out;
}

// The over-parameterized least-squares fit of a model over the factors A (2 levels) and B (3
// levels) and the covariate X, one indicator column per observed level combination of every
// factor effect: the cross-product matrix [X y]'[X y], the generalized-inverse estimates
// (aliased parameters 0) and their covariance s^2 (X'X)^-, from the sweep operator.
struct Fit {
    // Each term: the factors it holds (0 = A, 1 = B) and whether it is the covariate.
    struct Term {
        std::vector<int> factors;
        bool covariate;
    };

    Fit(const std::vector<Case>& data, const std::vector<Term>& terms) {
        first = {0};
        count = {1};
        n = 1;
        for (const Term& t : terms) {
            int c = 1;
            for (int f : t.factors) c *= f == 0 ? 2 : 3;
            first.push_back(n);
            count.push_back(c);
            n += c;
        }
        AkSymMatrix s(n + 1, true);
        std::vector<double> row(static_cast<std::size_t>(n + 1));
        for (const Case& c : data) {
            std::fill(row.begin(), row.end(), 0.0);
            row[0] = 1.0;
            for (std::size_t t = 0; t < terms.size(); ++t) {
                int local = 0;
                for (int f : terms[t].factors) local = local * (f == 0 ? 2 : 3) + (f == 0 ? c.a : c.b) - 1;
                row[static_cast<std::size_t>(first[t + 1] + local)] = terms[t].covariate ? c.x : 1.0;
            }
            row[static_cast<std::size_t>(n)] = c.y;
            s.UpdateXX(row, 1.0);
        }
        sscp = s;
        std::vector<double> diag;
        s.GetDiagonal(diag);
        nonRedundant = AkBitSet(n + 1);
        for (int j = 0; j < n; ++j) s.Sweep(j, 1e-12, diag, nonRedundant, true);
        swept = s;
        rank = nonRedundant.InSet();
        df = static_cast<double>(data.size()) - rank;
        const double sigma2 = s.GetElem(n, n) / df;
        b.assign(static_cast<std::size_t>(n), 0.0);
        cov = AkSymMatrix(n, true);
        for (int j = 0; j < n; ++j) {
            if (!nonRedundant.IsIn(j)) continue;
            b[static_cast<std::size_t>(j)] = s.GetElem(n, j);
            for (int k = 0; k <= j; ++k)
                if (nonRedundant.IsIn(k)) cov.SetElem(j, k, -sigma2 * s.GetElem(j, k));
        }
        // One flag per parameter (the dependent's row is never swept).
        AkBitSet params(n);
        for (int j = 0; j < n; ++j) params.Set(j, nonRedundant.IsIn(j));
        nonRedundant = params;
    }

    int n = 0;
    int rank = 0;
    double df = 0.0;
    std::vector<int> first, count;
    AkSymMatrix sscp, swept, cov;
    AkBitSet nonRedundant;
    std::vector<double> b;
};

const std::vector<int> kVars{0, 1, 2};

AkModelEffect Effect(const std::vector<int>& factors, bool covariate) {
    AkModelEffect e(2, 1, &kVars);
    for (int f : factors) e.AddNewFactor(f, false);
    if (covariate) e.AddCovariate(2);
    return e;
}

// y ~ A + B + A*B + X on the committed data set (26 cases, every cell of A x B observed).
class EffectTestGolden : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = ReadData();
        ASSERT_EQ(data_.size(), 26u);
        fit_ = std::make_unique<Fit>(data_, std::vector<Fit::Term>{{{0}, false}, {{1}, false}, {{0, 1}, false},
                                                                    {{}, true}});
        ASSERT_EQ(fit_->n, 13);
        ASSERT_EQ(fit_->rank, 7);
        effects_ = {Effect({0}, false), Effect({1}, false), Effect({0, 1}, false), Effect({}, true)};
        settings_.SetInterceptUse(true);
        settings_.SetTestType(AkConst::TEST_WALD_F);
        settings_.SetDF(fit_->df);
        r_ = ReadLabelled("effect_tests_r.txt");
        py_ = ReadLabelled("effect_tests_typ3.txt");
        ASSERT_EQ(r_["typeI_F"].size(), 4u);
        ASSERT_EQ(py_["typeIII_F"].size(), 5u);
        ASSERT_EQ(r_["resid_df"][0], fit_->df);
    }

    std::unique_ptr<AkModelEffectTest> Make(AkConst::AkEffectAnalysisType analysis, bool withCovariance = true,
                                            const AkSymMatrix* sscp = nullptr, const AkBitSet* set1 = nullptr) {
        return std::make_unique<AkModelEffectTest>(settings_, effects_, fit_->b, fit_->first, fit_->count, analysis,
                                                   withCovariance ? &fit_->cov : nullptr,
                                                   sscp != nullptr ? sscp : &fit_->sscp, set1,
                                                   AkConst::DIST_NORMAL, 2, nullptr, -1.0, nullptr);
    }

    // The F statistics, significances and numerator df of a list, entries from `from` on.
    static void ExpectList(const AkModelTestStats* list, int from, const std::vector<double>& f,
                           const std::vector<double>& p, const std::vector<double>& df) {
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetNTests(), 5);
        for (std::size_t k = 0; k < f.size(); ++k) {
            const AkTestStats* t = list->GetTestStats(from + static_cast<int>(k));
            ASSERT_NE(t, nullptr);
            SCOPED_TRACE(k);
            EXPECT_TRUE(list->GetStatus(from + static_cast<int>(k))->IsOK());
            EXPECT_EQ(t->GetDF(), df[k]);
            EXPECT_EQ(t->GetDF2(), 19.0);
            // F from the same least-squares quantities: agreement to rounding of the sweeps.
            EXPECT_NEAR(t->GetWald(), f[k], 1e-9 * f[k]);
            EXPECT_NEAR(t->GetSig(), p[k], 1e-12);
        }
    }

    std::vector<Case> data_;
    std::unique_ptr<Fit> fit_;
    std::vector<AkModelEffect> effects_;
    AkRegSettings settings_;
    std::map<std::string, std::vector<double>> r_, py_;
};

TEST_F(EffectTestGolden, TypeIAndTypeIIIMatchTheReferencePackages) {
    auto test = Make(AkConst::ANALYSIS_TYPE_I_AND_III);
    ASSERT_TRUE(test->GetStatus().IsOK());
    EXPECT_TRUE(test->TestModelEffect().IsOK());
    // Type I (R anova(lm)), entries after the intercept's.
    ExpectList(test->GetTypeITestStats(), 1, r_["typeI_F"], r_["typeI_p"], r_["typeI_df"]);
    // Type III (statsmodels anova_lm typ=3, sum-to-zero coding), the intercept included.
    ExpectList(test->GetTypeIIITestStats(), 0, py_["typeIII_F"], py_["typeIII_p"], py_["typeIII_df"]);
    EXPECT_NE(test->GetTypeITestStats(), test->GetTypeIIITestStats());
}

// The same data with the dependent shifted so that the intercept lies 20 standard errors from 0
// (p about 3e-14) and about 300 (p about 1e-35, where 1 - P(F <= f) is 0 in double precision):
// every significance equals R's anova of nested fits to 1e-10 relative.
TEST_F(EffectTestGolden, TypeIIIFarInTheUpperTailMatchesR) {
    auto far = ReadLabelled("effect_tests_far_r.txt");
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const std::string tag = "_" + std::to_string(k);
        ASSERT_EQ(far["shift" + tag].size(), 1u);
        std::vector<Case> shifted = data_;
        for (Case& c : shifted) c.y += far["shift" + tag][0];
        fit_ = std::make_unique<Fit>(shifted, std::vector<Fit::Term>{{{0}, false}, {{1}, false}, {{0, 1}, false},
                                                                      {{}, true}});
        settings_.SetDF(fit_->df);
        auto test = Make(AkConst::ANALYSIS_TYPE_III);
        ASSERT_TRUE(test->TestModelEffect().IsOK());
        const AkModelTestStats* list = test->GetTypeIIITestStats();
        ASSERT_NE(list, nullptr);
        const std::vector<double>& f = far["typeIII_F" + tag];
        const std::vector<double>& p = far["typeIII_p" + tag];
        ASSERT_EQ(list->GetNTests(), 5);
        ASSERT_EQ(p.size(), 5u);
        for (int j = 0; j < 5; ++j) {
            const AkTestStats* t = list->GetTestStats(j);
            ASSERT_NE(t, nullptr);
            EXPECT_NEAR(t->GetWald(), f[j], 1e-9 * f[j]) << j;
            EXPECT_NEAR(t->GetSig(), p[j], 1e-10 * p[j]) << j;
        }
    }
}

TEST_F(EffectTestGolden, TypeIIIAloneEqualsTypeIIIBeforeTypeI) {
    auto both = Make(AkConst::ANALYSIS_TYPE_I_AND_III);
    both->TestModelEffect();
    auto alone = Make(AkConst::ANALYSIS_TYPE_III);
    EXPECT_TRUE(alone->TestModelEffect().IsOK());
    EXPECT_EQ(alone->GetTypeITestStats(), nullptr);
    const AkModelTestStats* a = alone->GetTypeIIITestStats();
    const AkModelTestStats* b = both->GetTypeIIITestStats();
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a->GetTestStats(i)->GetWald(), b->GetTestStats(i)->GetWald());
        EXPECT_EQ(*a->GetRowIndices(i), *b->GetRowIndices(i));
    }
}

TEST_F(EffectTestGolden, CorrectedModelMatchesTheOverallFStatistic) {
    auto test = Make(AkConst::ANALYSIS_TYPE_III);
    test->TestModelEffect();
    const AkModelTestStats* list = test->GetCorrectedModelTestStats(nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNTests(), 1);
    const AkTestStats* t = list->GetTestStats(0);
    EXPECT_EQ(t->GetDF(), r_["model_df"][0]);
    EXPECT_EQ(t->GetDF2(), r_["model_df"][1]);
    EXPECT_NEAR(t->GetWald(), r_["model_F"][0], 1e-9 * r_["model_F"][0]);
    EXPECT_NEAR(t->GetSig(), r_["model_p"][0], 1e-12);
    // Six non-redundant parameters besides the intercept: six rows.
    EXPECT_EQ(list->GetLMatrix(0)->GetNRows(), 6);
    EXPECT_EQ(list->GetRowIndices(0), nullptr);
    // Asked again, the same list.
    EXPECT_EQ(test->GetCorrectedModelTestStats(nullptr), list);
}

TEST_F(EffectTestGolden, GivenSweptMatrixGivesTheSameTests) {
    // The cross-product matrix already swept on its non-redundant parameters (X'X part only).
    AkSymMatrix swept;
    fit_->swept.ExtractFirstNRows(swept);
    auto given = Make(AkConst::ANALYSIS_TYPE_I_AND_III, true, &swept, &fit_->nonRedundant);
    ASSERT_TRUE(given->GetStatus().IsOK());
    EXPECT_TRUE(given->TestModelEffect().IsOK());
    ExpectList(given->GetTypeITestStats(), 1, r_["typeI_F"], r_["typeI_p"], r_["typeI_df"]);
    ExpectList(given->GetTypeIIITestStats(), 0, py_["typeIII_F"], py_["typeIII_p"], py_["typeIII_df"]);
}

TEST_F(EffectTestGolden, TypeIRowsAreZeroBeforeAndOneAtTheirParameter) {
    auto test = Make(AkConst::ANALYSIS_TYPE_I);
    test->TestModelEffect();
    const AkModelTestStats* list = test->GetTypeITestStats();
    ASSERT_NE(list, nullptr);
    // Effect B (entry 2, parameters 3..5): rows for B1 and B2 (B3 is aliased).
    const std::vector<int>* rows = list->GetRowIndices(2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(*rows, (std::vector<int>{4, 5}));
    const AkRectMatrix* l = list->GetLMatrix(2);
    ASSERT_EQ(l->GetNRows(), 2);
    ASSERT_EQ(l->GetNCols(), 13);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(l->GetElem(r, 0), 0.0); // intercept
        EXPECT_EQ(l->GetElem(r, 1), 0.0); // A1, swept before
        EXPECT_EQ(l->GetElem(r, 3 + r), 1.0);
        EXPECT_EQ(l->GetElem(r, 3 + (1 - r)), 0.0);
    }
    // No row index of any entry names an aliased parameter.
    for (int e = 0; e < list->GetNTests(); ++e)
        for (int idx : *list->GetRowIndices(e)) EXPECT_TRUE(fit_->nonRedundant.IsIn(idx - 1)) << idx;
}

TEST_F(EffectTestGolden, NoAnalysisMakesNoTest) {
    auto test = Make(AkConst::ANALYSIS_NONE);
    EXPECT_TRUE(test->TestModelEffect().IsOK());
    EXPECT_EQ(test->GetTypeITestStats(), nullptr);
    EXPECT_EQ(test->GetTypeIIITestStats(), nullptr);
    const AkRectMatrix* out = nullptr;
    EXPECT_FALSE(test->GetLMatrix(0, out, AkConst::ANALYSIS_NONE, nullptr));
}

TEST_F(EffectTestGolden, WithoutCovarianceOnlyEstimableFunctions) {
    auto test = Make(AkConst::ANALYSIS_TYPE_III, false);
    AkRectMatrix* h = nullptr;
    std::vector<int> indices;
    EXPECT_TRUE(test->GetGeneralEstimableFunction(h, indices).IsOK());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetNRows(), 7);
    EXPECT_EQ(h->GetNCols(), 13);
    // Intercept, A1, B1, B2, (A1,B1), (A1,B2), X.
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 4, 5, 7, 8, 13}));
    // Row of A1: 1 at A1, its alias A2 = intercept - A1 gets -1.
    EXPECT_NEAR(h->GetElem(1, 1), 1.0, 1e-12);
    EXPECT_NEAR(h->GetElem(1, 2), -1.0, 1e-12);
    const AkStatus s = test->TestModelEffect();
    EXPECT_TRUE(s.IsError());
    EXPECT_EQ(s.GetErrorCode(), 303);
    EXPECT_EQ(test->GetCorrectedModelTestStats(nullptr), nullptr);
}

TEST_F(EffectTestGolden, NullCrossProductIsASetUpError) {
    AkModelEffectTest test(settings_, effects_, fit_->b, fit_->first, fit_->count, AkConst::ANALYSIS_TYPE_I,
                           &fit_->cov, nullptr, nullptr, AkConst::DIST_NORMAL, 2, nullptr, -1.0, nullptr);
    EXPECT_EQ(test.GetStatus().GetErrorCode(), 303);
    EXPECT_EQ(test.TestModelEffect().GetErrorCode(), 303);
    EXPECT_EQ(test.GetTypeITestStats(), nullptr);
}

TEST_F(EffectTestGolden, FullyAliasedEffectGetsAnEmptyEntry) {
    // B after A*B adds nothing sequentially: type I gives it an empty test (321) and carries on;
    // in type III B is swept before the interaction that contains it and is tested.
    effects_ = {Effect({0}, false), Effect({0, 1}, false), Effect({1}, false), Effect({}, true)};
    fit_ = std::make_unique<Fit>(data_,
                                 std::vector<Fit::Term>{{{0}, false}, {{0, 1}, false}, {{1}, false}, {{}, true}});
    auto test = Make(AkConst::ANALYSIS_TYPE_I_AND_III);
    EXPECT_TRUE(test->TestModelEffect().IsOK());
    const AkModelTestStats* typeI = test->GetTypeITestStats();
    ASSERT_EQ(typeI->GetNTests(), 5);
    EXPECT_EQ(typeI->GetStatus(3)->GetErrorCode(), 321);
    EXPECT_TRUE(typeI->GetStatus(3)->IsWarning());
    EXPECT_EQ(typeI->GetTestStats(3)->GetDF(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(typeI->GetTestStats(3)->GetSig()));
    EXPECT_TRUE(typeI->GetRowIndices(3)->empty());
    const AkModelTestStats* typeIII = test->GetTypeIIITestStats();
    EXPECT_TRUE(typeIII->GetStatus(3)->IsOK());
    EXPECT_EQ(typeIII->GetTestStats(3)->GetDF(), 2.0);
    // The sequential interaction test (after A) pools B and A:B of the first model's type I
    // table (R's anova for y ~ A + B + A:B + X), over the same residual mean square.
    const double ssB = r_["typeI_F"][1] * 2.0, ssAB = r_["typeI_F"][2] * 2.0;
    EXPECT_NEAR(typeI->GetTestStats(2)->GetWald(), (ssB + ssAB) / 4.0, 1e-9);
}

TEST_F(EffectTestGolden, TransformedTypeILKeepsOneAtEachRowsParameter) {
    // y ~ A + A*B: the interaction's rows belong to parameters 3, 4, 6, 7 (cells (1,3) and
    // (2,3) are aliased), so row j is not parameter 3 + j.
    effects_ = {Effect({0}, false), Effect({0, 1}, false)};
    fit_ = std::make_unique<Fit>(data_, std::vector<Fit::Term>{{{0}, false}, {{0, 1}, false}});
    auto test = Make(AkConst::ANALYSIS_TYPE_I);
    test->TestModelEffect();
    ASSERT_EQ(*test->GetTypeITestStats()->GetRowIndices(2), (std::vector<int>{4, 5, 7, 8}));
    // A transformation with a diagonal and a first row only.
    const int q = fit_->n;
    AkRectMatrix t(q, q, true);
    t.SetElem(0, 0, 1.0);
    for (int i = 1; i < q; ++i) {
        t.SetElem(i, i, 1.0 + 0.5 * i);
        t.SetElem(0, i, 0.25 * i);
    }
    const AkRectMatrix* out = nullptr;
    ASSERT_TRUE(test->GetLMatrix(2, out, AkConst::ANALYSIS_TYPE_I, &t));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetNRows(), 4);
    // D L T^-1 at a row's own parameter p: T_pp (L_jp / T_pp) = L_jp = 1, since L_j0 = 0.
    const int own[] = {3, 4, 6, 7};
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(out->GetElem(j, own[j]), 1.0, 1e-12) << j;
    // Without a transform: the tested L itself.
    const AkRectMatrix* plain = nullptr;
    ASSERT_TRUE(test->GetLMatrix(2, plain, AkConst::ANALYSIS_TYPE_I, nullptr));
    EXPECT_EQ(plain, test->GetTypeITestStats()->GetLMatrix(2));
    // No type I list to transform: false.
    const AkRectMatrix* none = nullptr;
    EXPECT_FALSE(test->GetLMatrix(9, none, AkConst::ANALYSIS_TYPE_I, &t));
}

TEST(AkModelEffectTestTransform, InverseOfADiagonalAndFirstRowTransformation) {
    AkRectMatrix t(3, 3, true);
    t.SetElem(0, 0, 1.0);
    t.SetElem(0, 1, 2.0);
    t.SetElem(0, 2, -3.0);
    t.SetElem(1, 1, 4.0);
    t.SetElem(2, 2, 0.5);
    AkRectMatrix inv(3, 3, true);
    AkModelEffectTest::GetInvTransformedA(&t, inv);
    AkRectMatrix product;
    ASSERT_TRUE(t.ComputeMatrixProduct(inv, product));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.GetElem(i, j), i == j ? 1.0 : 0.0, 1e-15);
}

TEST_F(EffectTestGolden, MultinomialLMatricesAreWidened) {
    // Ordinal with 4 categories: 15 estimates (3 thresholds), L over 13 parameters widened by
    // two leading zero columns; nominal with 3 categories: two blocks of 13.
    struct Row {
        AkConst::DistType dist;
        int categories;
        int p;
    };
    const Row cases[] = {{AkConst::DIST_ORDINAL_MULTINOMIAL, 4, 15}, {AkConst::DIST_NOMINAL_MULTINOMIAL, 3, 26}};
    for (const Row& c : cases) {
        SCOPED_TRACE(c.dist);
        std::vector<double> b(static_cast<std::size_t>(c.p), 0.1);
        AkSymMatrix cov(c.p, true);
        for (int i = 0; i < c.p; ++i) cov.SetElem(i, i, 1.0);
        AkModelEffectTest test(settings_, effects_, b, fit_->first, fit_->count, AkConst::ANALYSIS_TYPE_III, &cov,
                               &fit_->sscp, nullptr, c.dist, c.categories, nullptr, 50.0, nullptr);
        EXPECT_TRUE(test.TestModelEffect().IsOK());
        const AkModelTestStats* list = test.GetTypeIIITestStats();
        ASSERT_EQ(list->GetNTests(), 5);
        const AkRectMatrix* l0 = list->GetLMatrix(0); // intercept
        const AkRectMatrix* l2 = list->GetLMatrix(2); // B, two rows over one predictor
        ASSERT_EQ(l0->GetNCols(), c.p);
        if (c.dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
            ASSERT_EQ(l0->GetNRows(), 1);
            EXPECT_EQ(l0->GetElem(0, 0), 0.0);
            EXPECT_EQ(l0->GetElem(0, 1), 0.0);
            EXPECT_NEAR(l0->GetElem(0, 2), 1.0, 1e-12);
            EXPECT_EQ(l2->GetNRows(), 2);
        } else {
            ASSERT_EQ(l2->GetNRows(), 4);
            // Rows 0-1 live in the first block, rows 2-3 in the second.
            for (int j = 0; j < 13; ++j) {
                EXPECT_EQ(l2->GetElem(0, 13 + j), 0.0);
                EXPECT_EQ(l2->GetElem(2, j), 0.0);
                EXPECT_EQ(l2->GetElem(0, j), l2->GetElem(2, 13 + j));
            }
            EXPECT_EQ(list->GetTestStats(2)->GetDF(), 4.0);
        }
    }
}

TEST_F(EffectTestGolden, DisplayWritesTheDumps) {
    auto test = Make(AkConst::ANALYSIS_TYPE_I_AND_III);
    test->TestModelEffect();
    test->GetCorrectedModelTestStats(nullptr);
    const std::string out = displaytest::Captured([&] { test->Display(); });
    for (const char* text : {"AkModelEffectTest display start", "The type III test is displayed",
                             "AkModelEffectTestTypeIII display start", "AkBaseModelEffectTest display start",
                             "The type I test is displayed", "AkModelEffectTestTypeI display end",
                             "The corrected model is displayed", "AkModelEffectTest display end"})
        EXPECT_NE(out.find(text), std::string::npos) << text;
}


TEST_F(EffectTestGolden, SatterthwaiteDfReplacesTheDenominatorDf) {
    // A stand-in covariance-parameter structure: one parameter, H^-1 = 1, derivative I.
    AkSymMatrix hinv(1, true), dIdentity(fit_->n, true);
    hinv.SetElem(0, 0, 1.0);
    for (int i = 0; i < fit_->n; ++i) dIdentity.SetElem(i, i, 1.0);
    const std::vector<AkSymMatrix*> d{&dIdentity};
    AkSatterthwaite sat(hinv, fit_->cov, fit_->b, d, 1000.0);
    const lsqtest::NoRandomPart none;
    none.GiveTo(sat);

    AkModelEffectTest test(settings_, effects_, fit_->b, fit_->first, fit_->count, AkConst::ANALYSIS_TYPE_III,
                           &fit_->cov, &fit_->sscp, nullptr, AkConst::DIST_NORMAL, 2, nullptr, -1.0, &sat);
    EXPECT_TRUE(test.TestModelEffect().IsOK());
    const AkModelTestStats* list = test.GetTypeIIITestStats();
    ASSERT_EQ(list->GetNTests(), 5);
    for (int i = 0; i < 5; ++i) {
        const double expected = sat.ComputeDF4FixedOverall(*list->GetLMatrix(i));
        ASSERT_FALSE(AkMV::IsMissing(expected));
        EXPECT_NE(expected, fit_->df);
        EXPECT_EQ(list->GetTestStats(i)->GetDF2(), expected) << i;
    }
    const AkModelTestStats* model = test.GetCorrectedModelTestStats(nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTestStats(0)->GetDF2(), sat.ComputeDF4FixedOverall(*model->GetLMatrix(0)));
}


TEST_F(EffectTestGolden, TransformedEffectsKeepTheOriginFreeHypotheses) {
    // The model fitted with X centered and scaled, x' = (x - c) / s, and transformed effects
    // asked for: the type III tests of A, B, A*B and X do not depend on the origin or scale of
    // X and keep the reference values.
    double c = 0.0, ss = 0.0;
    for (const Case& d : data_) c += d.x;
    c /= static_cast<double>(data_.size());
    for (const Case& d : data_) ss += (d.x - c) * (d.x - c);
    const double s = std::sqrt(ss / (static_cast<double>(data_.size()) - 1.0));
    std::vector<Case> scaled = data_;
    for (Case& d : scaled) d.x = (d.x - c) / s;
    fit_ = std::make_unique<Fit>(scaled, std::vector<Fit::Term>{{{0}, false}, {{1}, false}, {{0, 1}, false},
                                                                 {{}, true}});
    std::vector<double> centering(12, 0.0), scaling(12, 1.0);
    centering[11] = c;
    scaling[11] = s;
    settings_.SetTransformEffects(true);
    auto test = Make(AkConst::ANALYSIS_TYPE_III);
    test->SetScaleValus(centering, scaling);
    EXPECT_TRUE(test->TestModelEffect().IsOK());
    const std::vector<double>& f = py_["typeIII_F"];
    const std::vector<double>& p = py_["typeIII_p"];
    const std::vector<double>& df = py_["typeIII_df"];
    ExpectList(test->GetTypeIIITestStats(), 1, {f.begin() + 1, f.end()}, {p.begin() + 1, p.end()},
               {df.begin() + 1, df.end()});
}

TEST(AkMETDataImplTest, TypeIIIScaleMatrices) {
    AkRegSettings settings;
    settings.SetInterceptUse(true);
    const std::vector<AkModelEffect> effects;
    const std::vector<double> b(4, 0.0);
    const std::vector<int> first{0}, count{1};
    AkMETDataImpl data(settings, effects, b, first, count, AkConst::DIST_NORMAL, 2, 10.0);
    // Parameters 1..3 after the intercept; parameter 2 is not swept (aliased).
    data.SetScaleValus({1.0, 2.0, 3.0}, {2.0, 4.0, 0.5});
    AkBitSet swept(4);
    swept.Set(0, true);
    swept.Set(1, true);
    swept.Set(3, true);
    data.ComputeTypeIIIScaleMatrices(swept);
    const AkRectMatrix& a = *data.fpScaleA;
    ASSERT_EQ(a.GetNRows(), 4);
    // A: first row 1, -c/s at swept parameters; diagonal 1/s when swept, s when not.
    EXPECT_EQ(a.GetElem(0, 0), 1.0);
    EXPECT_EQ(a.GetElem(0, 1), -0.5);
    EXPECT_EQ(a.GetElem(0, 2), 0.0);
    EXPECT_EQ(a.GetElem(0, 3), -6.0);
    EXPECT_EQ(a.GetElem(1, 1), 0.5);
    EXPECT_EQ(a.GetElem(2, 2), 4.0);
    EXPECT_EQ(a.GetElem(3, 3), 2.0);
    EXPECT_EQ(a.GetElem(3, 1), 0.0);
    // B: the centering value of an unswept parameter in column 0.
    const AkSymMatrix& shift = *data.fpShiftB;
    ASSERT_EQ(shift.GetNRows(), 4);
    EXPECT_EQ(shift.GetElem(2, 0), 2.0);
    EXPECT_EQ(shift.GetElem(1, 0), 0.0);
    EXPECT_EQ(shift.GetElem(3, 0), 0.0);

    // Without the intercept: size q, the same rules without the first row.
    settings.SetInterceptUse(false);
    AkMETDataImpl noIntercept(settings, effects, b, first, count, AkConst::DIST_NORMAL, 2, 10.0);
    noIntercept.SetScaleValus({1.0, 2.0, 3.0}, {2.0, 4.0, 0.5});
    AkBitSet some(3);
    some.Set(0, true);
    noIntercept.ComputeTypeIIIScaleMatrices(some);
    EXPECT_EQ(noIntercept.fpScaleA->GetNRows(), 3);
    EXPECT_EQ(noIntercept.fpScaleA->GetElem(0, 0), 0.5);
    EXPECT_EQ(noIntercept.fpScaleA->GetElem(1, 1), 4.0);
    EXPECT_EQ(noIntercept.fpShiftB->GetElem(1, 0), 2.0);
    EXPECT_EQ(noIntercept.fpShiftB->GetElem(2, 0), 3.0);
    EXPECT_EQ(noIntercept.fpShiftB->GetElem(0, 0), 0.0);
}

}  // namespace ak_model_effect_test_test
} // namespace ReVero_820
