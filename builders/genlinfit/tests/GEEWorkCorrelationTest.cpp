#include "genlinfit/GEEWorkCorrelation.h"

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gee_work_correlation_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GEEDesignMatrix;
using GZLM_NAMESPACE_800::GEEDesignMatrixRowGroup;
using GZLM_NAMESPACE_800::GEEWorkCorrelation;
using GZLM_NAMESPACE_800::GEEWorkCorrForMultinomial;
using GZLM_NAMESPACE_800::GZLDesignMatrixRow;
using GZLM_NAMESPACE_800::GZLSettings;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;
using Rows = std::vector<std::vector<double>>;

// The moment estimates are sums of a few dozen products, formed in another order by the numpy
// reference: they agree to a few units in the last place of numbers below 1.
constexpr double kTol = 1e-12;
constexpr double kBound = 0.9999;

// Record columns: subject, time (within-subject), covariate x, response y, frequency weight f,
// scale weight w.
enum Col { kSubject = 0, kTime, kX, kY, kF, kW };
const std::vector<int> kVars = {kX};

struct Model {
    AkConst::DistType dist = AkConst::DIST_NORMAL;
    AkConst::LinkType link = AkConst::LINK_IDENTITY;
    GZLConst_800::CorrType corr = GZLConst_800::CORR_EXCHANGEABLE;
    bool adjust = false;
    double m = 0.0;
    std::vector<double> fixed = {};
    double distParam = 0.0;
};

// Intercept and x, subject (10 categories) and time (4 categories), both weights.
GZLSettings Settings(const Model& model) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kY));
    EXPECT_EQ(s.AddCovariate(kX), 1);
    AkModelEffect x(0, 1, &kVars);
    x.AddCovariate(kX);
    EXPECT_TRUE(s.AddModelEffect(x));
    s.SetInterceptUse(model.dist != AkConst::DIST_ORDINAL_MULTINOMIAL);
    s.SetDistType(model.dist);
    s.SetLinkType(model.link);
    if (model.dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        s.SetDependentSize(3);
    if (model.dist == AkConst::DIST_NEGATIVE_BINOMIAL) {
        EXPECT_TRUE(s.SetDistParam(model.distParam));
    }
    EXPECT_TRUE(s.AddGEESubjectVar(kSubject, 10));
    EXPECT_TRUE(s.AddGEEWSVar(kTime, 4));
    EXPECT_TRUE(s.SetFrequencyWeightVar(kF));
    EXPECT_TRUE(s.SetRegrWeightVar(kW));
    s.SetGEECorrType(model.corr);
    s.SetAdjustCorr(model.adjust);
    s.SetGEEMDependentPar(model.m);
    s.SetWorkCorrMatrix(model.fixed);
    return s;
}

// A GEE design matrix over the rows, after its first pass.
struct Gee {
    Gee(const Model& model, Rows rows) : settings(Settings(model)), src(std::move(rows)), dm(settings) {
        const AkStatus st = dm.InputData(src);
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        dm.SetMultiPassData(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    GEEDesignMatrix dm;
};

// tests/data/gee_corr_numpy.txt: the Poisson ("prow") and ordinal ("orow") fixtures, then
// "<model> <structure> <adjust>" lines with the lower triangle of R by rows.
struct Reference {
    Rows poisson;
    Rows ordinal;
    std::map<std::string, std::vector<double>> r;
};

const Reference& ReadReference() {
    static const Reference ref = [] {
        Reference out;
        std::ifstream in(std::string(AK_SOURCE_TESTS_DIR) + "/data/gee_corr_numpy.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            s.imbue(std::locale::classic());
            std::string first;
            s >> first;
            std::string key = first;
            if (first != "prow" && first != "orow") {
                std::string structure, adjust;
                s >> structure >> adjust;
                key += " " + structure + " " + adjust;
            }
            std::vector<double> v;
            double x;
            while (s >> x)
                v.push_back(x);
            if (first == "prow")
                out.poisson.push_back(v);
            else if (first == "orow")
                out.ordinal.push_back(v);
            else
                out.r[key] = v;
        }
        return out;
    }();
    return ref;
}

std::vector<double> Lower(const AkSymMatrix& r) {
    std::vector<double> v;
    for (int i = 0; i < r.GetNRows(); ++i) {
        for (int j = 0; j <= i; ++j)
            v.push_back(r.GetElem(i, j));
    }
    return v;
}

void ExpectLower(const AkSymMatrix& r, const std::vector<double>& expected, double tol) {
    const std::vector<double> got = Lower(r);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], tol) << "packed element " << k;
}

