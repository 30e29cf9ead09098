// A centred and scaled fixed design (the covariates as (x - mean) / sd with an intercept, x /
// root mean square without one) gives, once carried back by the inference, the estimates,
// covariance, C21 left part, parameter tables and effect tests of the plain design; with robust
// covariance the C21 left part becomes C21L P V^-1 of the plain design (P model-based, V robust),
// the factor that turns V into the model-based C21. The Satterthwaite df (and with them the
// significances, bounds and test df) agree under the model-based covariance only: under the
// robust one the plain design hands the calculator the model-based left part, the transformed
// one that factor. Tolerances: 1e-8 of the scale of each entry
// (two factorizations of differently scaled matrices at the same thetas).

#include "InferenceFixture.h"
#include "LmerOptimumFixture.h"

#include "statbase/core/AkMV.h"

#include <cmath>
#include <string>

namespace glmm_inference_transform_test {

using namespace inferencetest;
using AkCommon_820::AkMV;
using glmmestimationtest::LmerOptimumOf;

void ExpectClose(double a, double b, double scale, const std::string& what) {
    if (AkMV::IsMissing(b)) {
        EXPECT_TRUE(AkMV::IsMissing(a)) << what;
        return;
    }
    EXPECT_NEAR(a, b, 1e-8 * std::max(scale, std::fabs(b))) << what;
}

struct Variant {
    std::string label;
    Case c;
};

std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (bool intercept : {true, false}) {
        for (bool robust : {false, true}) {
            std::string tag = std::string(intercept ? "" : " without intercept") + (robust ? " robust" : "");
            Case sleep = Sleepstudy(LmerOptimumOf("sleepstudy", "REML").thetas);
            Case ortho =
                OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_UN, false, LmerOptimumOf("Orthodont", "REML").thetas);
            for (Case* c : {&sleep, &ortho}) {
                c->settings.SetInterceptUse(intercept);
                c->settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
                if (robust)
                    c->settings.SetCovbType(AkConst::COVB_ROBUST);
            }
            out.push_back({"sleepstudy" + tag, sleep});
            out.push_back({"Orthodont" + tag, ortho});
        }
    }
    return out;
}