// Sets the residual-scaling switch for a scope.
class ScaleSwitch {
public:
    explicit ScaleSwitch(unsigned char on) : fSaved(bScaleResiduals) { bScaleResiduals = on; }
    ~ScaleSwitch() { bScaleResiduals = fSaved; }

private:
    unsigned char fSaved;
};

GZLConst_800::CorrType CorrOf(const std::string& name) {
    if (name == "exch")
        return GZLConst_800::CORR_EXCHANGEABLE;
    if (name == "ar1")
        return GZLConst_800::CORR_AR1;
    if (name == "unstr")
        return GZLConst_800::CORR_UNSTRUCTURED;
    return GZLConst_800::CORR_M_DEPENDENT;
}

double MOf(const std::string& name) { return name.rfind("mdep", 0) == 0 ? std::stod(name.substr(4)) : 0.0; }

const std::vector<double> kPoissonBeta = {0.25, 0.5};
const std::vector<double> kOrdinalBeta = {-0.5, 0.8, 0.7};

// Every moment structure on the Poisson fixture (missing positions, records out of time order,
// a one-measurement subject, frequency and scale weights), with and without the parameter
// adjustment, against the numpy transcription; the residual scaling changes nothing.
TEST(GEEWorkCorrelationTest, PoissonStructuresMatchNumpy) {
    const Reference& ref = ReadReference();
    ASSERT_EQ(ref.poisson.size(), 31u);
    for (const std::string name : {"exch", "ar1", "mdep2.7", "mdep5", "unstr"}) {
        for (int adjust : {0, 1}) {
            SCOPED_TRACE(name + " adjust " + std::to_string(adjust));
            Model model{AkConst::DIST_POISSON, AkConst::LINK_LOG, CorrOf(name), adjust != 0, MOf(name)};
            Gee g(model, ref.poisson);
            GEEWorkCorrelation corr(g.settings, g.dm);
            AkSymMatrix on;
            AkSymMatrix off;
            {
                ScaleSwitch s(1);
                ASSERT_TRUE(corr.ComputeCorrMatrix(kPoissonBeta, 2.0, on).IsOK());
            }
            {
                ScaleSwitch s(0);
                ASSERT_TRUE(corr.ComputeCorrMatrix(kPoissonBeta, 2.0, off).IsOK());
            }
            ASSERT_EQ(on.GetNRows(), 4);
            ExpectLower(on, ref.r.at("poisson " + name + " " + std::to_string(adjust)), kTol);
            ExpectLower(off, Lower(on), kTol);
        }
    }
}

// The scaling keeps the sums of products finite when the residuals are near the ends of the
// floating-point range: a normal model whose response and parameters are multiplied by 1e160
// (squares overflow) or 1e-170 (squares underflow) gives the correlations of the unscaled one.
TEST(GEEWorkCorrelationTest, ScalingKeepsExtremeResidualsInRange) {
    const Reference& ref = ReadReference();
    ScaleSwitch on(1);
    for (const std::string name : {"exch", "ar1", "unstr"}) {
        Model model{AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, CorrOf(name), false, 0.0};
        Gee plain(model, ref.poisson);
        GEEWorkCorrelation corrPlain(plain.settings, plain.dm);
        AkSymMatrix expected;
        ASSERT_TRUE(corrPlain.ComputeCorrMatrix(kPoissonBeta, 2.0, expected).IsOK());
        for (double factor : {1e160, 1e-170}) {
            SCOPED_TRACE(name + " factor " + std::to_string(std::log10(factor)));
            Rows rows = ref.poisson;
            for (auto& row : rows)
                row[kY] *= factor;
            Gee big(model, rows);
            GEEWorkCorrelation corr(big.settings, big.dm);
            AkSymMatrix r;
            ASSERT_TRUE(corr.ComputeCorrMatrix({kPoissonBeta[0] * factor, kPoissonBeta[1] * factor}, 2.0, r).IsOK());
            ExpectLower(r, Lower(expected), kTol);
        }
    }
}

// Normal model, identity link, beta = 0 and unit scale weights: every residual is the response,
// so the exchangeable estimate can be worked by hand.
TEST(GEEWorkCorrelationTest, ExchangeableByHand) {
    const struct {
        const char* what;
        Rows rows;   // subject, time, y, frequency weight
        bool adjust;
        double p;
        double alpha;
    } cases[] = {
        // S = 1 + 4 + 9 = 14, N* = 3, one pair 1 * 2: 2 / 1 / (14 / 3).
        {"one-measurement subject counts in S and N*", {{0, 0, 1, 1}, {0, 1, 2, 1}, {1, 0, 3, 1}}, false, 2.0,
         6.0 / 14.0},
        {"without it", {{0, 0, 1, 1}, {0, 1, 2, 1}}, false, 2.0, 0.8},
        // Pairs 1*2 + 1*3 + 2*3 = 11 (3 pairs) and 1*(-1) (1 pair); S = 16, N* = 5.
        {"adjust off", {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 3, 1}, {1, 0, 1, 1}, {1, 1, -1, 1}}, false, 2.0,
         10.0 / 4.0 / 3.2},
        {"adjust on, p 2", {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 3, 1}, {1, 0, 1, 1}, {1, 1, -1, 1}}, true, 2.0,
         10.0 / 2.0 / (16.0 / 3.0)},
        {"adjust on, pairs not above p", {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 3, 1}, {1, 0, 1, 1}, {1, 1, -1, 1}}, true,
         4.0, 10.0 / 4.0 / 3.2},
        // Subject 0 weighs 2: numerator 22 - 1, pairs 7, S = 28 + 2, N* = 8.
        {"frequency weight", {{0, 0, 1, 2}, {0, 1, 2, 2}, {0, 2, 3, 2}, {1, 0, 1, 1}, {1, 1, -1, 1}}, false, 2.0,
         21.0 / 7.0 / 3.75},
        {"equal within subjects",
         {{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}, {1, 0, -1, 1}, {1, 1, -1, 1}, {1, 2, -1, 1}},
         false, 2.0, kBound},
        {"opposite within subjects", {{0, 0, 1, 1}, {0, 1, -1, 1}, {1, 0, 2, 1}, {1, 1, -2, 1}}, false, 2.0, -kBound},
        {"all residuals zero", {{0, 0, 0, 1}, {0, 1, 0, 1}}, false, 2.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows rows;
        for (const auto& r : c.rows)
            rows.push_back({r[0], r[1], 0.0, r[2], r[3], 1.0});
        Gee g({AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, GZLConst_800::CORR_EXCHANGEABLE, c.adjust}, rows);
        GEEWorkCorrelation corr(g.settings, g.dm);
        AkSymMatrix r;
        ASSERT_TRUE(corr.ComputeCorrMatrix({0.0, 0.0}, c.p, r).IsOK());
        for (int i = 0; i < r.GetNRows(); ++i) {
            EXPECT_EQ(r.GetElem(i, i), 1.0);
            for (int j = 0; j < i; ++j)
                EXPECT_NEAR(r.GetElem(i, j), c.alpha, 1e-15) << i << " " << j;
        }
    }
}

// AR(1) pairs adjacent within-subject positions, not adjacent records: subject 0 has times
// 3, 0, 2 in record order (y 1, 2, 3), so only (3, 2) pairs (1 * 3); subject 1 pairs (1, 0)
// (1 * -1). alpha = (2 / 2) / (16 / 5); R(i, j) = alpha^(i - j).
TEST(GEEWorkCorrelationTest, AROnePairsWithinSubjectPositions) {
    const Rows rows = {
        {0, 3, 0, 1, 1, 1}, {0, 0, 0, 2, 1, 1}, {0, 2, 0, 3, 1, 1}, {1, 0, 0, 1, 1, 1}, {1, 1, 0, -1, 1, 1}};
    Gee g({AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, GZLConst_800::CORR_AR1}, rows);
    GEEWorkCorrelation corr(g.settings, g.dm);
    AkSymMatrix r;
    ASSERT_TRUE(corr.ComputeCorrMatrix({0.0, 0.0}, 2.0, r).IsOK());
    ASSERT_EQ(r.GetNRows(), 4);
    const double alpha = 1.0 / 3.2;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < i; ++j)
            EXPECT_NEAR(r.GetElem(i, j), std::pow(alpha, i - j), 1e-15) << i << " " << j;
    }
}