TEST(GLMMInferenceTransform, CentredAndScaledDesignGivesThePlainInference) {
    for (Variant& v : Variants()) {
        SCOPED_TRACE(v.label);
        Fitted plain;
        FitAndInfer(plain, v.c, false);
        Fitted scaled;
        FitAndInfer(scaled, v.c, true);
        ASSERT_TRUE(plain.inference && scaled.inference);
        const GLMMInference& a = *plain.inference;
        const GLMMInference& b = *scaled.inference;
        EXPECT_TRUE(b.GetStatus().IsOK()) << b.GetStatus().GetErrorCode();
        EXPECT_TRUE(scaled.betaStatus.IsOK()) << scaled.betaStatus.GetErrorCode();
        const bool intercept = v.c.settings.GetInterceptUse();
        // The transformation is real, and reached the inference.
        ASSERT_NE(scaled.m.acc->GetDiagScaleMatrix(), nullptr);
        EXPECT_EQ(b.GetRectScaleMatrix() != nullptr, intercept);
        EXPECT_EQ(b.GetDiagScaleMatrix() != nullptr, !intercept);
        EXPECT_NE(scaled.m.acc->GetBeta(), plain.m.acc->GetBeta());

        EXPECT_EQ(b.GetDF(), a.GetDF());
        const std::vector<double>& betaA = a.GetBeta();
        const std::vector<double>& betaB = b.GetBeta();
        ASSERT_EQ(betaA.size(), betaB.size());
        for (std::size_t i = 0; i < betaA.size(); ++i) ExpectClose(betaB[i], betaA[i], 1.0, "beta " + std::to_string(i));

        const ReVero_820::AkSymMatrix* covA = a.GetFixedPEMatrix();
        const ReVero_820::AkSymMatrix* covB = b.GetFixedPEMatrix();
        ASSERT_TRUE(covA && covB);
        const int p = covA->GetNRows();
        ASSERT_EQ(covB->GetNRows(), p);
        auto scale = [covA](int i, int j) { return std::sqrt(std::fabs(covA->GetElem(i, i) * covA->GetElem(j, j))); };
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j)
                ExpectClose(covB->GetElem(i, j), covA->GetElem(i, j), scale(i, j),
                            "C11 " + std::to_string(i) + "," + std::to_string(j));

        // C21 left part: the plain one (model-based), or C21L P V^-1 of the plain design.
        const ReVero_820::AkRectMatrix* lA = a.GetC21LeftPart();
        const ReVero_820::AkRectMatrix* lB = b.GetC21LeftPart();
        ASSERT_TRUE(lA && lB);
        ASSERT_EQ(lB->GetNRows(), lA->GetNRows());
        ASSERT_EQ(lB->GetNCols(), p);
        ReVero_820::AkRectMatrix expected(*lA);
        if (v.c.settings.GetCovbType() == AkConst::COVB_ROBUST) {
            const ReVero_820::AkSymMatrix& pm = plain.m.acc->GetPMatrix();
            std::vector<double> ref;
            covA->GetNCheckDiagonal(ref, 1e-12, 1.0);
            ReVero_820::AkSymMatrix vInv;
            ASSERT_GE(covA->CholInverse(ref, 1e-12, vInv), 0);
            for (int r = 0; r < lA->GetNRows(); ++r)
                for (int j = 0; j < p; ++j) {
                    double sum = 0.0;
                    for (int k = 0; k < p; ++k)
                        for (int m = 0; m < p; ++m) sum += lA->GetElem(r, k) * pm.GetElem(k, m) * vInv.GetElem(m, j);
                    expected.SetElem(r, j, sum);
                }
        }
        double largest = 0.0;
        for (int r = 0; r < expected.GetNRows(); ++r)
            for (int j = 0; j < p; ++j) largest = std::max(largest, std::fabs(expected.GetElem(r, j)));
        for (int r = 0; r < expected.GetNRows(); ++r)
            for (int j = 0; j < p; ++j)
                EXPECT_NEAR(lB->GetElem(r, j), expected.GetElem(r, j), 1e-8 * largest)
                    << "C21L " << r << "," << j;

        // The tables.
        const bool robust = v.c.settings.GetCovbType() == AkConst::COVB_ROBUST;
        const auto& ta = a.GetBetaParamStats();
        const auto& tb = b.GetBetaParamStats();
        ASSERT_EQ(ta.size(), tb.size());
        for (std::size_t i = 0; i < ta.size(); ++i) {
            const std::string what = "beta table " + std::to_string(i);
            EXPECT_EQ(tb[i].redundant, ta[i].redundant) << what;
            ExpectClose(tb[i].stdError, ta[i].stdError, 0.0, what + " se");
            ExpectClose(tb[i].waldChiSquare, ta[i].waldChiSquare, 1.0, what + " t");
            if (robust)
                continue;
            ExpectClose(tb[i].sig, ta[i].sig, 1e-12, what + " sig");
            ExpectClose(tb[i].confLower, ta[i].confLower, 1.0, what + " lower");
            ExpectClose(tb[i].confUpper, ta[i].confUpper, 1.0, what + " upper");
        }
        const auto& sa = a.GetThetaParamStats();
        const auto& sb = b.GetThetaParamStats();
        ASSERT_EQ(sa.size(), sb.size());
        for (std::size_t k = 0; k < sa.size(); ++k)
            ExpectClose(sb[k].stdError, sa[k].stdError, 0.0, "theta se " + std::to_string(k));

        // The Type III tests.
        if (robust)
            continue;
        EXPECT_TRUE(scaled.testStatus.IsOK()) << scaled.testStatus.GetErrorCode();
        const ReVero_820::AkModelTestStats* fa = a.GetTypeIIITestStats();
        const ReVero_820::AkModelTestStats* fb = b.GetTypeIIITestStats();
        ASSERT_TRUE(fa && fb);
        ASSERT_EQ(fa->GetNTests(), fb->GetNTests());
        for (int t = 0; t < fa->GetNTests(); ++t) {
            const ReVero_820::AkTestStats* x = fa->GetTestStats(t);
            const ReVero_820::AkTestStats* y = fb->GetTestStats(t);
            ASSERT_TRUE(x && y);
            const std::string what = "test " + std::to_string(t);
            if (t == 0 && y->GetDF() == 0.0) {
                // With a covariate crossed with a factor the intercept of the centred design has
                // an empty L: its test stays empty and the tester's warning 321 becomes OK.
                EXPECT_TRUE(AkMV::IsMissing(y->GetWald()) && AkMV::IsMissing(y->GetDF2()) &&
                            AkMV::IsMissing(y->GetSig()))
                    << what;
                continue;
            }
            EXPECT_EQ(y->GetDF(), x->GetDF()) << what;
            ExpectClose(y->GetWald(), x->GetWald(), 1.0, what + " F");
            ExpectClose(y->GetDF2(), x->GetDF2(), 1.0, what + " df2");
        }
    }
}

}  // namespace glmm_inference_transform_test