// floor(M) lags, at most T - 1; M = 0 (the default) or below gives the identity. The lag
// estimates themselves are those of the numpy reference (lag 1 is the AR(1) lag-1 estimate).
TEST(GEEWorkCorrelationTest, MDependentLags) {
    const Reference& ref = ReadReference();
    const std::vector<double>& ar1 = ref.r.at("poisson ar1 0");
    const std::vector<double>& lags3 = ref.r.at("poisson mdep5 0");
    // Packed positions of R(1, 0), R(2, 0), R(3, 0).
    const double lag1 = ar1[1];
    const double lag2 = lags3[3];
    const double lag3 = lags3[6];
    const struct {
        double m;
        double expected[3];
    } cases[] = {
        {0.0, {0, 0, 0}}, {-1.0, {0, 0, 0}}, {0.9, {0, 0, 0}}, {1.0, {lag1, 0, 0}},
        {2.7, {lag1, lag2, 0}}, {3.0, {lag1, lag2, lag3}}, {40.0, {lag1, lag2, lag3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("M " + std::to_string(c.m));
        Gee g({AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_M_DEPENDENT, false, c.m}, ref.poisson);
        GEEWorkCorrelation corr(g.settings, g.dm);
        AkSymMatrix r;
        ASSERT_TRUE(corr.ComputeCorrMatrix(kPoissonBeta, 2.0, r).IsOK());
        ASSERT_EQ(r.GetNRows(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.GetElem(i, i), 1.0);
            for (int j = 0; j < i; ++j)
                EXPECT_NEAR(r.GetElem(i, j), c.expected[i - j - 1], kTol) << i << " " << j;
        }
    }
}

// Fixed values fill the lower triangle by rows; T = 4 needs 6 values in [0, 1]. The count is
// checked before the range, and on error R keeps what it held.
TEST(GEEWorkCorrelationTest, FixedValues) {
    const Reference& ref = ReadReference();
    const long ok = 0;
    const struct {
        std::vector<double> values;
        long code;
    } cases[] = {
        {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, ok},
        {{0.0, 1.0, 0.0, 1.0, 0.0, 1.0}, ok},
        {{0.1, 0.2, 0.3, 0.4, 0.5}, GZLStatus::kCorrFixedNumberMismatch},
        {{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, GZLStatus::kCorrFixedNumberMismatch},
        {{}, GZLStatus::kCorrFixedNumberMismatch},
        {{0.1, -0.2, 0.3, 0.4, 0.5}, GZLStatus::kCorrFixedNumberMismatch},
        {{0.1, -0.2, 0.3, 0.4, 0.5, 0.6}, GZLStatus::kCorrFixedNumberOutRange},
        {{0.1, 0.2, 0.3, 0.4, 0.5, 1.2}, GZLStatus::kCorrFixedNumberOutRange},
        {{0.1, 0.2, std::numeric_limits<double>::quiet_NaN(), 0.4, 0.5, 0.6}, GZLStatus::kCorrFixedNumberOutRange},
    };
    for (bool ordinal : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ordinal ? "ordinal " : "poisson ") + std::to_string(c.values.size()) + " values");
            Model model = ordinal ? Model{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT}
                                : Model{AkConst::DIST_POISSON, AkConst::LINK_LOG};
            model.corr = GZLConst_800::CORR_FIXED;
            model.fixed = c.values;
            Gee g(model, ordinal ? ref.ordinal : ref.poisson);
            GEEWorkCorrForMultinomial multinomial(g.settings, g.dm);
            GEEWorkCorrelation single(g.settings, g.dm);
            GEEWorkCorrelation& corr = ordinal ? static_cast<GEEWorkCorrelation&>(multinomial) : single;
            AkSymMatrix r(2, true);
            r.SetElem(1, 0, 7.0);
            const AkStatus st = corr.ComputeCorrMatrix(ordinal ? kOrdinalBeta : kPoissonBeta, 2.0, r);
            EXPECT_EQ(corr.GetStatus().GetErrorCode(), st.GetErrorCode());
            if (c.code != ok) {
                EXPECT_TRUE(st.IsError());
                EXPECT_EQ(st.GetErrorCode(), c.code);
                ASSERT_EQ(r.GetNRows(), 2);
                EXPECT_EQ(r.GetElem(1, 0), 7.0);
                EXPECT_EQ(r.GetElem(0, 0), 0.0);
                continue;
            }
            ASSERT_TRUE(st.IsOK());
            // Block (s, t) of the ordinal R is r_st times the identity of order 2.
            const int kk = ordinal ? 2 : 1;
            ASSERT_EQ(r.GetNRows(), 4 * kk);
            std::size_t v = 0;
            for (int s = 0; s < 4; ++s) {
                for (int t = 0; t <= s; ++t) {
                    const double rst = s == t ? 1.0 : c.values[v++];
                    for (int j = 0; j < kk; ++j) {
                        for (int k = 0; k < kk; ++k) {
                            if (kk * s + j >= kk * t + k) {
                                EXPECT_EQ(r.GetElem(kk * s + j, kk * t + k), j == k ? rst : 0.0)
                                    << s << " " << t << " " << j << " " << k;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The ordinal working correlation of every moment structure against the numpy transcription
// (3 categories, cumulative logit, p = 3), with and without the adjustment. One record of the
// fixture has a category probability of 1 and joins no pair; the unstructured estimate reaches
// the +-0.9999 bound in some elements.
TEST(GEEWorkCorrelationTest, OrdinalStructuresMatchNumpy) {
    const Reference& ref = ReadReference();
    ASSERT_EQ(ref.ordinal.size(), 31u);
    for (const std::string name : {"exch", "ar1", "mdep2.7", "unstr"}) {
        for (int adjust : {0, 1}) {
            SCOPED_TRACE(name + " adjust " + std::to_string(adjust));
            Model model{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, CorrOf(name), adjust != 0,
                        MOf(name)};
            Gee g(model, ref.ordinal);
            GEEWorkCorrForMultinomial corr(g.settings, g.dm);
            AkSymMatrix r;
            ASSERT_TRUE(corr.ComputeCorrMatrix(kOrdinalBeta, 3.0, r).IsOK());
            ASSERT_EQ(r.GetNRows(), 8);
            ExpectLower(r, ref.r.at("ordinal " + name + " " + std::to_string(adjust)), kTol);
        }
    }
    Model model{AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_INDEPENDENT};
    Gee g(model, ref.ordinal);
    GEEWorkCorrForMultinomial corr(g.settings, g.dm);
    AkSymMatrix r;
    ASSERT_TRUE(corr.ComputeCorrMatrix(kOrdinalBeta, 3.0, r).IsOK());
    ASSERT_EQ(r.GetNRows(), 8);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(r.GetElem(i, j), i == j ? 1.0 : 0.0);
    }
}

GZLDesignMatrixRow Row(double x, double y, double f, double w = 1.0) {
    GZLDesignMatrixRow row;
    row.Initialize(2);
    row.effectValues = {1.0, x};
    row.dependent = y;
    row.frequencyWeight = f;
    row.omegaWeight = w;
    return row;
}

// Residual placement on hand-made groups (normal, identity link, beta = (0, 1): residual
// sqrt(w) (y - x)): by within-subject index, a later record replacing an earlier one at the same
// index while the count takes the index once; by place without indices; the subject's weight
// from its first record unless the caller gave one.
TEST(GEEWorkCorrelationTest, ResidualPlacementAndCount) {
    const Reference& ref = ReadReference();
    Gee g({}, ref.poisson);
    GEEWorkCorrelation corr(g.settings, g.dm);
    const std::vector<double> beta = {0.0, 1.0};
    const double miss = AkMV::Missing();

    GEEDesignMatrixRowGroup group;
    group.rows = {{2, Row(0.0, 1.0, 2.0)}, {0, Row(1.0, 3.0, 3.0, 4.0)}, {2, Row(0.5, 0.0, 3.0)}};
    std::vector<double> e(4, 9.0);
    double w = miss;
    EXPECT_TRUE(corr.ComputeRowGroupResiduals(group, beta, w, e));
    EXPECT_EQ(w, 2.0);
    EXPECT_EQ(e, (std::vector<double>{4.0, miss, -0.5, miss}));
    EXPECT_EQ(corr.GetWSCount(group), 2);
    EXPECT_DOUBLE_EQ(corr.ComputeGroupPartPhi(e, w), 2.0 * (16.0 + 0.25));

    w = 5.0;
    group.rows = {{-1, Row(0.0, 1.0, 2.0)}, {-1, Row(1.0, 3.0, 2.0)}, {-1, Row(2.0, 1.0, 2.0)}};
    EXPECT_TRUE(corr.ComputeRowGroupResiduals(group, beta, w, e));
    EXPECT_EQ(w, 5.0);
    EXPECT_EQ(e, (std::vector<double>{1.0, 2.0, -1.0, miss}));
    EXPECT_EQ(corr.GetWSCount(group), 3);

    // A record beyond the vector is dropped; a flagged record has no residual.
    group.rows = {{3, Row(0.0, 1.0, 1.0)}, {0, Row(0.0, 1.0, 1.0)}};
    group.rows[1].second.invalid = true;
    std::vector<double> shorter(3, 9.0);
    w = miss;
    EXPECT_FALSE(corr.ComputeRowGroupResiduals(group, beta, w, shorter));
    EXPECT_EQ(shorter, (std::vector<double>(3, miss)));
}

TEST(GEEWorkCorrelationTest, ScalingCoefficientAndVectorHelpers) {
    const Reference& ref = ReadReference();
    Gee g({}, ref.poisson);
    GEEWorkCorrelation corr(g.settings, g.dm);
    const struct {
        double x;
        double c;
    } cases[] = {
        {0.0, 1.0},
        {-3.0, 1.0},
        {1.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.0},
        {2.0, 1.0 / 16.0},          // ln 2 / ln 16 = 0.25
        {100.0, 1.0 / 256.0},       // 1.66
        {0.01, 256.0},              // 1.66
        {0.5, 16.0},                // 0.25
        {1e300, std::ldexp(1.0, -160)},   // 249 capped at 39
        {1e-300, std::ldexp(1.0, 160)},
        {std::numeric_limits<double>::infinity(), std::ldexp(1.0, -160)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(corr.ScalingCoefficient(c.x), c.c) << c.x;

    const double miss = AkMV::Missing();
    std::vector<double> v = {miss, -3.0, 2.0, miss};
    EXPECT_EQ(GZLM_NAMESPACE_800::VecMaxAbs(v), 3.0);
    GZLM_NAMESPACE_800::VecScale(v, 0.5);
    EXPECT_EQ(v, (std::vector<double>{miss, -1.5, 1.0, miss}));
    EXPECT_TRUE(AkMV::IsMissing(GZLM_NAMESPACE_800::VecMaxAbs({miss, miss})));
    EXPECT_TRUE(AkMV::IsMissing(GZLM_NAMESPACE_800::VecMaxAbs({})));
}

// Pearson residuals sqrt(w / V(mu)) (y - mu): the negative binomial k reaches the variance
// (V = mu + k mu^2) and, for the negative binomial link (mu = e / (1 - e) / k, e = exp(eta)),
// the link; other distributions refuse SetParam. A mean outside the variance's domain gives
// a missing residual.
TEST(GEEWorkCorrelationTest, PearsonResidualsAndSetParam) {
    const Reference& ref = ReadReference();
    const GZLDesignMatrixRow row = Row(0.5, 3.0, 1.0, 2.0);
    {
        Gee g({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_LOG, GZLConst_800::CORR_EXCHANGEABLE, false, 0.0, {},
               0.5},
              ref.poisson);
        GEEWorkCorrelation corr(g.settings, g.dm);
        const double mu = std::exp(0.2 + 0.4 * 0.5);
        EXPECT_NEAR(corr.ComputePearsonResidualValue(row, {0.2, 0.4}),
                    std::sqrt(2.0 / (mu + 0.5 * mu * mu)) * (3.0 - mu), 1e-15);
        EXPECT_TRUE(corr.SetParam(2.0));
        EXPECT_NEAR(corr.ComputePearsonResidualValue(row, {0.2, 0.4}),
                    std::sqrt(2.0 / (mu + 2.0 * mu * mu)) * (3.0 - mu), 1e-15);
    }
    {
        Gee g({AkConst::DIST_NEGATIVE_BINOMIAL, AkConst::LINK_NEGATIVE_BINOMIAL, GZLConst_800::CORR_EXCHANGEABLE, false,
               0.0, {}, 0.5},
              ref.poisson);
        GEEWorkCorrelation corr(g.settings, g.dm);
        EXPECT_TRUE(corr.SetParam(2.0));
        const double e = std::exp(-0.2 - 0.4 * 0.5);
        const double mu = e / (1.0 - e) / 2.0;
        EXPECT_NEAR(corr.ComputePearsonResidualValue(row, {-0.2, -0.4}),
                    std::sqrt(2.0 / (mu + 2.0 * mu * mu)) * (3.0 - mu), 1e-14);
    }
    {
        Gee g({AkConst::DIST_POISSON, AkConst::LINK_IDENTITY}, ref.poisson);
        GEEWorkCorrelation corr(g.settings, g.dm);
        EXPECT_FALSE(corr.SetParam(2.0));
        EXPECT_NEAR(corr.ComputePearsonResidualValue(row, {1.0, 2.0}), std::sqrt(2.0 / 2.0) * (3.0 - 2.0), 1e-15);
        EXPECT_TRUE(AkMV::IsMissing(corr.ComputePearsonResidualValue(row, {-1.0, 0.0})));
    }
}

// Ordinal residuals of one record: ([y == j] - pi_j) sqrt(w / (pi_j (1 - pi_j))) for the first
// K - 1 categories; a record whose category probabilities reach 0 or 1 leaves its position out.
TEST(GEEWorkCorrelationTest, OrdinalRecordResiduals) {
    const Reference& ref = ReadReference();
    Gee g({AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT}, ref.ordinal);
    GEEWorkCorrForMultinomial corr(g.settings, g.dm);
    auto row = [](double x, double y, double w) {
        GZLDesignMatrixRow r;
        r.Initialize(1);
        r.effectValues = {x};
        r.dependent = y;
        r.omegaWeight = w;
        r.offset = 0.1;
        return r;
    };
    GEEDesignMatrixRowGroup group;
    group.rows = {{1, row(0.5, 1.0, 2.0)}, {3, row(1e4, 0.0, 1.0)}};
    std::vector<double> e(8, 9.0);
    std::vector<bool> valid(4, true);
    double w = AkMV::Missing();
    EXPECT_TRUE(corr.ComputeRowGroupRes(group, kOrdinalBeta, w, e, valid));
    EXPECT_EQ(valid, (std::vector<bool>{false, true, false, false}));
    const double eta = 0.7 * 0.5 - 0.1;
    const double g0 = 1.0 / (1.0 + std::exp(-(-0.5 - eta)));
    const double g1 = 1.0 / (1.0 + std::exp(-(0.8 - eta)));
    const double p0 = g0;
    const double p1 = g1 - g0;
    EXPECT_NEAR(e[2], -p0 * std::sqrt(2.0 / (p0 * (1.0 - p0))), 1e-15);
    EXPECT_NEAR(e[3], (1.0 - p1) * std::sqrt(2.0 / (p1 * (1.0 - p1))), 1e-15);
    for (int k : {0, 1, 4, 5, 6, 7})
        EXPECT_TRUE(AkMV::IsMissing(e[static_cast<std::size_t>(k)])) << k;
}

// A design matrix that refuses a new pass: the moment structures answer 130089 and leave R as
// it was; the independent structure needs no pass. An unknown type leaves R and answers OK.
TEST(GEEWorkCorrelationTest, RefusedPassAndUnknownType) {
    const Reference& ref = ReadReference();
    for (auto type : {GZLConst_800::CORR_EXCHANGEABLE, GZLConst_800::CORR_AR1, GZLConst_800::CORR_M_DEPENDENT,
                      GZLConst_800::CORR_UNSTRUCTURED}) {
        Gee g({AkConst::DIST_POISSON, AkConst::LINK_LOG, type, false, 2.0}, ref.poisson);
        g.src.FailNewPassWith(3);
        GEEWorkCorrelation corr(g.settings, g.dm);
        AkSymMatrix r(1, true);
        const AkStatus st = corr.ComputeCorrMatrix(kPoissonBeta, 2.0, r);
        EXPECT_TRUE(st.IsError()) << type;
        EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNewPass);
        EXPECT_EQ(r.GetNRows(), 1);
        EXPECT_EQ(r.GetElem(0, 0), 0.0);
    }
    Gee g({AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_INDEPENDENT}, ref.poisson);
    g.src.FailNewPassWith(3);
    GEEWorkCorrelation corr(g.settings, g.dm);
    AkSymMatrix r;
    ASSERT_TRUE(corr.ComputeCorrMatrix(kPoissonBeta, 2.0, r).IsOK());
    ExpectLower(r, {1, 0, 1, 0, 0, 1, 0, 0, 0, 1}, 0.0);

    g.settings.SetGEECorrType(static_cast<GZLConst_800::CorrType>(9));
    GEEWorkCorrelation unknown(g.settings, g.dm);
    AkSymMatrix kept(1, true);
    EXPECT_TRUE(unknown.ComputeCorrMatrix(kPoissonBeta, 2.0, kept).IsOK());
    EXPECT_EQ(kept.GetNRows(), 1);
}

}  // namespace gee_work_correlation_test
